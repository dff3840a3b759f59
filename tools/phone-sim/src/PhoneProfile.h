// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace phonesim {

// One simulated phone, as described by a JSON file under tools/phone-sim/profiles/.
struct PhoneProfile {
    QString name;                               // short name for control lines
    QList<QPair<QString, QString>> properties; // getprop names and values, in file order
    QString imei;
    int batteryLevel = 100;
    qint64 memTotalKb = 0;
    QStringList dfLines;      // the lines of "df -h" after its header
    QStringList packages;     // installed packages
    QStringList deviceOwners; // admin components of "dpm list-owners"
    QStringList profileOwners;
    QStringList activeAdmins; // "dumpsys device_policy"
    bool authorized = true;
    QString installStatus = QStringLiteral("Success"); // answer to a streamed install
    QString installedPackage;                          // package added by a successful install
    QStringList logBuffer;                             // log lines already held at start
    // The companion app's run: check name -> status (1, 0, -1, -2) overrides, and its pace.
    QList<QPair<QString, int>> checkOverrides;
    int resultIntervalMs = 400;
    int startDelayMs = 1000;

    QString property(const QString &name) const;
};

// Throws std::runtime_error with a readable message.
PhoneProfile loadProfile(const QString &path);

// The twenty checks a run reports, in order, with the profile's status for each.
QList<QPair<QString, int>> runChecks(const PhoneProfile &profile);

// The parcel dump of "service call iphonesubinfo 1 s16 com.android.shell" for an IMEI,
// rows as a phone prints them:
//   "  0x00000000: 00000000 0000000f 00350033 00380036 '........3.5.6.8.'"
QString imeiParcelDump(const QString &imei);

// The CNXN banner: "device::ro.product.name=..;ro.product.model=..;ro.product.device=..;features=..."
QByteArray deviceBanner(const PhoneProfile &profile);

} // namespace phonesim
