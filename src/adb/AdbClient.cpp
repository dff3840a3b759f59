// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbClient.h"

#include "Console.h"
#include "ProbeParsing.h"
#include "ProcessRunner.h"

#include <algorithm>

namespace {

// The fixed command texts, each handed whole to the phone's shell so pipes run there.
const QString kModelCommand = QStringLiteral("getprop ro.product.model");
const QString kManufacturerCommand = QStringLiteral("getprop ro.product.manufacturer");
const QString kAndroidVersionCommand = QStringLiteral("getprop ro.build.version.release");
const QString kSerialNumberCommand = QStringLiteral("getprop ro.serialno");
// The parcel dump is indented by two blanks ("  0x00000000: 00000000 0000000f 00350033 ...
// '........3.5.6.8.'"), so the quoted text starts at column 52.
const QString kImeiCommand = QStringLiteral(
    "service call iphonesubinfo 1 s16 com.android.shell | cut -c 52-66 | tr -d '.[:space:]'");
// Real dpm prints ",DeviceOwner"; older phones "Device Owner".
const QString kDeviceOwnerCommand = QStringLiteral("dpm list-owners | grep -E \"Device ?Owner\"");
// When grep finds no line it exits with 1, which probeCommand turns into an empty string; the same
// goes for the other commands ending in grep.
const QString kActiveAdminsCommand = QStringLiteral("dumpsys device_policy | grep \"Active admin\"");
const QString kManagedProfilesCommand = QStringLiteral("dpm list-owners | grep ProfileOwner");
const QString kBatteryCommand = QStringLiteral("dumpsys battery | grep level");
const QString kMemTotalCommand = QStringLiteral("cat /proc/meminfo | grep MemTotal");
// Keeps every df line that contains "/data", which may be more than one; romFromDf gets them all.
const QString kDataPartitionCommand = QStringLiteral("df -h | grep /data");

QStringList devicesArguments()
{
    return {QStringLiteral("devices")};
}

QStringList shellArguments(const QString &serial, const QString &command)
{
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), command};
}

QString foundText(bool found)
{
    return found ? QStringLiteral("Found") : QStringLiteral("Not Found");
}

} // namespace

// Gives the serials in the order of the listing, whatever state each phone is in.
QCoro::Task<QStringList> AdbClient::listDevices()
{
    const QList<ListedDevice> devices = co_await listDevicesWithStates();
    QStringList serials;
    serials.reserve(devices.size());
    for (const ListedDevice &device : devices)
        serials.append(device.serial);
    co_return serials;
}

QCoro::Task<QList<ListedDevice>> AdbClient::listDevicesWithStates()
{
    const adb::ProcessResult result =
            co_await adb::runAdb(devicesArguments(), m_health.limits().command, m_health.limits().afterKill);
    // A failed listing looks the same to the caller as one with no phones.
    if (result.exitCode != 0)
        co_return QList<ListedDevice>();
    co_return adb::parseDeviceListing(result.standardOutput);
}

// The shorter of the two limits, so being suspect never lengthens the wait: with a command limit
// of 10 s and a suspect limit of 30 s, a suspect phone still gets 10 s.
std::chrono::milliseconds PhoneHealth::limitFor(const QString &serial) const
{
    return isSuspect(serial) ? std::min(m_limits.suspect, m_limits.command) : m_limits.command;
}

// Only the latest command counts: a single timeout makes the phone suspect, and a single command
// that ends in time clears it, even if that command failed.
void PhoneHealth::noteCommandEnded(const QString &serial, bool timedOut)
{
    if (timedOut)
        m_suspects.insert(serial);
    else
        m_suspects.remove(serial);
}

// Returns true when the run may ask the phone, and the caller must then call endProbe once. A
// false has counted nothing and must not be paired with endProbe. A phone that is not suspect may
// be probed by several runs at once.
bool PhoneHealth::beginProbe(const QString &serial)
{
    // For a serial not seen before, the lookup inserts a count of 0.
    int &running = m_probesRunning[serial];
    if (running > 0 && isSuspect(serial))
        return false;
    ++running;
    return true;
}

