// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbTestSupport.h"
#include "HomePageState.h"
#include "LogCat.h"
#include "ProbeParsing.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

using testing::consoleLines;

namespace {

constexpr int kWaitMs = 15000;

QStringList linesStartingWith(const QString &prefix)
{
    QStringList found;
    for (const QString &line : consoleLines())
        if (line.startsWith(prefix))
            found.append(line);
    return found;
}

// The page's own launch lines ("Launching SER1"), not the launcher's "Launching app...".
QStringList launches()
{
    QStringList found;
    for (const QString &line : consoleLines())
        if (line.startsWith(QStringLiteral("Launching ")) && line != QStringLiteral("Launching app..."))
            found.append(line);
    return found;
}

// The fake adb with a phone listing that the test changes while the page tracks it.
class Bench {
public:
    explicit Bench(const adb::RunLimits &limits = adb::RunLimits()) : state(timings(limits))
    {
        adb.answer(QStringLiteral("*"), QStringLiteral("pm list packages com.orbelquantex.dellivorn"), 0,
                   QStringLiteral("package:com.orbelquantex.dellivorn\n"));
        adb.answer(QStringLiteral("*"),
                   QStringLiteral("am start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest"),
                   0, QStringLiteral("Starting: Intent"));
        list({});
    }
    ~Bench()
    {
        // Lets the card followers of the fake adb end.
        adb.write(QStringLiteral("logcat.stop"), "");
    }

    // Lines like "SER1\tdevice", under the listing's header.
    void list(const QStringList &deviceLines)
    {
        QByteArray text = "List of devices attached\n";
        for (const QString &line : deviceLines)
            text += line.toUtf8() + '\n';
        adb.write(QStringLiteral("devices.txt"), text + '\n');
    }
    int invocationsOf(const QString &arguments) const { return int(adb.invocations().count(arguments)); }

    // Short restart pauses, so a tracker that ended is back at once.
    static BenchTimings timings(const adb::RunLimits &limits)
    {
        BenchTimings timings;
        timings.run = limits;
        timings.restarts = TrackingBackoff(50, 400);
        return timings;
    }

    adbtest::FakeAdb adb;
    HomePageState state;
};

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT

private slots:
    void init() { testing::captureConsole(); }
    void cleanup() { console::setSink(nullptr); }

