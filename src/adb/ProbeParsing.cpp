// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ProbeParsing.h"

#include <array>
#include <charconv>
#include <cmath>

namespace adb {
namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Pieces between runs of whitespace, line ends included.
QStringList whitespacePieces(const QString &text)
{
    QStringList pieces;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            if (start >= 0) {
                pieces.append(text.mid(start, i - start));
                start = -1;
            }
        } else if (start < 0) {
            start = i;
        }
    }
    if (start >= 0)
        pieces.append(text.mid(start));
    return pieces;
}

constexpr double kKilobytesPerGigabyte = 1048576.0;

} // namespace

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

// "List of devices attached" comes first, then one line per device:
// "R58N12ABCDE\tdevice" (or unauthorized, offline, ...).
namespace {
// Device lines from the index first on, blank lines skipped.
QList<ListedDevice> deviceLines(const QStringList &lines, qsizetype first)
{
    QList<ListedDevice> devices;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        // The cut is made on the untrimmed line, so blanks around the serial stay.
        const qsizetype tab = line.indexOf(u'\t');
        ListedDevice device;
        device.serial = tab < 0 ? line : line.left(tab);
        if (tab >= 0) {
            const QStringList rest = whitespacePieces(line.mid(tab + 1));
            if (!rest.isEmpty())
                device.state = rest.first();
        }
        devices.append(device);
    }
    return devices;
}
} // namespace

QList<ListedDevice> parseDeviceListing(const QString &output)
{
    return deviceLines(splitLines(output), 1);
}

QList<ListedDevice> parseTrackedDevices(const QByteArray &body)
{
    return deviceLines(splitLines(QString::fromUtf8(body)), 0);
}

QString trimmedOutput(const QString &output)
{
    return output.trimmed();
}

// The IMEI command prints the digits of the parcel dump, e.g. "356812345678901"; an
// Android 10 phone answers with an error text instead, which must not pass for an IMEI.
QString logTimeFromDate(const QString &output)
{
    // "MM-DD hh:mm:ss": digits everywhere but the four separators, each field in range.
    const QString text = trimmedOutput(output);
    if (text.size() != 14)
        return QString();
    static constexpr std::array<std::pair<int, char16_t>, 4> kSeparators{
        {{2, u'-'}, {5, u' '}, {8, u':'}, {11, u':'}}};
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool separator = false;
        for (const auto &[at, character] : kSeparators) {
            if (i == at) {
                if (text.at(i) != QChar(character))
                    return QString();
                separator = true;
            }
        }
        if (!separator && (text.at(i) < u'0' || text.at(i) > u'9'))
            return QString();
    }
    const auto field = [&text](int at) { return text.mid(at, 2).toInt(); };
    if (field(0) < 1 || field(0) > 12 || field(3) < 1 || field(3) > 31 || field(6) > 23 || field(9) > 59
        || field(12) > 60)
        return QString();
    return text + QStringLiteral(".000");
}

QString cleanImei(const QString &output)
{
    QString digits = trimmedOutput(output);
    digits.remove(u'\'');
    if (digits.size() < 14 || digits.size() > 17)
        return QString();
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return QString();
    }
    return digits;
}

bool mdmCheckFound(const QString &output)
{
    return !trimmedOutput(output).isEmpty();
}

// Input: "MemTotal:        7812456 kB" (the second piece is the size in kB).
QString ramFromMeminfo(const QString &output)
{
    const QString trimmed = trimmedOutput(output);
    if (trimmed.isEmpty())
        return QStringLiteral("Unknown");
    const QStringList pieces = whitespacePieces(trimmed);
    qint64 kilobytes = 0;
    if (pieces.size() >= 2) {
        bool ok = false;
        kilobytes = pieces.at(1).toLongLong(&ok, 10);
        if (!ok)
            kilobytes = 0;
    }
    // Rounded to two decimals first, so 8 GB and one kB still reads as 8.00.
    const double gigabytes = QString::number(double(kilobytes) / kKilobytesPerGigabyte, 'f', 2).toDouble();
    return formatWithDecimal(_roundToStandardSize(gigabytes)) + QStringLiteral(" GB");
}

// Input: "/dev/block/dm-8   110G   30G   80G  28% /data". Several matching lines run
// together; pieces 2 to 4 are then the first line's Size, Used and Available.
QString romFromDf(const QString &output)
{
    const QString trimmed = trimmedOutput(output);
    if (trimmed.isEmpty())
        return QStringLiteral("Unknown");
    const QStringList pieces = whitespacePieces(trimmed);
    if (pieces.size() < 4)
        return QStringLiteral("Unknown");
    double total = 0;
    for (int i = 1; i <= 3; ++i) {
        QString number;
        QString unit;
        for (const QChar c : pieces.at(i))
            (isAsciiLetter(c) ? unit : number).append(c);
        total += _parseSizeToGB(number, unit);
    }
    return _approximateSize(total);
}

double _roundToStandardSize(double gigabytes)
{
    static constexpr std::array<double, 13> sizes{2, 3, 4, 6, 8, 12, 16, 32, 64, 128, 256, 512, 1024};
    for (const double size : sizes) {
        if (gigabytes <= size)
            return size;
    }
    return gigabytes;
}

QString _approximateSize(double totalGigabytes)
{
    static constexpr std::array<int, 6> sizes{32, 64, 128, 256, 512, 1024};
    for (const int size : sizes) {
        if (totalGigabytes <= size)
            return QString::number(size) + QStringLiteral("GB");
    }
    return QStringLiteral("> 1024GB");
}

double _parseSizeToGB(const QString &numberText, const QString &unit)
{
    bool ok = false;
    double number = numberText.toDouble(&ok); // always the C locale
    if (!ok || !std::isfinite(number))
        number = 0;
    if (unit == u"T")
        return number * 1024;
    if (unit == u"G")
        return number;
    if (unit == u"M")
        return number / 1024;
    if (unit == u"K")
        return number / 1048576;
    return number;
}

QString formatWithDecimal(double value)
{
    // Shortest round-trip digits, never an exponent, never a locale's decimal comma.
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed);
    if (error != std::errc())
        return QString::number(value, 'f', 1);
    QString text = QString::fromLatin1(buffer.data(), end - buffer.data());
    if (!text.contains(u'.'))
        text.append(QStringLiteral(".0"));
    return text;
}

} // namespace adb
