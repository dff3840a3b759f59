#pragma once

#include "DeviceProperties.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// One line of the device listing: "R58N12ABCDE\tdevice".
struct ListedDevice {
    QString serial;
    QString state; // device, unauthorized, offline, ... ("" when the line has no tab)
    bool operator==(const ListedDevice &) const = default;
};

// One-shot adb commands. Holds no data; every call starts its own adb process(es).
// Every operation throws adb::ProcessStartError when adb cannot be started.
class AdbClient {
public:
    // Serials of the devices "adb devices" lists, in its order; [] on a non-zero exit.
    QCoro::Task<QStringList> listDevices();
    // The same listing with the state column beside each serial.
    QCoro::Task<QList<ListedDevice>> listDevicesWithStates();
    // Trimmed stdout of one command text run in the device's shell; "" on a non-zero exit.
    QCoro::Task<QString> executeShellCommand(QString serial, QString command);

    // The nine probed entries, eleven adb runs strictly one after the other.
    QCoro::Task<DeviceProperties> getDeviceDetails(QString serial);
    QCoro::Task<QString> checkMdmStatus(QString serial);
    QCoro::Task<bool> checkDeviceOwner(QString serial);
    QCoro::Task<bool> checkActiveAdmins(QString serial);
    QCoro::Task<bool> checkManagedProfiles(QString serial);
    QCoro::Task<QString> getApproximateRam(QString serial);
    QCoro::Task<QString> getApproximateRom(QString serial);
};
