// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CardFStyle.h"
#include "DeviceListRules.h"
#include "ResultsFile.h"

#include <QTest>

using namespace devicelist;

namespace {

// The id and the creation time are fixed. Cases that need another id overwrite it, and dates are
// passed to dateColumn() directly.
DeviceRecord record(const QString &manufacturer, const QString &model, const QString &iemi = {},
                    const QString &sno = {})
{
    return {{"id", qint64(1)}, {"manufacturer", manufacturer}, {"model", model}, {"iemi", iemi}, {"sno", sno},
            {"createdAt", "2024-05-01 10:22:33"}};
}

// The stored records every search case runs against, in store order.
const QList<DeviceRecord> &records()
{
    // The expected rows in search_data() are positions in this list, so inserting or moving a
    // record shifts them.
    static const QList<DeviceRecord> all {
        record("samsung", "Galaxy A12", "356938035643809", "R58N12ABCDE"),
        record("Google", "Pixel 7", "490154203237518", "28021FDH2000"),
        record("ÉCLAIR", "Phone", "111", "S3"),
        record("Xiaomi", "Straße", "222", "S4"),
        record("", "", "", ""),
    };
    return all;
}

} // namespace

// Calls the rules directly on records built in memory, with no store or page involved. What is
// fixed here is the exact text, matching and colours.
class TestDeviceListRules : public QObject {
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("empty query keeps all") << "" << QList<int> {0, 1, 2, 3, 4};
        QTest::newRow("upper-case query") << "SAM" << QList<int> {0};
        QTest::newRow("across the joining blank") << "samsung gal" << QList<int> {0};
        // Each label has a blank between manufacturer and model. Even the last record, with both
        // parts empty, has the label " " and so matches.
        QTest::newRow("one blank keeps all") << " " << QList<int> {0, 1, 2, 3, 4};
        QTest::newRow("not trimmed") << " pixel" << QList<int> {1};
        // No label has two blanks in a row; the one of the empty record is a single blank.
        QTest::newRow("two blanks keep none") << "  " << QList<int> {};
        QTest::newRow("IMEI is not searched") << "356938" << QList<int> {};
        QTest::newRow("serial is not searched") << "r58n" << QList<int> {};
        QTest::newRow("date is not searched") << "2024" << QList<int> {};
        QTest::newRow("accented capitals on the label") << "éclair" << QList<int> {2};
        QTest::newRow("accented capitals in the query") << "ÉCLAIR PH" << QList<int> {2};
        QTest::newRow("sharp s lower-cases to itself") << "straße" << QList<int> {3};
        QTest::newRow("sharp s is not folded to ss") << "strasse" << QList<int> {};
        QTest::newRow("no match") << "nokia" << QList<int> {};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, rows);
        QList<QString> keys;
        for (const DeviceRecord &r : records())
            keys << searchKey(phoneLabel(r));
        // The keys are lower-cased beforehand, but the query goes in as typed: matchingRows() must
        // bring it to the same form, or "SAM" would find nothing.
        QCOMPARE(matchingRows(keys, query), rows);
    }

    // Full mapping: a capital whose lower case is two characters still matches.
    void searchKeyIsFullLowerCasing()
    {
        // The first letter becomes "i" plus a combining dot, so eight characters turn into nine.
        // Code must not assume that a key is as long as its label.
        QCOMPARE(searchKey(QStringLiteral("İSTANBUL")), QStringLiteral("i\u0307stanbul"));
        // The last capital sigma becomes the ordinary small one, not the form used at the end of a
        // word.
        QCOMPARE(searchKey(QStringLiteral("ΟΔΟΣ")), QStringLiteral("οδοσ"));
    }

    void labelAndDate_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("date");
        QTest::newRow("usual") << "samsung" << "Galaxy A12" << "2024-05-01 10:22:33" << "samsung Galaxy A12"
                               << "2024-05-01 ";
        // Nothing is trimmed: " LG " plus the joining blank plus an empty model ends in two
        // blanks.
        QTest::newRow("kept as they are") << " LG " << "" << "2024-12-31 23:59:59" << " LG  " << "2024-12-31 ";
        // The date column is the first 11 characters, blank included. This text has only 7, so it
        // comes back unchanged.
        QTest::newRow("short timestamp shown whole") << "a" << "b" << "2024-05" << "a b" << "2024-05";
    }
    void labelAndDate()
    {
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, createdAt);
        QFETCH(QString, label);
        QFETCH(QString, date);
        QCOMPARE(phoneLabel(record(manufacturer, model)), label);
        QCOMPARE(dateColumn(createdAt), date);
    }

    void printedForms()
    {
        DeviceRecord r = record("samsung", "Galaxy A12", "111", "S1");
        r["id"] = qint64(7);
        // The record is a map sorted by key, which would put createdAt first. The printed form has
        // its own fixed order, starting with the id.
        QCOMPARE(printedRecord(r), QStringLiteral("{id: 7, manufacturer: samsung, model: Galaxy A12, iemi: 111, "
                                                  "sno: S1, createdAt: 2024-05-01 10:22:33}"));
        // Decoding and printing must give back the same text: wifi stays ahead of camera, "0"
        // stays a string and -2.5 keeps its fraction.
        const HardwareCheckList checks = ResultsFile::decode(R"([{"wifi":1},{"camera":"0"},{"nfc":-2.5}])");
        QCOMPARE(printedChecks(checks), QStringLiteral(R"([{"wifi":1},{"camera":"0"},{"nfc":-2.5}])"));
        QCOMPARE(printedChecks({}), QStringLiteral("[]"));
    }

    // A key does not name the colour it yields, so the expected values are written as 0xAARRGGBB,
    // all fully opaque.
    void cardColors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<uint>("argb");
        QTest::newRow("red") << "red" << 0xFFFF7452u;
        QTest::newRow("yellow gives blue") << "yellow" << 0xFF2684FFu;
        QTest::newRow("blue gives green") << "blue" << 0xFF57D9A3u;
        QTest::newRow("capital initial") << "Blue" << 0xFF57D9A3u;
        QTest::newRow("all capitals") << "RED" << 0xFFFF7452u;
        QTest::newRow("green gives amber") << "green" << 0xFFFFC400u;
        // Unknown keys get the same amber as "green", so there is always a colour and no error to
        // handle.
        QTest::newRow("unknown key") << "purple" << 0xFFFFC400u;
        QTest::newRow("empty key") << "" << 0xFFFFC400u;
        QTest::newRow("not trimmed") << " red" << 0xFFFFC400u;
    }
    void cardColors()
    {
        QFETCH(QString, key);
        QFETCH(uint, argb);
        QCOMPARE(cardFColor(key), QRgb(argb));
        // The function and the style object must agree for each key, so a change to one has to
        // reach the other.
        QCOMPARE(CardFStyle().color(key).rgba(), QRgb(argb));
    }
};

QTEST_GUILESS_MAIN(TestDeviceListRules)
#include "tst_devicelistrules.moc"
