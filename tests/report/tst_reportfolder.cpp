// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ReportFolder.h"
#include "WinAnsiText.h"

#include <QTest>

// Table-driven checks of three pure conversions: a device id to its report folder, the answer of a
// file dialog to a bare file name, and Unicode text to Windows-1252 bytes. Each test slot runs
// once per row of the table with the same name plus "_data", fetching the row's columns by name.
// In the two path tables an empty expected value stands for a refusal, so the result's path and
// its ok() are checked from the same column.
class TestReportFolder : public QObject {
    Q_OBJECT

private slots:
    void folderOfImei_data()
    {
        // QFETCH finds a column by the variable's name, so this spelling must stay equal to the
        // one in folderOfImei().
        QTest::addColumn<QVariant>("iemi");
        QTest::addColumn<QString>("folder"); // empty: refused

        QTest::newRow("plain") << QVariant("351234567890123") << "/w/dellivorn/351234567890123";
        // An absent id is no error: both the empty text and the invalid QVariant give the shared
        // folder itself.
        QTest::newRow("empty") << QVariant("") << "/w/dellivorn";
        QTest::newRow("missing") << QVariant() << "/w/dellivorn";
        // Two dots are refused only as the whole name or as a path step, not inside a name.
        QTest::newRow("dots inside a name") << QVariant("a..b") << "/w/dellivorn/a..b";
        QTest::newRow("parent then name") << QVariant("../x") << "";
        QTest::newRow("slash") << QVariant("a/b") << "";
        QTest::newRow("backslash") << QVariant("a\\b") << "";
        QTest::newRow("absolute") << QVariant("/abs") << "";
        QTest::newRow("parent") << QVariant("..") << "";
        QTest::newRow("current") << QVariant(".") << "";
        QTest::newRow("drive") << QVariant("C:") << "";
        // QVariant would convert this number to "351234", so the refusal depends on the stored
        // type, not on convertibility.
        QTest::newRow("not a text") << QVariant(351234) << "";
    }

    void folderOfImei()
    {
        QFETCH(QVariant, iemi);
        QFETCH(QString, folder);

        const report::PathChoice choice = report::reportFolder(QStringLiteral("/w"), iemi);
        QCOMPARE(choice.path, folder);
        QCOMPARE(choice.ok(), !folder.isEmpty());
        // A refusal must also carry a message.
        if (!choice.ok())
            QVERIFY(!choice.error.isEmpty());
    }

    void baseNameOfDialogAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("name"); // empty: refused

        QTest::newRow("plain path") << "/home/op/Desktop/report.pdf" << "report.pdf";
        QTest::newRow("file url") << "file:///home/op/Desktop/report.pdf" << "report.pdf";
        // Percent escapes are decoded for a URL, so %20 comes out as a space.
        QTest::newRow("file url escaped") << "file:///home/op/my%20report.pdf" << "my report.pdf";
        // A backslash separates folders here whatever platform the test runs on.
        QTest::newRow("windows path") << "C:\\Users\\op\\report.pdf" << "report.pdf";
        QTest::newRow("windows url") << "file:///C:/Users/op/report.pdf" << "report.pdf";
        QTest::newRow("no extension") << "/tmp/report" << "report";
        QTest::newRow("bare name") << "report.pdf" << "report.pdf";
        // A trailing slash leaves no last part, which is a refusal rather than the name "tmp".
        QTest::newRow("folder only") << "/tmp/" << "";
        QTest::newRow("parent") << "/tmp/.." << "";
        QTest::newRow("current") << "file:///tmp/." << "";
        QTest::newRow("empty") << "" << "";
    }

    void baseNameOfDialogAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, name);

        const report::PathChoice choice = report::chosenFileName(answer);
        QCOMPARE(choice.path, name);
        QCOMPARE(choice.ok(), !name.isEmpty());
    }

    void winAnsiBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        // The QByteArray wrapper is needed: a bare literal would be streamed as a QString and not
        // fit the column's type.
        QTest::newRow("ascii") << "Model: A52" << QByteArray("Model: A52");
        // The literal is split after \xD1 because the "a" of "and" would otherwise be read as a
        // further hex digit.
        QTest::newRow("latin-1") << QStringLiteral("Ñandú ü") << QByteArray("\xD1" "and\xFA \xFC");
        QTest::newRow("windows extras") << QStringLiteral("€ – ™ Ÿ") << QByteArray("\x80 \x96 \x99 \x9F");
        QTest::newRow("cjk") << QStringLiteral("小米 13") << QByteArray("?? 13");
        // The emoji is two UTF-16 units but must give one question mark, not two.
        QTest::newRow("outside the BMP") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc") << QByteArray("a?b?c");
        // U+0081 has no character in Windows-1252, so it must not pass through as the byte 0x81.
        QTest::newRow("C1 control") << QStringLiteral("a\u0081b") << QByteArray("a?b");
    }

    void winAnsiBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(report::toWinAnsi(text), bytes);
    }
};

QTEST_APPLESS_MAIN(TestReportFolder)
#include "tst_reportfolder.moc"
