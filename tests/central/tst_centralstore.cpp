// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralListState.h"
#include "CentralQueue.h"
#include "CentralStore.h"
#include "LogFile.h"
#include "PendingRecords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimeZone>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ConsoleCapture.h"
#include "PgServer.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "Wait.h"

namespace {

using namespace std::chrono_literals;

// Short back-off, so the tests see several tries.
constexpr SenderTimings kQuick {50ms, 200ms};
// How long a test waits for what must come (a busy CI machine is slow, not wrong).
constexpr int kPatience = 60000;

const QString kRunRole = QStringLiteral("bench_run");
const QString kRightPassword = QStringLiteral("right-pass-8731");
const QString kWrongPassword = QStringLiteral("wrong-pass-5512");
// A role allowed to connect and nothing more (PUBLIC's own rights).
const QString kIntruder = QStringLiteral("intruder");
const QString kIntruderPassword = QStringLiteral("intruder-pass-2291");

CentralRun makeRun(const QString &id, const QString &bench, const QString &imei, const QString &serial, int minute,
                   const QByteArray &results)
{
    return CentralRun {id,
                       bench,
                       serial,
                       QStringLiteral("samsung"),
                       QStringLiteral("Galaxy A12"),
                       imei,
                       serial,
                       QDateTime(QDate(2026, 5, 2), QTime(10, minute, 0), Qt::UTC),
                       results};
}

int linesStartingWith(const QString &start)
{
    int n = 0;
    for (const QString &line : testing::consoleLines())
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

// Forwards one TCP connection at a time to the server. Armed, it lets the first COMMIT of a
// session reach the server, swallows the server's answer ("COMMIT" done) and cuts both sides:
// the transaction is in, the bench never hears so.
class CuttingProxy : public QObject {
public:
    explicit CuttingProxy(quint16 target)
        : m_target(target)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                pair(client);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool armed = true;
    bool cut = false;

private:
    void pair(QTcpSocket *client)
    {
        auto *upstream = new QTcpSocket(client);
        auto commitSent = std::make_shared<bool>(false);
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
        connect(client, &QTcpSocket::readyRead, this, [=, this] {
            const QByteArray data = client->readAll();
            if (armed && data.contains("COMMIT"))
                *commitSent = true;
            upstream->write(data);
        });
        connect(upstream, &QTcpSocket::readyRead, this, [=, this] {
            const QByteArray data = upstream->readAll();
            if (armed && *commitSent && data.contains("COMMIT")) {
                armed = false;
                cut = true;
                client->abort();
                upstream->abort();
                return;
            }
            client->write(data);
        });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    QTcpServer m_server;
    quint16 m_target;
};

} // namespace

class TestCentralStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::PgServer> m_server;
    QTemporaryDir m_work;
    QString m_passFile;

    // A bench's folder with its settings, written as a person writes them; the store started
    // on it.
    std::unique_ptr<CentralStore> startStore(const QString &folder, const QString &connection, const QString &bench,
                                             SenderTimings timings = kQuick)
    {
        QDir().mkpath(folder);
        const QString ini = folder + QStringLiteral("/dellivorn-bench.ini");
        const QString text = QStringLiteral("[central]\nconnection=%1\nbench=%2\n").arg(connection, bench);
        if (!testing::writeFile(ini, text.toUtf8()))
            return nullptr;
        auto store = std::make_unique<CentralStore>(nullptr);
        store->start(ini, folder + QStringLiteral("/databases/central_queue.db"), timings);
        return store;
    }

    QString runRoleConnection(const QString &database) const
    {
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 sslmode=disable")
            .arg(m_server->port())
            .arg(database, kRunRole);
    }

    // Runs sql in database as the intruder; the SQLSTATE of its failure, empty when it worked.
    QString asIntruder(const QString &database, const QString &sql)
    {
        const QString connection = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4 sslmode=disable")
                                       .arg(m_server->port())
                                       .arg(database, kIntruder, kIntruderPassword);
        std::unique_ptr<PGconn, void (*)(PGconn *)> db(PQconnectdb(connection.toUtf8().constData()), PQfinish);
        if (PQstatus(db.get()) != CONNECTION_OK)
            return QStringLiteral("no connection: ") + QString::fromUtf8(PQerrorMessage(db.get()));
        std::unique_ptr<PGresult, void (*)(PGresult *)> result(PQexec(db.get(), sql.toUtf8().constData()), PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return {};
        return QString::fromLatin1(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
    }

    void runPsql(const QString &database, const QString &file)
    {
        QProcess psql;
        psql.setProcessChannelMode(QProcess::MergedChannels);
        psql.start(QStringLiteral("psql"), {QStringLiteral("-q"), m_server->connection(database), QStringLiteral("-f"), file});
        QVERIFY(psql.waitForFinished(60000));
        QVERIFY2(psql.exitCode() == 0, psql.readAll().constData());
    }

    void createDatabase(const QString &name) { m_server->exec(QStringLiteral("CREATE DATABASE ") + name); }

    // The DBA's way: packaging/central/schema.sql (or another such file) run with psql, for
    // the run-time role.
    void applySchemaFile(const QString &database, const QString &file = testpaths::source(QStringLiteral("packaging/central/schema.sql")))
    {
        QProcess psql;
        psql.setProcessChannelMode(QProcess::MergedChannels);
        psql.start(QStringLiteral("psql"), {QStringLiteral("-q"), m_server->connection(database),
                                            QStringLiteral("-v"), QStringLiteral("run_role=") + kRunRole,
                                            QStringLiteral("-f"), file});
        QVERIFY(psql.waitForFinished(60000));
        QVERIFY2(psql.exitCode() == 0, psql.readAll().constData());
        m_server->exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(database, kRunRole));
    }

    void writePassFile(const QString &password)
    {
        const QString line = QStringLiteral("127.0.0.1:*:*:%1:%2\n").arg(kRunRole, password);
        QVERIFY(testing::writeFile(m_passFile, line.toUtf8()));
        QFile::setPermissions(m_passFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    qint64 rows(const QString &database, const QString &where = QStringLiteral("true"))
    {
        // -1 until the bench made the table.
        if (m_server->exec(QStringLiteral("SELECT to_regclass('bench_runs') IS NULL"), database)[0] == u't')
            return -1;
        return m_server->exec(QStringLiteral("SELECT count(*) FROM bench_runs WHERE ") + where, database)[0].toLongLong();
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<testing::PgServer>();
        m_server->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kRunRole, kRightPassword));
        m_server->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kIntruder, kIntruderPassword));
        m_passFile = m_work.filePath(QStringLiteral("pgpass"));
        qputenv("PGPASSFILE", m_passFile.toUtf8());
        writePassFile(kRightPassword);
        // The record store and results files of the completion test land here.
        QVERIFY(QDir::setCurrent(m_work.path()));
    }
    void init() { testing::captureConsole(); }
    void cleanup() { console::setSink(nullptr); }

