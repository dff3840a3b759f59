// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CentralRules.h"
#include "CentralRun.h"
#include "HardwareCheck.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct pg_conn;

// The central PostgreSQL database through libpq: blocking calls for a thread that may wait on
// the network (the sender's, a worker's), never the UI thread. Every value travels as a
// parameter of PQexecParams; no statement is built from text.
namespace centraldb {

// Tables bench_runs and bench_phones (each phone's latest run, kept by a trigger) and the
// schema's version (table bench_schema, one row), made by the statements of
// packaging/central/runs.sql and phones.sql, built into the bench; packaging/central/schema.sql
// includes the same files for a DBA who creates the schema by hand, and
// packaging/central/upgrade-to-2.sql includes phones.sql for one who keeps a version 1 schema.
constexpr int kSchemaVersion = 2;

// A failure, with its message already free of secrets and on one line.
class Error : public std::runtime_error {
public:
    Error(central::Status status, const QString &message, const QString &sqlState = {});
    central::Status status() const { return m_status; }
    QString message() const { return QString::fromStdString(what()); }
    // The server's SQLSTATE for a refused statement ("54000"); empty when none came.
    QString sqlState() const { return m_sqlState; }

private:
    central::Status m_status;
    QString m_sqlState;
};

struct ConnectionDeleter {
    void operator()(pg_conn *connection) const;
};
using Connection = std::unique_ptr<pg_conn, ConnectionDeleter>;

// Connects (client encoding UTF8, a connect timeout of 10 s unless the string gives one,
// TCP keepalives) and makes sure the schema is there: created in one transaction when
// missing, brought from version 1 to this bench's, refused when its version is newer. When
// this bench's role owns bench_phones' trigger function and PUBLIC may still run it, PUBLIC's
// right is taken (phones.sql's REVOKE). A string libpq cannot read is NotReachable, with
// central::connectionProblem's words. Throws Error.
Connection connect(const QString &connection);

// Every statement from now on this connection ends with an error after limit (the server's
// statement_timeout). Throws Error.
void limitStatements(pg_conn *connection, const QString &connectionText, std::chrono::milliseconds limit);

// Sends the runs in one transaction, each as INSERT ... ON CONFLICT (run_id) DO NOTHING, so a
// send repeated after a lost reply changes nothing. Returns once COMMIT is confirmed;
// throws Error otherwise (the runs are then to be sent again).
void send(pg_conn *connection, const QString &connectionText, const std::vector<CentralRun> &runs);

// One row of "All benches": a phone (by IMEI, else serial) as its latest run found it.
struct Phone {
    QString key;
    QString bench;
    QString manufacturer;
    QString model;
    QString imei;
    QString serial;
    QDateTime latest; // UTC
    // What the list's search matches, made off the UI thread (see CentralPhoneListModel).
    QString searchKey;
};

// Most phones "All benches" lists, and most runs merged into one report.
constexpr int kMaxPhones = 1'000'000;
constexpr int kMaxRunsPerPhone = 10'000;

// Every phone (the kMaxPhones latest when there are more), oldest latest run first. Throws
// Error.
std::vector<Phone> listPhones(pg_conn *connection, const QString &connectionText);

// A phone's runs merged in the order they completed, by the results file's rule (a name keeps
// its first place and takes its latest value); throws Error, or ResultsFile::Error when the
// merged results would be larger than a results file may be.
HardwareCheckList phoneResults(pg_conn *connection, const QString &connectionText, const QString &phoneKey);

} // namespace centraldb
