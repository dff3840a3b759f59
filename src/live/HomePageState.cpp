// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "HomePageState.h"

#include "LogCat.h"

#include "ChildProcesses.h"
#include "Console.h"
#include "Detached.h"
#include "ProbeParsing.h"
#include "ProcessRunner.h"

#include <QPointer>
#include <exception>

namespace {
// Only a phone in this state answers commands; any other state is shown but not launched.
const QString kReadyState = QStringLiteral("device");

QStringList trackingArguments()
{
    return {QStringLiteral("track-devices")};
}

// The phone may still hold an earlier run in its log (a re-test, a loose cable, the adb
// server restarted): its card must count only the run launched now. The phone's clock, read
// just before the launch, is where its follower starts reading, so results logged between the
// launch and the follower's start still count. A phone that does not answer gets no start and
// is followed from the start of its log, as before.
QCoro::Task<> markRunStart(std::shared_ptr<AdbClient> client, QString serial)
{
    QString since;
    if (!client->health().isSuspect(serial))
        since = adb::logTimeFromDate(co_await client->executeShellCommand(serial, adb::kPhoneTimeCommand));
    LogCat::setRunStart(serial, since);
}

// Runs one launch to its end and reports how it went; nobody waits for it.
QCoro::Task<> launchAndReport(std::shared_ptr<LaunchApp> launcher, QString serial)
{
    try {
        const QString result = co_await launcher->launchApplication(serial);
        console::line(QStringLiteral("Command result: ") + result);
    } catch (const std::exception &error) {
        console::line(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
}
} // namespace

HomePageState::HomePageState(QObject *parent) : HomePageState(BenchTimings(), parent) {}

HomePageState::HomePageState(const BenchTimings &timings, QObject *parent)
    : QObject(parent),
      _adbClient(std::make_shared<AdbClient>(timings.run)),
      _launchApp(std::make_shared<LaunchApp>(timings.run)),
      _devices(new DeviceCardList(this)),
      m_backoff(timings.restarts)
{
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this, &HomePageState::_startTrackingDevices);
    connect(_devices, &DeviceCardList::countChanged, this, &HomePageState::devicesChanged);
}

HomePageState::~HomePageState() = default;

int HomePageState::columnsForWidth(double width)
{
    if (!(width >= 600))
        return 1;
    if (width < 1200)
        return 2;
    return 3;
}

void HomePageState::start()
{
    if (m_started)
        return;
    m_started = true;
    _startTrackingDevices();
}

void HomePageState::_startTrackingDevices()
{
    if (m_tracking) {
        m_tracking->disconnect(this);
        m_tracking->deleteLater();
    }
    m_frames.reset();
    m_errorDecoder.resetState();
    m_runDeliveredOutput = false;

    m_tracking = new adb::StreamingProcess(trackingArguments(), this);
    connect(m_tracking, &adb::StreamingProcess::started, this, &HomePageState::trackingStarted);
    connect(m_tracking, &adb::StreamingProcess::standardOutputChunk, this, &HomePageState::onTrackingOutput);
    connect(m_tracking, &adb::StreamingProcess::standardErrorChunk, this, &HomePageState::onTrackingError);
    connect(m_tracking, &adb::StreamingProcess::startFailed, this, [this](const QString &error) {
        if (adb::childprocesses::stopping())
            return;
        console::line(QStringLiteral("Failed to start adb process: ") + error);
        scheduleTrackingRestart();
    });
    // adb ends track-devices with exit code 0 when its server goes away; the phones are still
    // there, so tracking starts again. When the bench stops, the bench itself ended it.
    connect(m_tracking, &adb::StreamingProcess::finished, this, [this](int) {
        if (adb::childprocesses::stopping())
            return;
        const int delay = scheduleTrackingRestart();
        console::line(QStringLiteral("ADB tracking ended, restarting in ") + QString::number(delay)
                      + QStringLiteral(" ms"));
    });
    m_tracking->start();
}

int HomePageState::scheduleTrackingRestart()
{
    const int delay = m_backoff.nextDelay(m_runDeliveredOutput);
    m_restartTimer.start(delay);
    emit trackingStopped(delay);
    return delay;
}

void HomePageState::onTrackingOutput(const QByteArray &chunk)
{
    m_runDeliveredOutput = true;
    const TrackDevicesFrames::Result result = m_frames.feed(chunk);
    // A partial frame waits for the rest; the read that completes it asks for the refresh.
    if (!result.frames.isEmpty() || result.malformed)
        requestRefresh();
}

void HomePageState::onTrackingError(const QByteArray &chunk)
{
    const QString text = m_errorDecoder.decode(chunk);
    console::line(QStringLiteral("ADB Error: ") + text);
}

void HomePageState::requestRefresh()
{
    m_refreshPending = true;
    if (m_refreshRunning)
        return;
    m_refreshRunning = true;
    startDetached(runRefreshes());
}

// One refresh at a time: a request that arrives meanwhile runs once the current one ends,
// so the list on screen always comes from a listing taken after the latest report.
QCoro::Task<> HomePageState::runRefreshes()
{
    QPointer<HomePageState> self(this);
    while (m_refreshPending) {
        m_refreshPending = false;
        bool completed = false;
        try {
            co_await _refreshList();
            completed = true;
        } catch (const std::exception &error) {
            console::line(QString::fromUtf8(error.what()));
        }
        if (!self)
            co_return;
        if (!completed)
            emit refreshFailed();
    }
    m_refreshRunning = false;
}

QCoro::Task<> HomePageState::_refreshList()
{
    QPointer<HomePageState> self(this);
    const std::shared_ptr<AdbClient> client = _adbClient;
    const std::shared_ptr<LaunchApp> launcher = _launchApp;

    const QList<ListedDevice> listed = co_await client->listDevicesWithStates();
    if (!self)
        co_return;

    QList<DeviceProperties> fresh;
    QStringList ids;
    for (const ListedDevice &device : listed) {
        // One card per id, even should adb list a serial twice.
        if (ids.contains(device.serial))
            continue;
        ids.append(device.serial);

        DeviceProperties properties = co_await client->getDeviceDetails(device.serial);
        // A bench that is stopping ended the probe's runs: nothing of this refresh is shown
        // or launched any more.
        if (!self || adb::childprocesses::stopping())
            co_return;
        properties.insert(DeviceProperties::idKey, device.serial);
        fresh.append(properties);

        if (device.state == kReadyState && !_launchedDevices.contains(device.serial)) {
            _launchedDevices.insert(device.serial);
            co_await markRunStart(client, device.serial);
            if (!self)
                co_return;
            console::line(QStringLiteral("Launching ") + device.serial);
            startDetached(launchAndReport(launcher, device.serial));
        }
    }

    // Listed phones that were launched stay launched; a phone that is gone is forgotten, so
    // it is launched again when it comes back.
    QSet<QString> stillLaunched;
    for (const QString &id : std::as_const(ids))
        if (_launchedDevices.contains(id))
            stillLaunched.insert(id);
    _launchedDevices = stillLaunched;
    _devices->update(fresh);
    emit refreshFinished();
}
