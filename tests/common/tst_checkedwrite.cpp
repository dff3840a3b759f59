// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// The one way the bench replaces a file: the old content goes only once the new is whole on disk.
#include "CheckedWrite.h"
#include "ScratchMount.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using testing::readFile;

class TestCheckedWrite : public QObject {
    Q_OBJECT

private slots:
    void replacesAndCreates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        QCOMPARE(checkedwrite::replaceFile(path, "first"), QString());
        QCOMPARE(readFile(path), QByteArray("first"));
        QCOMPARE(checkedwrite::replaceFile(path, "second, longer"), QString());
        QCOMPARE(readFile(path), QByteArray("second, longer"));
        QCOMPARE(checkedwrite::replaceFile(path, QByteArray()), QString());
        QCOMPARE(readFile(path), QByteArray());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"report.pdf"});
    }

    // On a full disk the write fails and says why; the old file keeps every byte and no
    // temporary file is left behind. Sizes: within a buffer, and well past one.
    void fullDiskLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("340 bytes") << 340;
        QTest::newRow("200 KB") << 200 * 1024;
    }
    void fullDiskLeavesTheOldFile()
    {
        QFETCH(int, size);
        testing::ScratchMount disk;
        if (!disk.ok())
            QSKIP(qPrintable(disk.problem()));
        const QString path = disk.filePath(QStringLiteral("report.pdf"));
        QCOMPARE(checkedwrite::replaceFile(path, "the old report"), QString());
        QVERIFY(disk.fill());

        const QString error = checkedwrite::replaceFile(path, QByteArray(size, 'p'));

        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(path), QByteArray("the old report"));
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList {"report.pdf"});
        disk.freeSpace();
        QCOMPARE(checkedwrite::replaceFile(path, QByteArray(size, 'p')), QString());
        QCOMPARE(readFile(path).size(), size);
    }

    // A read-only disk: nothing is written, the old file stays.
    void readOnlyDiskLeavesTheOldFile()
    {
        testing::ScratchMount disk;
        if (!disk.ok())
            QSKIP(qPrintable(disk.problem()));
        const QString path = disk.filePath(QStringLiteral("report.pdf"));
        QCOMPARE(checkedwrite::replaceFile(path, "the old report"), QString());
        QCOMPARE(disk.setReadOnly(true), QString());
        QVERIFY(!checkedwrite::replaceFile(path, "new").isEmpty());
        QCOMPARE(readFile(path), QByteArray("the old report"));
    }
};

QTEST_GUILESS_MAIN(TestCheckedWrite)
#include "tst_checkedwrite.moc"
