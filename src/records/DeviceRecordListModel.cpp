// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceRecordListModel.h"

#include "DeviceListRules.h"

DeviceRecordListModel::DeviceRecordListModel(QObject *parent)
    : FilteredListModel(parent)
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
        // Derived from the label just appended, so the search covers the same manufacturer and
        // model text that LabelRole returns.
        keys.append(devicelist::searchKey(labels.last()));
    }
    // Records, labels and keys stay parallel: one index means the same phone in each. The records
    // are moved only after the loop has read them, and the members are replaced before the base
    // class gets the new keys. The empty query makes a reload show every record.
    m_records = std::move(records);
    m_labels = std::move(labels);
    setSearchKeys(std::move(keys), QString());
}

QList<DeviceRecord> DeviceRecordListModel::filteredRecords() const
{
    QList<DeviceRecord> shown;
    shown.reserve(shownEntries().size());
    // Shown entries are positions in the full record list, so the copy follows the order of the
    // filtered view.
    for (int entry : shownEntries())
        shown.append(m_records[entry]);
    return shown;
}

QVariant DeviceRecordListModel::entryData(int entry, int role) const
{
    // The entry indexes the unfiltered lists, not the visible rows, and must be in range since it
    // is not checked here. An unknown role gives an invalid QVariant.
    switch (role) {
    case LabelRole:
        return m_labels[entry];
    case DateRole:
        return devicelist::dateColumn(m_records[entry].value(QStringLiteral("createdAt")).toString());
    case RecordIdRole:
        return m_records[entry].value(QStringLiteral("id"));
    case RecordRole:
        return m_records[entry];
    default:
        return {};
    }
}
