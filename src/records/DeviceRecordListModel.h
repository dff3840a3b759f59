// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "SqlHelper.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQmlIntegration/qqmlintegration.h>

// The records the device list shows: all records as last read, and the rows that the
// current search keeps (positions into them, in the same order). Labels and their
// lower-cased search keys are worked out once per read, so a keystroke only compares.
class DeviceRecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The list page state owns its records")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles {
        LabelRole = Qt::UserRole + 1,
        DateRole,
        RecordIdRole,
        RecordRole,
    };

    explicit DeviceRecordListModel(QObject *parent = nullptr);

    // Replaces every record and shows them all.
    void setRecords(QList<DeviceRecord> records);
    // Shows the records whose label holds the query; an empty query shows all.
    void filter(const QString &query);

    const QList<DeviceRecord> &allRecords() const { return m_records; }
    QList<DeviceRecord> filteredRecords() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void showRows(QList<int> rows);

    QList<DeviceRecord> m_records;
    QList<QString> m_labels;
    QList<QString> m_searchKeys;
    QList<int> m_rows;
};
