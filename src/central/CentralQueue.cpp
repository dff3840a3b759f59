// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralQueue.h"

#include "Console.h"
#include "ResultsFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <utility>

namespace {

// Keeps finished runs in a SQLite file until they are sent. Runs enter at the end of table runs,
// and head reads the oldest without taking the good ones off. After that remove deletes them, or
// setApart moves them to table refused, from which requeueRefused brings them back. Calls on the
// queue take m_mutex first; open, exec and fail expect it to be held. Removals by id and moves
// between the tables are transactions, so a failure leaves both tables as they were.
constexpr int kQueueVersion = 1;

// AUTOINCREMENT never gives a number twice, even after the newest rows are deleted, so order by
// seq stays order of arrival. UNIQUE on run_id makes a second append of a waiting run fail.
const char *const kCreate = "CREATE TABLE IF NOT EXISTS runs(seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "run_id TEXT NOT NULL UNIQUE, bench TEXT NOT NULL, device_id TEXT NOT NULL, "
                            "manufacturer TEXT NOT NULL, model TEXT NOT NULL, imei TEXT NOT NULL, "
                            "serial TEXT NOT NULL, completed_at TEXT NOT NULL, results BLOB NOT NULL)";

// Runs the central store refused for their own data, kept apart with the server's reason; in
// the same file, so an older bench opening it just leaves them there.
const char *const kCreateRefused = "CREATE TABLE IF NOT EXISTS refused(seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "run_id TEXT NOT NULL UNIQUE, bench TEXT NOT NULL, device_id TEXT NOT NULL, "
                                   "manufacturer TEXT NOT NULL, model TEXT NOT NULL, imei TEXT NOT NULL, "
                                   "serial TEXT NOT NULL, completed_at TEXT NOT NULL, results BLOB NOT NULL, "
                                   "reason TEXT NOT NULL, refused_at TEXT NOT NULL)";

// seq is not among them, so a run moved between the tables gets a new number there and stands
// last. The list serves both the INSERT and the SELECT, so both tables need these names.
const char *const kRunColumns = "run_id, bench, device_id, manufacturer, model, imei, serial, completed_at, results";

class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw CentralQueue::Error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Text goes in as a blob of its UTF-8 bytes, and a TEXT column keeps a blob as it is. SQLite
    // never finds a blob equal to a text, so a lookup by run_id has to bind the id through here
    // too, not as a text or a literal.
    void bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        bind(index, utf8);
    }
    void bind(int index, const QByteArray &bytes)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the text overload's buffer is gone
        // before step runs. Empty input is stored as a blob of length zero, not as NULL, which the
        // NOT NULL columns would refuse.
        if (sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT)
            != SQLITE_OK)
            throw CentralQueue::Error(sqlite3_errmsg(m_db));
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    // True while a row is there.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw CentralQueue::Error(sqlite3_errmsg(m_db));
        return false;
    }
    // Needed between two uses in a loop: SQLite refuses to bind to a statement that has been
    // stepped and not reset.
    void reset() { sqlite3_reset(m_statement); }
    qint64 integer(int column) { return sqlite3_column_int64(m_statement, column); }
    int bytes(int column) { return sqlite3_column_bytes(m_statement, column); }
    QByteArray blob(int column)
    {
        const int size = sqlite3_column_bytes(m_statement, column);
        const void *data = sqlite3_column_blob(m_statement, column);
        // Copied, since SQLite's pointer lasts only until the next step or reset; it is null for a
        // blob of length zero, which comes back empty.
        return data ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
    }
    QString text(int column) { return QString::fromUtf8(blob(column)); }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace

CentralQueue::CentralQueue(QString path)
    : m_path(std::move(path))
{
    const QMutexLocker lock(&m_mutex);
    open();
}

CentralQueue::~CentralQueue()
{
    sqlite3_close_v2(m_db);
}

void CentralQueue::fail(const char *what)
{
    const QString message = QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    throw Error(message.toStdString());
}

