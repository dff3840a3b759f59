// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "Console.h"

#include "LogFile.h"

#include <QByteArray>
#include <QMutex>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cstdio>
#endif

namespace console {
namespace {
QMutex g_mutex;
Sink g_sink = nullptr;
LogFile *g_log = nullptr;

// Writes one finished line (it ends in '\n'). Called with g_mutex held.
void writeLine(const QString &finished)
{
#ifdef Q_OS_WIN
    // A GUI program on Windows has no standard error of its own, so every line also goes
    // to the debugger output, where Qt's own messages go (readable with a debug viewer).
    OutputDebugStringW(reinterpret_cast<const wchar_t *>(finished.utf16()));
    // Standard error only when one was handed to us: a console, a file or a pipe.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(error, &mode)) {
        WriteConsoleW(error, finished.utf16(), DWORD(finished.size()), &written, nullptr);
    } else {
        const QByteArray bytes = finished.toUtf8();
        WriteFile(error, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
    }
#else
    const QByteArray bytes = finished.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
#endif
}
} // namespace

namespace {
// logPrefix goes before the line in the log file only.
void writeAll(const QString &text, const QString &logPrefix)
{
    // One console line stays one line even when a detail carries line ends.
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Under the one lock, so the log keeps the lines in the order standard error has them.
    QMutexLocker lock(&g_mutex);
    writeLine(oneLine + QLatin1Char('\n'));
    if (g_log)
        g_log->append(logPrefix.isEmpty() ? oneLine : logPrefix + oneLine);
    if (g_sink)
        g_sink(text);
}
} // namespace

void line(const QString &text)
{
    writeAll(text, QString());
}

void phoneLine(const QString &phoneId, const QString &text)
{
    if (phoneId.isEmpty()) {
        writeAll(text, QString());
        return;
    }
    QString id = phoneId;
    id.replace(QLatin1Char('\r'), QLatin1Char(' '));
    id.replace(QLatin1Char('\n'), QLatin1Char(' '));
    writeAll(text, QLatin1Char('[') + id + QStringLiteral("] "));
}

void setSink(Sink sink)
{
    QMutexLocker lock(&g_mutex);
    g_sink = sink;
}

bool flushLogFile(std::chrono::milliseconds wait)
{
    LogFile *log = nullptr;
    {
        // Not held while waiting: the log's writer may itself write a console line.
        QMutexLocker lock(&g_mutex);
        log = g_log;
    }
    return !log || log->flushToDisk(wait);
}

void attachLogFile(LogFile *log)
{
    QMutexLocker lock(&g_mutex);
    g_log = log;
}

void detachLogFile(LogFile *log)
{
    QMutexLocker lock(&g_mutex);
    if (g_log == log)
        g_log = nullptr;
}

} // namespace console
