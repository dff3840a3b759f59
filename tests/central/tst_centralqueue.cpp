// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralQueue.h"

#include <QDir>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

#include "ConsoleCapture.h"
#include "TestFiles.h"

namespace {

CentralRun run(const QString &id, const QByteArray &results = QByteArrayLiteral("[{\"wifi\":1}]"))
{
    return CentralRun {id,
                       QStringLiteral("Line 1"),
                       QStringLiteral("R58N") + id,
                       QStringLiteral("samsung"),
                       QStringLiteral("Galaxy A12"),
                       QStringLiteral("35693803564380") + id.right(1),
                       QStringLiteral("R58N") + id,
                       QDateTime(QDate(2026, 5, 2), QTime(10, 11, 12, 345), Qt::UTC),
                       results};
}

QStringList ids(const std::vector<CentralRun> &runs)
{
    QStringList out;
    for (const CentralRun &r : runs)
        out << r.runId;
    return out;
}

// Writes a row as another program (or a damaged file) might have: straight into the table.
void rawInsert(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

} // namespace

class TestCentralQueue : public QObject {
    Q_OBJECT

private slots:
    void init() { testing::captureConsole(); }
    void cleanup() { console::setSink(nullptr); }

    // Runs come back whole and oldest first, also from the file opened again (a restart);
    // a run leaves only when removed.
    void keepsOrderAcrossReopen()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("databases/central_queue.db"));
        {
            CentralQueue queue(path);
            for (const QString &id : {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")})
                queue.append(run(id));
            QCOMPARE(queue.count(), 3);
            QCOMPARE(ids(queue.head(2)), (QStringList {QStringLiteral("r1"), QStringLiteral("r2")}));
            queue.remove({QStringLiteral("r1")});
        }
        CentralQueue again(path);
        const std::vector<CentralRun> runs = again.head(10);
        QCOMPARE(ids(runs), (QStringList {QStringLiteral("r2"), QStringLiteral("r3")}));
        const CentralRun expected = run(QStringLiteral("r2"));
        QCOMPARE(runs[0].bench, expected.bench);
        QCOMPARE(runs[0].deviceId, expected.deviceId);
        QCOMPARE(runs[0].manufacturer, expected.manufacturer);
        QCOMPARE(runs[0].model, expected.model);
        QCOMPARE(runs[0].imei, expected.imei);
        QCOMPARE(runs[0].serial, expected.serial);
        QCOMPARE(runs[0].completedAt, expected.completedAt);
        QCOMPARE(runs[0].results, expected.results);
    }

    // The same run queued twice is refused the second time (its id is its identity).
    void refusesASecondCopy()
    {
        QTemporaryDir folder;
        CentralQueue queue(folder.filePath(QStringLiteral("q.db")));
        queue.append(run(QStringLiteral("r1")));
        QVERIFY_THROWS_EXCEPTION(CentralQueue::Error, queue.append(run(QStringLiteral("r1"))));
        QCOMPARE(queue.count(), 1);
    }

    // What is read back is bounded: an oversized text, results that are no results file, or a
    // row without an id are dropped with a line, and the runs around them still come.
    void dropsRowsThatAreNotRuns()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("q.db"));
        {
            CentralQueue queue(path);
            queue.append(run(QStringLiteral("r1")));
        }
        const QString columns = QStringLiteral(
            "INSERT INTO runs(run_id, bench, device_id, manufacturer, model, imei, serial, completed_at, results) ");
        rawInsert(path, columns + QStringLiteral("VALUES ('big', 'b', 'd', hex(zeroblob(3000)), 'm', 'i', 's', "
                                                 "'2026-05-02T10:11:12.345Z', '[]')"));
        rawInsert(path, columns + QStringLiteral("VALUES ('notresults', 'b', 'd', 'x', 'm', 'i', 's', "
                                                 "'2026-05-02T10:11:12.345Z', '{\"wifi\":1}')"));
        rawInsert(path, columns + QStringLiteral("VALUES ('', 'b', 'd', 'x', 'm', 'i', 's', "
                                                 "'2026-05-02T10:11:12.345Z', '[]')"));
        rawInsert(path, columns + QStringLiteral("VALUES ('notime', 'b', 'd', 'x', 'm', 'i', 's', 'yesterday', '[]')"));
        CentralQueue queue(path);
        queue.append(run(QStringLiteral("r2")));
        QCOMPARE(ids(queue.head(10)), (QStringList {QStringLiteral("r1"), QStringLiteral("r2")}));
        QCOMPARE(queue.count(), 2);
        const QStringList lines = testing::consoleLines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("Central queue item dropped: 2: a text longer than 4096 bytes"));
        QVERIFY2(lines[1].startsWith(QLatin1String("Central queue item dropped: 3: ")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("Central queue item dropped: 4: no run id"));
        QCOMPARE(lines[3], QStringLiteral("Central queue item dropped: 5: no valid completion time"));
    }

    // A file that is not a queue is kept aside for a person and a new queue starts.
    void setsAsideAFileThatIsNoQueue()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("q.db"));
        QVERIFY(testing::writeFile(path, QByteArray(8192, 'x')));
        CentralQueue queue(path);
        queue.append(run(QStringLiteral("r1")));
        QCOMPARE(queue.count(), 1);
        const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("q.db.unreadable-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(testing::readFile(folder.filePath(kept[0])), QByteArray(8192, 'x'));
        QCOMPARE(testing::consoleLines().size(), 1);
        QVERIFY(testing::consoleLines()[0].startsWith(QStringLiteral("Central queue unreadable, kept as q.db.unreadable-")));
    }

    // A folder that cannot be made gives no queue, and says which file.
    void noQueueWhereNoFolderCanBe()
    {
        QTemporaryDir folder;
        QVERIFY(testing::writeFile(folder.filePath(QStringLiteral("databases")), "a file, not a folder"));
        QVERIFY_THROWS_EXCEPTION(CentralQueue::Error,
                                 CentralQueue(folder.filePath(QStringLiteral("databases/central_queue.db"))));
    }
};

QTEST_GUILESS_MAIN(TestCentralQueue)
#include "tst_centralqueue.moc"
