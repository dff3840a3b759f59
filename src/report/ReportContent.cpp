// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ReportContent.h"

namespace report {

QString recordText(const QVariantMap &record, const QString &key)
{
    // One lookup separates a missing key from a stored value. An empty text that is present is
    // returned empty, not as "null".
    const auto it = record.constFind(key);
    if (it == record.constEnd() || !it->isValid() || it->isNull())
        return QStringLiteral("null");
    return it->toString();
}

ReportContent ReportContent::fromRecord(const QVariantMap &record, const HardwareCheckList &checks)
{
    // languageCode is not read from the record: it stays "en" until the caller sets it.
    ReportContent content;
    content.iemi = recordText(record, QStringLiteral("iemi"));
    content.manufacturer = recordText(record, QStringLiteral("manufacturer"));
    content.model = recordText(record, QStringLiteral("model"));
    content.createdAt = recordText(record, QStringLiteral("createdAt"));
    content.checks.reserve(checks.size());
    for (const auto &check : checks)
        content.checks.push_back(readHardwareCheck(check));
    // Before "::" name lookup ignores the parameter called checks, so this names the namespace and
    // passes it the parameter.
    content.summary = checks::summarize(checks);
    return content;
}

} // namespace report
