// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <memory>
#include <thread>

// Keeps every console line in a file as well, for whoever looks into the bench later: on
// Windows, where the program has no console, it is the only record. Each line is
// "<local time> <line>" ("2024-05-02 10:11:12.345 +02:00 Launching R58N..."), appended in
// the order the console wrote the lines.
//
// The caller never waits for the disk: lines are queued and a thread of the log's own writes
// them. A disk that cannot take them (full, read-only, the file removed or held by another
// program) costs the bench nothing: the lines are dropped, one console line says so, and
// once the file can be written again a note in it tells how many lines are missing there.
namespace console {

struct LogFileLimits {
    // A line that would take the file past this size first turns it into the older file
    // (its name with ".1", replacing the one before) and starts a new one; only a single
    // line longer than this makes a file larger, or an older file that cannot be replaced
    // (held open by another program): the file then grows on, and the turn is tried again at
    // the first line past the bound once this much time has passed.
    qint64 fileBytes = 5 * 1024 * 1024;
    std::chrono::milliseconds rotationRetry{std::chrono::minutes(1)};
    // Lines waiting for the disk; while this much waits, further lines are dropped
    // (a line longer than this is taken only when nothing else waits).
    qint64 queuedBytes = 1024 * 1024;
    // How long the lines still waiting are given when the log is closed.
    std::chrono::milliseconds closingWait{std::chrono::seconds(2)};
};

class LogFile {
public:
    using Limits = LogFileLimits;

    // Every console line from now on until this is gone goes to `path` too (relative to the
    // current folder, taken now). Nothing is checked here: a file that cannot be written
    // shows on the first line. Made before the application object, it must be made on the
    // main thread.
    explicit LogFile(const QString &path, Limits limits = {});
    // Lines no longer go to the file; those still waiting are written within closingWait.
    // A disk that takes longer keeps its lines (and its writer thread, which the process's
    // exit ends).
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    QString path() const;
    QString olderPath() const;

    // Queues one console line (the console hands each over here; any thread). Never waits
    // for the disk.
    void append(const QString &line);

    // Waits, at most `wait`, until no line waits any more (each written or dropped); true
    // when none does.
    bool flush(std::chrono::milliseconds wait);
    // The same, then the file synced to the disk, so the lines survive the process being
    // ended at once (Windows ends it right after its log-off message) and the system going
    // down. True when every line queued before the call is written and synced in time (or
    // the file could not be written: those lines are counted as missing).
    bool flushToDisk(std::chrono::milliseconds wait);

    // What the writer thread shares with this (it outlives this when the disk holds it up).
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::thread m_writer;
};

// The console's side: the log that takes its lines, if any. LogFile sets and clears it.
void attachLogFile(LogFile *log);
void detachLogFile(LogFile *log);

} // namespace console
