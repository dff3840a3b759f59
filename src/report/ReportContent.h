// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CheckStatus.h"
#include "HardwareCheck.h"
#include "ChecksOutcome.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <vector>

namespace report {

// The text form of one record value; a value the record lacks (or holds as NULL)
// reads "null", as the page and the PDF show it.
QString recordText(const QVariantMap &record, const QString &key);

// Everything the report shows, read once from a record and its checks. The page and
// the PDF both draw from it, so they cannot disagree on a value.
struct ReportContent {
    QString iemi;
    QString manufacturer;
    QString model;
    QString createdAt;
    std::vector<CheckChip> checks;
    // What the checks come to (every run of the phone, as its results file holds them), said in
    // `languageCode` ("en", "es"; the language chosen on the page).
    checks::Summary summary;
    QString languageCode = QStringLiteral("en");

    static ReportContent fromRecord(const QVariantMap &record, const HardwareCheckList &checks);
};

} // namespace report
