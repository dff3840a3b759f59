// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralDatabase.h"

#include "ResultsFile.h"
#include "SchemaSql.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QtEndian>
#include <QTimeZone>
#include <array>
#include <libpq-fe.h>

namespace centraldb {

Error::Error(central::Status status, const QString &message, const QString &sqlState)
    : std::runtime_error(message.toStdString())
    , m_status(status)
    , m_sqlState(sqlState)
{
}

void ConnectionDeleter::operator()(pg_conn *connection) const
{
    PQfinish(connection);
}

namespace {

// Version 1 had no bench_phones: made and filled from the runs (phones.sql), as
// packaging/central/upgrade-to-2.sql does. Benches still sending wait for the lock meanwhile.
const char *const kLockRuns = "LOCK TABLE bench_runs IN SHARE ROW EXCLUSIVE MODE";

// The type timestamptz (its oid in pg_type), and its zero (2000-01-01 00:00 UTC) in ms since 1970.
constexpr Oid kTimestampTz = 1184;
constexpr qint64 kPgEpochMs = 946'684'800'000;

const char *const kInsertRun
    = "INSERT INTO bench_runs (run_id, bench, device_id, manufacturer, model, imei, serial, completed_at, results) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8::timestamptz, $9::jsonb) ON CONFLICT (run_id) DO NOTHING";

struct ResultDeleter {
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The failure of the last statement on connection: the connection lost is the store out of
// reach; anything the server said is the store refusing the work.
[[noreturn]] void fail(pg_conn *connection, const PGresult *result, const QString &connectionText)
{
    const char *message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    if (!message || !*message)
        message = PQerrorMessage(connection);
    const QString text = central::oneLine(central::withoutSecrets(QString::fromUtf8(message), connectionText));
    if (PQstatus(connection) != CONNECTION_OK)
        throw Error(central::Status::NotReachable, QStringLiteral("connection lost: ") + text);
    // Five characters of [0-9A-Z] as the server sends them; anything else is not one.
    QString sqlState = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    static const QRegularExpression code(QStringLiteral("^[0-9A-Z]{5}$"));
    if (!code.match(sqlState).hasMatch())
        sqlState.clear();
    throw Error(central::Status::Failing, text, sqlState);
}

enum class Answer { Text, Binary };

// One statement with its values as parameters (text format); the result must have the
// status expected. A binary answer gives texts as they are and numbers and times in the
// server's own form, with nothing for either side to print or parse.
Result run(pg_conn *connection, const QString &connectionText, const char *sql, const QList<QByteArray> &values,
           ExecStatusType expected, Answer answer = Answer::Text)
{
    std::vector<const char *> pointers;
    pointers.reserve(size_t(values.size()));
    for (const QByteArray &value : values)
        pointers.push_back(value.constData());
    Result result(PQexecParams(connection, sql, int(values.size()), nullptr, pointers.data(), nullptr, nullptr,
                               answer == Answer::Binary ? 1 : 0));
    if (!result || PQresultStatus(result.get()) != expected)
        fail(connection, result.get(), connectionText);
    return result;
}

void command(pg_conn *connection, const QString &connectionText, const char *sql)
{
    run(connection, connectionText, sql, {}, PGRES_COMMAND_OK);
}

// The schema's version, or nullopt when the schema is not there.
std::optional<int> schemaVersion(pg_conn *connection, const QString &connectionText)
{
    // Read from the catalog itself (a fresh snapshot): to_regclass's cache may not have seen a
    // table another bench just made while this one waited for the lock.
    const Result exists = run(connection, connectionText,
                              "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"
                              " AND tablename = 'bench_schema')",
                              {}, PGRES_TUPLES_OK);
    if (PQntuples(exists.get()) != 1 || qstrcmp(PQgetvalue(exists.get(), 0, 0), "t") != 0)
        return std::nullopt;
    const Result version = run(connection, connectionText, "SELECT max(version) FROM bench_schema", {}, PGRES_TUPLES_OK);
    if (PQntuples(version.get()) != 1 || PQgetisnull(version.get(), 0, 0))
        return 0;
    return QByteArray(PQgetvalue(version.get(), 0, 0)).toInt();
}

// Several statements of a file built into the bench (packaging/central/runs.sql,
// phones.sql): sent as one simple query, with no parameters.
void commands(pg_conn *connection, const QString &connectionText, const char *sql)
{
    const Result result(PQexec(connection, sql));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        fail(connection, result.get(), connectionText);
}

// A store made before phones.sql took PUBLIC's right to run the trigger's function: taken
// now when this role owns the function (or is a member of the role that does); a role that
// does not leaves it to the DBA (packaging/central/revoke-execute.sql).
void revokePublicExecute(pg_conn *connection, const QString &connectionText)
{
    const Result open = run(connection, connectionText,
                            "SELECT pg_catalog.pg_has_role(proowner, 'USAGE')"
                            " AND pg_catalog.has_function_privilege('public', oid, 'EXECUTE')"
                            " FROM pg_catalog.pg_proc WHERE oid = pg_catalog.to_regprocedure('bench_phones_keep()')",
                            {}, PGRES_TUPLES_OK);
    if (PQntuples(open.get()) == 1 && qstrcmp(PQgetvalue(open.get(), 0, 0), "t") == 0)
        command(connection, connectionText, kPhonesRevokeSql);
}

void ensureSchema(pg_conn *connection, const QString &connectionText)
{
    std::optional<int> version = schemaVersion(connection, connectionText);
    if (!version || *version < kSchemaVersion) {
        command(connection, connectionText, "BEGIN");
        try {
            // Two benches that find no schema (or an older one) at once: the second waits,
            // then finds the first one's.
            run(connection, connectionText, "SELECT pg_advisory_xact_lock(hashtext('dellivorn-bench schema'))", {},
                PGRES_TUPLES_OK);
            version = schemaVersion(connection, connectionText);
            if (!version) {
                // The schema's version and the runs (runs.sql), then each phone's latest run,
                // kept by the server as runs arrive (phones.sql): as schema.sql makes them.
                commands(connection, connectionText, kRunsSql);
                commands(connection, connectionText, kPhonesSql);
                run(connection, connectionText, "INSERT INTO bench_schema (version) VALUES ($1::integer)",
                    {QByteArray::number(kSchemaVersion)}, PGRES_COMMAND_OK);
                version = kSchemaVersion;
            } else if (*version == 1) {
                command(connection, connectionText, kLockRuns);
                commands(connection, connectionText, kPhonesSql);
                run(connection, connectionText, "UPDATE bench_schema SET version = $1::integer",
                    {QByteArray::number(kSchemaVersion)}, PGRES_COMMAND_OK);
                version = kSchemaVersion;
            }
            command(connection, connectionText, "COMMIT");
        } catch (...) {
            PQclear(PQexec(connection, "ROLLBACK"));
            throw;
        }
    }
    if (*version != kSchemaVersion)
        throw Error(central::Status::Failing,
                    QStringLiteral("schema version %1 in the database, this bench knows version %2")
                        .arg(*version)
                        .arg(kSchemaVersion));
    revokePublicExecute(connection, connectionText);
}

} // namespace

Connection connect(const QString &connectionText)
{
    // libpq's own reason quotes the string it cannot read: said through connectionProblem.
    if (const QString problem = central::connectionProblem(connectionText); !problem.isEmpty())
        throw Error(central::Status::NotReachable, problem);
    const QByteArray given = connectionText.toUtf8();
    // The string's own settings win over these defaults (they come before it); the
    // encoding comes after it, since every text is sent and read as UTF-8.
    const std::array<const char *, 7> keywords {"connect_timeout", "application_name", "keepalives",
                                                "keepalives_idle", "dbname", "client_encoding", nullptr};
    const std::array<const char *, 7> values {"10", "dellivorn-bench", "1", "30", given.constData(), "UTF8", nullptr};
    Connection connection(PQconnectdbParams(keywords.data(), values.data(), 1));
    if (!connection)
        throw Error(central::Status::NotReachable, QStringLiteral("out of memory"));
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        const QString message
            = central::oneLine(central::withoutSecrets(QString::fromUtf8(PQerrorMessage(connection.get())), connectionText));
        throw Error(central::connectFailure(message, PQconnectionNeedsPassword(connection.get()) != 0), message);
    }
    ensureSchema(connection.get(), connectionText);
    return connection;
}

void limitStatements(pg_conn *connection, const QString &connectionText, std::chrono::milliseconds limit)
{
    run(connection, connectionText, "SELECT pg_catalog.set_config('statement_timeout', $1, false)",
        {QByteArray::number(qint64(limit.count()))}, PGRES_TUPLES_OK);
}

void send(pg_conn *connection, const QString &connectionText, const std::vector<CentralRun> &runs)
{
    command(connection, connectionText, "BEGIN");
    try {
        for (const CentralRun &next : runs) {
            run(connection, connectionText, kInsertRun,
                {next.runId.toUtf8(), next.bench.toUtf8(), next.deviceId.toUtf8(), next.manufacturer.toUtf8(),
                 next.model.toUtf8(), next.imei.toUtf8(), next.serial.toUtf8(),
                 next.completedAt.toUTC().toString(Qt::ISODateWithMs).toUtf8(), next.results},
                PGRES_COMMAND_OK);
        }
        command(connection, connectionText, "COMMIT");
    } catch (...) {
        if (PQstatus(connection) == CONNECTION_OK)
            PQclear(PQexec(connection, "ROLLBACK"));
        throw;
    }
}

std::vector<Phone> listPhones(pg_conn *connection, const QString &connectionText)
{
    // The newest phones first, so a store with more than kMaxPhones lists the latest ones;
    // turned round below. Texts are cut to what a row can show; the key is whole (the report
    // looks it up).
    const Result result = run(connection, connectionText,
                              "SELECT phone_key, left(bench, 256), left(manufacturer, 256), left(model, 256),"
                              " left(imei, 256), left(serial, 256), completed_at"
                              " FROM bench_phones ORDER BY completed_at DESC, phone_key DESC LIMIT $1",
                              {QByteArray::number(kMaxPhones)}, PGRES_TUPLES_OK, Answer::Binary);
    const int rows = PQntuples(result.get());
    if (rows > 0 && (PQnfields(result.get()) != 7 || PQftype(result.get(), 6) != kTimestampTz))
        throw Error(central::Status::Failing, QStringLiteral("the phones' list came back in a form not known"));
    std::vector<Phone> phones;
    phones.reserve(size_t(rows));
    for (int row = rows - 1; row >= 0; --row) {
        const auto text = [&](int column) {
            return QString::fromUtf8(PQgetvalue(result.get(), row, column), PQgetlength(result.get(), row, column));
        };
        if (PQgetlength(result.get(), row, 6) != sizeof(qint64))
            continue;
        Phone phone;
        phone.key = text(0);
        phone.bench = text(1);
        phone.manufacturer = text(2);
        phone.model = text(3);
        phone.imei = text(4);
        phone.serial = text(5);
        // Microseconds since 2000-01-01 00:00 UTC, big-endian.
        const qint64 micros = qFromBigEndian<qint64>(PQgetvalue(result.get(), row, 6));
        phone.latest = QDateTime::fromMSecsSinceEpoch(kPgEpochMs + micros / 1000, Qt::UTC);
        phones.push_back(std::move(phone));
    }
    return phones;
}

HardwareCheckList phoneResults(pg_conn *connection, const QString &connectionText, const QString &phoneKey)
{
    const Result result
        = run(connection, connectionText,
              "SELECT results::text FROM bench_runs WHERE (CASE WHEN imei <> '' THEN imei ELSE serial END) = $1"
              " AND octet_length(results::text) <= $2 ORDER BY completed_at, run_id LIMIT $3",
              {phoneKey.toUtf8(), QByteArray::number(ResultsFile::kMaxFileBytes), QByteArray::number(kMaxRunsPerPhone)},
              PGRES_TUPLES_OK);
    std::optional<QByteArray> merged;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        const QByteArrayView runResults(PQgetvalue(result.get(), row, 0), PQgetlength(result.get(), row, 0));
        merged = ResultsFile::merge(merged, ResultsFile::decode(runResults));
        if (merged->size() > ResultsFile::kMaxFileBytes)
            break; // decode below refuses it
    }
    return merged ? ResultsFile::decode(*merged) : HardwareCheckList {};
}

} // namespace centraldb
