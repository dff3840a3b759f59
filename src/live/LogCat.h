// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "LogLines.h"
#include "PendingRecords.h"
#include "ProgressBroadcaster.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

// Follows phones' logs for test results. Class-wide members only; never instantiated.
class LogCat {
public:
    LogCat() = delete;

    // Starts a follower on "adb -s <id> logcat", from the id's run start when it has one
    // ("logcat -T <time>"), else from the start of the phone's log. It runs until adb ends the
    // process, the bench stops (which ends every adb process it started), a newer follower
    // is started for the same id, or the phone's session ends it (the run complete, the phone
    // gone): only the newest follower of an id sends counts and sets the id's results, and
    // starting one ends the ones before it, which read an earlier run. When the newest
    // follower of a phone with a session ends, the session hears of it (and renews it while
    // the run is under way).
    static void startLogCat(const QString &id);
    // The same without its console line: a phone's session following the run again has
    // written its own.
    static void followAgain(const QString &id);
    // The phone's own clock ("MM-DD hh:mm:ss.mmm") just before the bench launched a run on
    // it: followers started for the id from now on skip what the phone logged earlier (an
    // earlier run still in its log is not this run). An empty time forgets it.
    static void setRunStart(const QString &id, const QString &phoneTime);
    static QString runStart(const QString &id) { return m_runStarts.value(id); }
    // The listening side of the id's channel, created when the id has none.
    static ProgressBroadcaster *getProgressStream(const QString &id);
    // Closes the id's channel. When the id has a session, its follower is ended too.
    static void stopLogCat(const QString &id);
    // Merges the id's results into its results file in the working directory
    // ("logcat_results_<id>.json", see ResultsFile::fileName): read, merge and write in one
    // job on a worker (see writeResultsFile). Failures are console lines.
    static QCoro::Task<> createJsonFile(QString id);
    // What createJsonFile writes, for a writer that keeps it until written: the id's file
    // name and the follower's result list. No value, after its console line, when the id
    // has no results or cannot name a file.
    static std::optional<PendingResults> resultsToWrite(const QString &id);

    // Ends every follower of the id (its adb process included); what they still read is
    // counted by nobody. The id's channel and results stay.
    static void endFollowers(const QString &id);
    // The phone is gone and its completion, if any, has taken its results: its followers are
    // ended and its entries in the maps below are dropped (the record and the results file
    // keep what it reported).
    static void forgetDevice(const QString &id);
    // How many ids the maps below (and the followers' bookkeeping) still hold; for tests.
    static int devicesKept();

    // Data members take the m_ prefix; _progressControllers and testResults keep the names the
    // rest of the bench's documentation uses for them.
    static QHash<QString, ProgressBroadcaster *> _progressControllers;
    static QHash<QString, QString> m_runStarts;
    // The result list of the follower that handled the id's last output chunk.
    static QHash<QString, std::shared_ptr<TestResultList>> testResults;

    // How many followers are running (started and not yet ended); for tests and diagnostics.
    static int runningFollowers();
    // The same for one device: 0 once every follower started for it has ended.
    static int runningFollowers(const QString &id);
};
