// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// Whatever a phone or the adb client prints, every probe parser gives one of its documented
// forms: the same text goes through each of them.
#include "FuzzSupport.h"
#include "ProbeParsing.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Puts the split lines back together and compares them with the text stripped of its line ends:
// "a\r\nb" must come to "ab" both ways. An empty line adds nothing to the join, so how many lines
// "\r\n" makes is left open here.
void checkLines(const QString &text)
{
    const QStringList lines = adb::splitLines(text);
    QString joined;
    for (const QString &line : lines) {
        fuzz::require(std::none_of(line.begin(), line.end(), isLineEnd), "a split line holds a line end");
        joined += line;
    }
    QString withoutEnds = text;
    withoutEnds.removeIf(isLineEnd);
    fuzz::require(joined == withoutEnds, "splitting lines lost or added text");

    const QList<ListedDevice> devices = adb::parseDeviceListing(text);
    // The first line is the listing's header, so n lines give at most n - 1 devices. The max keeps
    // the bound at 0, not -1, when the text splits into no lines.
    fuzz::require(devices.size() <= std::max<qsizetype>(0, lines.size() - 1), "more devices than device lines");
    for (const ListedDevice &device : devices) {
        fuzz::require(!device.serial.contains(u'\t') && std::none_of(device.serial.begin(), device.serial.end(), isLineEnd),
                      "a serial holds a tab or a line end");
        fuzz::require(std::none_of(device.state.begin(), device.state.end(), [](QChar c) { return c.isSpace(); }),
                      "a device state holds whitespace");
    }
}

void checkProbes(const QString &text)
{
    const QString imei = adb::cleanImei(text);
    fuzz::require(imei.isEmpty() || (imei.size() >= 14 && imei.size() <= 17), "an IMEI of the wrong length");
    // Compared with the ASCII range because QChar::isDigit would also accept the digits of other
    // scripts.
    for (QChar c : imei)
        fuzz::require(c >= u'0' && c <= u'9', "an IMEI with a character that is not a digit");

    fuzz::require(adb::mdmCheckFound(text) == !adb::trimmedOutput(text).isEmpty(), "a check found nothing in output");

    static const QRegularExpression ram(QStringLiteral("^[0-9]+\\.[0-9]+ GB$"));
    const QString ramText = adb::ramFromMeminfo(text);
    fuzz::require(ramText == u"Unknown" || ram.match(ramText).hasMatch(), "RAM text not of the form 8.0 GB");

    static const QStringList romSizes{"Unknown", "32GB", "64GB", "128GB", "256GB", "512GB", "1024GB", "> 1024GB"};
    fuzz::require(romSizes.contains(adb::romFromDf(text)), "storage class not one of the sizes");
}

void checkNumbers(double value, const QString &numberText, const QString &unit)
{
    const QString shown = adb::formatWithDecimal(value);
    if (std::isfinite(value)) {
        fuzz::require(shown.contains(u'.') && !shown.contains(u'e') && !shown.contains(u','),
                      "a number not shown with a decimal point");
        bool ok = false;
        // The round trip must be exact, so the text has to carry enough digits to give the same
        // double. Infinity and NaN have no decimal form and skip this block.
        fuzz::require(shown.toDouble(&ok) == value && ok, "a shown number does not read back as itself");
    }
    // A comparison with NaN is false, so NaN would fail this check whatever came back.
    if (!std::isnan(value))
        fuzz::require(adb::_roundToStandardSize(value) >= value, "rounding to a standard size went down");
    static const QStringList sizes{"32GB", "64GB", "128GB", "256GB", "512GB", "1024GB", "> 1024GB"};
    // NaN, infinities and negative values come here too and must still land in a class; "Unknown"
    // is not in this list.
    fuzz::require(sizes.contains(adb::_approximateSize(value)), "storage class not one of the sizes");
    fuzz::require(!std::isnan(adb::_parseSizeToGB(numberText, unit)), "a size field read as NaN");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Run-to-completion output is decoded with the system code page; the probe gets text.
    const QString text = QString::fromLocal8Bit(bytes);
    checkLines(text);
    checkProbes(text);

    // Fewer than eight bytes leave the value at 0. memcpy takes the bits as they are, at any
    // alignment.
    double value = 0;
    if (size >= sizeof value)
        std::memcpy(&value, data, sizeof value);
    // Nine characters give half 4: the first four become the number and the fifth the unit. An
    // empty text makes both empty.
    const qsizetype half = text.size() / 2;
    checkNumbers(value, text.left(half), text.mid(half, 1));
    return 0;
}
