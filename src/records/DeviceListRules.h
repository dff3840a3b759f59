// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "HardwareCheck.h"
#include "SqlHelper.h"

#include <QList>
#include <QString>

// What the device list page shows and how it searches, as pure functions.
namespace devicelist {

// manufacturer, one blank, model, joined as they are.
QString phoneLabel(const DeviceRecord &record);
// The date column: the first 11 characters of createdAt ("2024-05-01 10:22:33" gives
// "2024-05-01 "); a shorter value is shown whole.
QString dateColumn(const QString &createdAt);
// Both sides of a search are lower-cased with QString::toLower: the full Unicode
// mapping, independent of the locale (so "İ" becomes "i̇" and "ÉCLAIR" matches
// "éclair"). It is lower-casing, not case folding: "ß" stays "ß".
QString searchKey(const QString &text);
// Positions (in order) of the labels that hold the query; an empty query keeps all.
// The labels are given already passed through searchKey; the query is not.
QList<int> matchingRows(const QList<QString> &searchKeys, const QString &query);

// The record as a line of text, its columns in table order:
// "{id: 1, manufacturer: samsung, model: Galaxy A12, iemi: 111, sno: S1, createdAt: ...}".
QString printedRecord(const DeviceRecord &record);
// A check list as compact JSON: [{"camera":1},{"wifi":0}].
QString printedChecks(const HardwareCheckList &checks);

} // namespace devicelist