    void columnsForWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("0") << 0.0 << 1;
        QTest::newRow("599") << 599.0 << 1;
        QTest::newRow("599.9") << 599.9 << 1;
        QTest::newRow("600") << 600.0 << 2;
        QTest::newRow("1199.5") << 1199.5 << 2;
        QTest::newRow("1200") << 1200.0 << 3;
        QTest::newRow("3000") << 3000.0 << 3;
    }

    void columnsForWidth()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(HomePageState::columnsForWidth(width), columns);
    }

    void noDeviceKeepsTheWaitingView()
    {
        Bench bench;
        bench.adb.write(QStringLiteral("track.stderr"), "* daemon started successfully\n");
        QSignalSpy refreshed(&bench.state, &HomePageState::refreshFinished);
        bench.state.start();
        QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() >= 1, kWaitMs);
        QVERIFY(!bench.state.hasDevices());
        QVERIFY(launches().isEmpty());
        // Standard error is a pipe of its own: it may be read after the first refresh.
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith("ADB Error: "),
                                  QStringList{"ADB Error: * daemon started successfully\n"}, kWaitMs);
        QCOMPARE(bench.invocationsOf("track-devices"), 1);
    }

    // Plug, add a second phone, unplug and replug: each phone is launched when it arrives,
    // and its card stays the same while it stays connected.
    void phonesComeAndGo()
    {
        Bench bench;
        bench.state.start();
        QTRY_VERIFY_WITH_TIMEOUT(bench.invocationsOf("devices") >= 1, kWaitMs);

        bench.list({"SER1\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        QCOMPARE(launches(), QStringList{"Launching SER1"});
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith("Command result: "),
                                  QStringList{"Command result: Starting: Intent"}, kWaitMs);
        const DeviceCardState *first = bench.state.devices()->cardFor("SER1");
        QCOMPARE(first->properties().keys().last(), QStringLiteral("id"));
        QCOMPARE(first->properties().keys().size(), 10);

        bench.list({"SER1\tdevice", "SER2\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"SER1", "SER2"}), kWaitMs);
        QCOMPARE(launches(), (QStringList{"Launching SER1", "Launching SER2"}));
        QCOMPARE(bench.state.devices()->cardFor("SER1"), first);

        bench.list({"SER2\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER2"}, kWaitMs);
        QCOMPARE(bench.state.launchedDevices(), QSet<QString>{"SER2"});

        bench.list({"SER2\tdevice", "SER1\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"SER2", "SER1"}), kWaitMs);
        QCOMPARE(launches(),
                 (QStringList{"Launching SER1", "Launching SER2", "Launching SER1"}));
    }

    // A phone that has not accepted the debugging key is shown, and launched once it has.
    void launchWaitsUntilThePhoneIsReady()
    {
        Bench bench;
        bench.list({"SER3\tunauthorized"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER3"}, kWaitMs);
        QVERIFY(launches().isEmpty());
        QVERIFY(bench.state.launchedDevices().isEmpty());
        const DeviceCardState *card = bench.state.devices()->cardFor("SER3");

        bench.list({"SER3\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(launches(), QStringList{"Launching SER3"}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.launchedDevices(), QSet<QString>{"SER3"}, kWaitMs);
        QCOMPARE(bench.state.devices()->cardFor("SER3"), card);

        // Dropping back to offline and returning is the same phone: no second launch.
        bench.list({"SER3\toffline"});
        QSignalSpy refreshed(&bench.state, &HomePageState::refreshFinished);
        QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() >= 1, kWaitMs);
        bench.list({"SER3\tdevice"});
        QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() >= 2, kWaitMs);
        QCOMPARE(launches(), QStringList{"Launching SER3"});
    }

    // A phone that never answers one probe holds its refresh up only for that probe's limit:
    // the probe gives "", the refresh ends, and a phone plugged in later is served.
    void probeThatNeverAnswersDoesNotStopTheBench()
    {
        Bench bench(adbtest::shortLimits(std::chrono::milliseconds(300), std::chrono::milliseconds(300)));
        const QString battery = QStringLiteral("dumpsys battery | grep level");
        bench.adb.hang(QStringLiteral("SER1"), battery);
        bench.adb.answer(QStringLiteral("*"), battery, 0, QStringLiteral("  level: 85\n"));
        bench.list({"SER1\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        QCOMPARE(bench.state.devices()->cardFor("SER1")->properties().value("batterylevel"), QString());

        bench.list({"SER1\tdevice", "SER2\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"SER1", "SER2"}), kWaitMs);
        QCOMPARE(bench.state.devices()->cardFor("SER2")->properties().value("batterylevel"),
                 QStringLiteral("level: 85"));
        QTRY_COMPARE_WITH_TIMEOUT(launches(), (QStringList{"Launching SER1", "Launching SER2"}), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith("Command result: "),
                                  (QStringList{"Command result: Starting: Intent", "Command result: Starting: Intent"}),
                                  kWaitMs);
        // Every refresh probes SER1 again, and each of its battery probes is ended the same way.
        const QStringList timedOut = linesStartingWith("ADB command timed out");
        QVERIFY(timedOut.size() >= 2);
        for (const QString &line : timedOut)
            QCOMPARE(line, QStringLiteral("ADB command timed out after 0.3 s: adb -s SER1 shell ") + battery);
    }

    // A phone on which every command hangs, listed first, ahead of three healthy phones: its
    // probe stops at the first command that runs out its limit, so the healthy phones are
    // probed and launched in the same refresh; it is still listed, shown and launched. From
    // then on it is suspect: each later refresh asks it one command with the short limit, so a
    // phone plugged in later is served at once.
    void wedgedPhoneListedFirstHoldsNoOneUp()
    {
        adb::RunLimits shortLimits;
        shortLimits.command = std::chrono::milliseconds(1500);
        shortLimits.install = std::chrono::milliseconds(1500);
        shortLimits.suspect = std::chrono::milliseconds(300);
        Bench bench(shortLimits);
        bench.adb.wedge({"WEDGED"});
        bench.list({"WEDGED\tdevice", "H1\tdevice", "H2\tdevice", "H3\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"WEDGED", "H1", "H2", "H3"}), kWaitMs);
        QCOMPARE(launches(), (QStringList{"Launching WEDGED", "Launching H1", "Launching H2", "Launching H3"}));
        const DeviceCardState *wedged = bench.state.devices()->cardFor("WEDGED");
        QCOMPARE(wedged->properties().value("ram"), QStringLiteral("Unknown"));
        QCOMPARE(wedged->properties().value("mdm_status"), QStringLiteral("false"));

        bench.list({"WEDGED\tdevice", "H1\tdevice", "H2\tdevice", "H3\tdevice", "H4\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"WEDGED", "H1", "H2", "H3", "H4"}),
                                  kWaitMs);
        QCOMPARE(launches().last(), QStringLiteral("Launching H4"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.state.refreshRunning(), kWaitMs);

        // Only the first probe command was ever asked of it, once per refresh: the first
        // timed out after the command limit, every later one after the suspect limit.
        const QString model = QStringLiteral("getprop ro.product.model");
        const QStringList asked = bench.adb.invocations().filter(QRegularExpression("^-s WEDGED shell (getprop|service|dpm|dumpsys|cat|df|date)"));
        QVERIFY(asked.size() >= 2);
        for (const QString &invocation : asked)
            QCOMPARE(invocation, "-s WEDGED shell " + model);
        const QStringList probeTimeouts = linesStartingWith("ADB command timed out").filter("shell " + model);
        QCOMPARE(probeTimeouts.size(), asked.size());
        QCOMPARE(probeTimeouts.first(), "ADB command timed out after 1.5 s: adb -s WEDGED shell " + model);
        for (const QString &line : probeTimeouts.mid(1))
            QCOMPARE(line, "ADB command timed out after 0.3 s: adb -s WEDGED shell " + model);

        // End what the test started: the wedged phone's log follower never ends by itself, and
        // its launch gives up only once its install has run out its limit.
        QTRY_VERIFY_WITH_TIMEOUT(!linesStartingWith("Command result: Installation failed").isEmpty(), kWaitMs);
        for (const qint64 pid : bench.adb.pids(QStringLiteral("-s WEDGED logcat")))
            ::kill(pid_t(pid), SIGKILL);
        bench.adb.write(QStringLiteral("logcat.stop"), "");
        QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(), 0, kWaitMs);
    }

    // A card counts only the run launched for it. The phone's clock read just before the
    // launch is where its follower starts reading ("logcat -T"): an earlier run still in the
    // phone's log is not counted, while results logged after the launch, before the follower
    // started, are.
    void cardCountsOnlyTheRunLaunchedForIt_data()
    {
        QTest::addColumn<int>("oldResults");
        QTest::addColumn<int>("newResults");
        QTest::addColumn<double>("progress");
        QTest::newRow("first plug: the run's results before the follower count")
                << 0 << 19 << 0.95;
        QTest::newRow("re-test: a complete earlier run is still in the log") << 20 << 10 << 0.5;
    }

    void cardCountsOnlyTheRunLaunchedForIt()
    {
        QFETCH(int, oldResults);
        QFETCH(int, newResults);
        QFETCH(double, progress);
        Bench bench;
        bench.adb.answer(QStringLiteral("*"), adb::kPhoneTimeCommand, 0, QStringLiteral("12-17 10:05:00\n"));
        QByteArray log = "12-17 09:59:59.000  1  1 I Bench: dado_hojo\n";
        for (int i = 0; i < oldResults; ++i)
            log += "12-17 10:00:01.000  1  1 I Bench: 0472540764@dellivorn: {\"old" + QByteArray::number(i) + "\":0}\n";
        log += "12-17 10:05:00.000  1  1 I Bench: dado_hojo\n";
        for (int i = 0; i < newResults; ++i)
            log += "12-17 10:05:01.000  1  1 I Bench: 0472540764@dellivorn: {\"check" + QByteArray::number(i) + "\":1}\n";
        bench.adb.write(QStringLiteral("logcat/SER1.log"), log);
        bench.list({"SER1\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        const DeviceCardState *card = bench.state.devices()->cardFor("SER1");
        QTRY_COMPARE_WITH_TIMEOUT(card->progress(), progress, kWaitMs);
        QVERIFY(!card->complete());
        QCOMPARE(LogCat::runStart("SER1"), QStringLiteral("12-17 10:05:00.000"));
        QCOMPARE(bench.invocationsOf("-s SER1 logcat -T 12-17 10:05:00.000"), 1);
        const std::shared_ptr<TestResultList> results = LogCat::testResults.value("SER1");
        QVERIFY(results);
        QCOMPARE(int(results->size()), newResults);
        for (const TestResult &result : *results)
            QVERIFY(QString::fromStdString(result.begin().key()).startsWith("check"));
    }

    // A phone that does not tell its time is followed from the start of its log, as before.
    void phoneWithoutClockIsFollowedFromTheStart()
    {
        Bench bench;
        bench.adb.write(QStringLiteral("logcat/SER1.log"),
                        "12-17 10:00:01.000  1  1 I Bench: 0472540764@dellivorn: {\"a\":1}\n");
        bench.list({"SER1\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->cardFor("SER1")->progress(), 0.05, kWaitMs);
        QCOMPARE(bench.invocationsOf("-s SER1 logcat"), 1);
        QCOMPARE(LogCat::runStart("SER1"), QString());
    }

    // Requests that arrive while a refresh runs collapse into one refresh after it.
    void refreshesDoNotOverlap()
    {
        Bench bench;
        bench.list({"SER1\tdevice"});
        QSignalSpy refreshed(&bench.state, &HomePageState::refreshFinished);
        for (int i = 0; i < 5; ++i)
            bench.state.requestRefresh();
        QVERIFY(bench.state.refreshRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!bench.state.refreshRunning(), kWaitMs);
        QCOMPARE(refreshed.count(), 2);
        QCOMPARE(bench.invocationsOf("devices"), 2);
        QCOMPARE(launches(), QStringList{"Launching SER1"});
    }

    // A listing that cannot run ends its refresh: the last list stays on screen.
    void failedListingKeepsTheLastList()
    {
        Bench bench;
        bench.list({"SER1\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);

        QSignalSpy failed(&bench.state, &HomePageState::refreshFailed);
        {
            adbtest::NoAdbOnPath noAdb;
            bench.list({"SER1\tdevice", "SER2\tdevice"});
            QTRY_VERIFY_WITH_TIMEOUT(failed.count() >= 1, kWaitMs);
        }
        QCOMPARE(bench.state.devices()->ids(), QStringList{"SER1"});
        // The start error itself is the line; the page adds no text of its own.
        QVERIFY(consoleLines().contains(QStringLiteral("execvp: No such file or directory")));
        QCOMPARE(launches(), QStringList{"Launching SER1"});
    }

    // adb ends track-devices when its server is killed: tracking starts again by itself.
    void trackingEndedIsRestarted()
    {
        Bench bench;
        QSignalSpy started(&bench.state, &HomePageState::trackingStarted);
        bench.state.start();
        QTRY_VERIFY_WITH_TIMEOUT(started.count() == 1 && bench.invocationsOf("devices") >= 1, kWaitMs);

        bench.adb.write(QStringLiteral("track.stop"), "");
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, kWaitMs);
        QCOMPARE(linesStartingWith("ADB tracking ended"),
                 QStringList{"ADB tracking ended, restarting in 50 ms"});
        QCOMPARE(bench.invocationsOf("track-devices"), 2);

        bench.list({"SER1\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
    }

    // A card whose log follower ended before its run completed (the adb server went away, or
    // the phone was not authorised yet) is renewed at the next refresh; the new follower reads
    // the log buffer again, so the progress made so far comes back.
    void cardWhoseFollowerEndedIsRenewed()
    {
        Bench bench;
        QByteArray log = "01-01 10:00:00.000  1  1 I Bench: dado_hojo\n";
        for (int i = 0; i < 4; ++i)
            log += "01-01 10:00:01.000  1  1 I Bench: 0472540764@dellivorn: {\"check" + QByteArray::number(i)
                   + "\":1}\n";
        bench.adb.write(QStringLiteral("logcat/SER1.log"), log);
        bench.state.start();
        bench.list({"SER1\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        QPointer<DeviceCardState> first = bench.state.devices()->cardFor("SER1");
        QTRY_COMPARE_WITH_TIMEOUT(first->progress(), 0.2, kWaitMs);

        bench.adb.write(QStringLiteral("logcat.stop"), "");
        QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(QStringLiteral("SER1")), 0, kWaitMs);
        QFile::remove(bench.adb.path(QStringLiteral("logcat.stop")));

        bench.list({"SER1\tdevice", "SER2\tunauthorized"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"SER1", "SER2"}), kWaitMs);
        // A refresh that ran while the followers were down may have renewed the card already
        // (its follower then ended at once too); the refresh after that renews it for good.
        QTRY_VERIFY_WITH_TIMEOUT(LogCat::runningFollowers(QStringLiteral("SER1")) == 1
                                         && bench.state.devices()->cardFor("SER1")->progress() == 0.2,
                                 kWaitMs);
        QVERIFY(first.isNull());
        const QStringList renewals = linesStartingWith("Log follower ended");
        QVERIFY(!renewals.isEmpty());
        for (const QString &line : renewals)
            QCOMPARE(line, QStringLiteral("Log follower ended for device ID: SER1, following it again"));
    }

    // Without adb every attempt writes one line, and the pauses between attempts grow.
    void missingAdbIsRetriedWithGrowingPauses()
    {
        adbtest::NoAdbOnPath noAdb;
        BenchTimings timings;
        timings.restarts = TrackingBackoff(20, 80);
        HomePageState state(timings);
        QSignalSpy stopped(&state, &HomePageState::trackingStopped);
        state.start();
        QTRY_VERIFY_WITH_TIMEOUT(stopped.count() >= 4, kWaitMs);
        QList<int> delays;
        for (const auto &arguments : stopped)
            delays.append(arguments.at(0).toInt());
        QCOMPARE(delays.mid(0, 4), (QList<int>{20, 40, 80, 80}));
        const QStringList failures = linesStartingWith("Failed to start adb process: ");
        QVERIFY(failures.size() >= 4);
        QCOMPARE(failures.size(), int(stopped.count()));
        QVERIFY(!state.hasDevices());
    }
};

QTEST_MAIN(TestHomePage)

#include "tst_homepage.moc"
