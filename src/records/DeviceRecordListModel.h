// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "FilteredListModel.h"
#include "SqlHelper.h"

#include <QList>
#include <QtQmlIntegration/qqmlintegration.h>

// The records the device list shows: all records as last read, and the rows that the
// current search keeps. Labels and their search keys are worked out once per read.
class DeviceRecordListModel : public FilteredListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The list page state owns its records")

public:
    explicit DeviceRecordListModel(QObject *parent = nullptr);

    // Replaces every record and shows them all.
    void setRecords(QList<DeviceRecord> records);

    const QList<DeviceRecord> &allRecords() const { return m_records; }
    QList<DeviceRecord> filteredRecords() const;

private:
    QVariant entryData(int entry, int role) const override;

    QList<DeviceRecord> m_records;
    QList<QString> m_labels;
};
