// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CentralDatabase.h"
#include "FilteredListModel.h"

#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <vector>

// "All benches": one row per phone as the central store knows it, with the same roles as the
// bench's own list (label, date, recordId, record) so the page draws both alike; record also
// holds the bench. The search matches the phone label, the IMEI and the serial number;
// search keys are made once per load, so a keystroke only compares.
class CentralPhoneListModel : public FilteredListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The list page's central state owns its phones")

public:
    explicit CentralPhoneListModel(QObject *parent = nullptr);

    void setPhones(std::vector<centraldb::Phone> phones, const QString &query);

    // The record a row stands for, as the report reads one: manufacturer, model, iemi, sno,
    // createdAt (UTC, "yyyy-MM-dd HH:mm:ss"), plus bench and the phone's key.
    static QVariantMap record(const centraldb::Phone &phone);
    // The date column: the latest run's local date and time, "yyyy-MM-dd HH:mm".
    static QString dateColumn(const centraldb::Phone &phone);
    // What a search matches: label, IMEI and serial, one per line, lower-cased.
    static QString searchKey(const centraldb::Phone &phone);

private:
    QVariant entryData(int entry, int role) const override;

    std::vector<centraldb::Phone> m_phones;
};
