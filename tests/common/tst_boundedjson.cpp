// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "BoundedJson.h"

#include <QTest>

namespace {

// A value nested exactly `depth` levels deep: [[[...]]].
QByteArray arrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The NUL is joined as a single char because a C string ends at its first NUL: `before` and
// `after` are each read only up to theirs, so neither could carry the byte itself.
QByteArray withNul(const char *before, const char *after)
{
    return QByteArray(before) + '\0' + QByteArray(after);
}

} // namespace

class TestBoundedJson : public QObject {
    Q_OBJECT

private slots:
    void nestingDepth_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("depth");
        QTest::newRow("flat object") << QByteArray(R"({"a":1})") << 1;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("array in object") << QByteArray(R"({"a":[1,{"b":2}]})") << 3;
        // Depth is the peak, not a sum: each inner value closes back to level 1 before the next
        // opens, so three siblings reach 2, not 4.
        QTest::newRow("siblings do not add up") << QByteArray(R"({"a":[1],"b":[2],"c":{}})") << 2;
        QTest::newRow("brackets in strings") << QByteArray("{\"a\":\"[[[{{{\"}") << 1;
        QTest::newRow("escaped quote keeps the string open") << QByteArray("{\"a\":\"\\\"[[[\",\"b\":1}") << 1;
        // The text is `{"a":"\\",[[1]]}`. The second backslash is escaped, so the next quote ends
        // the string and the brackets count: 1 + 2 = 3. It is not valid JSON, yet a depth is still
        // expected.
        QTest::newRow("escaped backslash closes the string") << QByteArray("{\"a\":\"\\\\\",[[1]]}") << 3;
        // Closers at level 0 must not take the count below zero; otherwise the last brace would
        // only climb from -4 to -3 and the peak would stay 0.
        QTest::newRow("stray closers") << QByteArray("]]}}{") << 1;
        QTest::newRow("unclosed, 70000 deep") << QByteArray(70000, '[') << 70000;
    }
    void nestingDepth()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, depth);
        QCOMPARE(boundedjson::nestingDepth(text), depth);
    }

    // A row fills either `value` or `error`; an empty `value` is what sends decode() down the
    // refusal branch.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<QString>("value"); // compact JSON; empty: refused
        QTest::addColumn<QString>("error"); // start of the refusal

        // The members must come back in their input order: sorted keys would put "gps" first and
        // fail the comparison.
        QTest::newRow("object") << QByteArray(R"({"wifi":1,"gps":"0"})") << 1 << R"({"wifi":1,"gps":"0"})" << "";
        QTest::newRow("blanks around the value") << QByteArray(" [1]\n") << 1 << "[1]" << "";
        QTest::newRow("exactly as deep as allowed") << arrays(3) << 3 << "[[[]]]" << "";
        QTest::newRow("one level deeper") << arrays(4) << 3 << "" << "nested deeper than 3 levels";
        QTest::newRow("70000 levels") << arrays(70000) << 257 << "" << "nested deeper than 257 levels";
        // `{"wifi":1}` takes bytes 0 to 9, so the NUL sits at offset 10.
        QTest::newRow("NUL after the value") << withNul(R"({"wifi":1})", "garbage") << 1 << ""
                                             << "not valid JSON: NUL byte at offset 10";
        QTest::newRow("NUL alone at the end") << withNul(R"({"wifi":1})", "") << 1 << ""
                                              << "not valid JSON: NUL byte";
        QTest::newRow("NUL inside a string") << withNul(R"({"wifi":")", R"("})") << 1 << ""
                                             << "not valid JSON: NUL byte";
        // Here the text holds the six characters of the escape and no NUL byte, so it is accepted
        // and dumped escaped again.
        QTest::newRow("escaped NUL is text") << QByteArray("{\"a\":\"\\u0000\"}") << 1 << "{\"a\":\"\\u0000\"}" << "";
        QTest::newRow("trailing text") << QByteArray(R"({"a":1} x)") << 1 << "" << "not valid JSON: ";
        QTest::newRow("empty text") << QByteArray() << 1 << "" << "not valid JSON: ";
        QTest::newRow("invalid UTF-8 in a string") << QByteArray("[\"\xff\"]") << 1 << "" << "not valid JSON: ";
        // 1e999 is past the largest double, about 1.8e308.
        QTest::newRow("number too large") << QByteArray("[1e999]") << 1 << "" << "not valid JSON: ";
    }
    void decode()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, maxDepth);
        QFETCH(QString, value);
        QFETCH(QString, error);
        const boundedjson::Decoded decoded = boundedjson::decode(text, maxDepth);
        if (value.isEmpty()) {
            // The message is compared first, so a mismatch prints the actual error.
            QVERIFY2(decoded.error.startsWith(error), qPrintable(decoded.error));
            QVERIFY(!decoded.ok());
        } else {
            QVERIFY2(decoded.ok(), qPrintable(decoded.error));
            QCOMPARE(QString::fromStdString(decoded.value.dump()), value);
        }
    }
};

QTEST_GUILESS_MAIN(TestBoundedJson)
#include "tst_boundedjson.moc"
