// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// The bench against simulated phones, through Debian's real adb client and server. Each test
// gets its own adb server port, HOME and working folder, and stops everything it started.
#include "TestPaths.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// Generous: the machine may be busy; every wait polls for a condition, never sleeps blindly.
constexpr int kDeadlineMs = 120000;
// Pace of the simulated companion app: each result line must reach the bench in a read of
// its own, so the lines are spaced well apart.
const QString kIntervalMs = QStringLiteral("500");
const QString kStartDelayMs = QStringLiteral("800");

struct Record {
    QString manufacturer, model, iemi, sno;
};

class BenchRig {
public:
    BenchRig()
    {
        QDir(m_dir.path()).mkpath("home");
        QDir(m_dir.path()).mkpath("tmp");
        QDir(m_dir.path()).mkpath("bench");
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0); // an ephemeral port: never 5037 nor 5555-5585
        m_serverPort = probe.serverPort();
        probe.close();
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("HOME", m_dir.filePath("home"));
        m_env.insert("TMPDIR", m_dir.filePath("tmp"));
        m_env.insert("ANDROID_ADB_SERVER_PORT", QString::number(m_serverPort));
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
    }

    ~BenchRig()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished(5000);
        }
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.write("quit\n");
            if (!m_sim.waitForFinished(5000)) {
                m_sim.kill();
                m_sim.waitForFinished(5000);
            }
        }
        adb({"kill-server"});
    }

    // Whether an adb server listens on the rig's port (asked without starting one).
    bool serverAccepts() const
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_serverPort);
        return socket.waitForConnected(1000);
    }

    QString benchDir() const { return m_dir.filePath("bench"); }

    // Runs adb to completion with the rig's environment; its merged output.
    QString adb(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("adb", args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAll());
    }

    bool startPhones(const QStringList &profiles, const QStringList &options = {})
    {
        adb({"start-server"});
        QStringList args{"--state-dir", m_dir.filePath("state"), "--connect", "--interval-ms", kIntervalMs,
                         "--start-delay-ms", kStartDelayMs};
        args << options;
        for (const QString &name : profiles)
            args << testpaths::source(QStringLiteral("tools/phone-sim/profiles/%1.json").arg(name));
        m_sim.setProcessEnvironment(m_env);
        m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_sim, &QProcess::readyReadStandardOutput, [this] {
            while (m_sim.canReadLine()) {
                const QString line = QString::fromUtf8(m_sim.readLine()).trimmed();
                m_simLines << line;
                // "listening pixel7 127.0.0.1:40123"
                const QStringList words = line.split(' ');
                if (words.value(0) == "listening")
                    m_serials[words.value(1)] = words.value(2);
            }
        });
        m_sim.start(testpaths::phoneSim(), args);
        if (!m_sim.waitForStarted())
            return false;
        return waitFor([&] { return m_simLines.filter(QRegularExpression("^connect(ed|-failed) ")).size() == profiles.size(); });
    }

    bool startBench()
    {
        m_app.setProcessEnvironment(m_env);
        m_app.setWorkingDirectory(benchDir());
        QObject::connect(&m_app, &QProcess::readyReadStandardError, [this] {
            m_appErr += m_app.readAllStandardError();
            qsizetype end;
            while ((end = m_appErr.indexOf('\n')) >= 0) {
                m_appLines << QString::fromUtf8(m_appErr.left(end));
                m_appErr.remove(0, end + 1);
            }
        });
        m_app.start(testpaths::benchApp());
        return m_app.waitForStarted();
    }

    void simCommand(const QString &command) { m_sim.write(command.toUtf8() + '\n'); }

    template <typename Condition>
    bool waitFor(Condition condition, int timeoutMs = kDeadlineMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    bool appSaid(const QString &line) const { return m_appLines.contains(line); }
    int appCount(const QString &line) const { return int(m_appLines.count(line)); }
    bool simSaid(const QString &line) const { return m_simLines.contains(line); }
    int simCount(const QString &line) const { return int(m_simLines.count(line)); }
    QStringList simLines() const { return m_simLines; }
    bool appRunning() const { return m_app.state() == QProcess::Running; }
    QString serial(const QString &phone) const { return m_serials.value(phone); }
    QString appLog() const { return m_appLines.join('\n'); }

    QList<Record> records() const
    {
        QList<Record> out;
        sqlite3 *db = nullptr;
        const QByteArray path = QDir(benchDir()).filePath("databases/new_databasev2.db").toUtf8();
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT manufacturer, model, iemi, sno FROM info ORDER BY id", -1, &stmt,
                                   nullptr) == SQLITE_OK) {
                auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))); };
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    out.append({text(0), text(1), text(2), text(3)});
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return out;
    }

    // The checks of logcat_results_<serial>.json as name -> status, in file order.
    QList<QPair<QString, int>> results(const QString &serial) const
    {
        QFile file(QDir(benchDir()).filePath("logcat_results_" + serial + ".json"));
        QList<QPair<QString, int>> out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).array()) {
            const QJsonObject o = v.toObject();
            if (o.size() == 1)
                out.append({o.begin().key(), o.begin().value().toInt(99)});
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    quint16 m_serverPort = 0;
    QProcess m_sim;
    QProcess m_app;
    QStringList m_simLines;
    QHash<QString, QString> m_serials;
    QStringList m_appLines;
    QByteArray m_appErr;
};

