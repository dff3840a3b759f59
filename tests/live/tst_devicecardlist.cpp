// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbTestSupport.h"
#include "DeviceCardList.h"
#include "LogCat.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {
DeviceProperties phone(const QString &id, const QString &model)
{
    DeviceProperties properties;
    properties.insert(QStringLiteral("model"), model);
    properties.insert(QStringLiteral("id"), id);
    return properties;
}
} // namespace

class TestDeviceCardList : public QObject {
    Q_OBJECT

private slots:
    // A card stays with its phone: a card shows where adb lists its phone among those shown,
    // rows move and update, and only the card of a phone that is gone is disposed.
    void cardsFollowTheirDevice()
    {
        adbtest::FakeAdb adb;
        DeviceCardList list;
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&list, &QAbstractItemModel::rowsMoved);
        const QStringList order{"A", "B", "C"};

        // B's probe ends first, then C's, then A's: each lands in listing order at once.
        list.show(phone("B", "two"), order);
        list.show(phone("C", "three"), order);
        list.show(phone("A", "one"), order);
        QCOMPARE(list.ids(), order);
        QPointer<DeviceCardState> cardA = list.cardFor("A");
        QPointer<DeviceCardState> cardB = list.cardFor("B");
        QVERIFY(cardA && cardB && cardA != cardB);
        // Shown, but following nothing until a run is launched for it.
        QCOMPARE(cardA->followedId(), QString());
        QVERIFY(!cardA->runUnderWay());

        QCOMPARE(list.show(phone("B", "two again"), order), cardB.data());
        QCOMPARE(cardB->properties().value("model"), QStringLiteral("two again"));

        list.arrange({"C", "B", "A"});
        QCOMPARE(list.ids(), (QStringList{"C", "B", "A"}));
        QCOMPARE(list.cardAt(1), cardB.data());
        QCOMPARE(moves.count(), 2);

        cardA->start();
        QCOMPARE(cardA->followedId(), QStringLiteral("A"));
        list.remove("A");
        QCOMPARE(list.ids(), (QStringList{"C", "B"}));
        QTRY_VERIFY(cardA.isNull()); // deleted later, after its disposal
        QCOMPARE(resets.count(), 0);
        QCOMPARE(list.data(list.index(0), DeviceCardList::DeviceIdRole).toString(), QStringLiteral("C"));
        // The followers end and are freed before the fake's scenario goes away.
        adb.write(QStringLiteral("logcat.stop"), "");
        QTRY_COMPARE(LogCat::runningFollowers(), 0);
    }
};

QTEST_MAIN(TestDeviceCardList)
#include "tst_devicecardlist.moc"
