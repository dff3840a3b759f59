// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "FilteredListModel.h"

#include "DeviceListRules.h"

#include <utility>

FilteredListModel::FilteredListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// The subclass must already hold its new entries when it calls this: the reset in showRows lets
// views read through entryData at once, using the new positions.
QList<QString> FilteredListModel::setSearchKeys(QList<QString> keys, const QString &query)
{
    QList<QString> old = std::exchange(m_searchKeys, std::move(keys));
    showRows(devicelist::matchingRows(m_searchKeys, query));
    return old;
}

void FilteredListModel::filter(const QString &query)
{
    showRows(devicelist::matchingRows(m_searchKeys, query));
}

void FilteredListModel::showRows(QList<int> rows)
{
    // Compared before the move, while both lists are intact. Going from 5 rows to 3 emits
    // countChanged; swapping 3 rows for 3 others only resets.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // Emitted after the reset has ended, so a handler reading count gets the new size.
    if (countChanges)
        emit countChanged();
}

int FilteredListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FilteredListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Turns the view's row into an entry position: with m_rows {1, 4}, row 1 reads entry 4.
        return entryData(m_rows[index.row()], LabelRole);
    case LabelRole:
    case DateRole:
    case RecordIdRole:
    case RecordRole:
        return entryData(m_rows[index.row()], role);
    default:
        return {};
    }
}

QHash<int, QByteArray> FilteredListModel::roleNames() const
{
    return {
        {LabelRole, "label"},
        {DateRole, "date"},
        {RecordIdRole, "recordId"},
        {RecordRole, "record"},
    };
}
