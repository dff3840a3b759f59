// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "HardwareCheck.h"

#include <QString>
#include <QtGlobal>

// How one hardware check reads on the report page and in the PDF.
namespace report {

// The text form of a check's status value: a JSON integer gives its digits, a JSON
// string itself, anything else its printed JSON form (1.0 -> "1.0", true -> "true").
QString statusText(const nlohmann::ordered_json &value);

// "1" reads "Passed", "0" "Failed", every other text (with "-1" and "-2") "Skipped".
// Codes are compared as text exactly: " 1" or "1.0" are not "1".
QString statusLabel(const QString &statusText);

// ARGB colour of a status: green, red, amber for "-1", grey for anything else.
// Separate from the label on purpose: skipped and unsupported share a label only.
quint32 statusColor(const QString &statusText);

constexpr quint32 kPassedColor = 0xFF4CAF50;
constexpr quint32 kFailedColor = 0xFFF44336;
constexpr quint32 kSkippedColor = 0xFFF9A825;
constexpr quint32 kOtherColor = 0xFF9E9E9E;

struct CheckChip {
    QString name;
    QString status;
    QString label;
    quint32 color = kOtherColor;
    // "name: label", or empty for an empty chip.
    QString text;
};

// Reads the first member of a check. A check object without members (or a value that
// is not an object at all) cannot come from a results file; it is shown as an empty
// chip: no text, grey border, rather than being dropped, so the chip count still
// matches the file's entry count.
CheckChip readHardwareCheck(const HardwareCheck &check);

} // namespace report
