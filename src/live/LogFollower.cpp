// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LogFollower.h"

#include "ChildProcesses.h"
#include "Console.h"
#include "JsonText.h"
#include "ProcessRunner.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringDecoder>
#include <utility>

namespace {

// A reading that ran this long before its stream ended was following well: the next one
// starts after the shortest pause again.
constexpr qint64 kSteadyReadingMs = 10000;

// adb processes started for followers and not yet gone, by device id. A follower deleted or
// renewed leaves its old process ending on its own; until it is gone it still counts here.
QHash<QString, int> g_processes;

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

QString printed(const TestResultList &results)
{
    QString text = QStringLiteral("[");
    for (const TestResult &result : results) {
        if (text.size() > 1)
            text += u',';
        text += jsontext::compact(result);
    }
    text += u']';
    return text;
}

} // namespace

// One adb process of the follower, with its own line splitting, count and results.
struct LogFollower::Reading {
    explicit Reading(const QString &deviceId) : lines(deviceId) { age.start(); }
    // Owned by nobody: it deletes itself once adb has ended it (see follow()).
    adb::StreamingProcess *process = nullptr;
    LogLines lines;
    QElapsedTimer age;
};

LogFollower::LogFollower(QString deviceId, QString phoneTime, Renewal renewal, RestartBackoff pauses,
                         QObject *parent)
    : QObject(parent)
    , m_deviceId(std::move(deviceId))
    , m_runStart(std::move(phoneTime))
    , m_renewal(renewal)
    , m_pauses(pauses)
{
    m_renewalTimer.setSingleShot(true);
    connect(&m_renewalTimer, &QTimer::timeout, this, [this] {
        if (!m_ended && !adb::childprocesses::stopping())
            follow();
    });
}

LogFollower::~LogFollower()
{
    retire();
}

void LogFollower::follow()
{
    m_ended = false;
    m_renewalTimer.stop();
    retire();

    auto reading = std::make_shared<Reading>(m_deviceId);
    auto *process = new adb::StreamingProcess(logcatArguments(m_deviceId, m_runStart));
    reading->process = process;
    m_reading = reading;
    const QString id = m_deviceId;
    ++g_processes[id];

    // What the process itself says, and its end, whoever follows it by then: its error lines
    // are written, and it is freed once adb has ended it.
    connect(process, &adb::StreamingProcess::startFailed, process, [id](const QString &error) {
        console::phoneLine(id, QStringLiteral("Error starting logcat: ") + error);
    });
    auto errorDecoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    connect(process, &adb::StreamingProcess::standardErrorChunk, process, [id, errorDecoder](const QByteArray &chunk) {
        console::phoneLine(id, QStringLiteral("Error: ") + (*errorDecoder)(chunk));
    });
    const auto gone = [process, id] {
        auto count = g_processes.find(id);
        if (count != g_processes.end() && --count.value() <= 0)
            g_processes.erase(count);
        process->deleteLater();
    };
    // What the follower makes of it while this is its current reading.
    connect(process, &adb::StreamingProcess::startFailed, this, [this, reading] {
        if (reading == m_reading)
            readingEnded(reading);
    });
    connect(process, &adb::StreamingProcess::standardOutputChunk, this,
            [this, reading](const QByteArray &chunk) { handleOutput(reading, chunk); });
    connect(process, &adb::StreamingProcess::finished, this, [this, reading] {
        if (reading != m_reading)
            return;
        if (reading->lines.carriedBytes() > 0)
            publish(reading->lines.finish(), *reading);
        readingEnded(reading);
    });
    connect(process, &adb::StreamingProcess::startFailed, process, gone);
    connect(process, &adb::StreamingProcess::finished, process, gone);
    process->start();
}

void LogFollower::end()
{
    m_ended = true;
    m_renewalTimer.stop();
    retire();
    emit finished();
}

void LogFollower::retire()
{
    // The reading's process ends on its own time; what it still reads is counted by nobody.
    if (const std::shared_ptr<Reading> reading = std::exchange(m_reading, nullptr))
        reading->process->end();
}

void LogFollower::handleOutput(const std::shared_ptr<Reading> &reading, const QByteArray &chunk)
{
    // A reading ended for a newer one read an earlier run, or an earlier start of this one.
    if (reading != m_reading)
        return;
    publish(reading->lines.handleRead(chunk), *reading);
}

void LogFollower::publish(const LogReadOutcome &outcome, const Reading &reading)
{
    for (const QString &problem : outcome.problems)
        console::phoneLine(m_deviceId, problem);
    for (const int count : outcome.sentCounts)
        emit counted(count);
    emit resultsRead(reading.lines.results());
    // A phone's log is mostly other apps' lines: only a read that added a result or reset the
    // count changes the list, and only then is it written out.
    if (outcome.changed)
        console::phoneLine(m_deviceId, QStringLiteral("test results:") + printed(*reading.lines.results()));
}

void LogFollower::readingEnded(const std::shared_ptr<Reading> &reading)
{
    const qint64 ranMs = reading->age.elapsed();
    m_reading.reset();
    if (m_ended || !renews() || adb::childprocesses::stopping()) {
        emit finished();
        return;
    }
    const int delay = m_pauses.nextDelay(ranMs >= kSteadyReadingMs);
    console::phoneLine(m_deviceId, QStringLiteral("Log follower ended for device ID: ") + m_deviceId
                                       + QStringLiteral(", following it again in ") + QString::number(delay)
                                       + QStringLiteral(" ms"));
    m_renewalTimer.start(delay);
}

int LogFollower::processesRunning()
{
    int total = 0;
    for (const int count : std::as_const(g_processes))
        total += count;
    return total;
}

int LogFollower::processesRunning(const QString &deviceId)
{
    return g_processes.value(deviceId);
}
