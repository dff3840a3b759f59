// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "SqlHelper.h"

#include "Console.h"
#include "OnWorker.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMutex>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <optional>
#include <sqlite3.h>

const QString SqlHelper::kDatabaseFolder = QStringLiteral("databases");
const QString SqlHelper::kDatabaseName = QStringLiteral("new_databasev2.db");

SqlError::SqlError(int code, const QString &message)
    : std::runtime_error(QStringLiteral("SQLite error %1: %2").arg(code).arg(message).toStdString())
    , m_code(code)
    , m_message(message)
{
}

namespace {

constexpr int kSchemaVersion = 1;
// Every SQLite database file starts with these 16 bytes.
const QByteArray kHeader("SQLite format 3", 16);

const char *const kCreateTableInfo =
    "CREATE TABLE info(id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, manufacturer TEXT, model TEXT, "
    "iemi TEXT, sno TEXT, createdAt TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP)";

// The one worker: a pool of a single thread that never expires, so jobs run one at a
// time in the order they were started (equal priority is first in, first out).
QThreadPool &worker()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

// Touched on the worker thread only.
sqlite3 *g_connection = nullptr;
QString g_path;

// Once the bench is stopping, no transaction commits any more (see refuseUncommittedWrites).
QMutex g_commitMutex;
bool g_refuseCommits = false;

[[noreturn]] void fail(sqlite3 *connection)
{
    throw SqlError(sqlite3_extended_errcode(connection), QString::fromUtf8(sqlite3_errmsg(connection)));
}

// A prepared statement with its parameters bound in order.
class Statement {
public:
    Statement(sqlite3 *connection, const char *sql)
        : m_connection(connection)
    {
        if (sqlite3_prepare_v2(connection, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            fail(connection);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // An empty text is bound as '' (never NULL), as the caller gave it.
    Statement &bind(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        check(sqlite3_bind_text(m_statement, ++m_index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bind(qint64 value)
    {
        check(sqlite3_bind_int64(m_statement, ++m_index, value));
        return *this;
    }
    // True while a row is there to read.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_connection);
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(m_connection);
    }

    sqlite3 *m_connection;
    sqlite3_stmt *m_statement = nullptr;
    int m_index = 0;
};

void execute(sqlite3 *connection, const char *sql)
{
    Statement statement(connection, sql);
    while (statement.step()) {
    }
}

// The commit, unless the bench is stopping: then the transaction is rolled back. Held
// under the lock, so whoever sets the refusal knows every commit is either done or refused.
void commit(sqlite3 *connection)
{
    const QMutexLocker lock(&g_commitMutex);
    if (g_refuseCommits)
        throw SqlError(SQLITE_ABORT, QStringLiteral("not committed: the bench is stopping"));
    execute(connection, "COMMIT");
}

// Runs body inside one transaction; any error rolls it back and travels on.
template <typename Body>
auto inTransaction(sqlite3 *connection, const char *begin, Body body)
{
    execute(connection, begin);
    try {
        auto result = body();
        commit(connection);
        return result;
    } catch (...) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The creation step of a new file: table info.
void createTables(sqlite3 *connection)
{
    execute(connection, kCreateTableInfo);
}

int userVersion(sqlite3 *connection)
{
    Statement statement(connection, "PRAGMA user_version");
    return statement.step() ? int(statement.integer(0)) : 0;
}

// The file below the working directory as it is now.
QString databasePath()
{
    const QDir folder(QDir::current().absoluteFilePath(SqlHelper::kDatabaseFolder));
    return folder.absoluteFilePath(SqlHelper::kDatabaseName);
}

// Opens the file once; a failed open closes what it opened, so the next call starts over.
sqlite3 *connection()
{
    if (g_connection)
        return g_connection;

    const QString path = databasePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw SqlError(SQLITE_CANTOPEN, QStringLiteral("cannot create the folder ") + folder);

    // A file that does not even start like a database is refused before SQLite sees it:
    // SQLite would take a short one for an empty database and write over it, and would
    // consume a journal or WAL found beside it.
    QFile existing(path);
    if (existing.size() > 0) {
        if (!existing.open(QIODevice::ReadOnly))
            throw SqlError(SQLITE_CANTOPEN, QStringLiteral("cannot read ") + path);
        if (existing.read(kHeader.size()) != kHeader)
            throw SqlError(SQLITE_NOTADB, QStringLiteral("file is not a database"));
        existing.close();
    }

    sqlite3 *opened = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        if (rc != SQLITE_OK) {
            if (!opened)
                throw SqlError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
            fail(opened);
        }
        sqlite3_extended_result_codes(opened, 1);
        if (userVersion(opened) != kSchemaVersion) {
            inTransaction(opened, "BEGIN EXCLUSIVE", [opened] {
                // Read again under the lock: another process may have set the file up meanwhile.
                const int stored = userVersion(opened);
                if (stored == kSchemaVersion)
                    return 0;
                if (stored == 0)
                    createTables(opened);
                execute(opened, "PRAGMA user_version = 1");
                return 0;
            });
        }
    } catch (...) {
        sqlite3_close_v2(opened);
        throw;
    }
    g_connection = opened;
    g_path = path;
    return g_connection;
}

// A connection that reported damage is closed without the checkpoint SQLite makes at the
// last close, which would copy the write-ahead log into the damaged file and delete it: the
// file and its log are to be set aside exactly as they were found.
void closeConnection(bool damaged = false)
{
    if (g_connection) {
        if (damaged)
            sqlite3_db_config(g_connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(g_connection);
    }
    g_connection = nullptr;
    g_path.clear();
}

// Corrupt or not a database at all: SQLite will never read this file again.
bool isUnreadable(const SqlError &error)
{
    const int primary = error.code() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Moves a file SQLite cannot read out of the way, with its side files, so the next open
// makes a fresh one; the old one stays beside it for whoever wants to rescue it. A stale
// journal or WAL left under the old name would be replayed into the fresh file, so the
// side files go first and everything is moved back when any move fails.
bool setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    static const QStringList kSideFiles {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    // A name free for the file and each of its side files.
    const auto taken = [](const QString &name) {
        return QFileInfo::exists(name) || std::any_of(kSideFiles.cbegin(), kSideFiles.cend(), [&name](const QString &side) {
                   return QFileInfo::exists(name + side);
               });
    };
    QString kept = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; taken(kept); ++n)
        kept = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);

    QList<std::pair<QString, QString>> moved;
    const auto move = [&moved](const QString &from, const QString &to) {
        if (!QFile::rename(from, to))
            return false;
        moved.append({from, to});
        return true;
    };
    bool done = true;
    for (const QString &suffix : kSideFiles) {
        if (QFile::exists(path + suffix) && !move(path + suffix, kept + suffix)) {
            done = false;
            break;
        }
    }
    if (done && !move(path, kept))
        done = false;
    if (!done) {
        for (const auto &[from, to] : moved)
            QFile::rename(to, from);
        return false;
    }
    console::line(QStringLiteral("Unreadable database kept as: ") + kept);
    return true;
}

// Runs job on the open database. When SQLite finds the file corrupt or not a database
// (at the open or on any statement), the file is set aside and job runs once more on a
// fresh one; any other failure, or a file that cannot be moved, reaches the caller. After
// any failure the connection is closed, so the next call opens the file afresh: a store that
// was read-only, full or missing is used again as soon as it has healed (a connection keeps
// the descriptor and the mode it was opened with).
template <typename Job>
auto withDatabase(Job job)
{
    try {
        return job(connection());
    } catch (const SqlError &error) {
        if (!isUnreadable(error)) {
            closeConnection();
            throw;
        }
        const QString path = g_connection ? g_path : databasePath();
        closeConnection(true);
        if (!setAside(path))
            throw;
    }
    try {
        return job(connection());
    } catch (const SqlError &) {
        closeConnection();
        throw;
    }
}

// The record of a phone already stored: the lowest id whose IMEI or serial equals the
// given one. An empty IMEI or serial is no identity and matches nothing, so phones that
// report none each keep a record of their own.
std::optional<qint64> findRecord(sqlite3 *db, const QString &iemi, const QString &sno)
{
    Statement lookup(db, "SELECT id FROM info WHERE (?1 <> '' AND iemi = ?1) OR (?2 <> '' AND sno = ?2) "
                         "ORDER BY id LIMIT 1");
    lookup.bind(iemi).bind(sno);
    if (lookup.step())
        return lookup.integer(0);
    return std::nullopt;
}

} // namespace

void SqlHelper::initializeDatabaseFactory()
{
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK)
        throw SqlError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3 *memory = nullptr;
    if (sqlite3_open(":memory:", &memory) != SQLITE_OK) {
        const SqlError error(memory ? sqlite3_errcode(memory) : SQLITE_NOMEM,
                             memory ? QString::fromUtf8(sqlite3_errmsg(memory)) : QStringLiteral("out of memory"));
        sqlite3_close(memory);
        throw error;
    }
    sqlite3_close(memory);
}

QCoro::Task<QString> SqlHelper::db()
{
    QFuture<QString> done = onWorker(worker(), [] {
        return withDatabase([](sqlite3 *) { return g_path; });
    });
    co_return co_await done;
}

QCoro::Task<qint64> SqlHelper::createItem(QString manufacturer, QString model, QString iemi, QString sno)
{
    // Lookup and write are one job in one transaction: nothing can slip in between.
    QFuture<qint64> done = onWorker(worker(), [=] {
        return withDatabase([&](sqlite3 *db) {
            return inTransaction(db, "BEGIN IMMEDIATE", [&]() -> qint64 {
                if (const auto id = findRecord(db, iemi, sno)) {
                    Statement update(db, "UPDATE OR REPLACE info SET manufacturer = ?, model = ?, iemi = ?, sno = ? "
                                         "WHERE id = ?");
                    update.bind(manufacturer).bind(model).bind(iemi).bind(sno).bind(*id);
                    update.step();
                    return sqlite3_changes(db);
                }
                Statement insert(db, "INSERT OR REPLACE INTO info (manufacturer, model, iemi, sno) VALUES (?, ?, ?, ?)");
                insert.bind(manufacturer).bind(model).bind(iemi).bind(sno);
                insert.step();
                return sqlite3_last_insert_rowid(db);
            });
        });
    });
    co_return co_await done;
}

QCoro::Task<QList<DeviceRecord>> SqlHelper::getItems()
{
    QFuture<QList<DeviceRecord>> done = onWorker(worker(), [] {
        return withDatabase([](sqlite3 *db) {
            static const QString kId = QStringLiteral("id"), kManufacturer = QStringLiteral("manufacturer"),
                                 kModel = QStringLiteral("model"), kIemi = QStringLiteral("iemi"),
                                 kSno = QStringLiteral("sno"), kCreatedAt = QStringLiteral("createdAt");
            Statement query(db, "SELECT id, manufacturer, model, iemi, sno, createdAt FROM info ORDER BY id");
            QList<DeviceRecord> records;
            while (query.step()) {
                DeviceRecord record;
                record.insert(kId, query.integer(0));
                record.insert(kManufacturer, query.text(1));
                record.insert(kModel, query.text(2));
                record.insert(kIemi, query.text(3));
                record.insert(kSno, query.text(4));
                record.insert(kCreatedAt, query.text(5));
                records.append(std::move(record));
            }
            return records;
        });
    });
    co_return co_await done;
}

QCoro::Task<int> SqlHelper::deleteItem(qint64 id)
{
    QFuture<int> done = onWorker(worker(), [id] {
        return withDatabase([id](sqlite3 *db) {
            Statement remove(db, "DELETE FROM info WHERE id = ?");
            remove.bind(id);
            remove.step();
            return sqlite3_changes(db);
        });
    });
    co_return co_await done;
}

void SqlHelper::refuseUncommittedWrites()
{
    const QMutexLocker lock(&g_commitMutex);
    g_refuseCommits = true;
}

bool SqlHelper::waitForWorker(std::chrono::milliseconds timeout)
{
    return worker().waitForDone(int(timeout.count()));
}

QCoro::Task<> SqlHelper::close()
{
    QFuture<void> done = onWorker(worker(), [] { closeConnection(); });
    co_await done;
}
