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

    // A run the store refused moves to the table "refused" with the reason, whole, and the
    // runs around it keep their order; sent again, the refused runs go to the end of the
    // queue in the order they were refused. Nothing is lost on the way, across a reopen too.
    void refusedRunsKeptApart()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("q.db"));
        {
            CentralQueue queue(path);
            for (const QString &id : {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("r4")})
                queue.append(run(id));
            QVERIFY(queue.setApart(QStringLiteral("r3"), QStringLiteral("index row size 3216 exceeds maximum 2704")));
            QVERIFY(queue.setApart(QStringLiteral("r1"), QStringLiteral("value too long")));
            QVERIFY(!queue.setApart(QStringLiteral("r9"), QStringLiteral("not queued")));
            QCOMPARE(queue.count(), 2);
            QCOMPARE(queue.refusedCount(), 2);
            QCOMPARE(ids(queue.head(10)), (QStringList {QStringLiteral("r2"), QStringLiteral("r4")}));
        }
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *select = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT run_id, reason, serial FROM refused ORDER BY seq", -1, &select, nullptr),
                 SQLITE_OK);
        QStringList rows;
        while (sqlite3_step(select) == SQLITE_ROW)
            rows << QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(select, 0)), sqlite3_column_bytes(select, 0))
                    + u'|' + QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(select, 1)), sqlite3_column_bytes(select, 1))
                    + u'|' + QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(select, 2)), sqlite3_column_bytes(select, 2));
        sqlite3_finalize(select);
        sqlite3_close(db);
        QCOMPARE(rows, (QStringList {QStringLiteral("r3|index row size 3216 exceeds maximum 2704|R58Nr3"),
                                     QStringLiteral("r1|value too long|R58Nr1")}));

        CentralQueue again(path);
        QCOMPARE(again.refusedCount(), 2);
        QCOMPARE(again.requeueRefused(), 2);
        QCOMPARE(again.refusedCount(), 0);
        const std::vector<CentralRun> runs = again.head(10);
        QCOMPARE(ids(runs), (QStringList {QStringLiteral("r2"), QStringLiteral("r4"), QStringLiteral("r3"),
                                          QStringLiteral("r1")}));
        QCOMPARE(runs[2].results, run(QStringLiteral("r3")).results);
        QCOMPARE(runs[2].completedAt, run(QStringLiteral("r3")).completedAt);
        QCOMPARE(again.requeueRefused(), 0);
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
