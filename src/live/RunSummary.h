// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "LogLines.h"

#include <QString>
#include <QStringList>

// What the log file says of a phone whose run completed, for whoever reads a day's log.
namespace runsummary {

// The checks whose status is "0" (failed): a JSON integer 0 or the text "0", as the report
// reads them. A check reported more than once counts with its last status, as in the results
// file; names in the order they were first reported.
QStringList failedChecks(const TestResultList &results);

// "Phone tested: model Pixel 7, IMEI 356938035643809, failed checks: wifi, nfc"
// ("failed checks: none" when none failed).
QString testedLine(const QString &model, const QString &imei, const TestResultList &results);

} // namespace runsummary
