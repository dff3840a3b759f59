// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LogCat.h"

#include "Console.h"
#include "ProcessRunner.h"
#include "ResultsFile.h"

#include <QDir>
#include <QPointer>
#include <QStringDecoder>
#include <string>

QHash<QString, ProgressBroadcaster *> LogCat::_progressControllers;
QHash<QString, std::shared_ptr<TestResultList>> LogCat::testResults;
QHash<QString, QString> LogCat::_runStarts;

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
        : id(deviceId), number(followerNumber), lines(deviceId) {}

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
        if (g_newestFollower.value(id) != number)
            return;
        for (const QString &problem : outcome.problems)
            console::line(problem);
        if (!outcome.sentCounts.empty()) {
            if (ProgressBroadcaster *channel = LogCat::_progressControllers.value(id)) {
                for (const int count : outcome.sentCounts)
                    channel->send(count);
            }
        }
        LogCat::testResults.insert(id, lines.results());
        console::line(QStringLiteral("test results:") + printed(*lines.results()));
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
    console::line(QStringLiteral("debug:logcat ") + id);

    // The followers started before for the phone read an earlier run (or an earlier start of
    // this one, which the new follower reads again from the run's start): they are ended, and
    // until they are gone what they read is dropped.
    for (const QPointer<adb::StreamingProcess> &older : g_followerProcesses.value(id))
        if (older)
            older->end();

    auto *process = new adb::StreamingProcess(logcatArguments(id, _runStarts.value(id)));
    auto follower = std::make_shared<LogFollower>(id, ++g_lastFollower);
    g_newestFollower.insert(id, follower->number);
    g_followerProcesses[id].append(process);

    QObject::connect(process, &adb::StreamingProcess::startFailed, process,
                     [process, id](const QString &error) {
                         console::line(QStringLiteral("Error starting logcat: ") + error);
                         followerEnded(id, process);
                         process->deleteLater();
                     });
    QObject::connect(process, &adb::StreamingProcess::standardOutputChunk, process,
                     [follower](const QByteArray &chunk) { follower->handleOutput(chunk); });
    QObject::connect(process, &adb::StreamingProcess::standardErrorChunk, process,
                     [follower](const QByteArray &chunk) {
                         console::line(QStringLiteral("Error: ") + follower->errorDecoder(chunk));
                     });
    // The follower lives exactly as long as its process: freed once adb has ended it.
    QObject::connect(process, &adb::StreamingProcess::finished, process, [process, follower, id] {
        follower->handleEnd();
        followerEnded(id, process);
        process->deleteLater();
    });
    process->start();
}

void LogCat::setRunStart(const QString &id, const QString &phoneTime)
{
    if (phoneTime.isEmpty())
        _runStarts.remove(id);
    else
        _runStarts.insert(id, phoneTime);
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
        console::line(QStringLiteral("No test results found for device ID: ") + id);
        return std::nullopt;
    }
    const std::optional<QString> fileName = ResultsFile::fileName(id);
    if (!fileName) {
        console::line(QStringLiteral("Error creating/updating JSON file: device ID cannot name a file: ") + id);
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
