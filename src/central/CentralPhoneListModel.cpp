// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralPhoneListModel.h"

#include "DeviceListRules.h"

#include <QThreadPool>
#include <utility>

// Holds the phones of the last load and turns each into what a row shows. setPhones replaces the
// phones and hands the base class one search key per phone, in the same order. entryData then
// finds a phone by its index in m_phones, so phones and keys have to be replaced together.
CentralPhoneListModel::CentralPhoneListModel(QObject *parent)
    : FilteredListModel(parent)
{
}

QVariantMap CentralPhoneListModel::record(const centraldb::Phone &phone)
{
    return {
        {QStringLiteral("manufacturer"), phone.manufacturer},
        {QStringLiteral("model"), phone.model},
        {QStringLiteral("iemi"), phone.imei},
        {QStringLiteral("sno"), phone.serial},
        {QStringLiteral("createdAt"), phone.latest.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("bench"), phone.bench},
        {QStringLiteral("phoneKey"), phone.key},
    };
}

// A run at 23:30 UTC shows as 00:30 of the next day on a bench at UTC+1, while record keeps
// 23:30:00.
QString CentralPhoneListModel::dateColumn(const centraldb::Phone &phone)
{
    return phone.latest.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString CentralPhoneListModel::searchKey(const centraldb::Phone &phone)
{
    // Lines apart, so a query never matches across two fields.
    return devicelist::searchKey(phone.manufacturer + u' ' + phone.model + u'\n' + phone.imei + u'\n' + phone.serial);
}

void CentralPhoneListModel::setPhones(std::vector<centraldb::Phone> phones, const QString &query)
{
    QList<QString> keys;
    keys.reserve(qsizetype(phones.size()));
    // A key made with the phone is moved out rather than copied; searchKey steps in only where it
    // is empty.
    for (centraldb::Phone &phone : phones)
        keys.append(phone.searchKey.isEmpty() ? searchKey(phone) : std::exchange(phone.searchKey, QString()));
    // The old rows are taken out so that the job below can own them: its body is empty, and they
    // are freed when the job is destroyed.
    std::vector<centraldb::Phone> oldPhones = std::exchange(m_phones, std::move(phones));
    QList<QString> oldKeys = setSearchKeys(std::move(keys), query);
    // A hundred thousand rows take a while to free: not on the UI thread.
    if (!oldPhones.empty())
        QThreadPool::globalInstance()->start([phones = std::move(oldPhones), keys = std::move(oldKeys)] {});
}

QVariant CentralPhoneListModel::entryData(int entry, int role) const
{
    const centraldb::Phone &phone = m_phones[size_t(entry)];
    switch (role) {
    case LabelRole:
        return QString(phone.manufacturer + u' ' + phone.model);
    case DateRole:
        return dateColumn(phone);
    case RecordIdRole:
        return phone.key;
    case RecordRole:
        return record(phone);
    default:
        return {};
    }
}
