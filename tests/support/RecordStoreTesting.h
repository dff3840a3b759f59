// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Lets the page tests run against a record store of their own: a fresh working
// directory with its own database, records put in through the store, results files,
// and the console lines written meanwhile. The Qt Quick tests register it.
class RecordStoreTesting : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~RecordStoreTesting() override;

    // Moves to a new empty working directory; the next statement opens a new database there.
    Q_INVOKABLE void useFreshWorkingDirectory();
    // Issued before anything the page issues afterwards, so the page's first read sees it.
    Q_INVOKABLE void addRecord(const QString &manufacturer, const QString &model, const QString &iemi,
                               const QString &sno);
    Q_INVOKABLE bool writeFile(const QString &name, const QString &text);
    Q_INVOKABLE QStringList consoleLines() const;
    Q_INVOKABLE void clearConsoleLines();

private:
    std::unique_ptr<QTemporaryDir> m_directory;
};

// Makes RecordStoreTesting a singleton of the import "Bench".
void registerRecordsTestingQmlTypes();
