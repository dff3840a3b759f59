// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "Phone.h"

#include "AdbTransport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <iterator>

namespace phonesim {

// Plays one phone for adb: listens on a loopback TCP port, hands each connection to an
// AdbTransport, and acts out the companion app's test run by appending lines to the phone's log
// file. A run goes from a line in the start-request file through checkStartRequests and
// beginRunWhenWatched to a chain of runStep calls on a single-shot timer. m_runPending marks a
// request that waits for a log reader, and m_runStep holds the next step, or -1 when no run is
// under way. Chatter from other apps enters the same log on its own timer.
const QString Phone::kCompanionPackage = QStringLiteral("com.orbelquantex.dellivorn");
const QString Phone::kResultTag = QStringLiteral("0472540764@dellivorn");
const QString Phone::kResetMarker = QStringLiteral("dado_hojo");

namespace {
const QString kStartTestClass = QStringLiteral("com.orbelquantex.dellivorn.ui.activity.StartTest");
constexpr int kLogPid = 4711;
// Lines written at once by the other apps' chatter.
constexpr int kChatterTickMs = 100;

// What other apps and the system log on a phone in use, by tag (none of them is the test app's).
struct OtherLine {
    char level;
    const char *tag;
    const char *message;
};
constexpr OtherLine kOtherLines[] = {
    {'D', "WifiStateMachine", "CMD_RSSI_POLL rssi=-58 linkspeed=866 freq=5180"},
    {'I', "ActivityManager", "Start proc 12345:com.google.android.gms.persistent/u0a123 for service"},
    {'D', "BluetoothAdapter", "isLeEnabled(): ON"},
    {'W', "chatty", "uid=10123(com.android.systemui) RenderThread identical 4 lines"},
    {'I', "GnssLocationProvider", "WakeLock acquired by sendMessage(3, 0, com.android.server.location)"},
    {'D', "SurfaceFlinger", "duplicate layer name: changing Splash Screen to Splash Screen#1"},
    {'V', "AudioFlinger", "track(0x7b3c) underrun, framesReady(1024) < framesDesired(1536)"},
    {'E', "NetworkMonitor", "PROBE_DNS connectivitycheck.gstatic.com 12ms FAIL in type ADDRCONFIG"},
    {'I', "chromium", "[INFO:CONSOLE(1)] \"Uncaught TypeError: Cannot read properties of null\""},
    {'D', "PowerManagerService", "acquireWakeLockInternal: lock=199, flags=0x1, tag=\"*alarm*\""},
};
} // namespace

// m_state is built from the member m_profile, since the parameter has already been moved from;
// this works because the header declares m_profile before m_state. The PhoneState constructor
// throws when it can't set up the folder, and then no Phone exists.
Phone::Phone(PhoneProfile profile, const QString &stateRoot, Reporter reporter, QObject *parent)
    : QObject(parent), m_profile(std::move(profile)), m_state(stateRoot, m_profile), m_reporter(std::move(reporter))
{
    connect(&m_server, &QTcpServer::newConnection, this, &Phone::acceptConnections);
    m_runTimer.setSingleShot(true);
    connect(&m_runTimer, &QTimer::timeout, this, &Phone::runStep);
    connect(&m_chatterTimer, &QTimer::timeout, this, &Phone::chatter);
}

Phone::~Phone()
{
    unplug();
}

QString Phone::serial() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

bool Phone::plug(quint16 port)
{
    if (m_server.isListening())
        return true;
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        report(QStringLiteral("cannot listen on port %1: %2").arg(port).arg(m_server.errorString()));
        return false;
    }
    // Ask the server which port it got, since a request for port 0 lets the system choose. m_port
    // outlives unplug, so serial() still names the phone for a later disconnect.
    m_port = m_server.serverPort();
    if (m_chatterPerSecond > 0) {
        m_chatterClock.start();
        m_chatterLines = 0;
        m_chatterTimer.start(kChatterTickMs);
    }
    // A profile may report the name adb knows the phone by as its serial number, as a phone
    // on USB does (over TCP adb names it 127.0.0.1:<port>, known only now).
    QList<QPair<QString, QString>> properties = m_profile.properties;
    // The placeholder is replaced in a copy, so m_profile keeps "@adb-serial" and a later plug on
    // another port fills in the new serial.
    bool adbSerial = false;
    for (auto &[key, value] : properties) {
        if (value == QLatin1String("@adb-serial")) {
            value = serial();
            adbSerial = true;
        }
    }
    if (adbSerial)
        m_state.writeProperties(properties);
    return true;
}

