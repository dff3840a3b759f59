// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LogCat.h"

#include "ChildProcesses.h"
#include "Console.h"
#include "PhoneSession.h"
#include "ProcessRunner.h"
#include "ResultsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <string>

QHash<QString, ProgressBroadcaster *> LogCat::_progressControllers;
QHash<QString, std::shared_ptr<TestResultList>> LogCat::testResults;
QHash<QString, QString> LogCat::m_runStarts;

namespace {

// The processes of the followers started and not yet ended, by device id, so a newer follower
// of the same phone can end them.
QHash<QString, QList<QPointer<adb::StreamingProcess>>> g_followerProcesses;
// Each follower's number; only the newest follower of a phone counts (see startLogCat).
quint64 g_lastFollower = 0;
QHash<QString, quint64> g_newestFollower;

void followerEnded(const QString &id, adb::StreamingProcess *process)
{
    auto processes = g_followerProcesses.find(id);
    if (processes != g_followerProcesses.end()) {
        processes->removeAll(process);
        if (processes->isEmpty())
            g_followerProcesses.erase(processes);
    }
}

// One "adb -s <id> logcat" run: its own count and result list, reachable only from the
// process's output handlers.
struct LogFollower {
    LogFollower(const QString &deviceId, quint64 followerNumber)
        : id(deviceId), number(followerNumber), lines(deviceId)
    {
        age.start();
    }

    void handleOutput(const QByteArray &chunk) { publish(lines.handleRead(chunk)); }

    void handleEnd()
    {
        if (lines.carriedBytes() > 0)
            publish(lines.finish());
    }

    void publish(const LogReadOutcome &outcome)
    {
        // A newer follower of the phone reads the run it follows now: what this one still
        // reads belongs to an earlier run, counted by nobody.
        if (!isNewest())
            return;
        for (const QString &problem : outcome.problems)
            console::phoneLine(id, problem);
        if (!outcome.sentCounts.empty()) {
            if (ProgressBroadcaster *channel = LogCat::_progressControllers.value(id)) {
                for (const int count : outcome.sentCounts)
                    channel->send(count);
            }
        }
        LogCat::testResults.insert(id, lines.results());
        // A phone's log is mostly other apps' lines: only a read that added a result or
        // reset the count changes the list, and only then is it written out.
        if (outcome.changed)
            console::phoneLine(id, QStringLiteral("test results:") + printed(*lines.results()));
    }

    bool isNewest() const { return g_newestFollower.value(id) == number; }

    // The phone's session, if it has one, hears that the follower it relies on has ended.
    void tellSession() const
    {
        if (!isNewest() || adb::childprocesses::stopping())
            return;
        if (PhoneSession *session = PhoneSession::find(id))
            session->followerEnded(age.elapsed());
    }

