// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "DeviceRecordListModel.h"
#include "HardwareCheck.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

// The state behind the device list page: the records, the search, deleting a record
// and loading the checks for its report. The page starts one refresh when it is built.
class DeviceListPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(DeviceRecordListModel *filteredRecords READ model CONSTANT)

public:
    explicit DeviceListPageState(QObject *parent = nullptr);

    DeviceRecordListModel *model() { return &m_records; }
    const QList<DeviceRecord> &allRecords() const { return m_records.allRecords(); }
    QList<DeviceRecord> filteredRecords() const { return m_records.filteredRecords(); }
    // No value until the first load for "View Details".
    const std::optional<HardwareCheckList> &hardwareChecks() const { return m_hardwareChecks; }

    // Every change of the search text, the whole new text.
    Q_INVOKABLE void filterSearchResults(const QString &query);
    // The operator confirmed the deletion of the record with this id.
    Q_INVOKABLE void deleteRecord(qint64 id);
    // "View Details" of a row: loads the record's checks, then detailsReady.
    Q_INVOKABLE void viewDetails(const QVariantMap &record);

    // The steps behind the invokables, to await. _refreshList and _loadHardwareChecks keep
    // the leading underscore: they are the names the rest of the bench's documentation uses.

    // Reads all records and shows them all, whatever the search text.
    QCoro::Task<> _refreshList();
    // Reads the results file of this serial into hardwareChecks, on a worker; a missing
    // file gives no checks. Throws ResultsFile::Error for a refused serial, a file that
    // cannot be read, or one that is no results file (too large, too deep, a NUL byte,
    // not an array of objects), leaving hardwareChecks as it was.
    QCoro::Task<HardwareCheckList> _loadHardwareChecks(QString serial);
    // Deletes the record, then reads the list again.
    QCoro::Task<> deleteAndRefresh(qint64 id);
    // Loads the record's checks, then detailsReady (nothing when the page is gone by then).
    QCoro::Task<> loadDetails(QVariantMap record);

    void classBegin() override {}
    void componentComplete() override;

signals:
    // The report page is to open with this record and its HardwareCheckList.
    void detailsReady(const QVariantMap &record, const QVariant &hardwareChecks);
    void refreshed();

private:
    DeviceRecordListModel m_records;
    std::optional<HardwareCheckList> m_hardwareChecks;
};
