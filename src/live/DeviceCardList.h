// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "DeviceCardState.h"
#include "DeviceProperties.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

// The cards of the connected phones, one row per device in listing order. A card belongs
// to its device id: a refresh moves and updates rows, it never rebuilds them, so a card's
// follower and progress stay with the phone however the listing reorders.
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

    // Makes the rows follow a completed refresh: known ids keep their card and get the fresh
    // map, new ids get a new card (started once), ids no longer listed lose theirs.
    void update(const QList<DeviceProperties> &devices);

signals:
    void countChanged();

private:
    static bool hasLostItsFollower(const DeviceCardState *card);
    void renewRow(int row, const DeviceProperties &device);
    void removeRow(int row);

    QList<DeviceCardState *> m_cards;
};
