// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// How finished phones' records and results files reach the disk: kept while the disk cannot
// take them, one error line per completion, and nothing lost or doubled at the exit.
#include "Console.h"
#include "ConsoleCapture.h"
#include "Detached.h"
#include "PendingRecords.h"
#include "RecordsTesting.h"
#include "ResultsFile.h"
#include "ScratchMount.h"
#include "SqlHelper.h"
#include "TestFiles.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

namespace {

using testing::readFile;
using testing::wait;
using testing::writeFile;

QStringList linesStartingWith(const QString &prefix)
{
    QStringList found;
    for (const QString &line : testing::consoleLines())
        if (line.startsWith(prefix))
            found << line;
    return found;
}

// Throws (not a std::exception) the first time an error line is written: something in the
// pass failing in a way nobody foresaw.
bool g_thrown = false;
void throwOnError(const QString &line)
{
    testing::collectConsoleLine(line);
    if (!g_thrown && line.startsWith(QLatin1String("Error creating item: "))) {
        g_thrown = true;
        throw 42;
    }
}

PendingRecord phoneRecord(const QString &serial)
{
    return {QStringLiteral("samsung"), QStringLiteral("SM-A515F"), QStringLiteral("IMEI-") + serial, serial};
}

// The results of one phone for its file in the working directory.
PendingResults phoneResults(const QString &id, const char *jsonArray)
{
    auto list = std::make_shared<HardwareCheckList>();
    for (const auto &result : nlohmann::ordered_json::parse(jsonArray))
        list->push_back(result);
    const QString name = *ResultsFile::fileName(id);
    return {name, QDir::current().absoluteFilePath(name), list, std::nullopt};
}

QStringList storedSerials(const QString &databasePath)
{
    QStringList serials;
    sqlite3 *connection = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(connection, "SELECT sno FROM info ORDER BY id", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                serials << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return serials;
}

// Blocks the store: a plain file takes the database folder's name.
bool blockStore()
{
    return writeFile(SqlHelper::kDatabaseFolder, "in the way");
}

QString databasePath(const QString &folder)
{
    return QDir(folder).absoluteFilePath(SqlHelper::kDatabaseFolder + u'/' + SqlHelper::kDatabaseName);
}

} // namespace

class TestPendingRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SqlHelper::initializeDatabaseFactory(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        wait(RecordsTesting::closeStore());
        testing::captureConsole();
        RecordsTesting::setRetryInterval(std::chrono::milliseconds(20));
    }
    void cleanup()
    {
        console::setSink(nullptr);
        // After the exit nothing is tried any more.
        if (qEnvironmentVariableIsSet("PENDING_EXIT_SCENARIO"))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(PendingRecords::instance().waiting().isEmpty()
                                     && PendingRecords::instance().filesWaiting().isEmpty(),
                                 10000);
        wait(RecordsTesting::closeStore());
        QDir::setCurrent(QDir::tempPath());
    }

    // Each completion whose record the store could not take says so once, however many
    // retries follow; "Pending records stored: " counts the records that had waited, not
    // those stored at once in the same pass.
    void oneErrorLinePerCompletion()
    {
        QVERIFY(blockStore());
        wait(PendingRecords::instance().store(phoneRecord("S1")));
        wait(PendingRecords::instance().store(phoneRecord("S2")));
        QTest::qWait(200); // many retries
        QCOMPARE(PendingRecords::instance().waiting().size(), 2);
        const QString failure = QStringLiteral("Error creating item: SQLite error 14: cannot create the folder ")
            + QDir::current().absoluteFilePath(SqlHelper::kDatabaseFolder);
        QCOMPARE(linesStartingWith("Error creating item: "), (QStringList {failure, failure}));

        // The store heals; the next completion's pass stores the two that waited and its own.
        RecordsTesting::setRetryInterval(std::chrono::hours(1));
        QVERIFY(QFile::remove(SqlHelper::kDatabaseFolder));
        wait(PendingRecords::instance().store(phoneRecord("S3")));

        QVERIFY(PendingRecords::instance().waiting().isEmpty());
        QCOMPARE(linesStartingWith("Pending records stored: "), QStringList {"Pending records stored: 2"});
        QCOMPARE(linesStartingWith("Error creating item: ").size(), 2);
        wait(RecordsTesting::closeStore());
        QCOMPARE(storedSerials(databasePath(m_dir->path())), (QStringList {"S1", "S2", "S3"}));
    }

