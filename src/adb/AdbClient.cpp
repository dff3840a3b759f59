#include "AdbClient.h"

#include "Console.h"
#include "ProbeParsing.h"
#include "ProcessRunner.h"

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
const QString kActiveAdminsCommand = QStringLiteral("dumpsys device_policy | grep \"Active admin\"");
const QString kManagedProfilesCommand = QStringLiteral("dpm list-owners | grep ProfileOwner");
const QString kBatteryCommand = QStringLiteral("dumpsys battery | grep level");
const QString kMemTotalCommand = QStringLiteral("cat /proc/meminfo | grep MemTotal");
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
    const adb::ProcessResult result = co_await adb::runAdb(devicesArguments(), adb::runLimits().command);
    if (result.exitCode != 0)
        co_return QList<ListedDevice>();
    co_return adb::parseDeviceListing(result.standardOutput);
}

QCoro::Task<QString> AdbClient::executeShellCommand(QString serial, QString command)
{
    const adb::ProcessResult result =
            co_await adb::runAdb(shellArguments(serial, command), adb::runLimits().command);
    if (result.exitCode != 0)
        co_return QString();
    co_return adb::trimmedOutput(result.standardOutput);
}

QCoro::Task<DeviceProperties> AdbClient::getDeviceDetails(QString serial)
{
    const QString model = co_await executeShellCommand(serial, kModelCommand);
    const QString manufacturer = co_await executeShellCommand(serial, kManufacturerCommand);
    const QString androidVersion = co_await executeShellCommand(serial, kAndroidVersionCommand);
    const QString serialNumber = co_await executeShellCommand(serial, kSerialNumberCommand);
    const QString imei = adb::cleanImei(co_await executeShellCommand(serial, kImeiCommand));
    const QString mdmStatus = co_await checkMdmStatus(serial);
    const QString battery = co_await executeShellCommand(serial, kBatteryCommand);
    const QString ram = co_await getApproximateRam(serial);
    const QString rom = co_await getApproximateRom(serial);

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

QCoro::Task<QString> AdbClient::checkMdmStatus(QString serial)
{
    console::line(QStringLiteral("Checking MDM Status..."));
    // All three always run, whatever the earlier ones found.
    const bool deviceOwner = co_await checkDeviceOwner(serial);
    const bool activeAdmins = co_await checkActiveAdmins(serial);
    const bool managedProfiles = co_await checkManagedProfiles(serial);
    co_return (deviceOwner || activeAdmins || managedProfiles) ? QStringLiteral("true")
                                                               : QStringLiteral("false");
}

QCoro::Task<bool> AdbClient::checkDeviceOwner(QString serial)
{
    const bool found = adb::mdmCheckFound(co_await executeShellCommand(serial, kDeviceOwnerCommand));
    console::line(QStringLiteral("Device Owner: ") + foundText(found));
    co_return found;
}

QCoro::Task<bool> AdbClient::checkActiveAdmins(QString serial)
{
    const bool found = adb::mdmCheckFound(co_await executeShellCommand(serial, kActiveAdminsCommand));
    console::line(QStringLiteral("Active Admins: ") + foundText(found));
    co_return found;
}

QCoro::Task<bool> AdbClient::checkManagedProfiles(QString serial)
{
    const bool found = adb::mdmCheckFound(co_await executeShellCommand(serial, kManagedProfilesCommand));
    console::line(QStringLiteral("Managed Profiles: ") + foundText(found));
    co_return found;
}

QCoro::Task<QString> AdbClient::getApproximateRam(QString serial)
{
    co_return adb::ramFromMeminfo(co_await executeShellCommand(serial, kMemTotalCommand));
}

QCoro::Task<QString> AdbClient::getApproximateRom(QString serial)
{
    co_return adb::romFromDf(co_await executeShellCommand(serial, kDataPartitionCommand));
}
