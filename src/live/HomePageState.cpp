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
#include <algorithm>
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
QCoro::Task<QString> readRunStart(std::shared_ptr<AdbClient> client, QString serial)
{
    if (client->health().isSuspect(serial))
        co_return QString();
    co_return adb::logTimeFromDate(co_await client->executeShellCommand(serial, adb::kPhoneTimeCommand));
}

} // namespace

HomePageState::HomePageState(QObject *parent) : HomePageState(BenchTimings(), parent) {}

HomePageState::HomePageState(const BenchTimings &timings, QObject *parent)
    : QObject(parent),
      _adbClient(std::make_shared<AdbClient>(timings.run)),
      _launchApp(std::make_shared<LaunchApp>(timings.run)),
      _devices(new DeviceCardList(this)),
      m_timings(timings),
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

QSet<QString> HomePageState::launchedDevices() const
{
    QSet<QString> launched;
    for (auto phone = m_phones.cbegin(); phone != m_phones.cend(); ++phone)
        if (phone->launched)
            launched.insert(phone.key());
    return launched;
}

bool HomePageState::idle() const
{
    return m_queue.isEmpty() && m_busy.isEmpty() && !m_listing;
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
    connect(m_tracking, &adb::StreamingProcess::started, this, [this] {
        setAdbMissing(false);
        emit trackingStarted();
    });
    connect(m_tracking, &adb::StreamingProcess::standardOutputChunk, this, &HomePageState::onTrackingOutput);
    connect(m_tracking, &adb::StreamingProcess::standardErrorChunk, this, &HomePageState::onTrackingError);
    connect(m_tracking, &adb::StreamingProcess::startFailed, this, [this](const QString &error) {
        if (adb::childprocesses::stopping())
            return;
        console::line(QStringLiteral("Failed to start adb process: ") + error);
        setAdbMissing(true);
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

void HomePageState::setAdbMissing(bool missing)
{
    if (missing == m_adbMissing)
        return;
    m_adbMissing = missing;
    emit adbMissingChanged();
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
    // Every report in turn, the older ones included: a phone that left and came back within
    // one read is missing from one of them, and is forgotten and served again.
    for (const QByteArray &frame : result.frames)
        applyReport(adb::parseTrackedDevices(frame));
    // What adb wrote was not a report: the listing says which phones are there instead.
    if (result.malformed)
        startDetached(listInstead());
}

void HomePageState::onTrackingError(const QByteArray &chunk)
{
    const QString text = m_errorDecoder.decode(chunk);
    console::line(QStringLiteral("ADB Error: ") + text);
}

void HomePageState::applyReport(const QList<ListedDevice> &reported)
{
    if (adb::childprocesses::stopping())
        return;
    // One card per id, should adb ever name a phone twice.
    QStringList order;
    QList<ListedDevice> phones;
    for (const ListedDevice &device : reported) {
        if (order.contains(device.serial))
            continue;
        order.append(device.serial);
        phones.append(device);
    }

    const QStringList known = m_phones.keys();
    for (const QString &serial : known)
        if (!order.contains(serial))
            forget(serial);

    m_order = order;
    for (const ListedDevice &device : std::as_const(phones)) {
        auto phone = m_phones.find(device.serial);
        if (phone == m_phones.end()) {
            phone = m_phones.insert(device.serial, Phone());
            phone->state = device.state;
            phone->presence = ++m_lastPresence;
            queue(device.serial, Work::Probe);
        } else if (phone->state != device.state) {
            // Offline, unauthorised, or back to ready: the run under way cannot go on, and
            // the phone is probed again and, once ready, launched again.
            phone->state = device.state;
            phone->presence = ++m_lastPresence;
            phone->probed = false;
            phone->launched = false;
            if (DeviceCardState *card = _devices->cardFor(device.serial)) {
                card->stop();
                card->setPhoneState(device.state);
            }
            queue(device.serial, Work::Probe);
        } else if (!phone->probed && !isQueued(device.serial, Work::Probe) && !m_busy.contains(device.serial)) {
            // Its probe failed (adb could not be started): tried again.
            queue(device.serial, Work::Probe);
        } else if (phone->probed && phone->state == kReadyState
                   && phone->figuresRead.hasExpired(m_timings.figuresAgeMs)) {
            queue(device.serial, Work::Figures);
        }
    }
    _devices->arrange(m_order);
    _devices->renewLostFollowers();
    emit reportHandled();
    runQueued();
}

void HomePageState::forget(const QString &serial)
{
    m_phones.remove(serial);
    m_queue.removeIf([&serial](const Queued &queued) { return queued.serial == serial; });
    _devices->remove(serial);
}

void HomePageState::queue(const QString &serial, Work work)
{
    const Phone &phone = m_phones[serial];
    if (work == Work::Probe) {
        // A newer probe makes an older one, or a figures reading, pointless.
        m_queue.removeIf([&serial](const Queued &queued) { return queued.serial == serial; });
        m_queue.append({serial, phone.presence, work});
    } else if (!isQueued(serial, work)) {
        m_queue.append({serial, phone.presence, work});
    }
}

bool HomePageState::isQueued(const QString &serial, Work work) const
{
    return std::any_of(m_queue.cbegin(), m_queue.cend(),
                       [&](const Queued &queued) { return queued.serial == serial && queued.work == work; });
}

bool HomePageState::isCurrent(const QString &serial, quint64 presence) const
{
    const auto phone = m_phones.constFind(serial);
    return phone != m_phones.cend() && phone->presence == presence;
}

void HomePageState::runQueued()
{
    while (m_busy.size() < std::max(1, m_timings.probesAtOnce)) {
        // The first probe of a phone not busy already; a figures reading only when no probe waits.
        auto next = std::find_if(m_queue.begin(), m_queue.end(), [this](const Queued &queued) {
            return queued.work == Work::Probe && !m_busy.contains(queued.serial);
        });
        if (next == m_queue.end() && std::none_of(m_queue.cbegin(), m_queue.cend(), [](const Queued &queued) {
                return queued.work == Work::Probe;
            })) {
            next = std::find_if(m_queue.begin(), m_queue.end(),
                                [this](const Queued &queued) { return !m_busy.contains(queued.serial); });
        }
        if (next == m_queue.end())
            return;
        const Queued work = *next;
        m_queue.erase(next);
        if (!isCurrent(work.serial, work.presence))
            continue;
        m_busy.insert(work.serial);
        startDetached(runWork(work));
    }
}

QCoro::Task<> HomePageState::runWork(Queued work)
{
    QPointer<HomePageState> self(this);
    try {
        if (work.work == Work::Probe)
            co_await probe(work.serial, work.presence);
        else
            co_await refreshFigures(work.serial, work.presence);
    } catch (const std::exception &error) {
        console::line(QString::fromUtf8(error.what()));
        if (self)
            emit self->probeFailed();
    } catch (...) {
        console::line(QStringLiteral("Unhandled error"));
    }
    if (!self)
        co_return;
    m_busy.remove(work.serial);
    runQueued();
}

// The phone's probe; its card shows as soon as it has ended, and a ready phone is launched.
QCoro::Task<> HomePageState::probe(QString serial, quint64 presence)
{
    QPointer<HomePageState> self(this);
    const std::shared_ptr<AdbClient> client = _adbClient;
    DeviceProperties properties = co_await client->getDeviceDetails(serial);
    // A bench that is stopping ended the probe's runs: nothing of it is shown or launched.
    if (!self || adb::childprocesses::stopping() || !isCurrent(serial, presence))
        co_return;
    properties.insert(DeviceProperties::idKey, serial);
    Phone &phone = m_phones[serial];
    phone.probed = true;
    phone.figuresRead.start();
    _devices->show(properties, m_order)->setPhoneState(phone.state);
    emit deviceProbed(serial);
    if (phone.state == kReadyState && !phone.launched) {
        phone.launched = true;
        startDetached(launch(serial, presence));
    }
}

QCoro::Task<> HomePageState::refreshFigures(QString serial, quint64 presence)
{
    QPointer<HomePageState> self(this);
    const std::shared_ptr<AdbClient> client = _adbClient;
    const QString battery = co_await client->getBatteryLevel(serial);
    if (!self || adb::childprocesses::stopping() || !isCurrent(serial, presence))
        co_return;
    m_phones[serial].figuresRead.start();
    DeviceCardState *card = _devices->cardFor(serial);
    // A phone that did not answer keeps the figure it had.
    if (!card || battery.isEmpty())
        co_return;
    DeviceProperties properties = card->properties();
    properties.insert(QStringLiteral("batterylevel"), battery);
    card->setProperties(properties);
}

// The card starts counting the run launched now: from the phone's clock read just before, so
// an earlier run in its log does not count.
QCoro::Task<> HomePageState::launch(QString serial, quint64 presence)
{
    QPointer<HomePageState> self(this);
    const QString since = co_await readRunStart(_adbClient, serial);
    if (!self || adb::childprocesses::stopping() || !isCurrent(serial, presence))
        co_return;
    LogCat::setRunStart(serial, since);
    if (DeviceCardState *card = _devices->cardFor(serial))
        card->start();
    console::line(QStringLiteral("Launching ") + serial);
    startDetached(launchAndReport(serial, presence));
}

// Runs one launch to its end and reports how it went, on the console and, when it failed, on
// the card of the run it was for.
QCoro::Task<> HomePageState::launchAndReport(QString serial, quint64 presence)
{
    QPointer<HomePageState> self(this);
    const std::shared_ptr<LaunchApp> launcher = _launchApp;
    launchapp::LaunchOutcome outcome;
    try {
        const QString result = co_await launcher->launchApplication(serial);
        console::line(QStringLiteral("Command result: ") + result);
        outcome = launchapp::outcomeOf(result);
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        console::line(QStringLiteral("Error: ") + text);
        outcome = {launchapp::Outcome::StartFailed, launchapp::oneLineReason(text)};
    }
    if (!self || !isCurrent(serial, presence) || outcome.outcome == launchapp::Outcome::Started)
        co_return;
    if (DeviceCardState *card = _devices->cardFor(serial))
        card->setLaunchProblem(card::needForLaunch(outcome.outcome), outcome.reason);
}

QCoro::Task<> HomePageState::listInstead()
{
    if (m_listing)
        co_return;
    QPointer<HomePageState> self(this);
    const std::shared_ptr<AdbClient> client = _adbClient;
    m_listing = true;
    QList<ListedDevice> listed;
    bool listedOk = false;
    try {
        listed = co_await client->listDevicesWithStates();
        listedOk = true;
    } catch (const std::exception &error) {
        console::line(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    m_listing = false;
    if (listedOk)
        applyReport(listed);
    else
        emit probeFailed();
}
