// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "LogLines.h"

#include <QString>

// What the log file says of a phone whose run completed, for whoever reads a day's log.
namespace runsummary {

// "Phone tested: model Pixel 7, IMEI 356938035643809, failed checks: wifi, nfc"
// ("failed checks: none" when none failed; which checks failed is checks::summarize's rule).
// The phone's texts are written as the console writes any text from a phone (ConsoleText.h),
// so the line stays one line of printable text.
QString testedLine(const QString &model, const QString &imei, const TestResultList &results);

} // namespace runsummary
