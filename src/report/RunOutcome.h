// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "HardwareCheck.h"

#include <QString>
#include <QStringList>
#include <functional>

// The outcome of a run at a glance: "All checks passed", or "3 checks failed: Speaker,
// Earpiece + 1 more". The device card, the report page and the PDF say it with this rule.
namespace report {

// The checks of a run as the outcome counts them: each name once, its last value counting
// (as the results file keeps it), in the order the names were first seen.
struct RunSummary {
    int checks = 0;
    // The names whose status is "0" (the number 0 or the text "0", as the report reads a
    // status); skipped (-1), not supported (-2) and any other value are no failure.
    QStringList failed;
    bool operator==(const RunSummary &) const = default;
};
RunSummary summarizeRun(const HardwareCheckList &results);

enum class OutcomeKind { None, AllPassed, SomeFailed };

struct OutcomeLine {
    // None: a run without checks, which has no outcome to tell (and no line).
    OutcomeKind kind = OutcomeKind::None;
    QString text;
    // ARGB: the report's "Passed" green or "Failed" red.
    quint32 color = 0;
};

// Whether a text has room where it is shown (one line of the card, the page, the PDF).
using TextFits = std::function<bool(const QString &text)>;

// The line in the language of `languageCode` ("es" Spanish, anything else English). The
// failed names follow the count in order, as many as `fits` allows, then "+ N more" for the
// rest; when not even the first name fits, the count stands alone ("3 checks failed").
// Control characters in a name (a phone's text) show as blanks.
OutcomeLine outcomeLine(const RunSummary &summary, const QString &languageCode, const TextFits &fits);

} // namespace report