void PhoneHealth::endProbe(const QString &serial)
{
    // Removes the entry with its last run, so the map holds only phones being probed.
    if (--m_probesRunning[serial] <= 0)
        m_probesRunning.remove(serial);
}

// Asks wanted before a step and remembers a no: once abandoned, the run stays so and wanted is not
// called again. A run without a wanted function is never abandoned here.
bool AdbClient::ProbeRun::goesOn()
{
    if (!abandoned && wanted && !wanted()) {
        abandoned = true;
        stopped = true;
    }
    return !abandoned;
}

// The lines gathered during a run are printed together when it ends, however it ends, so the
// output of phones probed at the same time does not mix.
AdbClient::ProbeRun::~ProbeRun()
{
    for (const QString &line : std::as_const(lines))
        console::phoneLine(serial, line);
}

// Serial and command are taken by value so that they live in the coroutine while it is suspended.
// The run lives there too, which keeps the reference given to probeCommand valid until the await
// is over.
QCoro::Task<QString> AdbClient::executeShellCommand(QString serial, QString command)
{
    ProbeRun run{serial};
    co_return co_await probeCommand(run, command);
}

// The shell commands of a run all pass through here. An empty result can mean not asked, timed
// out, failed or no output; the caller cannot tell these apart.
QCoro::Task<QString> AdbClient::probeCommand(ProbeRun &run, QString command)
{
    if (!run.goesOn() || run.stopped)
        co_return QString();
    // The limit is looked up for each command, so a phone that another run has just found suspect
    // gets the shorter one from the next command on.
    const adb::ProcessResult result =
            co_await adb::runAdb(shellArguments(run.serial, command), m_health.limitFor(run.serial),
                                 m_health.limits().afterKill, &run.lines);
    m_health.noteCommandEnded(run.serial, result.timedOut);
    // One timeout ends the asking for this run: if the model command hangs, the ten commands after
    // it return empty at once instead of each waiting out its limit.
    if (result.timedOut)
        run.stopped = true;
    if (result.exitCode != 0)
        co_return QString();
    co_return adb::trimmedOutput(result.standardOutput);
}

QCoro::Task<DeviceProperties> AdbClient::getDeviceDetails(QString serial, std::function<bool()> wanted)
{
    ProbeRun run{serial};
    run.wanted = std::move(wanted);
    // A phone that is not answering is probed by one run at a time; any other run meanwhile
    // gives what a refusing phone gives without asking it.
    if (!m_health.beginProbe(serial))
        run.stopped = true;
    // Gives the count back however the coroutine ends. counted is false when beginProbe refused,
    // as ending such a run would take away the count of the one still going.
    struct ProbeEnd {
        PhoneHealth &health;
        QString serial;
        bool counted;
        ~ProbeEnd()
        {
            if (counted)
                health.endProbe(serial);
        }
    } probeEnd{m_health, serial, !run.stopped};
    // Awaited here rather than handing on the task, because probe works on run and probeEnd, which
    // must outlive it.
    co_return co_await probe(run);
}

// Asks one command after the other, so a timeout or an abandoned run is noticed before the next
// one is sent.
QCoro::Task<DeviceProperties> AdbClient::probe(ProbeRun &run)
{
    const QString model = co_await probeCommand(run, kModelCommand);
    const QString manufacturer = co_await probeCommand(run, kManufacturerCommand);
    const QString androidVersion = co_await probeCommand(run, kAndroidVersionCommand);
    const QString serialNumber = co_await probeCommand(run, kSerialNumberCommand);
    const QString imei = adb::cleanImei(co_await probeCommand(run, kImeiCommand));
    const QString mdmStatus = co_await checkMdmStatus(run);
    const QString battery = co_await probeCommand(run, kBatteryCommand);
    const QString ram = co_await getApproximateRam(run);
    const QString rom = co_await getApproximateRom(run);

    // All nine keys are set even when the phone gave no answer, so readers find each key, possibly
    // with an empty value.
    DeviceProperties properties;
    properties.insert(QStringLiteral("model"), model);
    properties.insert(QStringLiteral("manufacturer"), manufacturer);
    properties.insert(QStringLiteral("androidVersion"), androidVersion);
    properties.insert(QStringLiteral("serialNumber"), serialNumber);
    properties.insert(QStringLiteral("imeiOutput"), imei);
    properties.insert(QStringLiteral("mdm_status"), mdmStatus);
    properties.insert(QStringLiteral("batterylevel"), battery);
    properties.insert(QStringLiteral("ram"), ram);
    properties.insert(QStringLiteral("rom"), rom);
    co_return properties;
}

