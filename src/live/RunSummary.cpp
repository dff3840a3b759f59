// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "RunSummary.h"

#include "CheckSummary.h"
#include "ConsoleText.h"

namespace runsummary {

QString testedLine(const QString &model, const QString &imei, const TestResultList &results)
{
    // The failed names are a copy, so they can be escaped in place. Each is escaped before the
    // join, which keeps the ", " separators outside the escaping; an empty list prints as "none".
    QStringList failedNames = checks::summarize(results).failed;
    for (QString &name : failedNames)
        name = consoletext::escaped(name);
    return QStringLiteral("Phone tested: model ") + consoletext::escaped(model) + QStringLiteral(", IMEI ")
        + consoletext::escaped(imei) + QStringLiteral(", failed checks: ")
        + (failedNames.isEmpty() ? QStringLiteral("none") : failedNames.join(QStringLiteral(", ")));
}

} // namespace runsummary