    static QString printed(const TestResultList &results)
    {
        std::string text = "[";
        for (const TestResult &result : results) {
            if (text.size() > 1)
                text += ',';
            text += result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        text += ']';
        return QString::fromStdString(text);
    }

    QString id;
    quint64 number;
    QElapsedTimer age;
    LogLines lines;
    QStringDecoder errorDecoder{QStringDecoder::Utf8};
};

QStringList logcatArguments(const QString &id, const QString &since)
{
    QStringList args;
    args << QStringLiteral("-s") << id << QStringLiteral("logcat");
    // Lines stamped at or after the time, then following; adb quotes the argument for the
    // phone's shell.
    if (!since.isEmpty())
        args << QStringLiteral("-T") << since;
    return args;
}

} // namespace

void LogCat::startLogCat(const QString &id)
{
    console::phoneLine(id, QStringLiteral("debug:logcat ") + id);
    followAgain(id);
}

void LogCat::followAgain(const QString &id)
{
    // The followers started before for the phone read an earlier run (or an earlier start of
    // this one, which the new follower reads again from the run's start): they are ended, and
    // until they are gone what they read is dropped.
    for (const QPointer<adb::StreamingProcess> &older : g_followerProcesses.value(id))
        if (older)
            older->end();

    auto *process = new adb::StreamingProcess(logcatArguments(id, m_runStarts.value(id)));
    auto follower = std::make_shared<LogFollower>(id, ++g_lastFollower);
    g_newestFollower.insert(id, follower->number);
    g_followerProcesses[id].append(process);

    QObject::connect(process, &adb::StreamingProcess::startFailed, process,
                     [process, follower, id](const QString &error) {
                         console::phoneLine(id, QStringLiteral("Error starting logcat: ") + error);
                         followerEnded(id, process);
                         process->deleteLater();
                         follower->tellSession();
                     });
    QObject::connect(process, &adb::StreamingProcess::standardOutputChunk, process,
                     [follower](const QByteArray &chunk) { follower->handleOutput(chunk); });
    QObject::connect(process, &adb::StreamingProcess::standardErrorChunk, process,
                     [follower](const QByteArray &chunk) {
                         console::phoneLine(follower->id, QStringLiteral("Error: ") + follower->errorDecoder(chunk));
                     });
    // The follower lives exactly as long as its process: freed once adb has ended it.
    QObject::connect(process, &adb::StreamingProcess::finished, process, [process, follower, id] {
        follower->handleEnd();
        followerEnded(id, process);
        process->deleteLater();
        follower->tellSession();
    });
    process->start();
}

void LogCat::setRunStart(const QString &id, const QString &phoneTime)
{
    if (phoneTime.isEmpty())
        m_runStarts.remove(id);
    else
        m_runStarts.insert(id, phoneTime);
}

ProgressBroadcaster *LogCat::getProgressStream(const QString &id)
{
    ProgressBroadcaster *&channel = _progressControllers[id];
    if (!channel)
        channel = new ProgressBroadcaster;
    return channel;
}

void LogCat::stopLogCat(const QString &id)
{
    if (ProgressBroadcaster *channel = _progressControllers.take(id))
        channel->close();
    // The card no longer counts this run (complete, or given up): a phone's session ends
    // its follower with it. A follower started without a session runs on.
    if (PhoneSession *session = PhoneSession::find(id))
        session->endFollowing();
}

void LogCat::endFollowers(const QString &id)
{
    for (const QPointer<adb::StreamingProcess> &process : g_followerProcesses.value(id))
        if (process)
            process->end();
    // What they still read is counted by nobody.
    g_newestFollower.remove(id);
}

void LogCat::forgetDevice(const QString &id)
{
    endFollowers(id);
    if (ProgressBroadcaster *channel = _progressControllers.take(id))
        channel->close();
    m_runStarts.remove(id);
    testResults.remove(id);
}

int LogCat::devicesKept()
{
    QSet<QString> ids;
    for (const QString &id : _progressControllers.keys())
        ids.insert(id);
    for (const QString &id : m_runStarts.keys())
        ids.insert(id);
    for (const QString &id : testResults.keys())
        ids.insert(id);
    for (const QString &id : g_newestFollower.keys())
        ids.insert(id);
    return int(ids.size());
}

int LogCat::runningFollowers()
{
    int total = 0;
    for (const auto &processes : std::as_const(g_followerProcesses))
        total += int(processes.size());
    return total;
}

int LogCat::runningFollowers(const QString &id)
{
    return int(g_followerProcesses.value(id).size());
}

std::optional<PendingResults> LogCat::resultsToWrite(const QString &id)
{
    const auto entry = testResults.constFind(id);
    if (entry == testResults.constEnd()) {
        console::phoneLine(id, QStringLiteral("No test results found for device ID: ") + id);
        return std::nullopt;
    }
    const std::optional<QString> fileName = ResultsFile::fileName(id);
    if (!fileName) {
        console::phoneLine(id, QStringLiteral("Error creating/updating JSON file: device ID cannot name a file: ") + id);
        return std::nullopt;
    }
    // The follower may still append to this very list until the file is written; whatever
    // it holds then is written.
    return PendingResults {*fileName, QDir::current().absoluteFilePath(*fileName), entry.value(), std::nullopt, id};
}

QCoro::Task<> LogCat::createJsonFile(QString id)
{
    std::optional<PendingResults> results = resultsToWrite(id);
    if (!results)
        co_return;
    co_await writeResultsFile(*results);
}
