// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceCardList.h"

// Keeps the phones' cards in m_cards, whose positions are the model's rows, and announces
// insertions, moves and removals to attached views. show refreshes a card where it stands or
// inserts a new one; only arrange reorders those present. Cards are children of the list, so
// QObject deletes them after this destructor; disposing of them first ends their log following.
DeviceCardList::~DeviceCardList()
{
    for (DeviceCardState *card : std::as_const(m_cards))
        card->dispose();
}

int DeviceCardList::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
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

DeviceCardState *DeviceCardList::show(const DeviceProperties &device, const QStringList &order)
{
    const QString id = device.value(DeviceProperties::idKey);
    if (DeviceCardState *card = cardFor(id)) {
        card->setProperties(device);
        return card;
    }
    // After every card whose phone adb lists before this one.
    const qsizetype place = order.indexOf(id);
    int row = 0;
    while (row < count()) {
        // With order A, B, C and cards A, C, phone B has place 1: A (0) is passed, C (2) stops the
        // search, and B goes in at row 1.
        const qsizetype other = order.indexOf(m_cards.at(row)->deviceId());
        if (place < 0 || other < 0 || other > place)
            break;
        ++row;
    }
    // An id that order does not name stopped the loop at once; its card goes last.
    if (place < 0)
        row = count();
    auto *card = new DeviceCardState(device, this);
    beginInsertRows(QModelIndex(), row, row);
    m_cards.insert(row, card);
    endInsertRows();
    emit countChanged();
    return card;
}

void DeviceCardList::remove(const QString &id)
{
    for (int row = 0; row < count(); ++row) {
        if (m_cards.at(row)->deviceId() != id)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        DeviceCardState *card = m_cards.takeAt(row);
        endRemoveRows();
        // Following stops now, but deletion waits for the event loop, since callers may still hold
        // the card.
        card->dispose();
        card->deleteLater();
        emit countChanged();
        return;
    }
}

void DeviceCardList::arrange(const QStringList &order)
{
    // Rows before target are final; the card for each id of order is at target or further down.
    int target = 0;
    for (const QString &id : order) {
        for (int row = target; row < count(); ++row) {
            if (m_cards.at(row)->deviceId() != id)
                continue;
            // beginMoveRows refuses to move a row onto itself. Cards A, B, C with order C, A: C
            // moves from 2 to 0, then A is already at 1.
            if (row != target) {
                beginMoveRows(QModelIndex(), row, row, QModelIndex(), target);
                m_cards.move(row, target);
                endMoveRows();
            }
            ++target;
            break;
        }
    }
}
