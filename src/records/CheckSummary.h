// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "HardwareCheck.h"

#include <QStringList>

// What a list of checks comes to, and what counts as a failed check: the one rule behind the
// card's line under "Testing complete", the report page's and the PDF's line, and the log's
// "Phone tested:" line. Pure functions, no event loop.
namespace checks {

// A failed check's status: the JSON integer 0 or the text "0", as the report reads a status
// ("Failed"). Skipped (-1), not supported (-2) and any other value (0.0, " 0", false) are no
// failure.
bool isFailedStatus(const HardwareCheck &status);

struct Summary {
    int checks = 0;
    // The names of the failed checks, in the order the names were first seen.
    QStringList failed;
    bool operator==(const Summary &) const = default;
};

// Each name once, its last value counting (as the results file keeps it); a result may name
// several checks, and an entry that is no object names none.
Summary summarize(const HardwareCheckList &results);

} // namespace checks
