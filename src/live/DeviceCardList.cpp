// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceCardList.h"

#include "LogCat.h"

#include "Console.h"

DeviceCardList::~DeviceCardList()
{
    for (DeviceCardState *card : std::as_const(m_cards))
        card->dispose();
}

int DeviceCardList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant DeviceCardList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    DeviceCardState *card = m_cards.at(index.row());
    switch (role) {
    case CardStateRole:
        return QVariant::fromValue(card);
    case DeviceIdRole:
        return card->deviceId();
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceCardList::roleNames() const
{
    return {{CardStateRole, "cardState"}, {DeviceIdRole, "deviceId"}};
}

DeviceCardState *DeviceCardList::cardAt(int row) const
{
    return row >= 0 && row < m_cards.size() ? m_cards.at(row) : nullptr;
}

DeviceCardState *DeviceCardList::cardFor(const QString &id) const
{
    for (DeviceCardState *card : m_cards)
        if (card->deviceId() == id)
            return card;
    return nullptr;
}

QStringList DeviceCardList::ids() const
{
    QStringList result;
    for (const DeviceCardState *card : m_cards)
        result.append(card->deviceId());
    return result;
}

void DeviceCardList::update(const QList<DeviceProperties> &devices)
{
    const int before = count();
    QStringList wanted;
    for (const DeviceProperties &device : devices)
        wanted.append(device.value(DeviceProperties::idKey));

    for (int row = count() - 1; row >= 0; --row)
        if (!wanted.contains(m_cards.at(row)->deviceId()))
            removeRow(row);

    // Rows before i are final; the card for wanted[i] is at i or further down, or new.
    for (int i = 0; i < devices.size(); ++i) {
        int row = -1;
        for (int j = i; j < m_cards.size(); ++j) {
            if (m_cards.at(j)->deviceId() == wanted.at(i)) {
                row = j;
                break;
            }
        }
        if (row < 0) {
            auto *card = new DeviceCardState(devices.at(i), this);
            beginInsertRows(QModelIndex(), i, i);
            m_cards.insert(i, card);
            endInsertRows();
            card->start();
            continue;
        }
        if (row != i) {
            beginMoveRows(QModelIndex(), row, row, QModelIndex(), i);
            m_cards.move(row, i);
            endMoveRows();
        }
        if (hasLostItsFollower(m_cards.at(i))) {
            renewRow(i, devices.at(i));
            continue;
        }
        if (m_cards.at(i)->properties() != devices.at(i))
            m_cards.at(i)->setProperties(devices.at(i));
    }
    if (count() != before)
        emit countChanged();
}

// A card whose run is not complete but whose log follower has ended (adb ends every follower
// when its server goes away, and at once for a phone that is not yet authorised) would wait
// forever. The new card's follower reads the phone's log again from the start of the run the
// bench launched (or from the start of the log when the phone gave no time), so it rebuilds
// the progress of the run in course and nothing reported so far is lost.
bool DeviceCardList::hasLostItsFollower(const DeviceCardState *card)
{
    const QString id = card->followedId();
    return !id.isEmpty() && !card->complete() && LogCat::runningFollowers(id) == 0;
}

void DeviceCardList::renewRow(int row, const DeviceProperties &device)
{
    DeviceCardState *old = m_cards.at(row);
    console::line(QStringLiteral("Log follower ended for device ID: ") + old->followedId()
                  + QStringLiteral(", following it again"));
    old->dispose();
    auto *card = new DeviceCardState(device, this);
    m_cards[row] = card;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {CardStateRole});
    old->deleteLater();
    card->start();
}

void DeviceCardList::removeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    DeviceCardState *card = m_cards.takeAt(row);
    endRemoveRows();
    card->dispose();
    card->deleteLater();
}