void Phone::unplug()
{
    m_server.close();
    m_runTimer.stop();
    m_chatterTimer.stop();
    m_runPending = false;
    m_runStep = -1;
    // The list is emptied and our connections are cut before each close, so a closed signal can't
    // call removeOne while the loop runs over the transports.
    for (AdbTransport *transport : std::exchange(m_transports, {})) {
        transport->disconnect(this);
        transport->close();
    }
    m_logReaders = 0;
}

void Phone::setChatter(int linesPerSecond)
{
    m_chatterPerSecond = qMax(0, linesPerSecond);
    if (m_chatterPerSecond == 0) {
        m_chatterTimer.stop();
    } else if (isPlugged() && !m_chatterTimer.isActive()) {
        // Clock and line count restart together, because chatter() works out what is due from
        // both; a fresh clock with an old count would hold lines back until it caught up.
        m_chatterClock.start();
        m_chatterLines = 0;
        m_chatterTimer.start(kChatterTickMs);
    }
}

// As many lines as the rate asks for since the chatter began, so a late tick catches up; in
// one write, as a busy logd hands them out.
void Phone::chatter()
{
    // At 50 lines a second, 300 ms after the start 300 * 50 / 1000 = 15 lines should exist; if 10
    // were written, 5 are due now. Dividing the running total rather than each tick keeps rounding
    // losses from adding up.
    const qint64 due = m_chatterClock.elapsed() * m_chatterPerSecond / 1000 - m_chatterLines;
    if (due <= 0)
        return;
    QStringList lines;
    lines.reserve(int(due));
    for (qint64 i = 0; i < due; ++i) {
        const OtherLine &other = kOtherLines[(m_chatterLines + i) % std::size(kOtherLines)];
        lines.append(logLine(other.level, QString::fromLatin1(other.tag), QString::fromLatin1(other.message)));
    }
    m_chatterLines += due;
    m_state.appendLogLines(lines);
}

void Phone::endLogStreams()
{
    m_reporter(QStringLiteral("log-ended %1").arg(m_profile.name));
    emit logStreamsEnding();
}

void Phone::connectToServer()
{
    auto *adb = new QProcess(this);
    adb->setProcessChannelMode(QProcess::MergedChannels);
    connect(adb, &QProcess::finished, this, [this, adb] {
        // "connected to 127.0.0.1:40123" or "failed to connect to '127.0.0.1:40123': ..."
        const QString out = QString::fromUtf8(adb->readAll()).trimmed();
        adb->deleteLater();
        if (out.contains(QLatin1String("connected to")) && !out.contains(QLatin1String("failed to connect"))
            && !out.contains(QLatin1String("cannot connect")))
            m_reporter(QStringLiteral("connected %1 %2").arg(m_profile.name, serial()));
        else
            m_reporter(QStringLiteral("connect-failed %1 %2").arg(m_profile.name, out.simplified()));
    });
    connect(adb, &QProcess::errorOccurred, this, [this, adb](QProcess::ProcessError error) {
        // QProcess emits no finished signal when the program can't start, so this case reports and
        // deletes here. Other errors are left to the finished handler, so that one attempt doesn't
        // report twice.
        if (error == QProcess::FailedToStart) {
            m_reporter(QStringLiteral("connect-failed %1 adb did not start").arg(m_profile.name));
            adb->deleteLater();
        }
    });
    adb->start(QStringLiteral("adb"), {QStringLiteral("connect"), serial()});
}

void Phone::disconnectFromServer()
{
    // Without this the server keeps the phone "offline" for about a minute.
    auto *adb = new QProcess(this);
    adb->setProcessChannelMode(QProcess::MergedChannels);
    connect(adb, &QProcess::finished, adb, &QObject::deleteLater);
    adb->start(QStringLiteral("adb"), {QStringLiteral("disconnect"), serial()});
}

void Phone::report(const QString &text)
{
    m_reporter(QStringLiteral("note %1 %2").arg(m_profile.name, text));
}

void Phone::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *transport = new AdbTransport(socket, this);
        m_transports.append(transport);
        connect(transport, &AdbTransport::closed, this, [this, transport] { m_transports.removeOne(transport); });
    }
}

