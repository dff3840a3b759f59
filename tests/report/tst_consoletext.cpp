// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ConsoleText.h"

#include <QTest>

// The console echo of a results file: one printable line, whatever the file holds.
class TestConsoleText : public QObject {
    Q_OBJECT

private slots:
    void echoedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("echoed");
        QTest::newRow("plain json") << QByteArray(R"([{"camera":1}])") << QStringLiteral(R"([{"camera":1}])");
        QTest::newRow("line ends and tab") << QByteArray("[\r\n\t{}]\n") << QStringLiteral(R"([\r\n\t{}]\n)");
        // The length 8 is given because the NUL would otherwise end the text after "a". The
        // literal is split because a hex escape swallows the hex digits behind it: "\x07c" would
        // be read as 0x7c.
        QTest::newRow("NUL, bell, escape, DEL") << QByteArray("a\0b\x07" "c\x1b" "d\x7f", 8)
                                                 << QStringLiteral(R"(a\u0000b\u0007c\u001bd\u007f)");
        // Encoded as UTF-8 these characters take several bytes, so the echo has to decode the file
        // before it decides what to escape.
        QTest::newRow("C1 control and line separator")
            << QString(QChar(0x85)).append(QChar(0x2028)).append(QChar(0x2029)).toUtf8()
            << QStringLiteral(R"(\u0085\u2028\u2029)");
        QTest::newRow("letters outside ASCII stay") << QStringLiteral("cámara: ñ").toUtf8()
                                                     << QStringLiteral("cámara: ñ");
        // Exactly kEchoLimit bytes are echoed without the size behind them; one byte more brings
        // the cut and the size.
        QTest::newRow("at the limit, whole") << QByteArray(consoletext::kEchoLimit, 'x')
                                             << QString(consoletext::kEchoLimit, u'x');
        QTest::newRow("over the limit, cut and sized")
            << QByteArray(consoletext::kEchoLimit + 1, 'x')
            << QString(consoletext::kEchoLimit, u'x') + QStringLiteral("... (%1 bytes)").arg(consoletext::kEchoLimit + 1);
        // A two-byte letter straddling the limit is left out whole, not split.
        QByteArray straddling(consoletext::kEchoLimit - 1, 'x');
        // The first byte of "é" is the last one inside the limit, the second the first one past
        // it.
        straddling += QStringLiteral("é and more").toUtf8();
        // The size in brackets is that of the whole file, not of the part shown.
        QTest::newRow("cut keeps characters whole")
            << straddling
            << QString(consoletext::kEchoLimit - 1, u'x') + QStringLiteral("... (%1 bytes)").arg(straddling.size());
    }

    void echoedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, echoed);
        const QString line = consoletext::echoedFile(bytes);
        QCOMPARE(line, echoed);
        // Checked on top of the exact text, so a new row whose expected text itself holds a
        // control character fails too.
        for (const QChar c : line)
            QVERIFY2(c.isPrint(), qPrintable(QStringLiteral("unprintable U+%1").arg(c.unicode(), 4, 16)));
    }

    // A 16 MiB file echoes a bounded line.
    void largeFileBounded()
    {
        const QByteArray big(16 * 1024 * 1024, '\0');
        const QString line = consoletext::echoedFile(big);
        QVERIFY(line.size() < consoletext::kEchoLimit * 6 + 40);
        QVERIFY(line.endsWith(QStringLiteral("... (16777216 bytes)")));
    }
};

QTEST_GUILESS_MAIN(TestConsoleText)
#include "tst_consoletext.moc"