    // An exception of a type nobody catches still ends the pass: later completions are not
    // left waiting for it, and the record is kept and stored later.
    void passEndsOnAnyException()
    {
        QVERIFY(blockStore());
        g_thrown = false;
        console::setSink(throwOnError);
        bool firstDone = false;
        auto first = [&]() -> QCoro::Task<> {
            co_await PendingRecords::instance().store(phoneRecord("X1"));
            firstDone = true;
        };
        startDetached(first());
        QTRY_VERIFY_WITH_TIMEOUT(firstDone, 10000);
        QVERIFY(g_thrown);

        QVERIFY(QFile::remove(SqlHelper::kDatabaseFolder));
        bool secondDone = false;
        auto second = [&]() -> QCoro::Task<> {
            co_await PendingRecords::instance().store(phoneRecord("X2"));
            secondDone = true;
        };
        startDetached(second());
        QTRY_VERIFY_WITH_TIMEOUT(secondDone, 10000);
        QVERIFY(PendingRecords::instance().waiting().isEmpty());
        wait(RecordsTesting::closeStore());
        QCOMPARE(storedSerials(databasePath(m_dir->path())), (QStringList {"X1", "X2"}));
    }

    // A full disk: neither the record nor the results file can be written. The old results
    // file keeps every byte; both wait together and are written by the same retries once
    // there is room, each failure said once.
    void fullDiskKeepsRecordAndResultsUntilWritten()
    {
        testing::ScratchMount disk;
        if (!disk.ok())
            QSKIP(qPrintable(disk.problem()));
        QVERIFY(QDir::setCurrent(disk.path()));
        const QString name = QStringLiteral("logcat_results_P1.json");
        const QByteArray old = R"([{"earlier":0},{"wifi":0}])";
        QVERIFY(writeFile(name, old));
        QVERIFY(disk.fill());

        wait(PendingRecords::instance().complete(phoneRecord("P1"), phoneResults("P1", R"([{"wifi":1},{"nfc":-2}])")));

        QCOMPARE(readFile(name), old);
        QCOMPARE(QDir().entryList(QDir::Files), QStringList {name});
        QCOMPARE(PendingRecords::instance().waiting().size(), 1);
        QCOMPARE(PendingRecords::instance().filesWaiting(), QStringList {name});
        QTest::qWait(200); // many retries
        QCOMPARE(linesStartingWith("Error creating item: ").size(), 1);
        const QStringList fileErrors = linesStartingWith("Error creating/updating JSON file: ");
        QCOMPARE(fileErrors.size(), 1);
        QVERIFY2(fileErrors.first().startsWith("Error creating/updating JSON file: " + name + ": "),
                 qPrintable(fileErrors.first()));
        QVERIFY(linesStartingWith("JSON file updated: ").isEmpty());

        disk.freeSpace();
        QTRY_VERIFY_WITH_TIMEOUT(PendingRecords::instance().waiting().isEmpty()
                                     && PendingRecords::instance().filesWaiting().isEmpty(),
                                 10000);
        QCOMPARE(readFile(name), QByteArray(R"([{"earlier":0},{"wifi":1},{"nfc":-2}])"));
        QCOMPARE(linesStartingWith("JSON file updated: "), QStringList {"JSON file updated: " + name});
        QCOMPARE(linesStartingWith("Pending records stored: "), QStringList {"Pending records stored: 1"});
        wait(RecordsTesting::closeStore());
        QCOMPARE(storedSerials(databasePath(disk.path())), QStringList {"P1"});
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    // Files of one phone are merged in the order its runs finished, even when the first
    // one had to wait.
    void filesOfOnePhoneKeepTheirOrder()
    {
        testing::ScratchMount disk;
        if (!disk.ok())
            QSKIP(qPrintable(disk.problem()));
        QVERIFY(QDir::setCurrent(disk.path()));
        QVERIFY(disk.fill());
        wait(PendingRecords::instance().complete(phoneRecord("P2"), phoneResults("P2", R"([{"gps":0}])")));
        disk.freeSpace();
        RecordsTesting::setRetryInterval(std::chrono::hours(1));
        wait(PendingRecords::instance().complete(phoneRecord("P2"), phoneResults("P2", R"([{"gps":1},{"nfc":1}])")));
        QVERIFY(PendingRecords::instance().filesWaiting().isEmpty());
        QCOMPARE(readFile(QStringLiteral("logcat_results_P2.json")), QByteArray(R"([{"gps":1},{"nfc":1}])"));
        wait(RecordsTesting::closeStore());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    // The bench quits while completions are under way: every record handed to the store is
    // either stored or written as "Record not stored at exit: ...", never both, never
    // neither, and the results files are written. Each case runs in a process of its own,
    // since the exit closes the queue for good.
    void exitWithCompletionsUnderWay_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("fileWritten");
        // The record's statement is on the store's worker when the bench quits: it is let
        // finish, so the record is stored, and nothing names it as lost.
        QTest::newRow("statement under way") << "underway" << true << true;
        // The store's worker is busy beyond the wait: the record is kept from committing
        // and named once; its results file does not wait on the store.
        QTest::newRow("store busy beyond the wait") << "busy" << false << true;
        // A full disk: neither could be written, so both are named, with what they hold.
        QTest::newRow("full disk") << "full" << false << false;
    }
    void exitWithCompletionsUnderWay()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, stored);
        QFETCH(bool, fileWritten);
        QTemporaryDir plainFolder;
        testing::ScratchMount disk;
        QString folder = plainFolder.path();
        if (scenario == QLatin1String("full")) {
            if (!disk.ok())
                QSKIP(qPrintable(disk.problem()));
            folder = disk.path();
            QVERIFY(disk.fill());
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PENDING_EXIT_SCENARIO"), scenario);
        environment.insert(QStringLiteral("PENDING_EXIT_FOLDER"), folder);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("exitChild")});
        QVERIFY2(child.waitForFinished(120000), "the child did not end");
        const QString output = QString::fromUtf8(child.readAllStandardError());
        QCOMPARE(child.exitCode(), 0);

        const QString lost = QStringLiteral("Record not stored at exit: {\"manufacturer\":\"samsung\","
                                            "\"model\":\"SM-A515F\",\"iemi\":\"IMEI-EXIT\",\"sno\":\"EXIT\"}");
        const QStringList serials = storedSerials(databasePath(folder));
        QCOMPARE(serials.contains(QStringLiteral("EXIT")), stored);
        QCOMPARE(output.count(lost), stored ? 0 : 1);
        const QString notWritten = QStringLiteral("Results file not written at exit: logcat_results_EXIT.json [{\"camera\":1}]");
        QCOMPARE(output.count(QStringLiteral("JSON file updated: logcat_results_EXIT.json")), fileWritten ? 1 : 0);
        QCOMPARE(output.count(notWritten), fileWritten ? 0 : 1);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("logcat_results_EXIT.json"))),
                 fileWritten ? QByteArray(R"([{"camera":1}])") : QByteArray("<no file>"));
    }

    // The child's side of exitWithCompletionsUnderWay; skipped in a normal run.
    void exitChild()
    {
        const QString scenario = qEnvironmentVariable("PENDING_EXIT_SCENARIO");
        if (scenario.isEmpty())
            QSKIP("runs only as the child of exitWithCompletionsUnderWay");
        console::setSink(nullptr);
        QVERIFY(QDir::setCurrent(qEnvironmentVariable("PENDING_EXIT_FOLDER")));
        if (scenario == QLatin1String("busy")) {
            // Enough records that reading them all keeps the store's worker busy for seconds.
            const QString path = wait(SqlHelper::db());
            wait(RecordsTesting::closeStore());
            sqlite3 *connection = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &connection), SQLITE_OK);
            QCOMPARE(sqlite3_exec(connection,
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                  "INSERT INTO info (manufacturer, model, iemi, sno) "
                                  "SELECT 'm', 'model', 'imei' || i, 'sno' || i FROM n",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(connection);
            for (int i = 0; i < 12; ++i)
                startDetached(SqlHelper::getItems());
        }
        startDetached(PendingRecords::instance().complete(phoneRecord("EXIT"), phoneResults("EXIT", R"([{"camera":1}])")));
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestPendingRecords)
#include "tst_pendingrecords.moc"
