// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>

// What the bench knows about one connected phone: an ordered map of texts.
// Keys in order: model, manufacturer, androidVersion, serialNumber, imeiOutput,
// mdm_status, batterylevel, ram, rom, then id (added by the home page).
class DeviceProperties {
public:
    // The key of the device id, which names the phone to adb and its card to the home page.
    static inline const QString idKey = QStringLiteral("id");

    // Stores a value; a key already present keeps its place.
    void insert(const QString &key, const QString &value)
    {
        for (auto &entry : m_entries) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        m_entries.append({key, value});
    }
    bool contains(const QString &key) const
    {
        for (const auto &entry : m_entries)
            if (entry.first == key)
                return true;
        return false;
    }
    QString value(const QString &key, const QString &fallback = QString()) const
    {
        for (const auto &entry : m_entries)
            if (entry.first == key)
                return entry.second;
        return fallback;
    }
    QStringList keys() const
    {
        QStringList result;
        for (const auto &entry : m_entries)
            result.append(entry.first);
        return result;
    }
    const QList<std::pair<QString, QString>> &entries() const { return m_entries; }
    QVariantMap toVariantMap() const
    {
        QVariantMap map;
        for (const auto &entry : m_entries)
            map.insert(entry.first, entry.second);
        return map;
    }
    bool operator==(const DeviceProperties &) const = default;

private:
    QList<std::pair<QString, QString>> m_entries;
};
