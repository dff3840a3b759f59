// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CheckSummary.h"

#include <QString>
#include <QStringList>
#include <functional>

// The outcome of a list of checks at a glance: "All checks passed", or "3 checks failed:
// Speaker, Earpiece + 1 more". The device card says it of the run it counted, the report page
// and the PDF of the phone's results file (every run of the phone, merged); the checks are
// summed up by checks::summarize.
namespace report {

enum class OutcomeKind { None, AllPassed, SomeFailed };

struct OutcomeLine {
    // None: no checks, so no outcome to tell (and no line).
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
OutcomeLine outcomeLine(const checks::Summary &summary, const QString &languageCode, const TextFits &fits);

} // namespace report
