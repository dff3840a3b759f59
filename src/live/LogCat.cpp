// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LogCat.h"

#include "Console.h"
#include "LogFollower.h"
#include "ResultsFile.h"

#include <QDir>
#include <QSet>

QHash<QString, ProgressBroadcaster *> LogCat::_progressControllers;
QHash<QString, std::shared_ptr<TestResultList>> LogCat::testResults;
// A deleted follower reads as null here, yet its key stays until forgetDevice(), so devicesKept()
// still counts that id.
QHash<QString, QPointer<LogFollower>> LogCat::m_followers;

// Keeps the registered follower only if it renews; a one-shot or missing one is replaced, so
// calling again for the same id starts a new reading.
void LogCat::startLogCat(const QString &id)
{
    console::phoneLine(id, QStringLiteral("debug:logcat ") + id);
    LogFollower *follower = m_followers.value(id);
    if (!follower || !follower->renews()) {
        follower = new LogFollower(id, QString(), LogFollower::Renewal::None);
        // It lives as long as it reads.
        QObject::connect(follower, &LogFollower::finished, follower, &QObject::deleteLater);
        // Comes before follow(), so the signals are connected before the first count can arrive.
        followRun(follower);
    }
    follower->follow();
}

// Makes the follower the one whose counts and results are taken for its device. Passing the
// registered one again changes nothing; connecting it twice would send each count twice.
void LogCat::followRun(LogFollower *follower)
{
    const QString id = follower->deviceId();
    const QPointer<LogFollower> before = m_followers.value(id);
    if (before == follower)
        return;
    // It read an earlier run: what it still reads is counted by nobody.
    if (before)
        before->end();
    m_followers.insert(id, follower);
    // Checked at each signal, since a replaced follower may still emit: once B takes A's place
    // under an id, a count of 12 from A is dropped.
    const auto newest = [follower, id] { return m_followers.value(id) == follower; };
    QObject::connect(follower, &LogFollower::counted, follower, [newest, id](int count) {
        if (!newest())
            return;
        if (ProgressBroadcaster *channel = _progressControllers.value(id))
            channel->send(count);
    });
    QObject::connect(follower, &LogFollower::resultsRead, follower,
                     [newest, id](const std::shared_ptr<TestResultList> &results) {
                         if (newest())
                             testResults.insert(id, results);
                     });
}

QString LogCat::runStart(const QString &id)
{
    const LogFollower *follower = m_followers.value(id);
    return follower ? follower->runStart() : QString();
}

ProgressBroadcaster *LogCat::getProgressStream(const QString &id)
{
    // A reference into the hash: a new id gets a null entry, and the assignment below fills it in
    // place.
    ProgressBroadcaster *&channel = _progressControllers[id];
    if (!channel)
        channel = new ProgressBroadcaster;
    return channel;
}

// Leaves testResults alone, so createJsonFile() can still write the finished run. A one-shot
// follower reads on, but its counts go nowhere until getProgressStream() opens another channel.
void LogCat::stopLogCat(const QString &id)
{
    if (ProgressBroadcaster *channel = _progressControllers.take(id))
        channel->close();
    // The card no longer counts this run (complete, or given up): its follower ends with it.
    LogFollower *follower = m_followers.value(id);
    if (follower && follower->renews())
        follower->end();
}

// Ends followers of both kinds. Each entry is taken out before its object is ended, so results
// emitted while ending fail the newest check and cannot come back.
void LogCat::forgetDevice(const QString &id)
{
    if (LogFollower *follower = m_followers.take(id))
        follower->end();
    if (ProgressBroadcaster *channel = _progressControllers.take(id))
        channel->close();
    testResults.remove(id);
}

// Counts ids, not entries: a phone with both a channel and results counts once.
int LogCat::devicesKept()
{
    QSet<QString> ids;
    for (const QString &id : _progressControllers.keys())
        ids.insert(id);
    for (const QString &id : testResults.keys())
        ids.insert(id);
    for (const QString &id : m_followers.keys())
        ids.insert(id);
    return int(ids.size());
}

int LogCat::runningFollowers()
{
    return LogFollower::processesRunning();
}

int LogCat::runningFollowers(const QString &id)
{
    return LogFollower::processesRunning(id);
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
    // The results live in the coroutine's frame, so they last until the write has ended.
    co_await writeResultsFile(*results);
}
