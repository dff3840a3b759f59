// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "LogLines.h"
#include "PendingRecords.h"
#include "ProgressBroadcaster.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class LogFollower;

// The card's way to a phone's log follower, by device id: class-wide members only; never
// instantiated. The follower itself (its adb process, its lines and results, its renewal) is a
// LogFollower; LogCat looks it up, hands its counts to the id's progress channel and keeps its
// result list for the completion.
class LogCat {
public:
    LogCat() = delete;

    // Follows the id's log. The run a phone's session launched has its own follower (see
    // followRun): it reads the log again from the run's start. An id without one gets a
    // follower of its own, from the start of the phone's log, which reads until adb ends the
    // process, the bench stops (which ends every adb process it started) or a newer follower
    // is started for the id. Only the id's newest follower counts: starting one ends the one
    // before, which read an earlier run.
    static void startLogCat(const QString &id);
    // The follower of the run a phone's session launched now (the session owns it): the id's
    // startLogCat and stopLogCat reach it from now on, and a follower of the id before it is
    // ended.
    static void followRun(LogFollower *follower);
    // The phone's clock when its current run was launched ("" when it has none, or did not
    // tell its time).
    static QString runStart(const QString &id);
    // The listening side of the id's channel, created when the id has none.
    static ProgressBroadcaster *getProgressStream(const QString &id);
    // Closes the id's channel, and ends the follower of the id's run (the run is complete, or
    // the card gave it up): its adb process ends and it is not renewed. A follower started
    // without a run reads on.
    static void stopLogCat(const QString &id);
    // Merges the id's results into its results file in the working directory
    // ("logcat_results_<id>.json", see ResultsFile::fileName): read, merge and write in one
    // job on a worker (see writeResultsFile). Failures are console lines.
    static QCoro::Task<> createJsonFile(QString id);
    // What createJsonFile writes, for a writer that keeps it until written: the id's file
    // name and the follower's result list. No value, after its console line, when the id
    // has no results or cannot name a file.
    static std::optional<PendingResults> resultsToWrite(const QString &id);

    // The phone is gone and its completion, if any, has taken its results: its follower is
    // ended and its entries in the maps below are dropped (the record and the results file
    // keep what it reported).
    static void forgetDevice(const QString &id);
    // How many ids the maps below still hold; for tests.
    static int devicesKept();

    // Data members take the m_ prefix; _progressControllers and testResults keep the names the
    // rest of the bench's documentation uses for them.
    static QHash<QString, ProgressBroadcaster *> _progressControllers;
    // The result list of the id's newest follower, as of its last read.
    static QHash<QString, std::shared_ptr<TestResultList>> testResults;
    // The id's newest follower.
    static QHash<QString, QPointer<LogFollower>> m_followers;

    // How many follower processes are running (started and not yet gone); for tests and
    // diagnostics.
    static int runningFollowers();
    // The same for one device: 0 once every follower process started for it has ended.
    static int runningFollowers(const QString &id);
};
