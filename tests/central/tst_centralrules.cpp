// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralRules.h"
#include "CentralSettings.h"

#include <QSysInfo>
#include <libpq-fe.h>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"

using central::Status;

class TestCentralRules : public QObject {
    Q_OBJECT

private slots:
    void shownConnection_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key=value, no password")
            << "host=db.example.com dbname=bench user=run sslmode=verify-full"
            << "user=run dbname=bench host=db.example.com sslmode=verify-full";
        QTest::newRow("password dropped")
            << "host=h password=s3cr3t user=run" << "user=run host=h";
        QTest::newRow("quoted password with blanks dropped")
            << "host=h password='a b\\' c' dbname=x" << "dbname=x host=h";
        QTest::newRow("sslpassword dropped") << "host=h sslpassword=k3y sslkey=/k" << "host=h sslkey=/k";
        QTest::newRow("URI with password") << "postgresql://run:s3cr3t@db.example.com:5433/bench?sslmode=require"
                                           << "user=run dbname=bench host=db.example.com port=5433 sslmode=require";
        QTest::newRow("value with a blank quoted") << "host=h application_name='a b'"
                                                   << "host=h application_name='a b'";
        QTest::newRow("unreadable: never echoed") << "host=h password='s3cr3t" << "(unreadable connection string)";
        QTest::newRow("unreadable: no equals") << "s3cr3t" << "(unreadable connection string)";
    }
    // libpq's parser decides what the string says; the order shown is libpq's own.
    void shownConnection()
    {
        QFETCH(QString, connection);
        QFETCH(QString, shown);
        const QString result = central::shownConnection(connection);
        QVERIFY2(!result.contains(QLatin1String("s3cr3t")) && !result.contains(QLatin1String("k3y")),
                 "a secret was shown");
        QCOMPARE(result, shown);
    }

    void withoutSecrets()
    {
        QCOMPARE(central::withoutSecrets(QStringLiteral("failed: s3cr3t was wrong"),
                                         QStringLiteral("host=h password=s3cr3t")),
                 QStringLiteral("failed: *** was wrong"));
        QCOMPARE(central::withoutSecrets(QStringLiteral("x postgresql://u:pw9@h y"),
                                         QStringLiteral("postgresql://u:pw9@h/db")),
                 QStringLiteral("x postgresql://u:***@h y"));
        QCOMPARE(central::withoutSecrets(QStringLiteral("nothing here"), QStringLiteral("host=h")),
                 QStringLiteral("nothing here"));
    }

    // A string libpq cannot read: its reason quotes the string, or a part of it, or all of a
    // URI; the line says the string is unreadable and shows no quoted part of it.
    void unreadableConnection_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("line");
        QTest::newRow("URI, bad percent in the password")
            << "postgresql://postgres:s3cr%t@host/db" << "s3cr%t"
            << "connection string not readable: invalid percent-encoded token: \"***\"";
        QTest::newRow("key=value, a blank in the password")
            << "host=h password=my secret dbname=x" << "secret"
            << "connection string not readable: missing \"***\" after \"***\" in connection info string";
        QTest::newRow("URI, whole string quoted")
            << "postgresql://run:pw%00x@db/bench" << "pw%00x"
            << "connection string not readable: forbidden value %00 in percent-encoded value: \"***\"";
        QTest::newRow("quotes in the password itself")
            << "host=h password=a\"b\" c\"d e" << "c\"d"
            << "connection string not readable: missing \"***\" in connection info string";
        QTest::newRow("unterminated quote") << "host=h password='s3cr3t" << "s3cr3t"
                                            << "connection string not readable: unterminated quoted string in "
                                               "connection info string";
    }
    void unreadableConnection()
    {
        QFETCH(QString, connection);
        QFETCH(QString, secret);
        QFETCH(QString, line);
        const QString problem = central::connectionProblem(connection);
        QVERIFY2(!problem.contains(secret), qPrintable(problem));
        QCOMPARE(problem, line);
        // Any other text naming a part of the string goes through the same mask.
        QVERIFY(!central::withoutSecrets(QStringLiteral("x \"%1\" y").arg(secret), connection).contains(secret));
    }
    void readableConnectionHasNoProblem()
    {
        QVERIFY(central::connectionProblem(QStringLiteral("host=h dbname=x")).isEmpty());
        QVERIFY(central::connectionProblem(QStringLiteral("postgresql://u:p@h/db")).isEmpty());
        QVERIFY(central::connectionProblem(QString()).isEmpty()); // libpq's defaults
    }

    void refusedForItsData_data()
    {
        QTest::addColumn<QString>("sqlState");
        QTest::addColumn<bool>("refused");
        QTest::newRow("index row too large") << "54000" << true;
        QTest::newRow("too many columns") << "54011" << true;
        QTest::newRow("value too long") << "22001" << true;
        QTest::newRow("invalid text") << "22P05" << true;
        QTest::newRow("check violation") << "23514" << true;
        QTest::newRow("disk full") << "53100" << false;
        QTest::newRow("out of memory") << "53200" << false;
        QTest::newRow("permission denied") << "42501" << false;
        QTest::newRow("undefined table") << "42P01" << false;
        QTest::newRow("admin shutdown") << "57P01" << false;
        QTest::newRow("serialization") << "40001" << false;
        QTest::newRow("none") << "" << false;
        QTest::newRow("not a code") << "5400" << false;
    }
    void refusedForItsData()
    {
        QFETCH(QString, sqlState);
        QFETCH(bool, refused);
        QCOMPARE(central::refusedForItsData(sqlState), refused);
    }

    void connectFailure_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("passwordNeeded");
        QTest::addColumn<int>("status");
        const int refused = int(Status::LoginRefused);
        const int away = int(Status::NotReachable);
        QTest::newRow("wrong password") << "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password "
                                           "authentication failed for user \"run\""
                                        << false << refused;
        QTest::newRow("no password given") << "connection to server at \"h\" failed: fe_sendauth: no password supplied"
                                           << true << refused;
        QTest::newRow("no hba entry") << "FATAL:  no pg_hba.conf entry for host \"10.0.0.5\", user \"run\"" << false
                                      << refused;
        QTest::newRow("role missing") << "FATAL:  role \"run\" does not exist" << false << refused;
        QTest::newRow("database missing") << "FATAL:  database \"bench\" does not exist" << false << refused;
        QTest::newRow("no connect privilege")
            << "FATAL:  permission denied for database \"bench\" DETAIL:  User does not have CONNECT privilege."
            << false << refused;
        QTest::newRow("server down") << "connection to server at \"127.0.0.1\", port 5432 failed: Connection refused "
                                        "Is the server running on that host and accepting TCP/IP connections?"
                                     << false << away;
        QTest::newRow("timeout") << "connection to server at \"h\" failed: timeout expired" << false << away;
        QTest::newRow("unknown host") << "could not translate host name \"nowhere\" to address: Name or service "
                                         "not known"
                                      << false << away;
        QTest::newRow("missing root certificate is no login matter")
            << "connection to server at \"h\" failed: root certificate file \"/r/.postgresql/root.crt\" does not "
               "exist"
            << false << away;
        QTest::newRow("server starting") << "FATAL:  the database system is starting up" << false << away;
    }
    void connectFailure()
    {
        QFETCH(QString, message);
        QFETCH(bool, passwordNeeded);
        QFETCH(int, status);
        QCOMPARE(int(central::connectFailure(message, passwordNeeded)), status);
    }

    void oneLine()
    {
        QCOMPARE(central::oneLine(QStringLiteral("connection failed: Connection refused\n\tIs the server "
                                                 "running?\n")),
                 QStringLiteral("connection failed: Connection refused; Is the server running?"));
    }

    void panelLine_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<qint64>("refused");
        QTest::addColumn<bool>("queueUsable");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        QTest::newRow("starting") << int(Status::Starting) << qint64(0) << qint64(0) << true << "Central: connecting"
                                  << "Central: conectando";
        QTest::newRow("connected") << int(Status::Connected) << qint64(0) << qint64(0) << true << "Central: connected"
                                   << "Central: conectada";
        QTest::newRow("connected, sending") << int(Status::Connected) << qint64(3) << qint64(0) << true << "Central: 3 waiting to be sent"
                                            << "Central: 3 por enviar";
        QTest::newRow("login refused") << int(Status::LoginRefused) << qint64(0) << qint64(0) << true << "Central: login refused"
                                       << "Central: acceso rechazado";
        QTest::newRow("not reachable, kept") << int(Status::NotReachable) << qint64(12) << qint64(0) << true
                                             << "Central: not reachable, 12 waiting"
                                             << "Central: no disponible, 12 por enviar";
        QTest::newRow("failing") << int(Status::Failing) << qint64(0) << qint64(0) << true << "Central: refusing data"
                                 << "Central: rechaza los datos";
        QTest::newRow("connected, one refused")
            << int(Status::Connected) << qint64(0) << qint64(1) << true << "Central: connected, 1 refused"
            << "Central: conectada, 1 rechazado";
        QTest::newRow("sending, two refused")
            << int(Status::Connected) << qint64(4) << qint64(2) << true << "Central: 4 waiting to be sent, 2 refused"
            << "Central: 4 por enviar, 2 rechazados";
        QTest::newRow("not reachable, refused")
            << int(Status::NotReachable) << qint64(3) << qint64(1) << true << "Central: not reachable, 3 waiting, 1 refused"
            << "Central: no disponible, 3 por enviar, 1 rechazado";
        QTest::newRow("queue file not usable")
            << int(Status::Starting) << qint64(5) << qint64(0) << false << "Central: queue file not usable, 5 waiting"
            << "Central: archivo de cola no utilizable, 5 por enviar";
        QTest::newRow("queue file not usable, nothing waiting")
            << int(Status::Connected) << qint64(0) << qint64(0) << false << "Central: queue file not usable, 0 waiting"
            << "Central: archivo de cola no utilizable, 0 por enviar";
    }
    void panelLine()
    {
        QFETCH(int, status);
        QFETCH(qint64, waiting);
        QFETCH(qint64, refused);
        QFETCH(bool, queueUsable);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        QCOMPARE(central::statusPanelLine(Status(status), waiting, QStringLiteral("en"), refused, queueUsable), english);
        QCOMPARE(central::statusPanelLine(Status(status), waiting, QStringLiteral("es"), refused, queueUsable), spanish);
    }

    void pageTexts()
    {
        QCOMPARE(central::sendRefusedAgainLabel(QStringLiteral("en")), QStringLiteral("Send refused runs again"));
        QCOMPARE(central::sendRefusedAgainLabel(QStringLiteral("es")), QStringLiteral("Reenviar los rechazados"));
        QCOMPARE(central::readingLabel(QStringLiteral("en")), QStringLiteral("Reading all benches…"));
        QCOMPARE(central::readingLabel(QStringLiteral("es")), QStringLiteral("Leyendo todos los bancos…"));
        QCOMPARE(central::readProblemLine(Status::Failing, QStringLiteral("canceling statement due to statement timeout"),
                                          QStringLiteral("en")),
                 QStringLiteral("Central: refusing data — canceling statement due to statement timeout"));
        QCOMPARE(central::readProblemLine(Status::NotReachable, QString(), QStringLiteral("es")),
                 QStringLiteral("Central: no disponible"));
    }

    void consoleLine()
    {
        QCOMPARE(central::statusConsoleLine(Status::Connected, QStringLiteral("host=h")),
                 QStringLiteral("Central store connected: host=h"));
        QCOMPARE(central::statusConsoleLine(Status::LoginRefused, QStringLiteral("x")),
                 QStringLiteral("Central store login refused: x"));
        QCOMPARE(central::statusConsoleLine(Status::NotReachable, QStringLiteral("x")),
                 QStringLiteral("Central store not reachable: x"));
        QCOMPARE(central::statusConsoleLine(Status::Failing, QStringLiteral("x")),
                 QStringLiteral("Central store failing: x"));
        QVERIFY(central::statusConsoleLine(Status::Starting, QStringLiteral("x")).isEmpty());
    }

    void viewLabel()
    {
        QCOMPARE(central::viewLabel(false, QStringLiteral("en")), QStringLiteral("This bench"));
        QCOMPARE(central::viewLabel(true, QStringLiteral("en")), QStringLiteral("All benches"));
        QCOMPARE(central::viewLabel(false, QStringLiteral("es")), QStringLiteral("Este banco"));
        QCOMPARE(central::viewLabel(true, QStringLiteral("es")), QStringLiteral("Todos los bancos"));
    }

    void phoneKey()
    {
        QCOMPARE(central::phoneKey(QStringLiteral("356938035643809"), QStringLiteral("R58N")),
                 QStringLiteral("356938035643809"));
        QCOMPARE(central::phoneKey(QString(), QStringLiteral("R58N")), QStringLiteral("R58N"));
    }

    // PostgreSQL's text and jsonb hold no NUL: it becomes U+FFFD, names and values alike,
    // at any depth; nothing else changes.
    void storableResults()
    {
        const std::string nul("a\0b", 3);
        HardwareCheckList results {{{nul, 1}}, {{"wifi", nul}}, {{"deep", {{"x", {nul}}}}}, {{"plain", -2}}};
        const HardwareCheckList stored = central::storableResults(results);
        QCOMPARE(QString::fromStdString(nlohmann::ordered_json(stored).dump()),
                 QString::fromUtf8(R"([{"a�b":1},{"wifi":"a�b"},{"deep":{"x":["a�b"]}},{"plain":-2}])"));
        QCOMPARE(central::storableText(QString(QStringLiteral("x%1y")).arg(QChar(u'\0'))), QStringLiteral("x\uFFFDy"));
    }

    void settings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("bench");
        const QString host = QSysInfo::machineHostName();
        QTest::newRow("no file section") << "" << false << "" << "";
        QTest::newRow("empty connection") << "[central]\nconnection=\nbench=A\n" << false << "" << "";
        QTest::newRow("connection and bench")
            << "[central]\nconnection=host=db dbname=bench sslmode=verify-full\nbench=Line 2 left\n" << true
            << "host=db dbname=bench sslmode=verify-full" << "Line 2 left";
        QTest::newRow("bench defaults to the computer's name") << "[central]\nconnection=host=db\n" << true
                                                              << "host=db" << host;
        QTest::newRow("a URI with commas in its options")
            << "[central]\nconnection=\"postgresql://db/bench?options=-c%20a=1,b\"\nbench=B\n" << true
            << "postgresql://db/bench?options=-c%20a=1,b" << "B";
        QTest::newRow("backslashes as written")
            << "[central]\r\nconnection=host=db sslrootcert=C:\\\\certs\\\\root.crt\r\nbench=Line\\2\r\n" << true
            << "host=db sslrootcert=C:\\\\certs\\\\root.crt" << "Line\\2";
        QTest::newRow("quoted, backslashes and a semicolon kept")
            << "; the bench's settings\n[Central]\nConnection = \"host=db password=a;b sslkey=C:\\\\k\\\\bench.key\"\n"
            << true << "host=db password=a;b sslkey=C:\\\\k\\\\bench.key" << host;
        QTest::newRow("another section's key is not ours")
            << "[other]\nconnection=host=x\n[central]\nbench=A\n" << false << "" << "";
    }
    void settings()
    {
        QFETCH(QString, ini);
        QFETCH(bool, configured);
        QFETCH(QString, connection);
        QFETCH(QString, bench);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("dellivorn-bench.ini"));
        testing::writeFile(path, ini.toUtf8());
        const std::optional<CentralSettings> settings = CentralSettings::read(path);
        QCOMPARE(settings.has_value(), configured);
        if (settings) {
            QCOMPARE(settings->connection, connection);
            QCOMPARE(settings->bench, bench);
        }
    }

    // A Windows path as docs/central.md writes it reaches libpq's parsed options whole:
    // doubled backslashes in key=value (libpq's escape), as they are in a URI.
    void windowsPathReachesLibpq_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("value");
        QTest::newRow("key=value, doubled backslashes")
            << "[central]\nconnection=host=db sslmode=verify-full sslrootcert=C:\\\\certs\\\\root.crt "
               "sslcert=C:\\\\certs\\\\bench.crt\n"
            << "sslrootcert" << "C:\\certs\\root.crt";
        QTest::newRow("key=value quoted, doubled backslashes")
            << "[central]\nconnection=\"host=db sslrootcert='C:\\\\Users\\\\Bench Line\\\\root.crt'\"\n" << "sslrootcert"
            << "C:\\Users\\Bench Line\\root.crt";
        QTest::newRow("key=value, forward slashes")
            << "[central]\nconnection=host=db passfile=C:/Users/bench/pgpass.conf\n" << "passfile"
            << "C:/Users/bench/pgpass.conf";
        QTest::newRow("URI, backslashes as they are")
            << "[central]\nconnection=postgresql://db/bench?sslkey=C:\\Users\\Bench%20Line\\bench.key\n" << "sslkey"
            << "C:\\Users\\Bench Line\\bench.key";
    }
    void windowsPathReachesLibpq()
    {
        QFETCH(QString, ini);
        QFETCH(QString, keyword);
        QFETCH(QString, value);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("dellivorn-bench.ini"));
        QVERIFY(testing::writeFile(path, ini.toUtf8()));
        const std::optional<CentralSettings> settings = CentralSettings::read(path);
        QVERIFY(settings);
        char *error = nullptr;
        PQconninfoOption *options = PQconninfoParse(settings->connection.toUtf8().constData(), &error);
        QVERIFY2(options, error);
        QString parsed;
        for (const PQconninfoOption *option = options; option->keyword; ++option)
            if (keyword == QLatin1String(option->keyword) && option->val)
                parsed = QString::fromUtf8(option->val);
        PQconninfoFree(options);
        QCOMPARE(parsed, value);
    }
};

QTEST_GUILESS_MAIN(TestCentralRules)
#include "tst_centralrules.moc"
