// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "LogLines.h"
#include "RestartBackoff.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

// One followed run of a phone's log: "adb -s <id> logcat", from the run's start when the phone
// told its time ("logcat -T <time>"), else from the start of its log. Each reading of the log
// (one adb process) is cut into lines and results by its own LogLines; every count and the
// result list go out through the signals, and the console lines of the reading are written
// here ("test results:", "Error starting logcat: ", "Error: ").
//
// A phone's session makes one when it launches a run and deletes it with the presence; such a
// follower renews itself: when its stream ends while the run is under way (Android restarting
// its log daemon, a USB hiccup adb rides out) it reads the log again from the run's start after
// a pause of its RestartBackoff, so the count and the results come back whole. A follower that
// does not renew reads until adb ends its process. Deleting a follower ends its adb process.
class LogFollower : public QObject {
    Q_OBJECT

public:
    enum class Renewal { None, WhileRunUnderWay };

    // phoneTime: the phone's clock ("MM-DD hh:mm:ss.mmm") just before the run was launched, or
    // empty.
    LogFollower(QString deviceId, QString phoneTime, Renewal renewal, RestartBackoff pauses = {500, 10000},
                QObject *parent = nullptr);
    ~LogFollower() override;
    LogFollower(const LogFollower &) = delete;
    LogFollower &operator=(const LogFollower &) = delete;

    const QString &deviceId() const { return m_deviceId; }
    const QString &runStart() const { return m_runStart; }
    bool renews() const { return m_renewal == Renewal::WhileRunUnderWay; }

    // Reads the log (again) from the run's start. A reading already under way is ended first,
    // and what it still reads is counted by nobody: the new one reads it again.
    void follow();
    // The run is no longer counted (complete, or given up): the reading is ended and not
    // renewed; finished() follows.
    void end();

    // adb processes of followers started and not yet gone: all of them, or one phone's.
    static int processesRunning();
    static int processesRunning(const QString &deviceId);

signals:
    // The count after each result of a read (or after a reset marker), in log order.
    void counted(int count);
    // A read was handled: the reading's result list as it stands now (the list itself, which
    // later reads of the same reading go on filling).
    void resultsRead(const std::shared_ptr<TestResultList> &results);
    // The follower reads no more: end(), or its stream ended and is not renewed.
    void finished();

private:
    struct Reading;

    void handleOutput(const std::shared_ptr<Reading> &reading, const QByteArray &chunk);
    void publish(const LogReadOutcome &outcome, const Reading &reading);
    void readingEnded(const std::shared_ptr<Reading> &reading);
    void retire();

    QString m_deviceId;
    QString m_runStart;
    Renewal m_renewal;
    RestartBackoff m_pauses;
    std::shared_ptr<Reading> m_reading;
    QTimer m_renewalTimer;
    bool m_ended = false;
};
