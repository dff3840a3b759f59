// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Lets the page tests decide whether a written report opens: through Qt's own hook for
// opening files, the system is not asked at all and the files it would open are kept; without
// it, the test platform (offscreen) has no program for any file.
class ReportTesting : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ReportTesting() override;

    // true: files open here (and are listed by openedFiles); false: the platform decides.
    Q_INVOKABLE void openFilesHere(bool here);
    Q_INVOKABLE QStringList openedFiles() const { return m_opened; }
    // A path below the working directory, as the bench shows it.
    Q_INVOKABLE QString shownPath(const QString &relative) const;

public slots:
    void open(const QUrl &file);

private:
    QStringList m_opened;
};

// Makes ReportTesting a singleton of the import "Bench".
void registerReportTestingQmlTypes();
