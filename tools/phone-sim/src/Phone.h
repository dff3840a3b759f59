// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "PhoneProfile.h"
#include "PhoneState.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <functional>

namespace phonesim {

class AdbTransport;

// One simulated phone: its listening port, its connections from the adb server, its state
// folder, and the companion app's test run.
class Phone : public QObject {
    Q_OBJECT
public:
    // Control and status lines ("run-complete pixel7") go to this sink.
    using Reporter = std::function<void(const QString &line)>;

    Phone(PhoneProfile profile, const QString &stateRoot, Reporter reporter, QObject *parent = nullptr);
    ~Phone() override;

    const PhoneProfile &profile() const { return m_profile; }
    PhoneState &state() { return m_state; }
    QString serial() const;
    quint16 port() const { return m_port; }
    bool isPlugged() const { return m_server.isListening(); }

    // Listens on the port (the same one again after an unplug; 0 picks a free one).
    bool plug(quint16 port);
    // Stops listening, drops the server's connections and ends every command in progress.
    void unplug();
    // Runs "adb connect" / "adb disconnect" for this phone's serial with our environment.
    void connectToServer();
    void disconnectFromServer();

    void report(const QString &text);
    // The companion app starts its run as soon as it is asked, not only once someone
    // follows the phone's log (its first results may then be logged before the bench reads).
    void setRunUnwatched(bool unwatched) { m_runUnwatched = unwatched; }
    // Other apps log this many lines a second, from the phone's plug to its unplug (before,
    // during and after a test run), as a real phone's log does; 0 for none.
    void setChatter(int linesPerSecond);
    // Ends every log stream being read from the phone now (its log daemon restarted, a
    // dropped reader); the phone stays connected and its run goes on.
    void endLogStreams();
    // The log service starts reading this long after it is asked (a slow adbd).
    void setLogcatDelay(int ms) { m_logcatDelayMs = ms; }
    int logcatDelayMs() const { return m_logcatDelayMs; }
    // Streamed install: the profile's status line; "Success" also installs its package.
    QString install(const QByteArray &apk);
    void logReaderAttached();
    void logReaderDetached();
    // Reads the start requests that "am start" left in the state folder since the last look.
    void checkStartRequests();

    static const QString kCompanionPackage;
    static const QString kResultTag;
    static const QString kResetMarker;

signals:
    // Every log stream of the phone is to end now.
    void logStreamsEnding();

private:
    void acceptConnections();
    void beginRunWhenWatched();
    void runStep();
    QString logLine(char level, const QString &tag, const QString &message) const;
    void chatter();

    PhoneProfile m_profile;
    PhoneState m_state;
    Reporter m_reporter;
    QTcpServer m_server;
    QList<AdbTransport *> m_transports;
    quint16 m_port = 0;
    qint64 m_requestsRead = 0;
    int m_logReaders = 0;
    bool m_runPending = false;
    bool m_runUnwatched = false;
    int m_logcatDelayMs = 0;
    int m_runStep = -1;
    QTimer m_runTimer;
    int m_chatterPerSecond = 0;
    QTimer m_chatterTimer;
    QElapsedTimer m_chatterClock;
    qint64 m_chatterLines = 0;
};

} // namespace phonesim
