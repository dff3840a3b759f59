// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CheckStatus.h"

#include "JsonText.h"

namespace report {

// Turns one check, such as {"wifi":1}, into a chip: the value becomes a status text, and label and
// colour are each chosen from that text. Matching is on text, so the number 1 and the string "1"
// both read "Passed", while 1.0 stays "1.0" and reads "Skipped".
QString statusText(const nlohmann::ordered_json &value)
{
    // Both signs count as integers here; reading unsigned values as quint64 keeps those above the
    // qint64 maximum intact.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? QString::number(value.get<quint64>())
                                          : QString::number(value.get<qint64>());
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Printed form: 1.0 stays "1.0", true "true", null "null".
    return jsontext::compact(value);
}

QString statusLabel(const QString &statusText)
{
    if (statusText == QLatin1String("1"))
        return QStringLiteral("Passed");
    if (statusText == QLatin1String("0"))
        return QStringLiteral("Failed");
    // Covers "-1" and any unrecognised text alike; statusColor() still treats the two separately.
    return QStringLiteral("Skipped");
}

quint32 statusColor(const QString &statusText)
{
    if (statusText == QLatin1String("1"))
        return kPassedColor;
    if (statusText == QLatin1String("0"))
        return kFailedColor;
    if (statusText == QLatin1String("-1"))
        return kSkippedColor;
    return kOtherColor;
}

CheckChip readHardwareCheck(const HardwareCheck &check)
{
    CheckChip chip;
    // An empty object has no first member to read, and key() throws on a non-object, so both give
    // a default chip.
    if (!check.is_object() || check.empty())
        return chip;
    // ordered_json keeps insertion order, so this is the member stored first; further members are
    // ignored.
    const auto first = check.begin();
    chip.name = QString::fromStdString(first.key());
    chip.status = statusText(first.value());
    chip.label = statusLabel(chip.status);
    chip.color = statusColor(chip.status);
    chip.text = chip.name + QStringLiteral(": ") + chip.label;
    return chip;
}

} // namespace report