#define WAIT_FOR(rig, cond) QVERIFY2((rig).waitFor([&] { return (cond); }), qPrintable("waited in vain for " #cond "\n" + (rig).appLog()))

} // namespace

class TestBenchEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("adb").isEmpty())
            QSKIP("adb is not installed");
    }

    void fullRunOnOnePhone()
    {
        BenchRig rig;
        QVERIFY(rig.startPhones({"galaxy-s21"}));
        QVERIFY(rig.startBench());
        const QString id = rig.serial("galaxy-s21");
        WAIT_FOR(rig, rig.appSaid("my id : " + id));
        QVERIFY(rig.appSaid("Launching " + id));
        QVERIFY(rig.appSaid("App is already installed."));
        QVERIFY(rig.appSaid("my debug 1.0"));
        QVERIFY(rig.appSaid("JSON file updated: logcat_results_" + id + ".json"));

        const QList<Record> records = rig.records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].manufacturer, QStringLiteral("samsung"));
        QCOMPARE(records[0].model, QStringLiteral("SM-G991B"));
        QCOMPARE(records[0].iemi, QStringLiteral("351234567890128"));
        QCOMPARE(records[0].sno, QStringLiteral("R5CR10ABCDE"));

        const auto checks = rig.results(id);
        QCOMPARE(checks.size(), 20);
        QCOMPARE(checks.first(), (QPair<QString, int>("Display", 1)));
        QVERIFY(checks.contains(QPair<QString, int>("Earpiece", 0)));
        QVERIFY(checks.contains(QPair<QString, int>("NFC", -2)));
        QVERIFY(checks.contains(QPair<QString, int>("Fingerprint", 0)));
        QVERIFY(rig.appRunning());
    }

    void fourPhonesEachGetTheirOwnRecord()
    {
        BenchRig rig;
        const QStringList phones{"pixel7", "galaxy-s21", "oneplus-11", "nokia-g20"};
        QVERIFY(rig.startPhones(phones));
        QVERIFY(rig.startBench());
        for (const QString &phone : phones)
            WAIT_FOR(rig, rig.appSaid("my id : " + rig.serial(phone)));
        QStringList imeis;
        for (const Record &r : rig.records())
            imeis << r.iemi;
        imeis.sort();
        QCOMPARE(imeis, (QStringList{"351234567890128", "356938035643809", "359876543210982", "862117050123457"}));
        // The phone's own run counts (its Speaker check fails); the older line in its log is not read.
        QVERIFY(rig.results(rig.serial("nokia-g20")).contains(QPair<QString, int>("Speaker", 0)));
        for (const QString &phone : phones) {
            QCOMPARE(rig.results(rig.serial(phone)).size(), 20);
            QCOMPARE(rig.appCount("Launching " + rig.serial(phone)), 1);
        }
    }

    void unpluggedPhoneLosesOnlyItsOwnRun()
    {
        BenchRig rig;
        QVERIFY(rig.startPhones({"pixel7", "nokia-g20"}));
        QVERIFY(rig.startBench());
        const QString kept = rig.serial("pixel7");
        const QString gone = rig.serial("nokia-g20");
        WAIT_FOR(rig, rig.simSaid("run-started nokia-g20"));
        rig.simCommand("unplug nokia-g20");
        WAIT_FOR(rig, rig.simSaid("unplugged nokia-g20"));
        WAIT_FOR(rig, !rig.adb({"devices"}).contains(gone));
        WAIT_FOR(rig, rig.appSaid("my id : " + kept));
        QVERIFY(rig.appRunning());
        QVERIFY(!rig.appSaid("my id : " + gone));
        QVERIFY(!QFile::exists(QDir(rig.benchDir()).filePath("logcat_results_" + gone + ".json")));
        const QList<Record> records = rig.records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].sno, QStringLiteral("28031FDH2000AB"));
        QCOMPARE(rig.results(kept).size(), 20);
    }

    // A phone tested, unplugged and plugged in again: the bench launches its run again, and the
    // new card waits for that run (the finished one is still in the phone's log), records it
    // and writes its file once it is complete.
    void retestRecordsTheRetest()
    {
        BenchRig rig;
        QVERIFY(rig.startPhones({"pixel7", "galaxy-s21"}));
        QVERIFY(rig.startBench());
        const QString kept = rig.serial("pixel7");
        const QString id = rig.serial("galaxy-s21");
        WAIT_FOR(rig, rig.appSaid("my id : " + id) && rig.appSaid("my id : " + kept));
        QCOMPARE(rig.records().size(), 2);
        QCOMPARE(rig.simCount("run-complete galaxy-s21"), 1);

        rig.simCommand("unplug galaxy-s21");
        WAIT_FOR(rig, rig.simSaid("unplugged galaxy-s21"));
        WAIT_FOR(rig, !rig.adb({"devices"}).contains(id));
        // Back at once: however short the absence, the bench has seen it.
        rig.simCommand("plug galaxy-s21");
        WAIT_FOR(rig, rig.appCount("Launching " + id) == 2);
        WAIT_FOR(rig, rig.appCount("my id : " + id) == 2);
        // Complete only on the run launched again, not on the one still in the log.
        QCOMPARE(rig.simCount("run-requested galaxy-s21"), 2);
        QCOMPARE(rig.simCount("run-complete galaxy-s21"), 2);
        QCOMPARE(rig.appCount("JSON file updated: logcat_results_" + id + ".json"), 2);
        // The same phone: its record is updated, not doubled.
        QCOMPARE(rig.records().size(), 2);
        QCOMPARE(rig.results(id).size(), 20);
        QVERIFY(rig.appRunning());
    }

    // A phone whose app starts its run at once, before the bench reads its log (its log service
    // is slow to answer): the results logged between the launch and the follower's start count
    // like any other.
    void resultsBeforeTheFollowerStartsCount()
    {
        BenchRig rig;
        QVERIFY(rig.startPhones({"pixel7", "galaxy-s21", "oneplus-11"},
                                {"--run-unwatched", "--start-delay-ms", "0", "--logcat-delay-ms", "1500"}));
        QVERIFY(rig.startBench());
        const QStringList phones{"pixel7", "galaxy-s21", "oneplus-11"};
        for (const QString &phone : phones)
            WAIT_FOR(rig, rig.appSaid("my id : " + rig.serial(phone)));
        bool lateReader = false;
        for (const QString &line : rig.simLines()) {
            const QStringList words = line.split(' ');
            if (words.value(0) == "reader-attached" && words.value(2).toInt() > 0)
                lateReader = true;
        }
        QVERIFY2(lateReader, qPrintable(rig.simLines().join('\n')));
        for (const QString &phone : phones) {
            QCOMPARE(rig.results(rig.serial(phone)).size(), 20);
            QVERIFY(rig.appSaid("my debug 1.0"));
        }
        QCOMPARE(rig.records().size(), 3);
    }

    // A phone logging other apps' traffic, whose log stream ends mid-run while it stays plugged
    // (its log daemon restarted): the bench follows the run again by itself, from the run's
    // start, and stores it. The result list is written only when it changed, and the log file
    // says which phone each line is about, and what the tested phone failed.
    void logStreamEndedMidRunIsFollowedAgain()
    {
        BenchRig rig;
        QVERIFY(rig.startPhones({"galaxy-s21", "pixel7"}, {"--chatter", "200"}));
        QVERIFY(rig.startBench());
        const QString id = rig.serial("galaxy-s21");
        const QString other = rig.serial("pixel7");
        WAIT_FOR(rig, rig.simSaid("run-started galaxy-s21") && rig.appSaid("my debug 0.15"));
        rig.simCommand("endlog galaxy-s21");
        WAIT_FOR(rig, rig.simSaid("log-ended galaxy-s21"));
        WAIT_FOR(rig, rig.appSaid("my id : " + id) && rig.appSaid("my id : " + other));
        QVERIFY(rig.appSaid("Log follower ended for device ID: " + id + ", following it again in 500 ms"));
        QCOMPARE(rig.appCount("Launching " + id), 1);
        QCOMPARE(rig.simCount("run-complete galaxy-s21"), 1);
        QCOMPARE(rig.results(id).size(), 20);
        QCOMPARE(rig.results(other).size(), 20);
        QCOMPARE(rig.records().size(), 2);
        // Each phone's 20 results and reset, and the renewed follower's reading of the run again:
        // thousands of reads of other apps' lines write nothing.
        const qsizetype written = rig.appLog().count(QRegularExpression("^test results:", QRegularExpression::MultilineOption));
        QVERIFY2(written > 0 && written <= 3 * 21, qPrintable(QString::number(written)));

        const QString logPath = QDir(rig.benchDir()).filePath("dellivorn-bench.log");
        const QString tested = "[" + id + "] Phone tested: model SM-G991B, IMEI 351234567890128, failed checks: Earpiece, Fingerprint";
        const auto logText = [&] {
            QFile log(logPath);
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        };
        WAIT_FOR(rig, logText().contains(tested));
        QVERIFY(logText().contains("[" + id + "] Log follower ended for device ID: " + id));
        QVERIFY(rig.appSaid("Phone tested: model SM-G991B, IMEI 351234567890128, failed checks: Earpiece, Fingerprint"));
    }

    void killedAdbServerTrackingComesBack()
    {
        BenchRig rig;
        QVERIFY(rig.startPhones({"pixel7", "oneplus-11"}));
        QVERIFY(rig.startBench());
        const QString first = rig.serial("pixel7");
        const QString second = rig.serial("oneplus-11");
        WAIT_FOR(rig, rig.simSaid("run-started pixel7") && rig.simSaid("run-started oneplus-11"));
        QVERIFY(!rig.appSaid("my id : " + first));

        rig.adb({"kill-server"});
        WAIT_FOR(rig, rig.appLog().contains("ADB tracking ended"));
        // The bench's own tracking starts the new server, without the phones; then the test
        // plugs them back in, and their runs start over and complete.
        WAIT_FOR(rig, rig.serverAccepts());
        rig.simCommand("connect pixel7");
        rig.simCommand("connect oneplus-11");
        WAIT_FOR(rig, rig.appSaid("my id : " + first) && rig.appSaid("my id : " + second));
        QCOMPARE(rig.records().size(), 2);
        QCOMPARE(rig.results(first).size(), 20);
        QCOMPARE(rig.results(second).size(), 20);
        QVERIFY(rig.appRunning());
    }
};

QTEST_GUILESS_MAIN(TestBenchEndToEnd)
#include "tst_bench_e2e.moc"
