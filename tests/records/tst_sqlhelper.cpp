// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "Console.h"
#include "ConsoleCapture.h"
#include "RecordsTesting.h"
#include "ScratchMount.h"
#include "SqlHelper.h"
#include "TestFiles.h"
#include "Wait.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

using testing::readFile;
using testing::writeFile;

using testing::wait;

// Reads a figure straight from the file, bypassing the store.
qint64 scalar(const QString &path, const char *sql)
{
    // Opened by path on a separate read-only connection, so it sees what the store has committed
    // and cannot create a missing file.
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    // Stays -1 if the open, the prepare or the step fails, which no count can be, so a missing
    // table is not mistaken for an empty one.
    qint64 value = -1;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    // Both calls accept the null left by an earlier failure.
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return value;
}

// The statement that created a table, as SQLite keeps it.
QString schemaOf(const QString &path, const char *table)
{
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    QString sql;
    // Bound parameters count from 1. SQLITE_STATIC makes SQLite use the caller's pointer without
    // copying, which holds because table outlives the statement.
    if (sqlite3_prepare_v2(connection, "SELECT sql FROM sqlite_master WHERE name = ?", -1, &statement, nullptr)
            == SQLITE_OK
        && sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    // The QString already has its own copy of the text, since SQLite frees column text with the
    // statement.
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return sql;
}

// Changes the database behind the store's back, on a second connection. A failed statement marks
// the running test as failed but returns just from this helper, so the caller goes on.
void execute(const QString &path, const char *sql)
{
    sqlite3 *connection = nullptr;
    sqlite3_open(path.toUtf8().constData(), &connection);
    QCOMPARE(sqlite3_exec(connection, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
}

// Console lines; the store writes some of them on its worker thread.
using testing::consoleLines;

// The files of the folder whose names start with the database's, sorted.
QStringList databaseFiles(const QString &folder)
{
    // The pattern also takes in the side files and whatever was set aside under a name that starts
    // with the database's, so a comparison with the full list shows both lost and leftover files.
    return QDir(folder).entryList({QStringLiteral("new_databasev2.db*")}, QDir::Files, QDir::Name);
}

QStringList column(const QList<DeviceRecord> &records, const QString &key)
{
    QStringList values;
    for (const DeviceRecord &record : records)
        values << record.value(key).toString();
    return values;
}

} // namespace

// The store's calls hand back coroutine tasks, and wait() turns one into a plain value or a thrown
// SqlError. The database path is resolved against the working directory, so init() moves into a
// fresh folder and cleanup() closes the store before leaving it; without that close, the next test
// would meet the connection of the last. createItem returns the new id for an insert but the
// number of changed rows for an update, so 1 can mean either.
class TestSqlHelper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SqlHelper::initializeDatabaseFactory(); }

    // Each test gets a working directory of its own and a connection opened there.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        testing::captureConsole();
    }
    void cleanup()
    {
        // Closing comes first, while the sink is still there to take lines from the worker thread
        // and the folder is still current.
        wait(RecordsTesting::closeStore());
        console::setSink(nullptr);
        QDir::setCurrent(QDir::tempPath());
    }

    void newFileGetsTableAndVersion()
    {
        const QString path = wait(SqlHelper::db());
        QCOMPARE(path, QDir(m_dir->path()).absoluteFilePath(QStringLiteral("databases/new_databasev2.db")));
        QCOMPARE(scalar(path, "PRAGMA user_version"), 1);
        QCOMPARE(scalar(path, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'info'"), 1);
        // SQLite stores the text of the statement, so a change to a column, a type or a default
        // shows here.
        QCOMPARE(schemaOf(path, "info"),
                 "CREATE TABLE info(id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, manufacturer TEXT, model TEXT, "
                 "iemi TEXT, sno TEXT, createdAt TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP)");
        QCOMPARE(wait(SqlHelper::getItems()).size(), 0);
    }

    void reopenKeepsRecordsAndCreatesNothing()
    {
        QCOMPARE(wait(SqlHelper::createItem("samsung", "Galaxy A12", "111", "S1")), 1);
        const QString path = wait(SqlHelper::db());
        // Counted and not written as a number, because AUTOINCREMENT adds SQLite's own
        // sqlite_sequence table beside info.
        const qint64 objects = scalar(path, "SELECT count(*) FROM sqlite_master");
        wait(RecordsTesting::closeStore());

        QCOMPARE(wait(SqlHelper::db()), path);
        QCOMPARE(scalar(path, "SELECT count(*) FROM sqlite_master"), objects);
        QCOMPARE(column(wait(SqlHelper::getItems()), "sno"), QStringList {"S1"});
    }

    // A file written by a later schema keeps its tables; only the version is set.
    void otherVersionGetsNoSchemaChange()
    {
        QVERIFY(QDir().mkpath("databases"));
        const QString path = QDir::current().absoluteFilePath("databases/new_databasev2.db");
        sqlite3 *connection = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &connection), SQLITE_OK);
        QCOMPARE(sqlite3_exec(connection, "CREATE TABLE other(x); PRAGMA user_version = 7", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(connection);

        wait(SqlHelper::db());
        // Opening has overwritten the 7 with 1 and left the tables alone, so info is still absent
        // and the listing must fail.
        QCOMPARE(scalar(path, "PRAGMA user_version"), 1);
        QCOMPARE(scalar(path, "SELECT count(*) FROM sqlite_master WHERE name = 'info'"), 0);
        QVERIFY_THROWS_EXCEPTION(SqlError, wait(SqlHelper::getItems()));
    }

    void failedOpenIsRetried()
    {
        // A plain file where the folder should be: the open fails with SQLite's code.
        QFile blocker("databases");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            wait(SqlHelper::getItems());
            QFAIL("open should have failed");
        } catch (const SqlError &error) {
            QCOMPARE(error.code(), SQLITE_CANTOPEN);
            QVERIFY(!error.message().isEmpty());
        }
        // Once the obstacle is gone the same session must open the database on its next call, so a
        // failed open may not be remembered.
        QVERIFY(QFile::remove("databases"));
        QCOMPARE(wait(SqlHelper::createItem("a", "b", "1", "2")), 1);
    }

    // A file SQLite cannot read is moved aside with its side files, never deleted, and the
    // operation that found it goes on with a fresh database.
    void unreadableFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("sideFiles");
        QTest::addColumn<QString>("operation");

        const QByteArray text = QByteArray("not a database, just a text file that was here\n").repeated(100);
        // The constructor stops at a NUL, so the sixteenth byte of SQLite's file header is
        // appended separately.
        QByteArray header("SQLite format 3");
        header.append('\0');
        // SQLite's own header text, then an impossible page size and garbage.
        QByteArray badHeader = header + QByteArray(4080, '\x01');
        QTest::newRow("text, on store") << text << QStringList() << "createItem";
        QTest::newRow("text with side files, on open") << text << QStringList {"-journal", "-wal", "-shm"} << "db";
        // SQLite reads the page size from bytes 16 and 17, here 0x0101 or 257, which is not a
        // power of two. The whole content is 16 + 4080 = 4096 bytes.
        QTest::newRow("bad header, on list") << badHeader << QStringList() << "getItems";
        QTest::newRow("text, on delete") << text << QStringList {"-wal"} << "deleteItem";
        // SQLite itself would take a file this short for an empty database.
        QTest::newRow("short text, on store") << QByteArray("0123456789") << QStringList() << "createItem";
    }
    // Plants the damaged file before the store's first use, runs one operation, learns the new
    // name from the console line and then checks the old bytes under that name, the exact set of
    // files in the folder, and a working fresh database.
    void unreadableFileIsSetAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, sideFiles);
        QFETCH(QString, operation);

        QVERIFY(QDir().mkpath("databases"));
        const QString path = QDir::current().absoluteFilePath("databases/new_databasev2.db");
        QVERIFY(writeFile(path, content));
        for (const QString &side : sideFiles)
            QVERIFY(writeFile(path + side, "side file " + side.toUtf8()));

        if (operation == "createItem")
            QCOMPARE(wait(SqlHelper::createItem("samsung", "Galaxy", "111", "S1")), 1);
        else if (operation == "db")
            QCOMPARE(wait(SqlHelper::db()), path);
        else if (operation == "getItems")
            QCOMPARE(wait(SqlHelper::getItems()).size(), 0);
        else
            QCOMPARE(wait(SqlHelper::deleteItem(1)), 0);

        const QStringList lines = consoleLines();
        QCOMPARE(lines.size(), 1);
        const QString prefix = QStringLiteral("Unreadable database kept as: ");
        QVERIFY2(lines.first().startsWith(prefix), qPrintable(lines.first()));
        // The name carries the time of the move, so the test reads it from the line and cannot
        // work it out beforehand.
        const QString kept = lines.first().mid(prefix.size());
        QVERIFY2(QRegularExpression(QStringLiteral("^%1\\.unreadable-\\d{8}T\\d{6}Z$")
                                        .arg(QRegularExpression::escape(path)))
                     .match(kept)
                     .hasMatch(),
                 qPrintable(kept));
        QCOMPARE(readFile(kept), content);
        // A side file keeps its suffix behind the new name, as in kept + "-wal", which is where
        // SQLite looks for it if the kept file is opened.
        for (const QString &side : sideFiles)
            QCOMPARE(readFile(kept + side), "side file " + side.toUtf8());

        // No side file may stay under the old name, where SQLite would take it for part of the
        // fresh database.
        QStringList expectedFiles {QStringLiteral("new_databasev2.db"), QFileInfo(kept).fileName()};
        for (const QString &side : sideFiles)
            expectedFiles << QFileInfo(kept).fileName() + side;
        expectedFiles.sort();
        QCOMPARE(databaseFiles(QFileInfo(path).absolutePath()), expectedFiles);
        QCOMPARE(scalar(path, "PRAGMA user_version"), 1);
        QCOMPARE(scalar(path, "SELECT count(*) FROM sqlite_master WHERE name = 'info'"), 1);
        // Later calls use the fresh file and find nothing more to set aside.
        QCOMPARE(wait(SqlHelper::createItem("Google", "Pixel", "222", "S2")), operation == "createItem" ? 2 : 1);
        QCOMPARE(consoleLines().size(), 1);
    }

    // Damage that shows only when a statement reads the damaged page of an open database.
    void corruptionFoundLaterIsSetAside()
    {
        QCOMPARE(wait(SqlHelper::createItem("samsung", "Galaxy", "111", "S1")), 1);
        const QString path = wait(SqlHelper::db());
        const qint64 pageSize = scalar(path, "PRAGMA page_size");
        const qint64 rootPage = scalar(path, "SELECT rootpage FROM sqlite_master WHERE name = 'info'");
        QVERIFY(pageSize > 0 && rootPage > 1);
        {
            // The inner block ends the file's life, so the writes are flushed before the damaged
            // bytes are read back below.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The change counter tells the open connection that its cached pages are stale.
            QVERIFY(file.seek(24));
            // Bytes 24 to 27 hold the counter. A value different from the one the connection
            // remembers makes it drop its cache; without that it could go on using the good page
            // from memory.
            QCOMPARE(file.write(QByteArray("\x7f\x7f\x7f\x7f", 4)), 4);
            // Pages are numbered from 1, so page n starts at (n - 1) * pageSize: root page 2 with
            // 4096-byte pages starts at 4096.
            QVERIFY(file.seek((rootPage - 1) * pageSize));
            // 0xff is no valid page type, so the first statement that reads the table finds the
            // damage.
            QCOMPARE(file.write(QByteArray(int(pageSize), '\xff')), pageSize);
        }
        const QByteArray damaged = readFile(path);
        QVERIFY(consoleLines().isEmpty());

        // The id is 1 and not 2, because the record goes into a fresh file; S1 remains in the one
        // set aside.
        QCOMPARE(wait(SqlHelper::createItem("Google", "Pixel", "222", "S2")), 1);

        const QStringList lines = consoleLines();
        QCOMPARE(lines.size(), 1);
        const QString kept = lines.first().section(QStringLiteral("Unreadable database kept as: "), 1);
        QVERIFY2(kept.startsWith(path + ".unreadable-"), qPrintable(lines.first()));
        QCOMPARE(readFile(kept), damaged);
        QCOMPARE(column(wait(SqlHelper::getItems()), "sno"), QStringList {"S2"});
    }

    // A database locked by someone else is no damage: the file stays, the call fails, and
    // a later call succeeds once the lock is gone.
    void lockedFileIsLeftAlone()
    {
        QCOMPARE(wait(SqlHelper::createItem("samsung", "Galaxy", "111", "S1")), 1);
        const QString path = wait(SqlHelper::db());
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        // An exclusive transaction on a second connection keeps the store from reading or writing
        // until the COMMIT below.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        try {
            wait(SqlHelper::createItem("Google", "Pixel", "222", "S2"));
            QFAIL("the write should have failed");
        } catch (const SqlError &error) {
            // SQLite puts the primary code in the low byte and details above it:
            // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
            QCOMPARE(error.code() & 0xff, SQLITE_BUSY);
        }
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);

        QCOMPARE(databaseFiles(QFileInfo(path).absolutePath()), QStringList {"new_databasev2.db"});
        QVERIFY(consoleLines().isEmpty());
        QCOMPARE(wait(SqlHelper::createItem("Google", "Pixel", "222", "S2")), 2);
        QCOMPARE(column(wait(SqlHelper::getItems()), "sno"), (QStringList {"S1", "S2"}));
    }

    // A database that is read-only when the store first opens it (a read-only mount, here)
    // is used again as soon as it can be written: the connection that failed is closed and
    // the next call opens the file afresh. Nothing is set aside for it.
    void readOnlyStoreIsUsedOnceWritable()
    {
        testing::ScratchMount disk;
        if (!disk.ok())
            QSKIP(qPrintable(disk.problem()));
        QVERIFY(QDir::setCurrent(disk.path()));
        QCOMPARE(wait(SqlHelper::createItem("samsung", "Galaxy", "111", "S1")), 1);
        const QString path = wait(SqlHelper::db());
        // Closed so that the next call has to open the file, this time on a read-only mount.
        wait(RecordsTesting::closeStore());
        // setReadOnly answers with an empty string on success and with the problem otherwise.
        const QString remounted = disk.setReadOnly(true);
        QVERIFY2(remounted.isEmpty(), qPrintable(remounted));

        // Two rounds: the second shows that the first failure leaves the store able to try again
        // and report the same error.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                wait(SqlHelper::createItem("Google", "Pixel", "222", "S2"));
                QFAIL("a read-only store took a record");
            } catch (const SqlError &error) {
                QCOMPARE(error.code() & 0xff, SQLITE_READONLY);
            }
        }
        QCOMPARE(disk.setReadOnly(false), QString());

        // Id 2 follows the record stored before the remount, so neither refused attempt used up an
        // id.
        QCOMPARE(wait(SqlHelper::createItem("Google", "Pixel", "222", "S2")), 2);
        QCOMPARE(column(wait(SqlHelper::getItems()), "sno"), (QStringList {"S1", "S2"}));
        QCOMPARE(databaseFiles(QFileInfo(path).absolutePath()), QStringList {"new_databasev2.db"});
        QVERIFY(consoleLines().isEmpty());
        // disk goes out of scope when this function returns, before cleanup() runs. The store has
        // to let go of its file and the process has to leave the folder by then.
        wait(RecordsTesting::closeStore());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    // A full disk fails the store; once there is room, the same session stores again.
    void fullStoreIsUsedOnceThereIsRoom()
    {
        testing::ScratchMount disk;
        if (!disk.ok())
            QSKIP(qPrintable(disk.problem()));
        QVERIFY(QDir::setCurrent(disk.path()));
        QCOMPARE(wait(SqlHelper::createItem("samsung", "Galaxy", "111", "S1")), 1);
        QVERIFY(disk.fill());
        // Records big enough to need new pages.
        const QString big(4000, QLatin1Char('x'));
        bool failed = false;
        // Space left inside the file can take a few records first, hence the loop. The IMEI and
        // serial differ in each round, because a repeated one would update a record in place and
        // need little new space.
        for (int i = 0; i < 50 && !failed; ++i) {
            try {
                wait(SqlHelper::createItem(big, big, QString::number(1000 + i), big + QString::number(i)));
            } catch (const SqlError &error) {
                QCOMPARE(error.code() & 0xff, SQLITE_FULL);
                failed = true;
            }
        }
        QVERIFY(failed);
        disk.freeSpace();
        // The exact id depends on how many big records fitted, so it is just required to lie above
        // the first.
        QCOMPARE(wait(SqlHelper::createItem("Google", "Pixel", "222", "S2")) > 1, true);
        QVERIFY(column(wait(SqlHelper::getItems()), "sno").contains("S2"));
        QVERIFY(consoleLines().isEmpty());
        wait(RecordsTesting::closeStore());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    // Setting a damaged database aside fails when a file cannot be renamed (root included):
    // every file keeps its name and bytes, nothing says "kept as", the call fails, and a
    // later call sets it aside once the rename is possible.
    void setAsideThatCannotRenameTouchesNothing_data()
    {
        QTest::addColumn<QString>("obstacle");
        // Nothing in the folder can be renamed.
        QTest::newRow("read-only mount") << "read-only";
        // The journal is renamed first, then the log refuses: the journal is put back.
        QTest::newRow("immutable write-ahead log") << "immutable";
    }
    void setAsideThatCannotRenameTouchesNothing()
    {
        QFETCH(QString, obstacle);
        testing::ScratchMount disk;
        QString base = m_dir->path();
        if (obstacle == QLatin1String("read-only")) {
            if (!disk.ok())
                QSKIP(qPrintable(disk.problem()));
            base = disk.path();
        }
        QVERIFY(QDir::setCurrent(base));
        QVERIFY(QDir().mkpath("databases"));
        const QString path = QDir::current().absoluteFilePath("databases/new_databasev2.db");
        const QByteArray damaged = QByteArray("not a database at all\n").repeated(200);
        QVERIFY(writeFile(path, damaged));
        QVERIFY(writeFile(path + "-journal", "journal bytes"));
        QVERIFY(writeFile(path + "-wal", "log bytes"));
        const QStringList before = databaseFiles(QFileInfo(path).absolutePath());

        QString undo;
        if (obstacle == QLatin1String("read-only")) {
            QCOMPARE(disk.setReadOnly(true), QString());
        } else {
            // chattr +i needs root and a file system that supports the flag. run answers with an
            // empty string on success; anything else skips the row.
            const QString refused = testing::ScratchMount::run("chattr", {"+i", path + "-wal"});
            if (!refused.isEmpty())
                QSKIP(qPrintable("this file system has no immutable files: " + refused));
            // Makes sure the obstacle works, since a rename that succeeded would leave nothing to
            // test.
            QVERIFY2(!QFile::rename(path + "-wal", path + "-moved"), "root renamed an immutable file");
        }

        try {
            wait(SqlHelper::createItem("samsung", "Galaxy", "111", "S1"));
            QFAIL("the store took a record beside a damaged file it could not set aside");
        } catch (const SqlError &error) {
            // The caller gets the error of the damaged file itself, not one about the failed
            // rename.
            QCOMPARE(error.code() & 0xff, SQLITE_NOTADB);
        }
        QCOMPARE(databaseFiles(QFileInfo(path).absolutePath()), before);
        QCOMPARE(readFile(path), damaged);
        QCOMPARE(readFile(path + "-journal"), QByteArray("journal bytes"));
        QCOMPARE(readFile(path + "-wal"), QByteArray("log bytes"));
        QVERIFY(consoleLines().isEmpty());

        if (obstacle == QLatin1String("read-only"))
            QCOMPARE(disk.setReadOnly(false), QString());
        else
            QCOMPARE(testing::ScratchMount::run("chattr", {"-i", path + "-wal"}), QString());
        // Same session: the failed attempt must not stop a later one, and the three files now move
        // together.
        QCOMPARE(wait(SqlHelper::createItem("samsung", "Galaxy", "111", "S1")), 1);
        const QStringList lines = consoleLines();
        QCOMPARE(lines.size(), 1);
        const QString kept = lines.first().section(QStringLiteral("Unreadable database kept as: "), 1);
        QVERIFY2(kept.startsWith(path + ".unreadable-"), qPrintable(lines.first()));
        QCOMPARE(readFile(kept), damaged);
        QCOMPARE(readFile(kept + "-journal"), QByteArray("journal bytes"));
        QCOMPARE(readFile(kept + "-wal"), QByteArray("log bytes"));
        wait(RecordsTesting::closeStore());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    // A database in write-ahead-log mode that reports damage is set aside with its log as
    // found: the close before the move makes no checkpoint (which would fold the log into
    // the damaged file and delete it).
    void damagedWalDatabaseKeepsItsLog()
    {
        QCOMPARE(wait(SqlHelper::createItem("samsung", "Galaxy", "111", "S1")), 1);
        const QString path = wait(SqlHelper::db());
        wait(RecordsTesting::closeStore());
        const qint64 pageSize = scalar(path, "PRAGMA page_size");
        const qint64 rootPage = scalar(path, "SELECT rootpage FROM sqlite_master WHERE name = 'info'");

        // Another program's changes, still in the log: a table of its own.
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        // With automatic checkpoints off, the committed table stays in the log and is not copied
        // into the database file.
        QCOMPARE(sqlite3_exec(other,
                              "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                              "CREATE TABLE other(x); INSERT INTO other VALUES ('only in the log')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The last connection to close normally copies the log into the file and deletes it. This
        // setting leaves the log in place for the store to find.
        QCOMPARE(sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
        sqlite3_close(other);
        const QByteArray log = readFile(path + "-wal");
        // The header of a log takes 32 bytes, so a larger file holds at least some page data.
        QVERIFY(log.size() > 32);

        // The table info's page in the file itself (not in the log) is damaged.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The log has no copy of this page; with one, SQLite would read that copy and not
            // notice the damage.
            QVERIFY(file.seek((rootPage - 1) * pageSize));
            QCOMPARE(file.write(QByteArray(int(pageSize), '\xff')), pageSize);
        }
        const QByteArray damaged = readFile(path);

        QCOMPARE(wait(SqlHelper::createItem("Google", "Pixel", "222", "S2")), 1);
        const QStringList lines = consoleLines();
        QCOMPARE(lines.size(), 1);
        const QString kept = lines.first().section(QStringLiteral("Unreadable database kept as: "), 1);
        QVERIFY2(kept.startsWith(path + ".unreadable-"), qPrintable(lines.first()));
        QCOMPARE(readFile(kept), damaged);
        // Equal bytes show that neither the store's open nor its close folded the log into the
        // file.
        QCOMPARE(readFile(kept + "-wal"), log);
    }

    void createItemUpdatesInPlace_data()
    {
        QTest::addColumn<QString>("iemi");
        QTest::addColumn<QString>("sno");
        QTest::newRow("same IMEI") << "111" << "S9";
        QTest::newRow("same serial") << "999" << "S1";
        QTest::newRow("both same") << "111" << "S1";
    }
    void createItemUpdatesInPlace()
    {
        QFETCH(QString, iemi);
        QFETCH(QString, sno);
        QCOMPARE(wait(SqlHelper::createItem("samsung", "Galaxy A12", "111", "S1")), 1);
        QCOMPARE(wait(SqlHelper::createItem("other", "phone", "222", "S2")), 2);
        // A creation time no write of today could produce: an update must keep it.
        QCOMPARE(scalar(wait(SqlHelper::db()), "SELECT count(*) FROM info"), 2);
        execute(wait(SqlHelper::db()), "UPDATE info SET createdAt = '2024-05-01 10:22:33' WHERE id = 1");
        // The 1 is a row count here. An insert would have returned 3.
        QCOMPARE(wait(SqlHelper::createItem("Google", "Pixel 7", iemi, sno)), 1); // rows changed

        const QList<DeviceRecord> after = wait(SqlHelper::getItems());
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[0].value("id").toLongLong(), 1);
        QCOMPARE(after[0].value("createdAt").toString(), "2024-05-01 10:22:33");
        QCOMPARE(after[0].value("manufacturer").toString(), "Google");
        QCOMPARE(after[0].value("model").toString(), "Pixel 7");
        QCOMPARE(after[0].value("iemi").toString(), iemi);
        QCOMPARE(after[0].value("sno").toString(), sno);
        QCOMPARE(after[1].value("sno").toString(), "S2");
    }

    // A missing IMEI or serial is no identity: phones lacking one must not overwrite
    // each other's records.
    void emptyIdentityMatchesNothing_data()
    {
        QTest::addColumn<QStringList>("first");  // iemi, sno
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<int>("records");
        QTest::newRow("both empty twice") << QStringList {"", ""} << QStringList {"", ""} << 2;
        QTest::newRow("empty IMEI, other serials") << QStringList {"", "S1"} << QStringList {"", "S2"} << 2;
        QTest::newRow("empty serial, other IMEIs") << QStringList {"111", ""} << QStringList {"222", ""} << 2;
        // An empty field is skipped in the lookup and the other one still counts, so the equal
        // serial leads to an update and one record.
        QTest::newRow("empty IMEI, same serial") << QStringList {"", "S1"} << QStringList {"", "S1"} << 1;
        QTest::newRow("empty serial, same IMEI") << QStringList {"111", ""} << QStringList {"111", ""} << 1;
    }
    void emptyIdentityMatchesNothing()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(int, records);
        QCOMPARE(wait(SqlHelper::createItem("m1", "first", first[0], first[1])), 1);
        // The result is not compared, since it is 2 for an insert and 1 for an update, depending
        // on the row.
        wait(SqlHelper::createItem("m2", "second", second[0], second[1]));
        const QList<DeviceRecord> items = wait(SqlHelper::getItems());
        QCOMPARE(items.size(), records);
        QCOMPARE(items.last().value("model").toString(), "second");
        if (records == 2)
            QCOMPARE(items.first().value("model").toString(), "first");
    }

    void matchOfTwoRecordsUpdatesTheOlder()
    {
        wait(SqlHelper::createItem("a", "a", "111", "S1"));
        wait(SqlHelper::createItem("b", "b", "222", "S2"));
        // IMEI 222 belongs to record 2 and serial S1 to record 1. One row is changed, the one with
        // the lower id, so c replaces a and b stays.
        QCOMPARE(wait(SqlHelper::createItem("c", "c", "222", "S1")), 1);
        QCOMPARE(column(wait(SqlHelper::getItems()), "model"), (QStringList {"c", "b"}));
    }

    void textIsBoundNotSpliced()
    {
        // Pasted into a lookup, this text would close the quoted value and make the condition true
        // for all rows. The call would then update record 1 and return 1 in place of the new id 2.
        const QString hostile = QStringLiteral("x' OR '1'='1");
        wait(SqlHelper::createItem("a", "a", "111", "S1"));
        QCOMPARE(wait(SqlHelper::createItem(hostile, "ünï\"cødé", hostile, hostile)), 2);
        const QList<DeviceRecord> items = wait(SqlHelper::getItems());
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1].value("manufacturer").toString(), hostile);
        QCOMPARE(items[1].value("model").toString(), QStringLiteral("ünï\"cødé"));
    }

    void recordHasAllColumns()
    {
        wait(SqlHelper::createItem("samsung", "Galaxy", "111", "S1"));
        const DeviceRecord record = wait(SqlHelper::getItems()).first();
        QCOMPARE(record.keys(), (QStringList {"createdAt", "id", "iemi", "manufacturer", "model", "sno"}));
        QCOMPARE(record.value("id").typeId(), QMetaType::LongLong);
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(record.value("createdAt").toString())
                    .hasMatch());
    }

    void deleteMissingIdAndIdsNotReused()
    {
        wait(SqlHelper::createItem("a", "a", "1", "S1"));
        wait(SqlHelper::createItem("b", "b", "2", "S2"));
        // Deleting an unknown id is no error; the result is the number of rows removed.
        QCOMPARE(wait(SqlHelper::deleteItem(42)), 0);
        QCOMPARE(wait(SqlHelper::deleteItem(2)), 1);
        QCOMPARE(wait(SqlHelper::deleteItem(2)), 0);
        // Record 1 is the highest left, so a plain integer key would hand out 2 again.
        // AUTOINCREMENT remembers the highest id ever used and gives 3.
        QCOMPARE(wait(SqlHelper::createItem("c", "c", "3", "S3")), 3);
        QCOMPARE(column(wait(SqlHelper::getItems()), "id"), (QStringList {"1", "3"}));
    }

    // Started one after another without waiting in between, the statements still run in
    // that order, and each lookup sees the write issued before it.
    void statementsRunInIssueOrder()
    {
        // Each call is kept as a task and not awaited, so all six are issued before a result is
        // collected.
        auto first = SqlHelper::createItem("a", "one", "111", "S1");
        auto second = SqlHelper::createItem("b", "two", "111", "S1");
        auto listed = SqlHelper::getItems();
        auto removed = SqlHelper::deleteItem(1);
        auto third = SqlHelper::createItem("c", "three", "111", "S1");
        auto last = SqlHelper::getItems();

        // Collected first although issued last: its single record is right just if the five calls
        // before it have already run.
        QCOMPARE(wait(std::move(last)).size(), 1);
        QCOMPARE(wait(std::move(first)), 1);
        QCOMPARE(wait(std::move(second)), 1); // an update of record 1
        QCOMPARE(column(wait(std::move(listed)), "model"), QStringList {"two"});
        QCOMPARE(wait(std::move(removed)), 1);
        // Record 1 was deleted in between, so this is an insert, and the id moves on to 2.
        QCOMPARE(wait(std::move(third)), 2);
    }

private:
    // Held by pointer so that init() can swap in a new folder for each test; the swap deletes the
    // old one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestSqlHelper)
#include "tst_sqlhelper.moc"