void CentralQueue::exec(const char *sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

void CentralQueue::open()
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        throw Error(("cannot make the folder of " + m_path).toStdString());
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3_close_v2(std::exchange(m_db, nullptr));
        if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            // The words belong to the handle, so they are copied before it is closed; SQLite
            // usually gives a handle even when opening fails.
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close_v2(std::exchange(m_db, nullptr));
            throw Error((m_path + QStringLiteral(": ") + message).toStdString());
        }
        sqlite3_busy_timeout(m_db, 5000);
        // sqlite3_open_v2 need not read the file yet, so one that is not a database shows up at
        // the statements in here.
        try {
            // Each commit reaches the disk before append returns (the write-ahead log, synced).
            exec("PRAGMA journal_mode=WAL");
            exec("PRAGMA synchronous=FULL");
            exec(kCreate);
            exec(kCreateRefused);
            Statement version(m_db, "PRAGMA user_version");
            version.step();
            const qint64 stored = version.integer(0);
            // A new file has user_version 0 and is stamped 1, and a stored 1 is accepted. A 2
            // throws, and as that is no SQLite corruption the file stays in its place.
            if (stored == 0) {
                exec(("PRAGMA user_version=" + std::to_string(kQueueVersion)).c_str());
            } else if (stored != kQueueVersion) {
                throw Error(("queue file of another version: " + std::to_string(stored)).c_str());
            }
            return;
        } catch (const Error &error) {
            const int code = sqlite3_errcode(m_db);
            if (attempt > 0 || (code != SQLITE_CORRUPT && code != SQLITE_NOTADB))
                throw;
            // Not a queue of ours: kept for a person to look at, and a new one made.
            sqlite3_close_v2(std::exchange(m_db, nullptr));
            const QString kept = m_path + QStringLiteral(".unreadable-")
                + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
            // SQLite finds the log by the database's name, so -wal and -shm move along under the
            // matching new name: the kept file can need its log, and the new database must not
            // meet an old one.
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                if (QFile::exists(m_path + suffix) && !QFile::rename(m_path + suffix, kept + suffix))
                    throw Error((m_path + QStringLiteral(": unreadable and cannot be moved aside")).toStdString());
            console::line(QStringLiteral("Central queue unreadable, kept as ") + QFileInfo(kept).fileName()
                          + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        }
    }
}

