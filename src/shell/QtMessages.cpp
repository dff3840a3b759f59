// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "QtMessages.h"

#include "Console.h"

#include <cstring>

namespace qtmessages {

namespace {

QString kindOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("debug");
    case QtInfoMsg:
        return QStringLiteral("info");
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
        return QStringLiteral("critical");
    case QtFatalMsg:
        return QStringLiteral("fatal");
    }
    return QStringLiteral("message");
}

void toConsole(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    console::line(consoleLine(type, context.category, message));
    // Qt ends the process after a fatal message: its line, and those before it, reach the disk
    // first.
    if (type == QtFatalMsg)
        console::flushLogFile(std::chrono::seconds(2));
}

} // namespace

QString consoleLine(QtMsgType type, const char *category, const QString &message)
{
    QString line = QStringLiteral("Qt ") + kindOf(type);
    if (category && *category && std::strcmp(category, "default") != 0)
        line += QStringLiteral(" (") + QString::fromUtf8(category) + u')';
    return line + QStringLiteral(": ") + message;
}

void install()
{
    qInstallMessageHandler(toConsole);
}

} // namespace qtmessages
