// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbTestSupport.h"
#include "ChildProcesses.h"
#include "ProcessRunner.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using adbtest::FakeAdb;
using namespace std::chrono_literals;

// Stopping the bench: every adb client it started is ended at once, and none starts after.
// (Stopping cannot be undone, so this runs in an executable of its own.)
class TestChildProcesses : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        testing::captureConsole();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Destroyed while process")));
    }
    void cleanup() { console::setSink(nullptr); }

    void stoppingEndsEveryClientAndStartsNoMore();
};

void TestChildProcesses::stoppingEndsEveryClientAndStartsNoMore()
{
    FakeAdb fake;
    fake.write(QStringLiteral("devices.txt"), "List of devices attached\nR58N\tdevice\n\n");
    fake.hang(QStringLiteral("R58N"), QStringLiteral("dumpsys battery | grep level"));

    // A follower and the tracker, which run until adb ends them, and a short run in flight
    // with a limit far away.
    adb::StreamingProcess follower({QStringLiteral("-s"), QStringLiteral("R58N"), QStringLiteral("logcat")});
    adb::StreamingProcess tracker({QStringLiteral("track-devices")});
    QSignalSpy followerEnded(&follower, &adb::StreamingProcess::finished);
    QSignalSpy trackerEnded(&tracker, &adb::StreamingProcess::finished);
    follower.start();
    tracker.start();

    std::optional<adb::ProcessResult> probe;
    const QStringList probeArguments{"-s", "R58N", "shell", "dumpsys battery | grep level"};
    auto runProbe = [&]() -> QCoro::Task<> { probe = co_await adb::runAdb(probeArguments, 60s); };
    QCoro::Task<> running = runProbe();

    QTRY_COMPARE_WITH_TIMEOUT(fake.pids().size(), 3, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(follower.isRunning() && tracker.isRunning(), 15000);
    const QList<qint64> pids = fake.pids();

    QCOMPARE(adb::childprocesses::endAll(1s), 3);

    QVERIFY(adb::childprocesses::stopping());
    QVERIFY(!follower.isRunning());
    QVERIFY(!tracker.isRunning());
    QCOMPARE(followerEnded.count(), 1);
    QCOMPARE(trackerEnded.count(), 1);
    for (const qint64 pid : pids)
        QVERIFY2(adbtest::processGone(pid), qPrintable(QString::number(pid)));
    // The run in flight counts as failed.
    QTRY_VERIFY_WITH_TIMEOUT(probe.has_value(), 15000);
    QCOMPARE(probe->exitCode, -1);

    // Nothing starts any more: a run fails at once, a long-running process reports it.
    const QStringList listing{QStringLiteral("devices")};
    std::optional<adb::ProcessResult> late;
    auto runLate = [&]() -> QCoro::Task<> { late = co_await adb::runAdb(listing, 60s); };
    QCoro::Task<> lateRun = runLate();
    QVERIFY(late.has_value());
    QCOMPARE(late->exitCode, -1);
    adb::StreamingProcess again({QStringLiteral("track-devices")});
    QSignalSpy refused(&again, &adb::StreamingProcess::startFailed);
    again.start();
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 15000);
    QCOMPARE(refused.at(0).at(0).toString(), QStringLiteral("The bench is stopping"));
    QCOMPARE(fake.pids().size(), 3);
    QVERIFY(testing::consoleLines().isEmpty());
}

QTEST_GUILESS_MAIN(TestChildProcesses)
#include "tst_childprocesses.moc"