QString Phone::install(const QByteArray &apk)
{
    m_state.storeApk(apk);
    if (m_profile.installStatus == QLatin1String("Success"))
        m_state.addPackage(m_profile.installedPackage);
    m_reporter(QStringLiteral("install %1 %2 bytes: %3").arg(m_profile.name).arg(apk.size()).arg(m_profile.installStatus));
    return m_profile.installStatus;
}

// Counts a reader, which may release a waiting run. The number reported is the results logged so
// far: m_runStep names the next step and step 0 is the reset marker, so a value of 4 means 3
// results are out. With no run under way it is 0.
void Phone::logReaderAttached()
{
    ++m_logReaders;
    // How far the run in course had got when this reader came: "reader-attached pixel7 3".
    m_reporter(QStringLiteral("reader-attached %1 %2").arg(m_profile.name).arg(m_runStep > 0 ? m_runStep - 1 : 0));
    beginRunWhenWatched();
}

void Phone::logReaderDetached()
{
    // A detach that arrives after unplug has zeroed the count must not push it below zero, or the
    // next reader would only bring it back to 0 and a pending run would keep waiting.
    m_logReaders = qMax(0, m_logReaders - 1);
}

// Reads only the bytes past m_requestsRead, which works as long as the file just grows. Several
// requests in one batch each restart the run, so they end as one run.
void Phone::checkStartRequests()
{
    QFile file(m_state.startRequestsFile());
    if (!file.open(QIODevice::ReadOnly) || file.size() <= m_requestsRead)
        return;
    file.seek(m_requestsRead);
    const QByteArray fresh = file.readAll();
    m_requestsRead += fresh.size();
    for (const QByteArray &line : fresh.split('\n')) {
        // "com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest" or the
        // short form "com.orbelquantex.dellivorn/.ui.activity.StartTest"
        const QString component = QString::fromUtf8(line.trimmed());
        const QString cls = component.section(QLatin1Char('/'), 1);
        if (component.section(QLatin1Char('/'), 0, 0) != kCompanionPackage)
            continue;
        if (cls != kStartTestClass && kCompanionPackage + cls != kStartTestClass)
            continue;
        // A new start begins the run again from its reset marker.
        m_runTimer.stop();
        m_runStep = -1;
        m_runPending = true;
        m_reporter(QStringLiteral("run-requested %1").arg(m_profile.name));
        beginRunWhenWatched();
    }
}

void Phone::beginRunWhenWatched()
{
    // The operator starts testing once the bench shows the phone's card, which follows the
    // log; a run before that would only land in the log buffer in one piece.
    if (!m_runPending || (m_logReaders == 0 && !m_runUnwatched))
        return;
    // Cleared before the timer starts, so a second reader joining during the delay or the run
    // doesn't start it over.
    m_runPending = false;
    m_runStep = 0;
    m_runTimer.start(m_profile.startDelayMs);
}

// Each call writes one log line and arms the timer for the next: step 0 the reset marker, steps 1
// to 20 the check at index step - 1. After the last result the step goes back to -1 and the timer
// stays off.
void Phone::runStep()
{
    const auto checks = runChecks(m_profile);
    if (m_runStep < 0 || m_runStep > checks.size())
        return;
    if (m_runStep == 0) {
        m_state.appendLog(logLine('I', QStringLiteral("StartTest"), kResetMarker));
        m_reporter(QStringLiteral("run-started %1").arg(m_profile.name));
    } else {
        const auto &[name, status] = checks[m_runStep - 1];
        const QJsonObject result{{name, status}};
        m_state.appendLog(logLine('I', kResultTag, QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact))));
    }
    if (m_runStep == checks.size()) {
        m_runStep = -1;
        m_reporter(QStringLiteral("run-complete %1").arg(m_profile.name));
        return;
    }
    ++m_runStep;
    m_runTimer.start(m_profile.resultIntervalMs);
}

// The stamp fills the first 18 characters, the width the logcat script compares for -T. The last
// three values go through one arg call, so a '%' sequence in the message is not taken for a
// placeholder.
QString Phone::logLine(char level, const QString &tag, const QString &message) const
{
    // "05-14 10:21:07.412  4711  4711 I 0472540764@dellivorn: {"Display":1}"
    return QStringLiteral("%1 %2 %3 %4 %5: %6")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("MM-dd hh:mm:ss.zzz")))
        .arg(kLogPid, 5)
        .arg(kLogPid, 5)
        .arg(QString(QLatin1Char(level)), tag, message);
}

} // namespace phonesim
