// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

namespace console {
class LogFile;
}

// The one way the bench stops, whatever asked it to (the window closed, SIGTERM or SIGINT,
// Windows logging off or shutting down), in this order:
//  1. its adb clients are ended (no new count can arrive, no process outlives it);
//  2. the completions under way get their time to store their records and write their
//     results files, and whatever is still not on disk is written to the console;
//  3. the stop line ("Dellivorn Bench stopped: <why>"), then the log file written and
//     synced to the disk.
// Windows ends the process as soon as its log-off message has been handled, so everything
// of the stop happens here, before that, not on the way out of main.
class BenchStop {
public:
    explicit BenchStop(console::LogFile &log) : m_log(log) {}
    BenchStop(const BenchStop &) = delete;
    BenchStop &operator=(const BenchStop &) = delete;

    // Runs the sequence once; later calls do nothing. `why` says what asked for the stop;
    // without one, the reason noted earlier (noteReason) is used.
    void run(const QString &why = QString());
    // What is about to stop the bench, for the stop line, when the stop itself comes later
    // (a signal turned into a quit, the last window closed). The first reason noted stays.
    void noteReason(const QString &why);
    bool done() const { return m_done; }

    // "Dellivorn Bench 0.1 started: Windows 10 Version 22H2 (winnt 10.0.19045), x86_64, Qt
    // 6.4.2, code page 65001": the version, the system, the processor, Qt's version and (on
    // Windows) the code page that 8-bit text is read in, for whoever reads the log later.
    static QString startLine();

private:
    console::LogFile &m_log;
    QString m_reason;
    bool m_done = false;
};
