// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CheckSummary.h"

#include <QHash>

namespace checks {

bool isFailedStatus(const HardwareCheck &status)
{
    // The value is read with the signedness it is stored in, so a large unsigned number is not
    // squeezed into qint64. A float such as 0.0 is no integer here and falls through to the text
    // test, which rejects it.
    if (status.is_number_integer())
        return status.is_number_unsigned() ? status.get<quint64>() == 0 : status.get<qint64>() == 0;
    return status.is_string() && status.get_ref<const std::string &>() == "0";
}

Summary summarize(const HardwareCheckList &results)
{
    // A name seen again takes its newer value in place.
    QStringList names;
    QHash<QString, bool> failedByName;
    for (const HardwareCheck &result : results) {
        if (!result.is_object())
            continue;
        for (auto member = result.begin(); member != result.end(); ++member) {
            const QString name = QString::fromStdString(member.key());
            // Must be asked before the insert below, or no name would ever count as new.
            if (!failedByName.contains(name))
                names.append(name);
            // Overwrites the earlier verdict: "wifi" seen with 0 and later with 1 counts as one
            // check and is not failed.
            failedByName.insert(name, isFailedStatus(member.value()));
        }
    }
    Summary summary;
    summary.checks = int(names.size());
    for (const QString &name : std::as_const(names))
        if (failedByName.value(name))
            summary.failed.append(name);
    return summary;
}

} // namespace checks
