// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "DeviceCardState.h"
#include "DeviceProperties.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

// The cards of the connected phones, one row per device in the order adb lists them. A card
// belongs to its device id: rows are added, moved, updated and removed one phone at a time,
// never rebuilt, so a card's follower and progress stay with the phone however the listing
// reorders and whatever happens to the other phones.
class DeviceCardList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page owns its device list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { CardStateRole = Qt::UserRole + 1, DeviceIdRole };

    using QAbstractListModel::QAbstractListModel;
    ~DeviceCardList() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_cards.size()); }
    DeviceCardState *cardAt(int row) const;
    DeviceCardState *cardFor(const QString &id) const;
    QStringList ids() const;

    // Shows the device: its card gets the fresh map, or a new card (following nothing yet) is
    // put where order, the ids as adb lists them, places it among the cards shown.
    DeviceCardState *show(const DeviceProperties &device, const QStringList &order);
    // Disposes of the id's card, if it has one.
    void remove(const QString &id);
    // Moves the cards into the order given; ids that order does not name keep their place
    // after those it names.
    void arrange(const QStringList &order);

signals:
    void countChanged();

private:
    QList<DeviceCardState *> m_cards;
};
