// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "PhoneSession.h"

#include "ChildProcesses.h"
#include "Console.h"
#include "Detached.h"
#include "DeviceCardList.h"
#include "LogCat.h"
#include "LogFollower.h"
#include "ProbeParsing.h"

#include <QPointer>
#include <exception>

namespace {

const QString kReadyState = QStringLiteral("device");

// The phone may still hold an earlier run in its log (a re-test, a loose cable, the adb
// server restarted): its card must count only the run launched now. The phone's clock, read
// just before the launch, is where its follower starts reading, so results logged between the
// launch and the follower's start still count. A phone that does not answer gets no start and
// is followed from the start of its log, as before. Throws when adb cannot be started.
QCoro::Task<QString> readRunStart(std::shared_ptr<AdbClient> client, QString serial)
{
    if (client->health().isSuspect(serial))
        co_return QString();
    co_return adb::logTimeFromDate(co_await client->executeShellCommand(serial, adb::kPhoneTimeCommand));
}

} // namespace

PhoneSession::PhoneSession(QString serial, QString state, Services services, QObject *parent)
    : QObject(parent), m_serial(std::move(serial)), m_state(std::move(state)), m_services(std::move(services))
{
}

PhoneSession::~PhoneSession()
{
    delete m_follower;
    LogCat::forgetDevice(m_serial);
}

bool PhoneSession::ready() const
{
    return m_state == kReadyState;
}

DeviceCardState *PhoneSession::card() const
{
    return m_services.cards ? m_services.cards->cardFor(m_serial) : nullptr;
}

QCoro::Task<> PhoneSession::probe()
{
    QPointer<PhoneSession> self(this);
    const std::shared_ptr<AdbClient> client = m_services.adb;
    const QString serial = m_serial;
    // A presence that has ended asks its phone nothing more: the phone's next presence, ready
    // now perhaps, is probed afresh and must not share the adb server with this one's leftovers.
    // (The question is named, and so is the probe, before it is awaited: g++ 12 frees the copies
    // a lambda built inside a co_await expression captured while they are still in use.)
    const std::function<bool()> wanted = [self] { return self && !adb::childprocesses::stopping(); };
    QCoro::Task<DeviceProperties> probing = client->getDeviceDetails(serial, wanted);
    DeviceProperties properties = co_await std::move(probing);
    // A bench that is stopping ended the probe's runs: nothing of it is shown or launched.
    if (!self || adb::childprocesses::stopping())
        co_return;
    properties.insert(DeviceProperties::idKey, serial);
    m_probed = true;
    m_figuresRead.start();
    if (DeviceCardState *shown = m_services.show(properties))
        shown->setPhoneState(m_state);
    emit shown();
    if (self && ready() && !m_launched) {
        m_launched = true;
        startDetached(launch());
    }
}

QCoro::Task<> PhoneSession::refreshFigures()
{
    QPointer<PhoneSession> self(this);
    const std::shared_ptr<AdbClient> client = m_services.adb;
    const QString battery = co_await client->getBatteryLevel(m_serial);
    if (!self || adb::childprocesses::stopping())
        co_return;
    m_figuresRead.start();
    DeviceCardState *shown = card();
    // A phone that did not answer keeps the figure it had.
    if (!shown || battery.isEmpty())
        co_return;
    DeviceProperties properties = shown->properties();
    properties.insert(QStringLiteral("batterylevel"), battery);
    shown->setProperties(properties);
}

// The card starts counting the run launched now: from the phone's clock read just before, so
// an earlier run in its log does not count.
QCoro::Task<> PhoneSession::launch()
{
    QPointer<PhoneSession> self(this);
    const QString serial = m_serial;
    QString since;
    try {
        since = co_await readRunStart(m_services.adb, serial);
    } catch (const std::exception &error) {
        // Nothing was launched: the card says why until the next report tries again.
        const QString text = QString::fromUtf8(error.what());
        console::phoneLine(serial, text);
        if (!self)
            co_return;
        m_launched = false;
        m_launchUnstarted = true;
        if (DeviceCardState *shown = card())
            shown->setLaunchProblem(card::Need::StartFailed, launchapp::oneLineReason(text));
        co_return;
    }
    if (!self || adb::childprocesses::stopping())
        co_return;
    // The run's own follower; the one of an earlier launch goes, with its adb process.
    delete m_follower;
    m_follower = new LogFollower(m_serial, since, LogFollower::Renewal::WhileRunUnderWay, m_services.renewals, this);
    LogCat::followRun(m_follower);
    if (DeviceCardState *shown = card())
        shown->start();
    console::phoneLine(m_serial, QStringLiteral("Launching ") + m_serial);
    startDetached(launchAndReport());
}

void PhoneSession::launchAgainIfAdbFailed()
{
    if (!m_launchUnstarted || m_launched || !ready() || adb::childprocesses::stopping())
        return;
    m_launchUnstarted = false;
    m_launched = true;
    startDetached(launch());
}

// Runs one launch to its end and reports how it went, on the console and, when it failed, on
// the card of the run it was for. The card keeps that text until the phone is launched again.
QCoro::Task<> PhoneSession::launchAndReport()
{
    QPointer<PhoneSession> self(this);
    const std::shared_ptr<LaunchApp> launcher = m_services.launcher;
    const QString serial = m_serial;
    launchapp::LaunchOutcome outcome;
    try {
        const QString result = co_await launcher->launchApplication(serial);
        console::phoneLine(serial, QStringLiteral("Command result: ") + result);
        outcome = launchapp::outcomeOf(result);
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        console::phoneLine(serial, QStringLiteral("Error: ") + text);
        outcome = {launchapp::Outcome::StartFailed, launchapp::oneLineReason(text)};
    }
    if (!self || outcome.outcome == launchapp::Outcome::Started)
        co_return;
    if (DeviceCardState *shown = card())
        shown->setLaunchProblem(card::needForLaunch(outcome.outcome), outcome.reason);
}
