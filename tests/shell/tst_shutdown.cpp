// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// The application stopped as the system stops it (SIGTERM at logout, SIGINT from a terminal),
// run against the fake adb: it quits normally and leaves none of its adb clients behind.
#include "FakeAdb.h"
#include "TestPaths.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kWaitMs = 60000; // the application starts slowly under the sanitizers

// The process id of the invocation with exactly these arguments, 0 before there is one.
qint64 pidOf(const adbtest::FakeAdb &adb, const QString &arguments)
{
    for (const auto &[pid, invoked] : adb.processes())
        if (invoked == arguments)
            return pid;
    return 0;
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT

private slots:
    void stopSignalEndsEveryAdbClient_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void stopSignalEndsEveryAdbClient()
    {
#ifndef Q_OS_LINUX
        QSKIP("The fake adb and the process checks need Linux");
#endif
        QFETCH(int, signal);
        // First on the search path of this test, and so of the application it starts.
        adbtest::FakeAdb adb;
        QTemporaryDir workingDirectory;
        adb.write(QStringLiteral("devices.txt"), "List of devices attached\nSER1\tdevice\n\n");
        adb.hang(QStringLiteral("SER2"), QStringLiteral("dumpsys battery | grep level"));
        adb.appInstalledAndStarts();
        adb.write(QStringLiteral("logcat/SER1.log"), "01-01 10:00:00.000  1  1 I Bench: dado_hojo\n");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess bench;
        bench.setProcessEnvironment(environment);
        bench.setWorkingDirectory(workingDirectory.path());
        bench.start(testpaths::benchApp(), QStringList());
        QVERIFY(bench.waitForStarted());

        // The tracker and the first phone's follower run; the second phone's battery probe
        // never answers, so a short run is in flight as well.
        QTRY_VERIFY_WITH_TIMEOUT(pidOf(adb, QStringLiteral("-s SER1 logcat")) != 0, kWaitMs);
        adb.write(QStringLiteral("devices.txt"), "List of devices attached\nSER1\tdevice\nSER2\tdevice\n\n");
        QTRY_VERIFY_WITH_TIMEOUT(pidOf(adb, QStringLiteral("-s SER2 shell dumpsys battery | grep level")) != 0,
                                 kWaitMs);
        const QList<qint64> running{pidOf(adb, QStringLiteral("track-devices")),
                                    pidOf(adb, QStringLiteral("-s SER1 logcat")),
                                    pidOf(adb, QStringLiteral("-s SER2 shell dumpsys battery | grep level"))};
        for (const qint64 pid : running)
            QVERIFY(pid != 0 && !adbtest::processGone(pid));

        QElapsedTimer stopping;
        stopping.start();
        QVERIFY(::kill(pid_t(bench.processId()), signal) == 0);
        QVERIFY2(bench.waitForFinished(20000), "the bench did not quit");
        qInfo("The bench quit %lld ms after the signal", stopping.elapsed());

        const QString errors = QString::fromUtf8(bench.readAllStandardError());
        QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
        QCOMPARE(bench.exitCode(), 0);
        // The stop line, last, says which signal it was.
        QVERIFY2(errors.endsWith(QStringLiteral("\nDellivorn Bench stopped: ")
                                 + QString::fromLatin1(signal == SIGINT ? "SIGINT" : "SIGTERM") + u'\n'),
                 qPrintable(errors.right(300)));
        QVERIFY2(!errors.contains(QStringLiteral("Destroyed while process")), qPrintable(errors));
        for (const auto &[pid, arguments] : adb.processes())
            QVERIFY2(adbtest::processGone(pid), qPrintable(arguments + QStringLiteral(" still runs")));
    }

    // Stopped while two phones' completions are under way on a slow disk: the completions
    // get their time, so both records are stored and both results files written, and none is
    // named as lost.
    void completionsUnderWayGetTheirTimeAtExit()
    {
        if (testpaths::slowSyncLibrary().isEmpty())
            QSKIP("The slowed disk needs Linux");
        adbtest::FakeAdb adb;
        QTemporaryDir workingDirectory;
        adb.write(QStringLiteral("devices.txt"), "List of devices attached\nSER1\tdevice\nSER2\tdevice\n\n");
        adb.appInstalledAndStarts();
        QByteArray log = "01-01 10:00:00.000  1  1 I Bench: dado_hojo\n";
        for (int i = 0; i < 20; ++i)
            log += "01-01 10:00:01.000  1  1 I Bench: 0472540764@dellivorn: {\"check" + QByteArray::number(i) + "\":1}\n";
        adb.write(QStringLiteral("logcat.chunk"), "100000");
        adb.write(QStringLiteral("logcat/SER1.log"), log);
        adb.write(QStringLiteral("logcat/SER2.log"), log);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LD_PRELOAD"), testpaths::slowSyncLibrary());
        environment.insert(QStringLiteral("SLOW_SYNC_MS"), QStringLiteral("100"));
        // Under AddressSanitizer its runtime must come first; the preloaded library holds no
        // instrumented code.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        QProcess bench;
        bench.setProcessEnvironment(environment);
        bench.setWorkingDirectory(workingDirectory.path());
        QString errors;
        connect(&bench, &QProcess::readyReadStandardError, this,
                [&] { errors += QString::fromUtf8(bench.readAllStandardError()); });
        bench.start(testpaths::benchApp(), QStringList());
        QVERIFY(bench.waitForStarted());

        // Both runs complete; stopped as soon as both completions have begun.
        QTRY_VERIFY_WITH_TIMEOUT(errors.count(QStringLiteral("\nmy debug\n")) == 2, kWaitMs);
        QVERIFY(::kill(pid_t(bench.processId()), SIGTERM) == 0);
        QVERIFY2(bench.waitForFinished(20000), "the bench did not quit");
        errors += QString::fromUtf8(bench.readAllStandardError());
        QCOMPARE(bench.exitCode(), 0);

        QVERIFY2(!errors.contains(QStringLiteral("not stored at exit")), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("not written at exit")), qPrintable(errors));
        QCOMPARE(errors.count(QStringLiteral("\nJSON file updated: logcat_results_")), 2);
        for (const QString &id : {QStringLiteral("SER1"), QStringLiteral("SER2")})
            QVERIFY(QFileInfo(workingDirectory.filePath(QStringLiteral("logcat_results_%1.json").arg(id))).size() > 0);
        QVERIFY(QFileInfo(workingDirectory.filePath(QStringLiteral("databases/new_databasev2.db"))).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