// This and the other overloads that take a serial make a run of their own for a single question.
// They have no wanted function and do not go through beginProbe, so they are not held back while a
// suspect phone is being probed.
QCoro::Task<QString> AdbClient::checkMdmStatus(QString serial)
{
    ProbeRun run{serial};
    co_return co_await checkMdmStatus(run);
}

QCoro::Task<bool> AdbClient::checkDeviceOwner(QString serial)
{
    ProbeRun run{serial};
    co_return co_await checkDeviceOwner(run);
}

QCoro::Task<bool> AdbClient::checkActiveAdmins(QString serial)
{
    ProbeRun run{serial};
    co_return co_await checkActiveAdmins(run);
}

QCoro::Task<bool> AdbClient::checkManagedProfiles(QString serial)
{
    ProbeRun run{serial};
    co_return co_await checkManagedProfiles(run);
}

QCoro::Task<QString> AdbClient::getApproximateRam(QString serial)
{
    ProbeRun run{serial};
    co_return co_await getApproximateRam(run);
}

QCoro::Task<QString> AdbClient::getApproximateRom(QString serial)
{
    ProbeRun run{serial};
    co_return co_await getApproximateRom(run);
}

QCoro::Task<QString> AdbClient::getBatteryLevel(QString serial)
{
    ProbeRun run{serial};
    co_return co_await probeCommand(run, kBatteryCommand);
}

QCoro::Task<QString> AdbClient::checkMdmStatus(ProbeRun &run)
{
    // Calls goesOn, not just the flag, so a phone no longer wanted is noticed before the heading
    // is written.
    if (run.goesOn())
        run.lines.append(QStringLiteral("Checking MDM Status..."));
    // All three always run, whatever the earlier ones found.
    const bool deviceOwner = co_await checkDeviceOwner(run);
    const bool activeAdmins = co_await checkActiveAdmins(run);
    const bool managedProfiles = co_await checkManagedProfiles(run);
    // Works on stored results: with the awaits written inside the ||, the first hit would skip the
    // later checks and their lines.
    co_return (deviceOwner || activeAdmins || managedProfiles) ? QStringLiteral("true")
                                                               : QStringLiteral("false");
}

QCoro::Task<bool> AdbClient::checkDeviceOwner(ProbeRun &run)
{
    const bool found = adb::mdmCheckFound(co_await probeCommand(run, kDeviceOwnerCommand));
    // Reads the flag without asking wanted again. A run stopped by a timeout still writes its
    // line; only an abandoned one stays silent.
    if (!run.abandoned)
        run.lines.append(QStringLiteral("Device Owner: ") + foundText(found));
    co_return found;
}

QCoro::Task<bool> AdbClient::checkActiveAdmins(ProbeRun &run)
{
    const bool found = adb::mdmCheckFound(co_await probeCommand(run, kActiveAdminsCommand));
    if (!run.abandoned)
        run.lines.append(QStringLiteral("Active Admins: ") + foundText(found));
    co_return found;
}

QCoro::Task<bool> AdbClient::checkManagedProfiles(ProbeRun &run)
{
    const bool found = adb::mdmCheckFound(co_await probeCommand(run, kManagedProfilesCommand));
    if (!run.abandoned)
        run.lines.append(QStringLiteral("Managed Profiles: ") + foundText(found));
    co_return found;
}

QCoro::Task<QString> AdbClient::getApproximateRam(ProbeRun &run)
{
    // The parser is called even when the command gave nothing, so it has to accept an empty
    // string; romFromDf below likewise.
    co_return adb::ramFromMeminfo(co_await probeCommand(run, kMemTotalCommand));
}

QCoro::Task<QString> AdbClient::getApproximateRom(ProbeRun &run)
{
    co_return adb::romFromDf(co_await probeCommand(run, kDataPartitionCommand));
}
