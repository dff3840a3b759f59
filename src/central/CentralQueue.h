// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CentralRun.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

struct sqlite3;

// The completions waiting for the central store, in a SQLite file of their own
// ("databases/central_queue.db", not the record store's), oldest first. Each append is one
// committed transaction with the file synced, so a completion queued survives a crash or a
// restart of the bench; a run leaves the file only once the central store has committed it.
// What is read back is bounded: a row that is larger than a run can be, or whose results are
// not a results file, is dropped from the queue with a console line, never sent.
// Blocking and thread-safe (one connection behind a lock): the bench appends from a worker and
// the sender reads and removes on its own thread.
class CentralQueue {
public:
    static constexpr const char *kFileName = "central_queue.db";
    // Bounds on one row as read back: the results as a results file may be; each text well
    // above what a phone reports.
    static constexpr qsizetype kMaxTextBytes = 4096;

    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Opens (creating when missing) the file at path; a file that is not a queue of ours (not
    // SQLite, corrupt) is kept beside it as "<file>.unreadable-<UTC time>" and a new one made.
    // Throws Error when no queue can be had (folder not writable, disk full).
    explicit CentralQueue(QString path);
    ~CentralQueue();
    CentralQueue(const CentralQueue &) = delete;
    CentralQueue &operator=(const CentralQueue &) = delete;

    // Throws Error when the run could not be committed to the file (nothing is kept then).
    void append(const CentralRun &run);
    // The oldest runs, at most max.
    std::vector<CentralRun> head(int max);
    // Takes the runs with these ids off the queue, in one transaction.
    void remove(const QStringList &runIds);
    qint64 count();

    // A run the central store refused for its own data: moved, in one transaction, from the
    // queue to the table "refused" of the same file, with the server's reason and the time;
    // nothing is deleted. False when the run was not in the queue.
    bool setApart(const QString &runId, const QString &reason);
    qint64 refusedCount();
    // Every refused run back at the end of the queue, in the order they were refused (once
    // whoever keeps the store has mended the cause); returns how many.
    qint64 requeueRefused();

    QString path() const { return m_path; }

private:
    void open();
    [[noreturn]] void fail(const char *what);
    void exec(const char *sql);

    QMutex m_mutex;
    QString m_path;
    sqlite3 *m_db = nullptr;
};