void CentralQueue::append(const CentralRun &run)
{
    const QMutexLocker lock(&m_mutex);
    Statement insert(m_db,
                     "INSERT INTO runs(run_id, bench, device_id, manufacturer, model, imei, serial, completed_at, "
                     "results) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert.bind(1, run.runId);
    insert.bind(2, run.bench);
    insert.bind(3, run.deviceId);
    insert.bind(4, run.manufacturer);
    insert.bind(5, run.model);
    insert.bind(6, run.imei);
    insert.bind(7, run.serial);
    insert.bind(8, run.completedAt.toUTC().toString(Qt::ISODateWithMs));
    insert.bind(9, run.results);
    // One statement is its own transaction: committed (and synced) when step returns.
    insert.step();
}

// Rows dropped here count toward max: with max 3 and the second row bad, two runs come back. The
// runs returned stay in the file until remove or setApart.
std::vector<CentralRun> CentralQueue::head(int max)
{
    const QMutexLocker lock(&m_mutex);
    std::vector<CentralRun> runs;
    QList<qint64> dropped;
    {
        Statement select(m_db,
                         "SELECT seq, run_id, bench, device_id, manufacturer, model, imei, serial, completed_at, "
                         "results FROM runs ORDER BY seq LIMIT ?1");
        select.bind(1, qint64(max));
        while (select.step()) {
            const qint64 seq = select.integer(0);
            QString problem;
            // Sizes are looked at before a value is copied out: a text of 4096 bytes passes, one
            // of 4097 drops the row.
            for (int column = 1; column <= 8 && problem.isEmpty(); ++column)
                if (select.bytes(column) > kMaxTextBytes)
                    problem = QStringLiteral("a text longer than %1 bytes").arg(kMaxTextBytes);
            if (problem.isEmpty() && select.bytes(9) > ResultsFile::kMaxFileBytes)
                problem = QStringLiteral("results larger than %1 bytes").arg(ResultsFile::kMaxFileBytes);
            CentralRun run;
            if (problem.isEmpty()) {
                run.runId = select.text(1);
                run.bench = select.text(2);
                run.deviceId = select.text(3);
                run.manufacturer = select.text(4);
                run.model = select.text(5);
                run.imei = select.text(6);
                run.serial = select.text(7);
                run.completedAt = QDateTime::fromString(select.text(8), Qt::ISODateWithMs);
                run.results = select.blob(9);
                if (run.runId.isEmpty())
                    problem = QStringLiteral("no run id");
                else if (!run.completedAt.isValid())
                    problem = QStringLiteral("no valid completion time");
            }
            if (problem.isEmpty()) {
                try {
                    ResultsFile::decode(run.results);
                } catch (const ResultsFile::Error &error) {
                    problem = QString::fromUtf8(error.what());
                }
            }
            if (!problem.isEmpty()) {
                console::line(QStringLiteral("Central queue item dropped: %1: ").arg(seq) + problem);
                dropped << seq;
                continue;
            }
            runs.push_back(std::move(run));
        }
    }
    if (!dropped.isEmpty()) {
        // Deleted by seq, because the run id itself may be what is wrong, and only after the
        // select is finalized. Each delete commits alone; if one throws, the good runs are not
        // returned but still wait in the file.
        Statement drop(m_db, "DELETE FROM runs WHERE seq = ?1");
        for (const qint64 seq : std::as_const(dropped)) {
            drop.bind(1, seq);
            drop.step();
            drop.reset();
        }
    }
    return runs;
}

void CentralQueue::remove(const QStringList &runIds)
{
    const QMutexLocker lock(&m_mutex);
    // Outside the try, because when this fails there is no transaction to roll back. IMMEDIATE
    // takes the write lock now rather than at the first delete. An id that is not in the queue
    // deletes nothing.
    exec("BEGIN IMMEDIATE");
    try {
        Statement drop(m_db, "DELETE FROM runs WHERE run_id = ?1");
        for (const QString &id : runIds) {
            drop.bind(1, id);
            drop.step();
            drop.reset();
        }
        exec("COMMIT");
    } catch (...) {
        // Not through exec, whose own throw would replace the error being passed on.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

qint64 CentralQueue::count()
{
    const QMutexLocker lock(&m_mutex);
    Statement select(m_db, "SELECT count(*) FROM runs");
    select.step();
    return select.integer(0);
}

bool CentralQueue::setApart(const QString &runId, const QString &reason)
{
    const QMutexLocker lock(&m_mutex);
    exec("BEGIN IMMEDIATE");
    try {
        // A run already in refused keeps its first reason and time, as OR IGNORE skips the copy,
        // yet it still leaves the queue below.
        Statement copy(m_db, (QByteArray("INSERT OR IGNORE INTO refused(") + kRunColumns + ", reason, refused_at) SELECT "
                              + kRunColumns + ", ?2, ?3 FROM runs WHERE run_id = ?1")
                                 .constData());
        copy.bind(1, runId);
        copy.bind(2, reason);
        copy.bind(3, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        copy.step();
        Statement drop(m_db, "DELETE FROM runs WHERE run_id = ?1");
        drop.bind(1, runId);
        drop.step();
        // Counts the delete, the latest statement, so a skipped copy still gives true.
        const bool moved = sqlite3_changes(m_db) > 0;
        exec("COMMIT");
        return moved;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

qint64 CentralQueue::refusedCount()
{
    const QMutexLocker lock(&m_mutex);
    Statement select(m_db, "SELECT count(*) FROM refused");
    select.step();
    return select.integer(0);
}

// A run already waiting in runs keeps its place and is not doubled. The number returned counts the
// rows taken from refused: with three there and one of them also waiting, it is 3 and the queue
// grows by two.
qint64 CentralQueue::requeueRefused()
{
    const QMutexLocker lock(&m_mutex);
    exec("BEGIN IMMEDIATE");
    try {
        Statement copy(m_db, (QByteArray("INSERT OR IGNORE INTO runs(") + kRunColumns + ") SELECT " + kRunColumns
                              + " FROM refused ORDER BY seq")
                                 .constData());
        copy.step();
        Statement drop(m_db, "DELETE FROM refused");
        drop.step();
        const qint64 moved = sqlite3_changes(m_db);
        exec("COMMIT");
        return moved;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
