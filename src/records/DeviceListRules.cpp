// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceListRules.h"

#include "JsonText.h"

namespace devicelist {

QString phoneLabel(const DeviceRecord &record)
{
    // The blank is added even when either part is empty, so the label is never an empty text.
    return record.value(QStringLiteral("manufacturer")).toString() + QLatin1Char(' ')
           + record.value(QStringLiteral("model")).toString();
}

QString dateColumn(const QString &createdAt)
{
    return createdAt.left(11);
}

QString searchKey(const QString &text)
{
    return text.toLower();
}

QList<int> matchingRows(const QList<QString> &searchKeys, const QString &query)
{
    QList<int> rows;
    rows.reserve(searchKeys.size());
    if (query.isEmpty()) {
        for (int row = 0; row < searchKeys.size(); ++row)
            rows.append(row);
        return rows;
    }
    // Lowered once for all rows, because the keys already are: the query "GALAXY" becomes "galaxy"
    // and is found in "samsung galaxy a12". A match may start anywhere in the key.
    const QString key = searchKey(query);
    for (int row = 0; row < searchKeys.size(); ++row) {
        // The row number is a position in searchKeys, so callers can use it to index lists kept in
        // the same order.
        if (searchKeys[row].contains(key))
            rows.append(row);
    }
    return rows;
}

QString printedRecord(const DeviceRecord &record)
{
    // This list fixes both the order and the choice of columns; a column not named here is not
    // printed.
    static const char *const columns[] = {"id", "manufacturer", "model", "iemi", "sno", "createdAt"};
    QStringList parts;
    for (const char *column : columns)
        parts << QString::fromLatin1(column) + QStringLiteral(": ") + record.value(QString::fromLatin1(column)).toString();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString printedChecks(const HardwareCheckList &checks)
{
    // The list is turned into one JSON value first, so it prints as a single array.
    return jsontext::compact(HardwareCheck(checks));
}

} // namespace devicelist
