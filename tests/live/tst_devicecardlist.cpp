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
    // A card stays with its phone: rows move and update, cards of gone phones are disposed.
    void cardsFollowTheirDevice()
    {
        adbtest::FakeAdb adb;
        DeviceCardList list;
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&list, &QAbstractItemModel::rowsMoved);

        list.update({phone("A", "one"), phone("B", "two")});
        QPointer<DeviceCardState> cardA = list.cardFor("A");
        QPointer<DeviceCardState> cardB = list.cardFor("B");
        QVERIFY(cardA && cardB && cardA != cardB);

        list.update({phone("B", "two again"), phone("A", "one")});
        QCOMPARE(list.ids(), (QStringList{"B", "A"}));
        QCOMPARE(list.cardAt(0), cardB.data());
        QCOMPARE(list.cardAt(1), cardA.data());
        QCOMPARE(cardB->properties().value("model"), QStringLiteral("two again"));
        QCOMPARE(moves.count(), 1);

        list.update({phone("C", "three"), phone("B", "two again")});
        QCOMPARE(list.ids(), (QStringList{"C", "B"}));
        QCOMPARE(list.cardAt(1), cardB.data());
        QVERIFY(list.cardAt(0) != cardA.data());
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
