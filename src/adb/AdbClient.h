// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "DeviceProperties.h"
#include "ProcessRunner.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// One line of the device listing: "R58N12ABCDE\tdevice".
struct ListedDevice {
    QString serial;
    QString state; // device, unauthorized, offline, ... ("" when the line has no tab)
    bool operator==(const ListedDevice &) const = default;
};

// Which phones have let a command run out its limit. Such a phone is "suspect" until one of
// its commands ends within its limit again; its commands then get the shorter suspect limit,
// and at most one probe of it runs at a time. Pure bookkeeping, no event loop.
class PhoneHealth {
public:
    explicit PhoneHealth(adb::RunLimits limits = {}) : m_limits(limits) {}

    bool isSuspect(const QString &serial) const { return m_suspects.contains(serial); }
    // The limit for the next command of this phone.
    std::chrono::milliseconds limitFor(const QString &serial) const;
    // Records how a command of the phone ended.
    void noteCommandEnded(const QString &serial, bool timedOut);
    // False when a probe of this suspect phone is already running (then none is started).
    bool beginProbe(const QString &serial);
    void endProbe(const QString &serial);

    const adb::RunLimits &limits() const { return m_limits; }

private:
    adb::RunLimits m_limits;
    QSet<QString> m_suspects;
    QHash<QString, int> m_probesRunning;
};

// One-shot adb commands. Keeps only what it learnt about the phones' health; every call
// starts its own adb process(es). Every operation throws adb::ProcessStartError when adb
// cannot be started.
class AdbClient {
public:
    explicit AdbClient(adb::RunLimits limits = {}) : m_health(limits) {}

    // Serials of the devices "adb devices" lists, in its order; [] on a non-zero exit.
    QCoro::Task<QStringList> listDevices();
    // The same listing with the state column beside each serial.
    QCoro::Task<QList<ListedDevice>> listDevicesWithStates();
    // Trimmed stdout of one command text run in the device's shell; "" on a non-zero exit
    // or when the command ran out its limit.
    QCoro::Task<QString> executeShellCommand(QString serial, QString command);

    // The nine probed entries, eleven adb runs strictly one after the other. Once one of them
    // runs out its limit the phone is not answering: the rest are not run, and the phone gets
    // what a phone refusing every command gets. A suspect phone whose probe is already
    // running gets those values at once. Before each run the probe asks wanted (when given)
    // whether anyone still waits for it: once no one does, it asks the phone nothing more and
    // writes no line for what it did not ask.
    QCoro::Task<DeviceProperties> getDeviceDetails(QString serial, std::function<bool()> wanted = {});
    QCoro::Task<QString> checkMdmStatus(QString serial);
    QCoro::Task<bool> checkDeviceOwner(QString serial);
    QCoro::Task<bool> checkActiveAdmins(QString serial);
    QCoro::Task<bool> checkManagedProfiles(QString serial);
    QCoro::Task<QString> getApproximateRam(QString serial);
    QCoro::Task<QString> getApproximateRom(QString serial);
    // The battery entry of the probe alone ("level: 87"), for figures kept up to date.
    QCoro::Task<QString> getBatteryLevel(QString serial);

    const PhoneHealth &health() const { return m_health; }

private:
    // One probe of one phone: once a command has run out its limit, the rest give "". Its
    // console lines are held and written together when it ends, so probes of several phones
    // running at once never mix their lines.
    struct ProbeRun {
        explicit ProbeRun(QString phone) : serial(std::move(phone)) {}
        ~ProbeRun();
        ProbeRun(const ProbeRun &) = delete;
        ProbeRun &operator=(const ProbeRun &) = delete;

        // False once no one waits for the probe any more (and from then on).
        bool goesOn();

        QString serial;
        std::function<bool()> wanted;
        bool stopped = false;
        bool abandoned = false;
        QStringList lines;
    };
    QCoro::Task<QString> probeCommand(ProbeRun &run, QString command);
    QCoro::Task<DeviceProperties> probe(ProbeRun &run);
    QCoro::Task<QString> checkMdmStatus(ProbeRun &run);
    QCoro::Task<bool> checkDeviceOwner(ProbeRun &run);
    QCoro::Task<bool> checkActiveAdmins(ProbeRun &run);
    QCoro::Task<bool> checkManagedProfiles(ProbeRun &run);
    QCoro::Task<QString> getApproximateRam(ProbeRun &run);
    QCoro::Task<QString> getApproximateRom(ProbeRun &run);

    PhoneHealth m_health;
};
