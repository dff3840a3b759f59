// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "PhoneProfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <stdexcept>

namespace phonesim {

namespace {

// Turns a JSON phone description into a PhoneProfile and derives the data a phone answers with:
// the check statuses of a run, the IMEI as a parcel dump and the banner for the adb connection.
// loadProfile throws when the file can't be read, isn't a JSON object or has an unusable name;
// other missing fields fall back to defaults. stringList serves its list fields, giving an empty
// list for a missing or non-array value and an empty string for an entry that isn't text.
QStringList stringList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out << v.toString();
    return out;
}

// The order here is the order in which a run logs its results, and an override whose name isn't in
// this list has no effect.
const char *const kCheckNames[] = {
    "Display", "Touch", "Multitouch", "Speaker", "Earpiece", "Microphone", "Vibration",
    "FrontCamera", "BackCamera", "Flashlight", "ProximitySensor", "LightSensor",
    "Accelerometer", "Gyroscope", "Compass", "Wifi", "Bluetooth", "GPS", "NFC", "Fingerprint",
};

} // namespace

// The first pair with the key wins; an absent key gives an empty string.
QString PhoneProfile::property(const QString &key) const
{
    for (const auto &[k, v] : properties)
        if (k == key)
            return v;
    return {};
}

PhoneProfile loadProfile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read profile " + path + ": " + file.errorString()).toStdString());
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject())
        throw std::runtime_error(("profile " + path + " is not a JSON object: " + parseError.errorString()).toStdString());
    const QJsonObject o = doc.object();

    PhoneProfile p;
    p.name = o.value("name").toString();
    // The name stands in space-separated status lines such as "run-complete pixel7", so a space in
    // it would blur where it ends.
    if (p.name.isEmpty() || p.name.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]"))))
        throw std::runtime_error(("profile " + path + " needs a name of letters, digits, '-' and '_'").toStdString());
    // QJsonObject sorts its keys; the properties keep the file's order through an array of pairs.
    for (const QJsonValue &pair : o.value("properties").toArray()) {
        const QJsonArray kv = pair.toArray();
        p.properties.append({kv.at(0).toString(), kv.at(1).toString()});
    }
    p.imei = o.value("imei").toString();
    p.batteryLevel = o.value("battery").toInt(100);
    p.memTotalKb = o.value("memTotalKb").toInteger(0);
    p.dfLines = stringList(o.value("df"));
    p.packages = stringList(o.value("packages"));
    const QJsonObject mdm = o.value("mdm").toObject();
    p.deviceOwners = stringList(mdm.value("deviceOwners"));
    p.profileOwners = stringList(mdm.value("profileOwners"));
    p.activeAdmins = stringList(mdm.value("activeAdmins"));
    p.authorized = o.value("authorized").toBool(true);
    const QJsonObject install = o.value("install").toObject();
    // Passing the struct's own initial value as the fallback keeps this default in one place, the
    // header.
    p.installStatus = install.value("status").toString(p.installStatus);
    p.installedPackage = install.value("package").toString();
    p.logBuffer = stringList(o.value("log"));
    const QJsonObject companion = o.value("companion").toObject();
    p.resultIntervalMs = companion.value("intervalMs").toInt(p.resultIntervalMs);
    p.startDelayMs = companion.value("startDelayMs").toInt(p.startDelayMs);
    const QJsonObject overrides = companion.value("checks").toObject();
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        p.checkOverrides.append({it.key(), it.value().toInt(1)});
    return p;
}

QList<QPair<QString, int>> runChecks(const PhoneProfile &profile)
{
    QList<QPair<QString, int>> checks;
    for (const char *name : kCheckNames) {
        // Status 1 unless overridden: with {"Wifi": 0} the list has Wifi at 0 and the other
        // nineteen at 1.
        int status = 1;
        for (const auto &[k, v] : profile.checkOverrides)
            if (k == QLatin1String(name))
                status = v;
        checks.append({QString::fromLatin1(name), status});
    }
    return checks;
}

// A 15-digit IMEI makes 4 + 4 + 30 + 2 = 40 bytes, which is ten words: two full rows and a third
// with two words and two blanks.
QString imeiParcelDump(const QString &imei)
{
    // The parcel: status word 0, the string length, then UTF-16 units and a NUL terminator,
    // padded to whole 32-bit words. Each row shows four words and their bytes as text.
    QByteArray bytes(4, '\0');
    const uint32_t length = uint32_t(imei.size());
    for (int i = 0; i < 4; ++i)
        bytes.append(char((length >> (8 * i)) & 0xff));
    for (QChar c : imei) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    while (bytes.size() % 4)
        bytes.append('\0');

    QString out = QStringLiteral("Result: Parcel(\n");
    for (qsizetype row = 0; row < bytes.size(); row += 16) {
        QString hex;
        QString text;
        for (qsizetype w = row; w < row + 16; w += 4) {
            if (w < bytes.size()) {
                uint32_t word = 0;
                // The cast to uint8_t stops a byte of 0x80 or more from being sign-extended over
                // the higher bytes of the word. The digits '3' and '5' lie as 33 00 35 00 and come
                // out as 00350033.
                for (int i = 0; i < 4; ++i)
                    word |= uint32_t(uint8_t(bytes[w + i])) << (8 * i);
                hex += QStringLiteral("%1 ").arg(word, 8, 16, QLatin1Char('0'));
                for (int i = 0; i < 4; ++i) {
                    const char b = bytes[w + i];
                    text += (b >= 0x20 && b < 0x7f) ? QChar::fromLatin1(b) : QLatin1Char('.');
                }
            } else {
                // A blank word is as wide as a printed one, 8 digits and a space, so the quoted
                // text stays in its column.
                hex += QString(9, QLatin1Char(' '));
                text += QString(4, QLatin1Char(' '));
            }
        }
        out += QStringLiteral("  0x%1: %2'%3'").arg(row, 8, 16, QLatin1Char('0')).arg(hex, text);
        out += row + 16 >= bytes.size() ? QStringLiteral(")\n") : QStringLiteral("\n");
    }
    return out;
}

QByteArray deviceBanner(const PhoneProfile &profile)
{
    // A property the profile lacks leaves its value empty, with the key still in place.
    const QString banner = QStringLiteral("device::ro.product.name=%1;ro.product.model=%2;ro.product.device=%3;"
                                          "features=shell_v2,cmd,stat_v2,ls_v2,fixed_push_mkdir,apex,abb,"
                                          "fixed_push_symlink_timestamp,abb_exec,remount_shell")
                               .arg(profile.property(QStringLiteral("ro.product.name")),
                                    profile.property(QStringLiteral("ro.product.model")),
                                    profile.property(QStringLiteral("ro.product.device")));
    return banner.toUtf8();
}

} // namespace phonesim
