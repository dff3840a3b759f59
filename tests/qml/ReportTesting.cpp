// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ReportTesting.h"

#include <QDesktopServices>
#include <QDir>
#include <QQmlEngine>

// Records the local paths Qt is asked to open, by making this object the handler for file URLs
// while openFilesHere(true) is in force. The destructor removes the handler, which would otherwise
// still refer to a destroyed object.
ReportTesting::~ReportTesting()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void ReportTesting::openFilesHere(bool here)
{
    // Either choice starts with an empty list.
    m_opened.clear();
    if (here)
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    else
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QString ReportTesting::shownPath(const QString &relative) const
{
    return QDir::toNativeSeparators(QDir::current().absoluteFilePath(relative));
}

void ReportTesting::open(const QUrl &file)
{
    m_opened << file.toLocalFile();
}

void registerReportTestingQmlTypes()
{
    qmlRegisterSingletonType<ReportTesting>("Bench", 1, 0, "ReportTesting",
                                            [](QQmlEngine *, QJSEngine *) { return new ReportTesting; });
}
