// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CheckStatus.h"
#include "ReportContent.h"

#include <QTest>

using report::CheckChip;
using json = nlohmann::ordered_json;

// Pins down two readings the report depends on: one hardware check as JSON becomes a chip with
// status, label, colour and text, and a stored record becomes the texts of ReportContent. Both
// must cope with missing and oddly typed values instead of failing.
class TestCheckStatus : public QObject {
    Q_OBJECT

private slots:
    void readsEachStatusValue_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QString>("text");

        // The number 1 and the text "1" must end in the same status, "1", from which label and
        // colour follow. The colours are written alpha first, so FF in front means opaque.
        QTest::newRow("integer 1") << R"({"camera":1})" << "1" << "Passed" << 0xFF4CAF50u << "camera: Passed";
        QTest::newRow("text 1") << R"({"camera":"1"})" << "1" << "Passed" << 0xFF4CAF50u << "camera: Passed";
        QTest::newRow("integer 0") << R"({"wifi":0})" << "0" << "Failed" << 0xFFF44336u << "wifi: Failed";
        QTest::newRow("text 0") << R"({"wifi":"0"})" << "0" << "Failed" << 0xFFF44336u << "wifi: Failed";
        // -1 and -2 share the label "Skipped" and differ in colour alone, so a test of the label
        // would not tell them apart.
        QTest::newRow("integer -1") << R"({"nfc":-1})" << "-1" << "Skipped" << 0xFFF9A825u << "nfc: Skipped";
        QTest::newRow("text -1") << R"({"nfc":"-1"})" << "-1" << "Skipped" << 0xFFF9A825u << "nfc: Skipped";
        QTest::newRow("integer -2") << R"({"ir":-2})" << "-2" << "Skipped" << 0xFF9E9E9Eu << "ir: Skipped";
        // A real keeps its decimal point as text, so 1.0 gives "1.0", which is not "1" and does
        // not pass. The blank in " 1" is not trimmed and has the same effect.
        QTest::newRow("real 1.0") << R"({"gps":1.0})" << "1.0" << "Skipped" << 0xFF9E9E9Eu << "gps: Skipped";
        QTest::newRow("text with blank") << R"({"gps":" 1"})" << " 1" << "Skipped" << 0xFF9E9E9Eu << "gps: Skipped";
        QTest::newRow("true") << R"({"sim":true})" << "true" << "Skipped" << 0xFF9E9E9Eu << "sim: Skipped";
        QTest::newRow("null") << R"({"sim":null})" << "null" << "Skipped" << 0xFF9E9E9Eu << "sim: Skipped";
        QTest::newRow("other text") << R"({"x":"abc"})" << "abc" << "Skipped" << 0xFF9E9E9Eu << "x: Skipped";
        // The value does not fit into 32 bits; its status shows that the digits come through
        // whole.
        QTest::newRow("large integer") << R"({"x":12345678901})" << "12345678901" << "Skipped" << 0xFF9E9E9Eu
                                       << "x: Skipped";
        // Only the first member counts.
        QTest::newRow("two members") << R"({"b":0,"a":1})" << "0" << "Failed" << 0xFFF44336u << "b: Failed";
        // With no member to read, status, label and text stay empty and the colour is the same as
        // for an unknown status.
        QTest::newRow("empty object") << "{}" << "" << "" << 0xFF9E9E9Eu << "";
        QTest::newRow("not an object") << "[1]" << "" << "" << 0xFF9E9E9Eu << "";
    }

    void readsEachStatusValue()
    {
        QFETCH(QString, check);
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(quint32, color);
        QFETCH(QString, text);

        // The ordered JSON type keeps members as written, so {"b":0,"a":1} yields b and "Failed".
        // A type that sorts its keys would put a first and yield "Passed".
        const CheckChip chip = report::readHardwareCheck(json::parse(check.toStdString()));
        QCOMPARE(chip.status, status);
        QCOMPARE(chip.label, label);
        QCOMPARE(chip.color, color);
        QCOMPARE(chip.text, text);
    }

    void recordValuesReadAsText_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("iemi");

        QTest::newRow("texts") << QVariantMap{{"manufacturer", "Acme"}, {"iemi", "351234"}} << "Acme" << "351234";
        // A missing key and an empty text differ: the first reads "null", the second stays empty.
        QTest::newRow("missing") << QVariantMap{{"iemi", ""}} << "null" << "";
        // A null pointer inside a QVariant and a QVariant without a value are different things in
        // Qt, yet both must read "null".
        QTest::newRow("null value") << QVariantMap{{"manufacturer", QVariant::fromValue(nullptr)},
                                                   {"iemi", QVariant()}}
                                    << "null" << "null";
        QTest::newRow("number") << QVariantMap{{"manufacturer", 42}, {"iemi", 7}} << "42" << "7";
    }

    void recordValuesReadAsText()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, manufacturer);
        QFETCH(QString, iemi);

        // The empty second argument stands for no hardware checks; this test looks at the record
        // alone.
        const auto content = report::ReportContent::fromRecord(record, {});
        QCOMPARE(content.manufacturer, manufacturer);
        QCOMPARE(content.iemi, iemi);
        // No row sets a model, so the text for a missing key is checked again with each record.
        QCOMPARE(content.model, QStringLiteral("null"));
    }
};

QTEST_APPLESS_MAIN(TestCheckStatus)
#include "tst_checkstatus.moc"
