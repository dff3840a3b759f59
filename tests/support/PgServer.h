// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "TestPaths.h"

#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>

// A throwaway PostgreSQL server (Debian's postgresql) for one test program or benchmark,
// made with pg-server.sh beside this file in a temporary folder and listening on 127.0.0.1 at
// a free port. The superuser "postgres" is trusted from 127.0.0.1; other roles log in with a
// password. Removed with the object.
namespace testing {

class PgServer {
public:
    PgServer()
    {
        if (!m_folder.isValid())
            throw std::runtime_error("no temporary folder");
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        script({QStringLiteral("init"), dataFolder()});
        start();
    }
    ~PgServer()
    {
        if (m_running)
            QProcess::execute(testpaths::source(QStringLiteral("tests/support/pg-server.sh")), {QStringLiteral("stop"), dataFolder()});
    }
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    void start()
    {
        script({QStringLiteral("start"), dataFolder(), QString::number(m_port)});
        m_running = true;
    }
    void stop()
    {
        script({QStringLiteral("stop"), dataFolder()});
        m_running = false;
    }

    quint16 port() const { return m_port; }
    QString folder() const { return m_folder.path(); }

    // A connection string to database as the superuser (or as user, password from elsewhere).
    QString connection(const QString &database, const QString &user = QStringLiteral("postgres")) const
    {
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 sslmode=disable")
            .arg(m_port)
            .arg(database, user);
    }

    // Runs sql as the superuser in database; the first column of the result's rows.
    QStringList exec(const QString &sql, const QString &database = QStringLiteral("postgres")) const
    {
        std::unique_ptr<PGconn, void (*)(PGconn *)> connection(PQconnectdb(this->connection(database).toUtf8().constData()),
                                                              PQfinish);
        if (PQstatus(connection.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(connection.get()));
        std::unique_ptr<PGresult, void (*)(PGresult *)> result(PQexec(connection.get(), sql.toUtf8().constData()),
                                                               PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(result.get()));
        QStringList rows;
        for (int row = 0; row < PQntuples(result.get()); ++row)
            rows << QString::fromUtf8(PQgetvalue(result.get(), row, 0), PQgetlength(result.get(), row, 0));
        return rows;
    }

private:
    QString dataFolder() const { return m_folder.filePath(QStringLiteral("pg")); }

    void script(const QStringList &arguments) const
    {
        QProcess process;
        // A folder the server's own user may enter (pg_ctl changes into it).
        process.setWorkingDirectory(m_folder.path());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(testpaths::source(QStringLiteral("tests/support/pg-server.sh")), arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw std::runtime_error(("pg-server.sh " + arguments.join(u' ') + " failed").toStdString());
    }

    QTemporaryDir m_folder;
    quint16 m_port = 0;
    bool m_running = false;
};

} // namespace testing