    // Two benches send to one store (the first creates the schema); All benches lists each
    // phone once, by IMEI else serial, with the bench and time of its latest run, and the
    // report merges a phone's runs in the order they completed.
    void twoBenchesOneList()
    {
        createDatabase(QStringLiteral("two"));
        const QString connection = m_server->connection(QStringLiteral("two"));
        auto left = startStore(m_work.filePath(QStringLiteral("left")), connection, QStringLiteral("Line 1"));
        auto right = startStore(m_work.filePath(QStringLiteral("right")), connection, QStringLiteral("Line 2"));
        testing::wait(left->queueRun(makeRun("a1", "Line 1", "111", "S1", 1, R"([{"wifi":1},{"camera":0}])")));
        testing::wait(left->queueRun(makeRun("a2", "Line 1", "222", "S2", 2, R"([{"wifi":1}])")));
        testing::wait(right->queueRun(makeRun("b1", "Line 2", "111", "S1-other", 3, R"([{"camera":1},{"nfc":-1}])")));
        testing::wait(right->queueRun(makeRun("b2", "Line 2", "", "S3", 4, R"([])")));
        // A bench cut off for a while sends an older run of a phone last: not its latest.
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("two")), 4, kPatience);
        testing::wait(left->queueRun(makeRun("a0", "Line 1", "111", "S1", 0, R"([{"speaker":1}])")));
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("two")), 5, kPatience);
        QCOMPARE(m_server->exec(QStringLiteral("SELECT version FROM bench_schema"), QStringLiteral("two")),
                 QStringList {QStringLiteral("2")});

        const std::vector<centraldb::Phone> phones = testing::wait(left->listPhones());
        QCOMPARE(phones.size(), size_t(3));
        QCOMPARE(phones[0].key, QStringLiteral("222"));
        QCOMPARE(phones[0].bench, QStringLiteral("Line 1"));
        QCOMPARE(phones[1].key, QStringLiteral("111"));
        QCOMPARE(phones[1].bench, QStringLiteral("Line 2"));
        QCOMPARE(phones[1].serial, QStringLiteral("S1-other"));
        QCOMPARE(phones[1].latest, QDateTime(QDate(2026, 5, 2), QTime(10, 3, 0), Qt::UTC));
        QCOMPARE(phones[2].key, QStringLiteral("S3"));

        const HardwareCheckList merged = testing::wait(right->phoneResults(QStringLiteral("111")));
        QCOMPARE(QString::fromStdString(nlohmann::ordered_json(merged).dump()),
                 QStringLiteral(R"([{"speaker":1},{"wifi":1},{"camera":1},{"nfc":-1}])"));
        QCOMPARE(linesStartingWith(QStringLiteral("Central store connected: ")), 2);
    }

    // A completion handed to the record store reaches the central store too: the record, the
    // device id, that run's results, the bench, an id and a time of its own.
    void completionFromTheRecordStore()
    {
        createDatabase(QStringLiteral("completion"));
        auto store = startStore(m_work.filePath(QStringLiteral("bench")), m_server->connection(QStringLiteral("completion")),
                                QStringLiteral("Line 9"));
        auto results = std::make_shared<HardwareCheckList>(HardwareCheckList {{{"wifi", 1}}, {{"camera", -1}}});
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        testing::wait(PendingRecords::instance().complete(
            PendingRecord {QStringLiteral("Google"), QStringLiteral("Pixel 7"), QStringLiteral("358240051111110"),
                           QStringLiteral("28031FDH2000FK")},
            PendingResults {QStringLiteral("logcat_results_emulator-5554.json"),
                            m_work.filePath(QStringLiteral("logcat_results_emulator-5554.json")), results, std::nullopt,
                            QStringLiteral("emulator-5554")}));
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("completion")), 1, kPatience);
        const QStringList row = m_server->exec(
            QStringLiteral("SELECT concat_ws('|', bench, device_id, manufacturer, model, imei, serial, results::text, "
                           "length(run_id)) FROM bench_runs"),
            QStringLiteral("completion"));
        QCOMPARE(row[0], QStringLiteral("Line 9|emulator-5554|Google|Pixel 7|358240051111110|28031FDH2000FK|"
                                        "[{\"wifi\": 1}, {\"camera\": -1}]|36"));
        const QDateTime completed = QDateTime::fromString(
            m_server->exec(QStringLiteral("SELECT to_char(completed_at AT TIME ZONE 'UTC', "
                                          "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') FROM bench_runs"),
                           QStringLiteral("completion"))[0],
            Qt::ISODateWithMs);
        QVERIFY(completed >= before && completed <= QDateTime::currentDateTimeUtc());
    }

    // The store down while runs are queued, the bench restarted, the store back: every run
    // lands once, and the bench said each change of state once, not each try.
    void queueSurvivesARestart()
    {
        createDatabase(QStringLiteral("restart"));
        const QString connection = m_server->connection(QStringLiteral("restart"));
        const QString folder = m_work.filePath(QStringLiteral("restart"));
        m_server->stop();
        {
            auto store = startStore(folder, connection, QStringLiteral("Line 3"));
            for (const char *id : {"r1", "r2", "r3"})
                testing::wait(store->queueRun(makeRun(id, "Line 3", QStringLiteral("9") + id, id, 5, "[]")));
            QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(QStringLiteral("Central store not reachable: ")), 1, kPatience);
            QTRY_COMPARE_WITH_TIMEOUT(store->waiting(), 3, kPatience);
            QTest::qWait(1000); // several tries meanwhile: still one line
            QCOMPARE(linesStartingWith(QStringLiteral("Central store not reachable: ")), 1);
            store->finishAtExit();
        }
        QCOMPARE(CentralQueue(folder + QStringLiteral("/databases/central_queue.db")).count(), 3);
        auto store = startStore(folder, connection, QStringLiteral("Line 3"));
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(QStringLiteral("Central store not reachable: ")), 2, kPatience);
        m_server->start();
        QTRY_COMPARE_WITH_TIMEOUT(store->waiting(), 0, kPatience);
        QCOMPARE(rows(QStringLiteral("restart")), 3);
        QCOMPARE(rows(QStringLiteral("restart"), QStringLiteral("run_id IN ('r1', 'r2', 'r3')")), 3);
        QCOMPARE(linesStartingWith(QStringLiteral("Central store connected: ")), 1);
        QCOMPARE(CentralQueue(folder + QStringLiteral("/databases/central_queue.db")).count(), 0);
    }

    // The connection cut right after the server committed, before the bench heard of it: the
    // runs are sent again, and the store keeps each once. The run-time role has only what
    // packaging/central/schema.sql grants it.
    void cutAfterCommitNoDuplicate()
    {
        createDatabase(QStringLiteral("cut"));
        applySchemaFile(QStringLiteral("cut"));
        CuttingProxy proxy(m_server->port());
        const QString connection = QStringLiteral("host=127.0.0.1 port=%1 dbname=cut user=%2 sslmode=disable")
                                       .arg(proxy.port())
                                       .arg(kRunRole);
        auto store = startStore(m_work.filePath(QStringLiteral("cut")), connection, QStringLiteral("Line 4"));
        testing::wait(store->queueRun(makeRun("c1", "Line 4", "31", "C1", 6, R"([{"wifi":1}])")));
        testing::wait(store->queueRun(makeRun("c2", "Line 4", "32", "C2", 7, R"([{"wifi":0}])")));
        QTRY_VERIFY_WITH_TIMEOUT(proxy.cut, kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(store->waiting(), 0, kPatience);
        QCOMPARE(rows(QStringLiteral("cut")), 2);
        // The cut said once; the same runs sent again refused nothing (no "failing").
        QCOMPARE(linesStartingWith(QStringLiteral("Central store not reachable: connection lost: ")), 1);
        QCOMPARE(linesStartingWith(QStringLiteral("Central store failing: ")), 0);
        QVERIFY(testing::consoleLines().last().startsWith(QStringLiteral("Central store connected: ")));
        QCOMPARE(store->status(), int(central::Status::Connected));
    }

    // A refused login: one clear line however often it is tried, nothing lost, no password
    // anywhere; once the password file is right, everything lands.
    void refusedLogin()
    {
        createDatabase(QStringLiteral("login"));
        applySchemaFile(QStringLiteral("login"));
        writePassFile(kWrongPassword);
        const QString connection
            = QStringLiteral("host=127.0.0.1 port=%1 dbname=login user=%2 sslmode=disable").arg(m_server->port()).arg(kRunRole);
        auto store = startStore(m_work.filePath(QStringLiteral("login")), connection, QStringLiteral("Line 5"));
        testing::wait(store->queueRun(makeRun("l1", "Line 5", "41", "L1", 8, "[]")));
        testing::wait(store->queueRun(makeRun("l2", "Line 5", "42", "L2", 9, "[]")));
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(QStringLiteral("Central store login refused: ")), 1, kPatience);
        QTest::qWait(1000);
        QCOMPARE(linesStartingWith(QStringLiteral("Central store login refused: ")), 1);
        QCOMPARE(store->status(), int(central::Status::LoginRefused));
        QTRY_COMPARE_WITH_TIMEOUT(store->panelLine(store->status(), int(store->waiting()), QStringLiteral("en")),
                                  QStringLiteral("Central: login refused, 2 waiting"), kPatience);
        QCOMPARE(rows(QStringLiteral("login")), 0);

        // The same with a password written in the connection string itself: never shown.
        auto inline_ = startStore(m_work.filePath(QStringLiteral("login-inline")),
                                  connection + QStringLiteral(" password=") + kWrongPassword, QStringLiteral("Line 6"));
        testing::wait(inline_->queueRun(makeRun("l3", "Line 6", "43", "L3", 10, "[]")));
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(QStringLiteral("Central store login refused: ")), 2, kPatience);
        inline_->finishAtExit();

        writePassFile(kRightPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("login")), 2, kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(store->waiting(), 0, kPatience);
        QCOMPARE(linesStartingWith(QStringLiteral("Central store connected: ")), 1);
        for (const QString &line : testing::consoleLines()) {
            QVERIFY2(!line.contains(kWrongPassword) && !line.contains(kRightPassword), "a password was written");
            QVERIFY2(!line.contains(QLatin1String("pass-")), "a password was written");
        }
    }

    // Text from a phone is data: quotes, backslashes, SQL and NUL are stored as text.
    void hostileTextStoredAsText()
    {
        createDatabase(QStringLiteral("text"));
        auto store = startStore(m_work.filePath(QStringLiteral("text")), m_server->connection(QStringLiteral("text")),
                                QStringLiteral("Bench'); DROP TABLE bench_runs; --"));
        const QString manufacturer = QStringLiteral("Robert'); DROP TABLE bench_runs;--");
        const QString model = QStringLiteral("back\\slash \\\\ \"quoted\" 'single' $1 $$x$$ E'\\x00'");
        const QString imei = QStringLiteral("1' OR '1'='1");
        const QString serial = QStringLiteral("S; DELETE FROM bench_schema; SELECT '");
        const std::string nul("nul\0here", 8);
        const HardwareCheckList results {{{"\"; DELETE FROM bench_runs; --", 1}}, {{"name\\", nul}}};
        testing::wait(store->queueCompletion(PendingRecord {manufacturer, model, imei, serial}, QStringLiteral("id'--"),
                                             results));
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("text")), 1, kPatience);
        const auto column = [&](const char *name) {
            return m_server->exec(QStringLiteral("SELECT %1 FROM bench_runs").arg(QLatin1String(name)), QStringLiteral("text"))[0];
        };
        QCOMPARE(column("bench"), QStringLiteral("Bench'); DROP TABLE bench_runs; --"));
        QCOMPARE(column("manufacturer"), manufacturer);
        QCOMPARE(column("model"), model);
        QCOMPARE(column("imei"), imei);
        QCOMPARE(column("serial"), serial);
        QCOMPARE(column("device_id"), QStringLiteral("id'--"));
        QCOMPARE(column("results->0->>'\"; DELETE FROM bench_runs; --'"), QStringLiteral("1"));
        QCOMPARE(column("results->1->>'name\\'"), QStringLiteral("nul\uFFFDhere"));
        QCOMPARE(m_server->exec(QStringLiteral("SELECT count(*) FROM bench_schema"), QStringLiteral("text"))[0],
                 QStringLiteral("1"));
        // And found again by the same text.
        const HardwareCheckList found = testing::wait(store->phoneResults(imei));
        QCOMPARE(found.size(), size_t(2));
    }

    // A run-time role in a database without the schema may not create it: a clear state, and
    // the runs wait.
    void schemaMissingWithoutRights()
    {
        createDatabase(QStringLiteral("bare"));
        m_server->exec(QStringLiteral("GRANT CONNECT ON DATABASE bare TO %1").arg(kRunRole));
        auto store = startStore(
            m_work.filePath(QStringLiteral("bare")),
            QStringLiteral("host=127.0.0.1 port=%1 dbname=bare user=%2 sslmode=disable").arg(m_server->port()).arg(kRunRole),
            QStringLiteral("Line 7"));
        testing::wait(store->queueRun(makeRun("n1", "Line 7", "51", "N1", 11, "[]")));
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(QStringLiteral("Central store failing: ")), 1, kPatience);
        QVERIFY2(testing::consoleLines().join(u'\n').contains(QLatin1String("permission denied")),
                 qPrintable(testing::consoleLines().join(u'\n')));
        QTRY_COMPARE_WITH_TIMEOUT(store->waiting(), 1, kPatience);
    }

    // A store made by benches before the phones table (schema version 1, runs in it) is
    // brought to this version, by a bench whose role may create tables or by the DBA's
    // upgrade file; All benches then lists each phone's latest run, old runs and new alike.
    void versionOneIsUpgraded_data()
    {
        QTest::addColumn<bool>("byDba");
        QTest::newRow("by the bench") << false;
        QTest::newRow("by the DBA") << true;
    }
    void versionOneIsUpgraded()
    {
        QFETCH(bool, byDba);
        const QString database = byDba ? QStringLiteral("upgrade_dba") : QStringLiteral("upgrade_bench");
        createDatabase(database);
        applySchemaFile(database, testpaths::fixture(QStringLiteral("central/schema-v1.sql")));
        m_server->exec(QStringLiteral(
                           "INSERT INTO bench_runs (run_id, bench, device_id, manufacturer, model, imei, serial, "
                           "completed_at, results) VALUES "
                           "('o1', 'Line 1', 'd1', 'samsung', 'Galaxy A12', '111', 'S1', '2026-05-01 10:00Z', '[]'), "
                           "('o2', 'Line 2', 'd1', 'samsung', 'Galaxy A12', '111', 'S1', '2026-05-01 11:00Z', '[]'), "
                           "('o3', 'Line 1', 'd2', 'Google', 'Pixel 7', '', 'S2', '2026-05-01 09:00Z', '[]')"),
                       database);
        QString connection = m_server->connection(database);
        if (byDba) {
            applySchemaFile(database, testpaths::source(QStringLiteral("packaging/central/upgrade-to-2.sql")));
            connection = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 sslmode=disable")
                             .arg(m_server->port())
                             .arg(database, kRunRole);
        }
        auto store = startStore(m_work.filePath(database), connection, QStringLiteral("Line 3"));
        testing::wait(store->queueRun(makeRun("n1", "Line 3", "", "S2", 30, "[]")));
        testing::wait(store->queueRun(makeRun("n2", "Line 3", "333", "S3", 31, "[]")));
        // (waiting() is the sender's last count, which may not have seen them yet)
        QTRY_COMPARE_WITH_TIMEOUT(rows(database), 5, kPatience);
        QCOMPARE(m_server->exec(QStringLiteral("SELECT version FROM bench_schema"), database),
                 QStringList {QStringLiteral("2")});
        const std::vector<centraldb::Phone> phones = testing::wait(store->listPhones());
        QStringList seen;
        for (const centraldb::Phone &phone : phones)
            seen << phone.key + u'@' + phone.bench;
        QCOMPARE(seen, (QStringList {QStringLiteral("111@Line 2"), QStringLiteral("S2@Line 3"),
                                     QStringLiteral("333@Line 3")}));
        QCOMPARE(linesStartingWith(QStringLiteral("Central store failing: ")), 0);
    }

    // A connection string libpq cannot read: the lines say so and never show the password,
    // neither on the console nor in the log file nor in the window's lines (the side panel,
    // the All benches page), the URI and the key=value form alike.
    void unreadableConnectionShowsNoSecret_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("URI") << QStringLiteral("postgresql://postgres:s3cr%t@127.0.0.1:%1/db").arg(m_server->port())
                             << "s3cr%t" << "invalid percent-encoded token: \"***\"";
        QTest::newRow("key=value") << QStringLiteral("host=127.0.0.1 port=%1 password=my secret dbname=db").arg(m_server->port())
                                   << "secret" << "missing \"***\" after \"***\" in connection info string";
    }
    void unreadableConnectionShowsNoSecret()
    {
        QFETCH(QString, connection);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        QTemporaryDir logFolder;
        const QString logPath = logFolder.filePath(QStringLiteral("dellivorn-bench.log"));
        QStringList windowLines;
        {
            console::LogFile log(logPath);
            auto store = startStore(m_work.filePath(QStringLiteral("unreadable-") + QString::fromLatin1(QTest::currentDataTag())),
                                    connection, QStringLiteral("Line 8"));
            testing::wait(store->queueRun(makeRun("u1", "Line 8", "71", "U1", 15, "[]")));
            QTRY_COMPARE_WITH_TIMEOUT(store->status(), int(central::Status::NotReachable), kPatience);
            QCOMPARE(linesStartingWith(QStringLiteral("Central store not reachable: ")), 1);
            QVERIFY(testing::consoleLines().contains(
                QStringLiteral("Central store not reachable: connection string not readable: ") + reason));
            QVERIFY(testing::consoleLines().contains(QStringLiteral("Central store: bench Line 8, (unreadable connection string)")));

            CentralListState list(nullptr, store.get());
            testing::wait(list.readPhones(QString()));
            QVERIFY(list.readFailed());
            QCOMPARE(list.readStatus(), int(central::Status::NotReachable));
            QCOMPARE(list.problemDetail(), QStringLiteral("connection string not readable: ") + reason);
            QVERIFY(testing::consoleLines().contains(QStringLiteral("All benches not read: connection string not readable: ")
                                                     + reason));
            for (const QString &language : {QStringLiteral("en"), QStringLiteral("es")}) {
                windowLines << store->panelLine(store->status(), store->waiting(), language, store->refused(),
                                                store->queueUsable())
                            << store->readProblemLine(list.readStatus(), list.problemDetail(), language);
            }
            store->finishAtExit();
            QVERIFY(log.flush(std::chrono::seconds(30)));
        }
        QFile logFile(logPath);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(logFile.readAll());
        QVERIFY2(logged.contains(QStringLiteral("connection string not readable: ") + reason), qPrintable(logged));
        QVERIFY2(!logged.contains(password), qPrintable(logged));
        for (const QString &line : testing::consoleLines() + windowLines)
            QVERIFY2(!line.contains(password), qPrintable(line));
    }

    // The trigger's function runs with its owner's rights: no role but the owner may run it,
    // so a role allowed only to connect cannot attach it to a table of its own and write
    // bench_phones. A store made now has it so (by a bench, by schema.sql); one made before
    // gets it from the first bench whose role owns the function, or from the DBA's own file;
    // the schema's version stays. The trigger still keeps bench_phones for the run-time role.
    void triggerFunctionNotForPublic_data()
    {
        QTest::addColumn<QString>("made");
        QTest::newRow("made by the bench") << "bench";
        QTest::newRow("made by schema.sql") << "schema";
        QTest::newRow("made before, mended by its owner's bench") << "before-bench";
        QTest::newRow("made before, mended by the DBA's file") << "before-dba";
    }
    void triggerFunctionNotForPublic()
    {
        QFETCH(QString, made);
        const QString database = QStringLiteral("execute_") + QString(made).replace(u'-', u'_');
        createDatabase(database);
        const QString folder = m_work.filePath(database);
        const QString canRun = QStringLiteral(
            "SELECT has_function_privilege('%1', 'bench_phones_keep()', 'EXECUTE')").arg(kIntruder);
        std::unique_ptr<CentralStore> owner;
        if (made == QLatin1String("bench")) {
            owner = startStore(folder + QStringLiteral("/owner"), m_server->connection(database), QStringLiteral("Line 12"));
            testing::wait(owner->queueRun(makeRun("x0", "Line 12", "80", "X0", 16, "[]")));
            QTRY_COMPARE_WITH_TIMEOUT(rows(database), 1, kPatience);
            m_server->exec(QStringLiteral("GRANT SELECT, INSERT ON bench_runs TO %1; GRANT SELECT ON bench_schema, "
                                          "bench_phones TO %1; GRANT CONNECT ON DATABASE %2 TO %1")
                               .arg(kRunRole, database),
                           database);
        } else {
            applySchemaFile(database);
        }
        if (made.startsWith(QLatin1String("before"))) {
            // As phones.sql made it before: PostgreSQL's default EXECUTE for PUBLIC.
            m_server->exec(QStringLiteral("GRANT EXECUTE ON FUNCTION bench_phones_keep() TO PUBLIC"), database);
            QCOMPARE(m_server->exec(canRun, database), QStringList {QStringLiteral("t")});
            QCOMPARE(asIntruder(database, QStringLiteral("CREATE TEMP TABLE probe (run_id text, bench text, manufacturer text, "
                                                         "model text, imei text, serial text, completed_at timestamptz); "
                                                         "CREATE TRIGGER probe AFTER INSERT ON probe FOR EACH ROW "
                                                         "EXECUTE FUNCTION public.bench_phones_keep()")),
                     QString());
        }
        if (made == QLatin1String("before-bench")) {
            owner = startStore(folder + QStringLiteral("/owner"), m_server->connection(database), QStringLiteral("Line 12"));
            testing::wait(owner->queueRun(makeRun("x0", "Line 12", "80", "X0", 16, "[]")));
            QTRY_COMPARE_WITH_TIMEOUT(rows(database), 1, kPatience);
        } else if (made == QLatin1String("before-dba")) {
            runPsql(database, testpaths::source(QStringLiteral("packaging/central/revoke-execute.sql")));
            runPsql(database, testpaths::source(QStringLiteral("packaging/central/revoke-execute.sql"))); // again: nothing changes
        }
        QCOMPARE(m_server->exec(canRun, database), QStringList {QStringLiteral("f")});
        QCOMPARE(asIntruder(database, QStringLiteral("CREATE TEMP TABLE fake (run_id text, bench text, manufacturer text, "
                                                     "model text, imei text, serial text, completed_at timestamptz); "
                                                     "CREATE TRIGGER fake AFTER INSERT ON fake FOR EACH ROW "
                                                     "EXECUTE FUNCTION public.bench_phones_keep()")),
                 QStringLiteral("42501"));
        QCOMPARE(asIntruder(database, QStringLiteral("SELECT public.bench_phones_keep()")), QStringLiteral("42501"));

        auto store = startStore(folder + QStringLiteral("/run"), runRoleConnection(database), QStringLiteral("Line 13"));
        testing::wait(store->queueRun(makeRun("x1", "Line 13", "81", "X1", 17, "[]")));
        QTRY_COMPARE_WITH_TIMEOUT(rows(database, QStringLiteral("run_id = 'x1'")), 1, kPatience);
        QCOMPARE(m_server->exec(QStringLiteral("SELECT run_id FROM bench_phones WHERE phone_key = '81'"), database),
                 QStringList {QStringLiteral("x1")});
        QCOMPARE(m_server->exec(QStringLiteral("SELECT version FROM bench_schema"), database),
                 QStringList {QStringLiteral("2")});
        QCOMPARE(linesStartingWith(QStringLiteral("Central store failing: ")), 0);
    }

    // The queue file cannot be opened at start (a folder in its place): the completion waits in
    // memory, the side panel says why with the count, the file is tried again after the
    // back-off, said once; once the folder is gone the run goes into the file and lands.
    void queueFileOpenedLater()
    {
        createDatabase(QStringLiteral("heal"));
        const QString folder = m_work.filePath(QStringLiteral("heal"));
        const QString queuePath = folder + QStringLiteral("/databases/central_queue.db");
        QVERIFY(QDir().mkpath(queuePath));
        auto store = startStore(folder, m_server->connection(QStringLiteral("heal")), QStringLiteral("Line 14"));
        QTRY_VERIFY_WITH_TIMEOUT(!store->queueUsable(), kPatience);
        testing::wait(store->queueRun(makeRun("h1", "Line 14", "91", "H1", 18, "[]")));
        QCOMPARE(store->waiting(), 1);
        QCOMPARE(store->panelLine(store->status(), store->waiting(), QStringLiteral("en"), store->refused(),
                                  store->queueUsable()),
                 QStringLiteral("Central: queue file not usable, 1 waiting"));
        QTest::qWait(1000); // several tries meanwhile: one line
        QCOMPARE(linesStartingWith(QStringLiteral("Central queue not usable: ")), 1);
        QVERIFY(QDir(queuePath).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("heal"), QStringLiteral("run_id = 'h1'")), 1, kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(store->waiting(), 0, kPatience);
        QVERIFY(store->queueUsable());
        QVERIFY(testing::consoleLines().contains(QStringLiteral("Central queue usable again: ") + queuePath));

        // A bench that stops while its queue file is still away names the run it kept.
        const QString away = m_work.filePath(QStringLiteral("heal-away"));
        QVERIFY(QDir().mkpath(away + QStringLiteral("/databases/central_queue.db")));
        auto stopping = startStore(away, m_server->connection(QStringLiteral("heal")), QStringLiteral("Line 15"));
        QTRY_VERIFY_WITH_TIMEOUT(!stopping->queueUsable(), kPatience);
        testing::wait(stopping->queueRun(makeRun("h2", "Line 15", "92", "H2", 19, "[]")));
        stopping->finishAtExit();
        QCOMPARE(linesStartingWith(QStringLiteral("Central run not queued at exit: {\"run_id\":\"h2\"")), 1);
    }

    // At exit, a run whose append reached the file before the bench heard so is in the file:
    // it is not named as lost, and the next start sends it.
    void exitNamesOnlyRunsNotInTheFile()
    {
        createDatabase(QStringLiteral("atexit"));
        const QString folder = m_work.filePath(QStringLiteral("atexit"));
        auto store = startStore(folder, m_server->connection(QStringLiteral("atexit")), QStringLiteral("Line 16"));
        testing::wait(store->queueRun(makeRun("e0", "Line 16", "93", "E0", 20, "[]")));
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("atexit")), 1, kPatience);
        // Started, not awaited: its append is on the queue's worker when the bench stops.
        QCoro::Task<> queueing = store->queueRun(makeRun("e1", "Line 16", "94", "E1", 21, "[]"));
        store->finishAtExit();
        testing::wait(std::move(queueing));
        QCOMPARE(linesStartingWith(QStringLiteral("Central run not queued at exit: ")), 0);
        QCOMPARE(CentralQueue(folder + QStringLiteral("/databases/central_queue.db")).count()
                     + rows(QStringLiteral("atexit"), QStringLiteral("run_id = 'e1'")),
                 1);
        store = startStore(folder, m_server->connection(QStringLiteral("atexit")), QStringLiteral("Line 16"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("atexit"), QStringLiteral("run_id = 'e1'")), 1, kPatience);
    }

    // A run the server refuses for its own data (a serial of 3.2 kB, too large for the phone
    // index) is set apart with the server's reason and the runs behind it land; a failure of
    // the store's (the role's INSERT taken away) keeps the queue in order and sets nothing
    // apart. Sent again before the DBA mended the cause, the run is refused again; after, it
    // lands. Nothing is deleted on the way.
    void refusedRunSetApart()
    {
        const QString database = QStringLiteral("refusal");
        createDatabase(database);
        applySchemaFile(database);
        auto store = startStore(m_work.filePath(database), runRoleConnection(database), QStringLiteral("Line 17"));
        QRandomGenerator letters(40);
        QString serial;
        for (int i = 0; i < 3200; ++i)
            serial += QChar(u'a' + letters.bounded(26));
        testing::wait(store->queueRun(makeRun("big", "Line 17", "", serial, 22, "[]")));
        testing::wait(store->queueRun(makeRun("after", "Line 17", "95", "A1", 23, "[]")));
        QTRY_COMPARE_WITH_TIMEOUT(rows(database, QStringLiteral("run_id = 'after'")), 1, kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(store->refused(), 1, kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(store->waiting(), 0, kPatience);
        QCOMPARE(linesStartingWith(QStringLiteral("Central run refused, kept apart: big: ")), 1);
        const QStringList lines = testing::consoleLines();
        const auto refusal = std::find_if(lines.begin(), lines.end(), [](const QString &line) {
            return line.startsWith(QLatin1String("Central run refused, kept apart: big: "));
        });
        QVERIFY2(refusal->contains(QLatin1String("index row size")), qPrintable(*refusal));
        QCOMPARE(store->panelLine(store->status(), store->waiting(), QStringLiteral("en"), store->refused(),
                                  store->queueUsable()),
                 QStringLiteral("Central: connected, 1 refused"));
        QCOMPARE(linesStartingWith(QStringLiteral("Central store failing: ")), 0);

        m_server->exec(QStringLiteral("REVOKE INSERT ON bench_runs FROM %1").arg(kRunRole), database);
        testing::wait(store->queueRun(makeRun("held", "Line 17", "96", "H3", 24, "[]")));
        testing::wait(store->queueRun(makeRun("held2", "Line 17", "97", "H4", 25, "[]")));
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(QStringLiteral("Central store failing: ")), 1, kPatience);
        QTest::qWait(1000); // several tries meanwhile
        QCOMPARE(store->refused(), 1);
        QCOMPARE(store->waiting(), 2);
        m_server->exec(QStringLiteral("GRANT INSERT ON bench_runs TO %1").arg(kRunRole), database);
        QTRY_COMPARE_WITH_TIMEOUT(rows(database, QStringLiteral("run_id IN ('held', 'held2')")), 2, kPatience);

        // Sent again, the cause not mended: refused again, still kept.
        store->sendRefusedAgain();
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(QStringLiteral("Central run refused, kept apart: big: ")), 2, kPatience);
        QVERIFY(testing::consoleLines().contains(QStringLiteral("Central refused runs queued again: 1")));
        QTRY_COMPARE_WITH_TIMEOUT(store->refused(), 1, kPatience);

        // A rule of the DBA's (a check on the model) refuses a run; once it is lifted, the
        // refused runs sent again land.
        m_server->exec(QStringLiteral("ALTER TABLE bench_runs ADD CONSTRAINT no_test_model CHECK (model <> 'Test') NOT VALID"),
                       database);
        CentralRun checked = makeRun("checked", "Line 17", "98", "C3", 26, "[]");
        checked.model = QStringLiteral("Test");
        testing::wait(store->queueRun(checked));
        QTRY_COMPARE_WITH_TIMEOUT(store->refused(), 2, kPatience);
        QCOMPARE(linesStartingWith(QStringLiteral("Central run refused, kept apart: checked: ")), 1);
        m_server->exec(QStringLiteral("ALTER TABLE bench_runs DROP CONSTRAINT no_test_model"), database);
        store->sendRefusedAgain();
        QTRY_COMPARE_WITH_TIMEOUT(rows(database, QStringLiteral("run_id = 'checked'")), 1, kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(store->refused(), 1, kPatience);
        QCOMPARE(rows(database), 4);
        QCOMPARE(CentralQueue(m_work.filePath(database) + QStringLiteral("/databases/central_queue.db")).refusedCount(), 1);
    }

    // All benches read on threads of their own, each statement limited: a read that takes too
    // long ends with the server's reason on the page (loading meanwhile); at exit a read
    // still waiting on the network is left behind, not waited for; the server stopped under
    // it ends it with the reason.
    void allBenchesReadBounded()
    {
        const QString database = QStringLiteral("slow");
        createDatabase(database);
        auto store = startStore(m_work.filePath(database), m_server->connection(database), QStringLiteral("Line 18"),
                                SenderTimings {50ms, 200ms, 3000ms});
        testing::wait(store->queueRun(makeRun("s1", "Line 18", "99", "S9", 27, "[]")));
        QTRY_COMPARE_WITH_TIMEOUT(rows(database), 1, kPatience);
        m_server->exec(QStringLiteral("ALTER TABLE bench_phones RENAME TO bench_phones_kept; CREATE VIEW bench_phones AS "
                                      "SELECT k.* FROM bench_phones_kept k, pg_sleep(600) AS s"),
                       database);

        CentralListState list(nullptr, store.get());
        QVERIFY(!list.readFailed());
        list.refresh(QString());
        QVERIFY(list.loading());
        QTRY_VERIFY_WITH_TIMEOUT(!list.loading(), kPatience);
        QVERIFY(list.readFailed());
        QCOMPARE(list.readStatus(), int(central::Status::Failing));
        QCOMPARE(list.problemDetail(), QStringLiteral("ERROR: canceling statement due to statement timeout"));
        QVERIFY(testing::consoleLines().contains(
            QStringLiteral("All benches not read: ERROR: canceling statement due to statement timeout")));

        auto patient = startStore(m_work.filePath(QStringLiteral("slow-exit")), m_server->connection(database),
                                  QStringLiteral("Line 19"), SenderTimings {50ms, 200ms, 600s});
        CentralListState waiting(nullptr, patient.get());
        waiting.refresh(QString());
        QTRY_COMPARE_WITH_TIMEOUT(m_server->exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND state = "
                                                                "'active' AND query LIKE '%FROM bench_phones%'")),
                                  QStringList {QStringLiteral("1")}, kPatience);
        QElapsedTimer stopping;
        stopping.start();
        patient->finishAtExit();
        // Its own limit is 2 s; nothing near the read's 600 s.
        QVERIFY2(stopping.elapsed() < 20000, qPrintable(QString::number(stopping.elapsed())));
        QVERIFY(testing::consoleLines().contains(
            QStringLiteral("Central store: a read still under way at exit is left to end with the bench")));
        // Not on the shared pool, which the application waits for as it ends.
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QVERIFY(waiting.loading());

        m_server->stop();
        const auto restart = qScopeGuard([this] { m_server->start(); });
        QTRY_VERIFY_WITH_TIMEOUT(!waiting.loading(), kPatience);
        QCOMPARE(waiting.readStatus(), int(central::Status::NotReachable));
        QVERIFY2(waiting.problemDetail().startsWith(QLatin1String("connection lost: ")), qPrintable(waiting.problemDetail()));
    }

    void cleanupTestCase()
    {
        m_server.reset();
    }
};

QTEST_GUILESS_MAIN(TestCentralStore)
#include "tst_centralstore.moc"
