// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceRecordListModel.h"

#include "DeviceListRules.h"

DeviceRecordListModel::DeviceRecordListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DeviceRecordListModel::setRecords(QList<DeviceRecord> records)
{
    QList<QString> labels;
    QList<QString> keys;
    labels.reserve(records.size());
    keys.reserve(records.size());
    for (const DeviceRecord &record : records) {
        labels.append(devicelist::phoneLabel(record));
        keys.append(devicelist::searchKey(labels.last()));
    }
    m_records = std::move(records);
    m_labels = std::move(labels);
    m_searchKeys = std::move(keys);
    showRows(devicelist::matchingRows(m_searchKeys, QString()));
}

void DeviceRecordListModel::filter(const QString &query)
{
    showRows(devicelist::matchingRows(m_searchKeys, query));
}

void DeviceRecordListModel::showRows(QList<int> rows)
{
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QList<DeviceRecord> DeviceRecordListModel::filteredRecords() const
{
    QList<DeviceRecord> shown;
    shown.reserve(m_rows.size());
    for (int row : m_rows)
        shown.append(m_records[row]);
    return shown;
}

int DeviceRecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DeviceRecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = m_rows[index.row()];
    switch (role) {
    case LabelRole:
    case Qt::DisplayRole:
        return m_labels[row];
    case DateRole:
        return devicelist::dateColumn(m_records[row].value(QStringLiteral("createdAt")).toString());
    case RecordIdRole:
        return m_records[row].value(QStringLiteral("id"));
    case RecordRole:
        return m_records[row];
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceRecordListModel::roleNames() const
{
    return {
        {LabelRole, "label"},
        {DateRole, "date"},
        {RecordIdRole, "recordId"},
        {RecordRole, "record"},
    };
}
