// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "AdbClient.h"

#include <QList>
#include <QString>
#include <QStringList>

// Pure functions that turn adb output into the values the bench shows. No process, no
// event loop, no locale: a Spanish desktop formats "8.0 GB" like any other.
namespace adb {

// Splits at "\n", "\r\n" or a lone "\r"; a line end at the very end adds no empty line.
QStringList splitLines(const QString &text);

// The device lines of "adb devices" below its header, blank lines skipped.
QList<ListedDevice> parseDeviceListing(const QString &output);

// The body of one "adb track-devices" report: every device with its state, one a line, no
// header ("R58N12ABCDE\tdevice\n192.168.1.5:5555\toffline\n"; "" when none is connected).
QList<ListedDevice> parseTrackedDevices(const QByteArray &body);

// Shell output without whitespace (blanks, tabs, line ends) at either end.
QString trimmedOutput(const QString &output);

// The IMEI digits, or "" when the phone answered anything but 14 to 17 ASCII digits.
QString cleanImei(const QString &output);

// The command that prints the phone's clock the way its log stamps lines ("12-17 10:05:42").
inline const QString kPhoneTimeCommand = QStringLiteral("date +'%m-%d %H:%M:%S'");
// Its answer as a logcat "-T" time, "12-17 10:05:42.000"; "" for anything else (a phone
// that refused, an answer that is not exactly such a time).
QString logTimeFromDate(const QString &output);

// A management check found something when its command printed anything at all.
bool mdmCheckFound(const QString &output);

// "MemTotal:        7812456 kB" -> "8.0 GB"; "" -> "Unknown".
QString ramFromMeminfo(const QString &output);

// "/dev/block/dm-8   110G   30G   80G  28% /data" -> "256GB"; "" or too short -> "Unknown".
QString romFromDf(const QString &output);

// The first of the sizes phones are sold with (2 ... 1024 GB) that holds the value;
// a value above 1024 stays as it is.
double _roundToStandardSize(double gigabytes);

// Storage class of a total in GB: "32GB" ... "1024GB", or "> 1024GB".
QString _approximateSize(double totalGigabytes);

// A df size field in GB: number text and its unit letters ("T", "G", "M", "K").
double _parseSizeToGB(const QString &numberText, const QString &unit);

// A number in its shortest decimal form with at least one decimal: 8 -> "8.0".
QString formatWithDecimal(double value);

} // namespace adb
