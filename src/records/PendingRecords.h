// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "HardwareCheck.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

// The four texts of one phone's record, as the card hands them to the store.
struct PendingRecord {
    QString manufacturer;
    QString model;
    QString iemi;
    QString sno;
};

// One phone's results on their way to its results file.
struct PendingResults {
    // "logcat_results_<id>.json", as the console names it.
    QString fileName;
    // Where it is written: fixed when the run completed, whatever the working directory becomes.
    QString path;
    // The follower's list; copied (on the UI thread) when the file is first written, so a
    // follower still counting adds to what is written until then.
    std::shared_ptr<const HardwareCheckList> source;
    // The copy, kept for the next try when the first one could not write.
    std::optional<HardwareCheckList> results;
    // The adb id of the phone whose run this is.
    QString deviceId = {};
};

// Merges results into their file on a worker (read, merge and write in one job, so the UI
// thread never waits on it) and writes the console line: "JSON file updated: " and the file,
// or "Error creating/updating JSON file: " and the file with the reason; an old file that
// cannot be read stays as it is and the results go to a side file, named in the line.
// Gives false when nothing was written and a later try may succeed. Never throws.
QCoro::Task<bool> writeResultsFile(PendingResults &results, bool reportFailure = true);

// The way every finished phone's record and results file reach the disk. A record the store
// cannot take (disk full, read-only, a folder that cannot be made, a locked file) or a results
// file that cannot be written is kept here, not on the card, and tried again every retry
// interval and at every later completion until it is on disk; records are stored in the
// order the phones finished, and files of one phone are written in that order too.
// "Error creating item: " is written once for each completion whose record could not be
// stored at once, never per retry. Lives on the UI thread as long as the application.
class PendingRecords : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRetryInterval {30000};
    // How long the bench waits at exit for completions under way.
    static constexpr std::chrono::milliseconds kExitWait {2000};

    static PendingRecords &instance();

    // One completed run: its record, then its results file (none when the phone gave no
    // results). Completes once both have been tried (after everything kept before them);
    // whatever could not be stored or written is kept for the next try. Never throws.
    QCoro::Task<> complete(PendingRecord record, std::optional<PendingResults> results);
    // The same for a record alone.
    QCoro::Task<> store(PendingRecord record);

    // Records not stored yet, oldest first.
    QList<PendingRecord> waiting() const;
    // Results files not written yet, oldest first.
    QStringList filesWaiting() const;

    // The bench is stopping (its adb clients already ended): waits, at most about wait in
    // all, for the tries under way, then writes every record not stored as "Record not stored
    // at exit: ..." and every results file not written as "Results file not written at exit: "
    // with the file's name and its results. A record whose statement is still on the store's worker then is either stored
    // (and not written) or kept from being stored (and written). Nothing is tried afterwards.
    // Runs once; the application's aboutToQuit calls it too.
    void finishAtExit(std::chrono::milliseconds wait = kExitWait);

signals:
    // Every completion as complete takes it, with that run's results as they are then (for
    // a store that keeps completions elsewhere too).
    void completionArrived(const PendingRecord &record, const QString &deviceId, const HardwareCheckList &results);

private:
    // The tests' accessor (tests/support) shortens the wait between tries.
    friend class RecordsTesting;

    struct Completion {
        std::optional<PendingRecord> record;  // until stored
        std::optional<PendingResults> results; // until written
        bool recordReported = false;           // its "Error creating item: " line is out
        bool resultsReported = false;          // its results file's error line is out
    };

    explicit PendingRecords(QObject *parent);

    // Records and results files go through passes of their own, so a store that is slow or
    // failing never holds up a results file, nor a full disk a record.
    struct Pass {
        std::shared_ptr<QPromise<void>> promise; // set while the pass runs
        bool arrived = false;                    // a completion came in while it ran
    };
    // Starts the pass unless it runs already; either way gives its future.
    QFuture<void> runPass(Pass &pass);
    QCoro::Task<> recordPass();
    QCoro::Task<> filePass();
    QCoro::Task<> storeRecords();
    QCoro::Task<> writeFiles();
    void passEnded();
    bool passesRunning() const { return m_records.promise || m_files.promise; }

    QList<std::shared_ptr<Completion>> m_waiting;
    Pass m_records;
    Pass m_files;
    QTimer m_retryTimer;
    // Records stored after waiting, since the last "Pending records stored: " line.
    int m_storedAfterWaiting = 0;
    bool m_closed = false;
};
