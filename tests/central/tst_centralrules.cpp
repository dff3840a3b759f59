// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralRules.h"
#include "CentralSettings.h"

#include <QSysInfo>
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
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        QTest::newRow("starting") << int(Status::Starting) << qint64(0) << "Central: connecting"
                                  << "Central: conectando";
        QTest::newRow("connected") << int(Status::Connected) << qint64(0) << "Central: connected"
                                   << "Central: conectada";
        QTest::newRow("connected, sending") << int(Status::Connected) << qint64(3) << "Central: 3 waiting to be sent"
                                            << "Central: 3 por enviar";
        QTest::newRow("login refused") << int(Status::LoginRefused) << qint64(0) << "Central: login refused"
                                       << "Central: acceso rechazado";
        QTest::newRow("not reachable, kept") << int(Status::NotReachable) << qint64(12)
                                             << "Central: not reachable, 12 waiting"
                                             << "Central: no disponible, 12 por enviar";
        QTest::newRow("failing") << int(Status::Failing) << qint64(0) << "Central: refusing data"
                                 << "Central: rechaza los datos";
    }
    void panelLine()
    {
        QFETCH(int, status);
        QFETCH(qint64, waiting);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        QCOMPARE(central::statusPanelLine(Status(status), waiting, QStringLiteral("en")), english);
        QCOMPARE(central::statusPanelLine(Status(status), waiting, QStringLiteral("es")), spanish);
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
};

QTEST_GUILESS_MAIN(TestCentralRules)
#include "tst_centralrules.moc"
