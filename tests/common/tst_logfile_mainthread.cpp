// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// The application opens its log before anything else of Qt: the log's writer thread must not
// be taken for Qt's main thread (the window would then get no input, and Qt warns that the
// application was not made in the main thread). A program of its own, since a Qt Test program
// makes its application object first.
#include "Console.h"
#include "LogFile.h"

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

std::atomic<bool> g_notMainThread = false;

// Qt's way of saying that the application object was made on a thread it does not take for
// the main one.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("not created in the main() thread")))
        g_notMainThread = true;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(keepMessage);
    // In the folder the test runs in: nothing of Qt may run on this thread before the log is
    // made (finding a temporary folder, or a line's time, would make it known to Qt first).
    const QString path = QStringLiteral("tst_logfile_mainthread.log");
    int failures = 0;
    {
        console::LogFile log(path);
        // The writer has long started (and made its file) when the application is made.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QCoreApplication app(argc, argv);
        if (g_notMainThread) {
            std::fprintf(stderr, "FAIL: the log's writer was taken for Qt's main thread\n");
            ++failures;
        }
        console::line(QStringLiteral("a line once the application is there"));
        if (!log.flush(std::chrono::seconds(30))) {
            std::fprintf(stderr, "FAIL: the line was not written\n");
            ++failures;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.readAll().endsWith(" a line once the application is there\n")) {
        std::fprintf(stderr, "FAIL: the log does not end with the line\n");
        ++failures;
    }
    file.remove();
    if (failures == 0)
        std::fprintf(stderr, "PASS: the thread that made the log stays Qt's main thread\n");
    return failures == 0 ? 0 : 1;
}
