// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "HomePageState.h"

#include "ChildProcesses.h"
#include "Console.h"
#include "Detached.h"

#include <algorithm>
#include <exception>

HomePageState::HomePageState(QObject *parent) : HomePageState(BenchTimings(), parent) {}

HomePageState::HomePageState(const BenchTimings &timings, QObject *parent)
    : QObject(parent),
      _adbClient(std::make_shared<AdbClient>(timings.run)),
      _launchApp(std::make_shared<LaunchApp>(timings.run)),
      _devices(new DeviceCardList(this)),
      m_timings(timings),
      m_tracker(new DeviceTracker(timings.restarts, this))
{
    connect(_devices, &DeviceCardList::countChanged, this, &HomePageState::devicesChanged);
    connect(m_tracker, &DeviceTracker::started, this, [this] {
        setAdbMissing(false);
        emit trackingStarted();
    });
    connect(m_tracker, &DeviceTracker::startFailed, this, [this] { setAdbMissing(true); });
    connect(m_tracker, &DeviceTracker::stopped, this, &HomePageState::trackingStopped);
    connect(m_tracker, &DeviceTracker::report, this, &HomePageState::applyReport);
    // What adb wrote was not a report: the listing says which phones are there instead.
    connect(m_tracker, &DeviceTracker::malformed, this, [this] { startDetached(listInstead()); });
}

HomePageState::~HomePageState()
{
    // Before the cards go: each session ends its follower and drops its phone's entries.
    const QList<PhoneSession *> sessions = m_sessions.values();
    m_sessions.clear();
    qDeleteAll(sessions);
}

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
    for (const PhoneSession *session : m_sessions)
        if (session->launched())
            launched.insert(session->serial());
    return launched;
}

bool HomePageState::idle() const
{
    return m_queue.isEmpty() && m_slotsTaken == 0 && m_notReadySlotsTaken == 0 && !m_listing;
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
    m_tracker->start();
}

void HomePageState::setAdbMissing(bool missing)
{
    if (missing == m_adbMissing)
        return;
    m_adbMissing = missing;
    emit adbMissingChanged();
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

    const QStringList known = m_sessions.keys();
    for (const QString &serial : known)
        if (!order.contains(serial))
            forget(serial);

    m_order = order;
    for (const ListedDevice &device : std::as_const(phones)) {
        PhoneSession *session = m_sessions.value(device.serial);
        if (!session) {
            queue(newSession(device.serial, device.state), Work::Probe);
        } else if (session->state() != device.state) {
            // Offline, unauthorised, or back to ready: the run under way cannot go on, and
            // the phone is probed again and, once ready, launched again.
            endSession(device.serial);
            if (DeviceCardState *card = _devices->cardFor(device.serial)) {
                card->stop();
                card->setPhoneState(device.state);
            }
            queue(newSession(device.serial, device.state), Work::Probe);
        } else if (!session->probed() && !isQueued(session, Work::Probe) && !session->holdsSlot()) {
            // Its probe failed (adb could not be started): tried again.
            queue(session, Work::Probe);
        } else if (session->ready() && session->figuresOlderThan(m_timings.figuresAgeMs)) {
            queue(session, Work::Figures);
        }
    }
    // A launch that could not start adb is tried again, as a probe is.
    for (PhoneSession *session : std::as_const(m_sessions))
        session->launchAgainIfAdbFailed();
    _devices->arrange(m_order);
    emit reportHandled();
    runQueued();
}

PhoneSession *HomePageState::newSession(const QString &serial, const QString &state)
{
    PhoneSession::Services services;
    services.adb = _adbClient;
    services.launcher = _launchApp;
    services.cards = _devices;
    services.renewals = m_timings.followerRenewals;
    services.show = [this](const DeviceProperties &properties) { return _devices->show(properties, m_order); };
    auto *session = new PhoneSession(serial, state, std::move(services), this);
    connect(session, &PhoneSession::shown, this, [this, serial] { emit deviceProbed(serial); });
    m_sessions.insert(serial, session);
    return session;
}

void HomePageState::endSession(const QString &serial)
{
    PhoneSession *session = m_sessions.take(serial);
    if (!session)
        return;
    m_queue.removeIf([session](const Queued &queued) { return queued.session == session; });
    // Its probe may still wait on adb: the slot is free for the others at once, the probe asks
    // the phone nothing more, and what it found is dropped.
    if (session->holdsSlot())
        --slotsTaken(session->ready());
    delete session;
}

void HomePageState::forget(const QString &serial)
{
    // The card goes first: its disposal closes the run it counted while the session, which
    // ends the follower and drops the phone's entries, is still there.
    _devices->remove(serial);
    endSession(serial);
}

void HomePageState::queue(PhoneSession *session, Work work)
{
    if (work == Work::Probe) {
        // A newer probe makes an older one, or a figures reading, pointless.
        m_queue.removeIf([session](const Queued &queued) { return queued.session == session; });
        m_queue.append({session, work});
    } else if (!isQueued(session, work)) {
        m_queue.append({session, work});
    }
}

bool HomePageState::isQueued(const PhoneSession *session, Work work) const
{
    return std::any_of(m_queue.cbegin(), m_queue.cend(),
                       [&](const Queued &queued) { return queued.session == session && queued.work == work; });
}

void HomePageState::runQueued()
{
    m_queue.removeIf([](const Queued &queued) { return !queued.session; });
    const auto waiting = [this](auto &&wanted) {
        return std::find_if(m_queue.begin(), m_queue.end(), [&wanted](const Queued &queued) {
            return !queued.session->holdsSlot() && wanted(queued);
        });
    };
    // Ready phones: their probes in the order they came, however many phones not ready came
    // before them; figures readings only once no ready phone waits for its probe.
    while (m_slotsTaken < std::max(1, m_timings.probesAtOnce)) {
        auto next = waiting([](const Queued &queued) { return queued.work == Work::Probe && queued.session->ready(); });
        if (next == m_queue.end() && std::none_of(m_queue.cbegin(), m_queue.cend(), [](const Queued &queued) {
                return queued.work == Work::Probe && queued.session->ready();
            })) {
            next = waiting([](const Queued &queued) { return queued.work == Work::Figures; });
        }
        if (next == m_queue.end())
            break;
        startWork(next);
    }
    // Phones not ready, in slots of their own.
    while (m_notReadySlotsTaken < std::max(1, m_timings.notReadyProbesAtOnce)) {
        auto next = waiting([](const Queued &queued) { return queued.work == Work::Probe && !queued.session->ready(); });
        if (next == m_queue.end())
            break;
        startWork(next);
    }
}

void HomePageState::startWork(QList<Queued>::iterator next)
{
    const Queued work = *next;
    m_queue.erase(next);
    work.session->setHoldsSlot(true);
    ++slotsTaken(work.session->ready());
    startDetached(runWork(work));
}

QCoro::Task<> HomePageState::runWork(Queued work)
{
    QPointer<HomePageState> self(this);
    const QPointer<PhoneSession> session = work.session;
    try {
        if (work.work == Work::Probe)
            co_await session->probe();
        else
            co_await session->refreshFigures();
    } catch (const std::exception &error) {
        console::phoneLine(session ? session->serial() : QString(), QString::fromUtf8(error.what()));
        if (self)
            emit self->probeFailed();
    } catch (...) {
        console::line(QStringLiteral("Unhandled error"));
    }
    // A session deleted meanwhile gave its slot back when it went.
    if (!self || !session)
        co_return;
    session->setHoldsSlot(false);
    --slotsTaken(session->ready());
    runQueued();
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
