// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbTestSupport.h"
#include "HomePageState.h"
#include "LogCat.h"
#include "ProbeParsing.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// A phone's run as its log holds it: the reset marker at the run's start, then the results.
QByteArray runLog(int results, int from = 0)
{
    QByteArray log = from == 0 ? "12-17 10:05:00.000  1  1 I Bench: dado_hojo\n" : "";
    for (int i = from; i < results; ++i)
        log += "12-17 10:05:01.000  1  1 I Bench: 0472540764@dellivorn: {\"check" + QByteArray::number(i) + "\":"
                + (i == 3 ? "0" : "1") + "}\n";
    return log;
}

QSet<QString> launchSet()
{
    const QStringList found = launches();
    return QSet<QString>(found.cbegin(), found.cend());
}

// The fake adb with a phone listing that the test changes while the page tracks it.
class Bench {
public:
    explicit Bench(const adb::RunLimits &limits = adb::RunLimits()) : state(timings(limits))
    {
        adb.appInstalledAndStarts();
        list({});
    }
    ~Bench()
    {
        // Every launch reports before the next test reads the console.
        [[maybe_unused]] const bool reported = QTest::qWaitFor([] {
            return launches().size()
                    <= linesStartingWith("Command result: ").size() + linesStartingWith("Error: ").size();
        }, kWaitMs);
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
        timings.restarts = RestartBackoff(50, 400);
        timings.followerRenewals = RestartBackoff(50, 400);
        return timings;
    }

    adbtest::FakeAdb adb;
    HomePageState state;
};

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT

private slots:
    // Runs that complete store their records and results files in a folder of the test's own,
    // and a home of the test's own holds the Downloads folder the bench looks in for the
    // companion app's file, which holds the file only when a case puts it there.
    void initTestCase()
    {
        QVERIFY(m_workDir.isValid() && QDir::setCurrent(m_workDir.path()));
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Downloads")));
    }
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
        QSignalSpy reported(&bench.state, &HomePageState::reportHandled);
        bench.state.start();
        QTRY_VERIFY_WITH_TIMEOUT(reported.count() >= 1, kWaitMs);
        QVERIFY(!bench.state.hasDevices());
        QVERIFY(launches().isEmpty());
        // Standard error is a pipe of its own: it may be read after the first report.
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith("ADB Error: "),
                                  QStringList{"ADB Error: * daemon started successfully\n"}, kWaitMs);
        QCOMPARE(bench.invocationsOf("track-devices"), 1);
        // The tracker's report is the picture: nothing is listed besides.
        QCOMPARE(bench.invocationsOf("devices"), 0);
    }

    // Plug, add a second phone, unplug and replug: each phone is probed and launched when it
    // arrives, a phone already shown is not probed again, and its card stays the same while it
    // stays connected.
    void phonesComeAndGo()
    {
        Bench bench;
        QSignalSpy reported(&bench.state, &HomePageState::reportHandled);
        bench.state.start();
        QTRY_VERIFY_WITH_TIMEOUT(reported.count() >= 1, kWaitMs);

        bench.list({"SER1\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(launches(), QStringList{"Launching SER1"}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith("Command result: "),
                                  QStringList{"Command result: Starting: Intent"}, kWaitMs);
        const DeviceCardState *first = bench.state.devices()->cardFor("SER1");
        QCOMPARE(first->properties().keys().last(), QStringLiteral("id"));
        QCOMPARE(first->properties().keys().size(), 10);

        bench.list({"SER1\tdevice", "SER2\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"SER1", "SER2"}), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(launches(), (QStringList{"Launching SER1", "Launching SER2"}), kWaitMs);
        QCOMPARE(bench.state.devices()->cardFor("SER1"), first);
        QCOMPARE(bench.invocationsOf("-s SER1 shell getprop ro.product.model"), 1);

        bench.list({"SER2\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER2"}, kWaitMs);
        QCOMPARE(bench.state.launchedDevices(), QSet<QString>{"SER2"});

        bench.list({"SER2\tdevice", "SER1\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"SER2", "SER1"}), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(launches(),
                                  (QStringList{"Launching SER1", "Launching SER2", "Launching SER1"}), kWaitMs);
        QCOMPARE(bench.invocationsOf("-s SER1 shell getprop ro.product.model"), 2);
        QCOMPARE(bench.invocationsOf("-s SER2 shell getprop ro.product.model"), 1);
    }

    // A phone that has not accepted the debugging key is shown, follows nothing, and is
    // launched once it is ready. Every later change of its state is a new start: offline and
    // back to ready is launched again.
    void launchWaitsUntilThePhoneIsReady()
    {
        Bench bench;
        bench.list({"SER3\tunauthorized"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER3"}, kWaitMs);
        QVERIFY(launches().isEmpty());
        QVERIFY(bench.state.launchedDevices().isEmpty());
        const DeviceCardState *card = bench.state.devices()->cardFor("SER3");
        QCOMPARE(card->followedId(), QString());
        QCOMPARE(bench.invocationsOf("-s SER3 logcat"), 0);

        bench.list({"SER3\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(launches(), QStringList{"Launching SER3"}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.launchedDevices(), QSet<QString>{"SER3"}, kWaitMs);
        QCOMPARE(bench.state.devices()->cardFor("SER3"), card);
        QVERIFY(card->runUnderWay());

        bench.list({"SER3\toffline"});
        QTRY_VERIFY_WITH_TIMEOUT(bench.state.launchedDevices().isEmpty(), kWaitMs);
        QVERIFY(!card->runUnderWay());
        bench.list({"SER3\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(launches(), (QStringList{"Launching SER3", "Launching SER3"}), kWaitMs);
        QCOMPARE(bench.state.devices()->cardFor("SER3"), card);
        QVERIFY(card->runUnderWay());
    }

    // Every return of a phone is a new run: whether it was gone between two reports that
    // arrive in one read, came back through "offline", or only went offline, it is probed
    // and launched again, and its card counts the new run afresh, never the earlier one.
    void everyReturnIsLaunchedAndCountedAfresh_data()
    {
        QTest::addColumn<QByteArray>("away");
        QTest::newRow("gone and back within one read") << QByteArray("0000" "000c" "SER1\tdevice\n");
        QTest::newRow("back through offline") << QByteArray("0000" "000d" "SER1\toffline\n" "000c" "SER1\tdevice\n");
        QTest::newRow("offline, never gone") << QByteArray("000d" "SER1\toffline\n" "000c" "SER1\tdevice\n");
    }

    void everyReturnIsLaunchedAndCountedAfresh()
    {
        QFETCH(QByteArray, away);
        Bench bench;
        bench.adb.answer(QStringLiteral("*"), adb::kPhoneTimeCommand, 0, QStringLiteral("12-17 10:00:00\n"));
        QByteArray log = "12-17 09:59:59.000  1  1 I Bench: dado_hojo\n";
        for (int i = 0; i < 12; ++i)
            log += "12-17 10:00:01.000  1  1 I Bench: 0472540764@dellivorn: {\"first" + QByteArray::number(i) + "\":1}\n";
        bench.adb.write(QStringLiteral("logcat/SER1.log"), log);
        bench.list({"SER1\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        DeviceCardState *card = bench.state.devices()->cardFor("SER1");
        QTRY_COMPARE_WITH_TIMEOUT(card->progress(), 0.6, kWaitMs);

        // The phone's second run is logged after its clock has moved on; the follower of the
        // first run has read the log by then and sees nothing of it.
        bench.adb.clearAnswers();
        bench.adb.answer(QStringLiteral("*"), QStringLiteral("pm list packages com.orbelquantex.dellivorn"), 0,
                         QStringLiteral("package:com.orbelquantex.dellivorn\n"));
        bench.adb.answer(QStringLiteral("*"),
                         QStringLiteral("am start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest"),
                         0, QStringLiteral("Starting: Intent"));
        bench.adb.answer(QStringLiteral("*"), adb::kPhoneTimeCommand, 0, QStringLiteral("12-17 10:05:00\n"));
        log += "12-17 10:05:00.000  1  1 I Bench: dado_hojo\n";
        for (int i = 0; i < 3; ++i)
            log += "12-17 10:05:01.000  1  1 I Bench: 0472540764@dellivorn: {\"second" + QByteArray::number(i) + "\":1}\n";
        bench.adb.write(QStringLiteral("logcat/SER1.log"), log);

        bench.adb.write(QStringLiteral("track.inject"), away);
        QTRY_COMPARE_WITH_TIMEOUT(launches(), (QStringList{"Launching SER1", "Launching SER1"}), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        card = bench.state.devices()->cardFor("SER1");
        QTRY_COMPARE_WITH_TIMEOUT(card->progress(), 0.15, kWaitMs);
        QCOMPARE(bench.invocationsOf("-s SER1 logcat -T 12-17 10:05:00.000"), 1);
        // Nothing of the first run counts any more: not on the card, not in what is written.
        const std::shared_ptr<TestResultList> results = LogCat::testResults.value("SER1");
        QVERIFY(results);
        QCOMPARE(int(results->size()), 3);
        for (const TestResult &result : *results)
            QVERIFY(QString::fromStdString(result.begin().key()).startsWith("second"));
        QVERIFY(!consoleLines().contains(QStringLiteral("my debug")));
    }

    // A phone that passes through "offline" before it is ready gets a card that counts
    // nothing: an earlier, complete run still in its log never completes it.
    void phoneNotLaunchedYetCountsNothing()
    {
        Bench bench;
        bench.adb.answer(QStringLiteral("*"), adb::kPhoneTimeCommand, 0, QStringLiteral("12-17 10:05:00\n"));
        QByteArray log = "12-17 09:00:00.000  1  1 I Bench: dado_hojo\n";
        for (int i = 0; i < 20; ++i)
            log += "12-17 09:00:01.000  1  1 I Bench: 0472540764@dellivorn: {\"old" + QByteArray::number(i) + "\":0}\n";
        log += "12-17 10:05:00.000  1  1 I Bench: dado_hojo\n";
        for (int i = 0; i < 5; ++i)
            log += "12-17 10:05:01.000  1  1 I Bench: 0472540764@dellivorn: {\"check" + QByteArray::number(i) + "\":1}\n";
        bench.adb.write(QStringLiteral("logcat/SER1.log"), log);
        bench.list({"SER1\toffline"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        QTest::qWait(300);
        const DeviceCardState *card = bench.state.devices()->cardFor("SER1");
        QCOMPARE(card->progress(), 0.0);
        QCOMPARE(bench.invocationsOf("-s SER1 logcat"), 0);

        bench.list({"SER1\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(card->progress(), 0.25, kWaitMs);
        QCOMPARE(bench.state.devices()->cardFor("SER1"), card);
        QVERIFY(!card->complete());
        QVERIFY(!consoleLines().contains(QStringLiteral("my debug")));
    }

    // Phones are probed at the same time: a phone whose probe is slow holds up no other
    // phone's card or launch, each card appears where adb lists its phone, and one phone's
    // probe lines stay together on the console.
    void slowProbeHoldsUpNoOtherPhone()
    {
        Bench bench(adbtest::shortLimits(std::chrono::milliseconds(4000), std::chrono::milliseconds(4000)));
        bench.adb.hang(QStringLiteral("SLOW"), QStringLiteral("dumpsys battery | grep level"));
        bench.list({"SLOW\tdevice"});
        bench.state.start();
        QTRY_VERIFY_WITH_TIMEOUT(bench.adb.invocations().contains("-s SLOW shell dumpsys battery | grep level"),
                                 kWaitMs);
        bench.list({"SLOW\tdevice", "FAST\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"FAST"}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(launches(), QStringList{"Launching FAST"}, kWaitMs);
        QVERIFY(!bench.state.idle()); // SLOW's probe still runs

        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"SLOW", "FAST"}), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(launches(), (QStringList{"Launching FAST", "Launching SLOW"}), kWaitMs);

        const QStringList probeLines{"Checking MDM Status...", "Device Owner: Not Found", "Active Admins: Not Found",
                                     "Managed Profiles: Not Found"};
        QStringList seen;
        for (const QString &line : consoleLines())
            if (line.startsWith("Checking MDM") || line.startsWith("Device Owner") || line.startsWith("Active Admins")
                || line.startsWith("Managed Profiles") || line.startsWith("ADB command timed out"))
                seen.append(line);
        QCOMPARE(seen, probeLines + probeLines
                         + QStringList{"ADB command timed out after 4 s: adb -s SLOW shell dumpsys battery | grep level"});
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith("Command result: ").size(), 2, kWaitMs);
    }

    // A phone that never answers one probe command is held up only for that command's limit:
    // the command gives "", the probe ends, and a phone plugged in later is served.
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
        // SER1 is probed once, when it came; SER2's arrival does not probe it again.
        QCOMPARE(linesStartingWith("ADB command timed out"),
                 QStringList{QStringLiteral("ADB command timed out after 0.3 s: adb -s SER1 shell ") + battery});
    }

    // A phone on which every command hangs, listed first, ahead of three healthy phones: its
    // probe stops at the first command that runs out its limit, while the healthy phones are
    // probed and launched; it is still listed, shown and launched. A phone plugged in later is
    // served at once.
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
        // The healthy phones need not wait for the wedged one's probe.
        QTRY_COMPARE_WITH_TIMEOUT(launchSet(),
                                  (QSet<QString>{"Launching WEDGED", "Launching H1", "Launching H2", "Launching H3"}),
                                  kWaitMs);
        const DeviceCardState *wedged = bench.state.devices()->cardFor("WEDGED");
        QCOMPARE(wedged->properties().value("ram"), QStringLiteral("Unknown"));
        QCOMPARE(wedged->properties().value("mdm_status"), QStringLiteral("false"));

        bench.list({"WEDGED\tdevice", "H1\tdevice", "H2\tdevice", "H3\tdevice", "H4\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"WEDGED", "H1", "H2", "H3", "H4"}),
                                  kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(launches().last(), QStringLiteral("Launching H4"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(bench.state.idle(), kWaitMs);

        // Only the first probe command was ever asked of it, and only once: H4's arrival does
        // not probe the phones already shown.
        const QString model = QStringLiteral("getprop ro.product.model");
        const QStringList asked = bench.adb.invocations().filter(QRegularExpression("^-s WEDGED shell (getprop|service|dpm|dumpsys|cat|df|date)"));
        QCOMPARE(asked, QStringList{"-s WEDGED shell " + model});
        QCOMPARE(linesStartingWith("ADB command timed out").filter("shell " + model),
                 QStringList{"ADB command timed out after 1.5 s: adb -s WEDGED shell " + model});

        // End what the test started: the wedged phone's log follower never ends by itself (and
        // would be renewed if it did), and its launch gives up only once its install has run
        // out its limit. Unplugged, the phones' sessions end their followers.
        QTRY_VERIFY_WITH_TIMEOUT(!linesStartingWith("Command result: Installation failed").isEmpty(), kWaitMs);
        bench.list({});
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

    // Output of the tracker that is not a report: the listing says which phones are there.
    void malformedReportIsReplacedByTheListing()
    {
        Bench bench;
        QSignalSpy reported(&bench.state, &HomePageState::reportHandled);
        bench.state.start();
        QTRY_VERIFY_WITH_TIMEOUT(reported.count() >= 1, kWaitMs);
        bench.adb.write(QStringLiteral("devices.txt"), "List of devices attached\nSER1\tdevice\n\n");
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        const int listingsBefore = bench.invocationsOf("devices");

        bench.list({"SER1\tdevice", "SER2\tdevice"});
        bench.adb.write(QStringLiteral("track.inject"), "zz!!");
        QTRY_VERIFY_WITH_TIMEOUT(bench.invocationsOf("devices") > listingsBefore, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"SER1", "SER2"}), kWaitMs);
        QCOMPARE(linesStartingWith("Malformed adb tracking output dropped: "),
                 QStringList{"Malformed adb tracking output dropped: zz!!"});
    }

    // A probe that cannot start adb ends with the start error as its line; the phone is not
    // shown, and the next report probes it again.
    void failedProbeIsTriedAgainAtTheNextReport()
    {
        Bench bench;
        bench.list({"SER1\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);

        QSignalSpy failed(&bench.state, &HomePageState::probeFailed);
        {
            adbtest::NoAdbOnPath noAdb;
            bench.list({"SER1\tdevice", "SER2\tdevice"});
            QTRY_VERIFY_WITH_TIMEOUT(failed.count() >= 1, kWaitMs);
        }
        QCOMPARE(bench.state.devices()->ids(), QStringList{"SER1"});
        // The start error itself is the line; the page adds no text of its own.
        QVERIFY(consoleLines().contains(
                QStringLiteral("adb: not found on the search path (execvp: No such file or directory)")));

        bench.list({"SER1	device", "SER2	device", "SER3	unauthorized"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), (QStringList{"SER1", "SER2", "SER3"}), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(launches(), (QStringList{"Launching SER1", "Launching SER2"}), kWaitMs);
    }

    // A launch that cannot start adb (to read the phone's clock) launches nothing: its start
    // error is the line, the card says the app could not be started and why, and the next
    // report launches the phone, as it probes again a phone whose probe could not start adb.
    void launchThatCouldNotStartAdbIsTriedAgainAtTheNextReport()
    {
#ifdef Q_OS_WIN
        QSKIP("The stand-in adb that leaves the search path is a shell script");
#else
        Bench bench;
        // adb leaves the search path as the probe's last command starts, before the launch.
        const QByteArray fakePath = qgetenv("PATH");
        QTemporaryDir wrapperDir;
        QVERIFY(wrapperDir.isValid());
        const QString wrapper = wrapperDir.filePath(QStringLiteral("adb"));
        const auto writeWrapper = [&](bool leaves) {
            QFile file(wrapper);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray script = "#!/bin/sh\n";
            if (leaves)
                script += "case \"$*\" in *'df -h | grep /data'*) /bin/rm -f \"$0\" ;; esac\n";
            script += "PATH='" + fakePath + "'; export PATH\nexec adb \"$@\"\n";
            QVERIFY(file.write(script) == script.size());
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        };
        writeWrapper(true);
        qputenv("PATH", QFile::encodeName(wrapperDir.path()));
        struct PathBack {
            QByteArray path;
            ~PathBack() { qputenv("PATH", path); }
        } pathBack{fakePath};

        bench.list({"SER1\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        QPointer<DeviceCardState> card = bench.state.devices()->cardFor("SER1");
        const QString startError = QStringLiteral("adb: not found on the search path (execvp: No such file or directory)");
        QTRY_VERIFY_WITH_TIMEOUT(consoleLines().contains(startError), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(card->need(), DeviceCardState::StartFailed, kWaitMs);
        QCOMPARE(card->needDetail(), startError);
        QVERIFY(launches().isEmpty());
        QVERIFY(!card->runUnderWay());
        QCOMPARE(bench.state.launchedDevices(), QSet<QString>());

        // adb is back; the next report launches the phone, whose card counts its run.
        writeWrapper(false);
        bench.list({"SER1\tdevice", "SER2\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(launchSet(), (QSet<QString>{"Launching SER1", "Launching SER2"}), kWaitMs);
        QCOMPARE(launches().count(QStringLiteral("Launching SER1")), 1);
        QVERIFY(card);
        QCOMPARE(card->need(), DeviceCardState::None);
        QVERIFY(card->runUnderWay());
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.launchedDevices(), (QSet<QString>{"SER1", "SER2"}), kWaitMs);
        // SER1 was probed once: only its launch was tried again.
        QCOMPARE(bench.invocationsOf("-s SER1 shell getprop ro.product.model"), 1);
#endif
    }

    // adb ends track-devices when its server is killed: tracking starts again by itself.
    void trackingEndedIsRestarted()
    {
        Bench bench;
        QSignalSpy started(&bench.state, &HomePageState::trackingStarted);
        QSignalSpy reported(&bench.state, &HomePageState::reportHandled);
        bench.state.start();
        QTRY_VERIFY_WITH_TIMEOUT(started.count() == 1 && reported.count() >= 1, kWaitMs);

        bench.adb.write(QStringLiteral("track.stop"), "");
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, kWaitMs);
        QCOMPARE(linesStartingWith("ADB tracking ended"),
                 QStringList{"ADB tracking ended, restarting in 50 ms"});
        // Started is said when the process is, before the fake adb has noted its arguments.
        QTRY_COMPARE_WITH_TIMEOUT(bench.invocationsOf("track-devices"), 2, kWaitMs);

        bench.list({"SER1\tdevice"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
    }

    // A phone's log stream that ends while the phone stays plugged and ready (its log daemon
    // restarted, a USB hiccup adb rides out) sends no tracker report: the phone's session
    // follows the run again by itself, from the run's start, one console line per renewal,
    // until the run completes. Then its follower is ended, though the phone stays; once the
    // phone is gone too, nothing of it stays in the follower's maps.
    void followerThatEndsIsRenewedUntilTheRunCompletes()
    {
        Bench bench;
        bench.adb.answer(QStringLiteral("*"), adb::kPhoneTimeCommand, 0, QStringLiteral("12-17 10:05:00\n"));
        bench.adb.write(QStringLiteral("logcat/SER1.log"), runLog(4));
        bench.adb.write(QStringLiteral("logcat.stop"), ""); // every log stream ends once it has been read
        bench.list({"SER1\tdevice"});
        QSignalSpy reported(&bench.state, &HomePageState::reportHandled);
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        QPointer<DeviceCardState> card = bench.state.devices()->cardFor("SER1");
        QTRY_COMPARE_WITH_TIMEOUT(card->progress(), 0.2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!linesStartingWith("Log follower ended").isEmpty(), kWaitMs);
        const int reports = int(reported.count());

        // The phone logs the rest of its run, and its log stream stays open now.
        bench.adb.write(QStringLiteral("logcat/SER1.log"), runLog(20));
        QFile::remove(bench.adb.path(QStringLiteral("logcat.stop")));
        QTRY_VERIFY_WITH_TIMEOUT(card && card->complete(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(consoleLines().contains("JSON file updated: logcat_results_SER1.json"), kWaitMs);
        QCOMPARE(reported.count(), reports); // no report was needed
        QCOMPARE(launches(), QStringList{"Launching SER1"});
        const QStringList renewals = linesStartingWith("Log follower ended");
        for (const QString &line : renewals)
            QVERIFY2(QRegularExpression("^Log follower ended for device ID: SER1, following it again in \\d+ ms$")
                             .match(line).hasMatch(), qPrintable(line));
        // The card's start writes the only "debug:logcat" line: a renewal writes none of its own.
        QCOMPARE(linesStartingWith("debug:logcat "), QStringList{"debug:logcat SER1"});
        // Every renewal read the log again from the run's start.
        QCOMPARE(bench.invocationsOf("-s SER1 logcat -T 12-17 10:05:00.000"), int(renewals.size()) + 1);
        QFile written("logcat_results_SER1.json");
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(int(TestResult::parse(written.readAll().toStdString()).size()), 20);
        QTRY_VERIFY_WITH_TIMEOUT(consoleLines().contains("Phone tested: model , IMEI , failed checks: check3"), kWaitMs);

        // The run is complete: its follower is ended though the phone stays ready and listed.
        QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(QStringLiteral("SER1")), 0, kWaitMs);
        for (const qint64 pid : bench.adb.pids(QStringLiteral("-s SER1 logcat")))
            QTRY_VERIFY_WITH_TIMEOUT(adbtest::processGone(pid), kWaitMs);
        QVERIFY(card->complete());

        bench.list({});
        QTRY_VERIFY_WITH_TIMEOUT(bench.state.devices()->ids().isEmpty(), kWaitMs);
        QCOMPARE(LogCat::devicesKept(), 0);
    }

    // A phone that goes offline, or away, takes its follower with it: the adb process is ended
    // (the fake's log stream would run on for a phone still listed), and it is not renewed.
    void followerOfAPhoneNoLongerReadyIsEnded()
    {
        Bench bench;
        bench.adb.write(QStringLiteral("logcat/SER1.log"), runLog(4));
        bench.list({"SER1\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->cardFor("SER1")->progress(), 0.2, kWaitMs);
        const QList<qint64> followers = bench.adb.pids(QStringLiteral("-s SER1 logcat"));
        QCOMPARE(followers.size(), 1);

        bench.list({"SER1\toffline"});
        QTRY_VERIFY_WITH_TIMEOUT(adbtest::processGone(followers.first()), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(QStringLiteral("SER1")), 0, kWaitMs);
        QVERIFY(linesStartingWith("Log follower ended").isEmpty());
        QCOMPARE(bench.adb.pids(QStringLiteral("-s SER1 logcat")), followers);
        QCOMPARE(LogCat::devicesKept(), 0);
    }

    // A failed launch stays on the card while its follower is renewed: only launching the
    // phone again clears it.
    void launchFailureSurvivesARenewal()
    {
        Bench bench;
        bench.adb.clearAnswers();
        bench.adb.answer(QStringLiteral("*"), QStringLiteral("pm list packages com.orbelquantex.dellivorn"), 0,
                         QStringLiteral("package:com.orbelquantex.dellivorn\n"));
        bench.adb.answer(QStringLiteral("*"),
                         QStringLiteral("am start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest"),
                         1, QString(), QStringLiteral("Error: Activity class does not exist.\n"));
        bench.adb.write(QStringLiteral("logcat/SER1.log"), runLog(1));
        bench.adb.write(QStringLiteral("logcat.stop"), "");
        bench.list({"SER1\tdevice"});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        const DeviceCardState *card = bench.state.devices()->cardFor("SER1");
        QTRY_COMPARE_WITH_TIMEOUT(int(card->need()), int(DeviceCardState::StartFailed), kWaitMs);
        const int renewed = int(linesStartingWith("Log follower ended").size());
        QTRY_VERIFY_WITH_TIMEOUT(linesStartingWith("Log follower ended").size() >= renewed + 2, kWaitMs);
        QCOMPARE(int(card->need()), int(DeviceCardState::StartFailed));
        QCOMPARE(card->needDetail(), QStringLiteral("Error: Activity class does not exist."));
        QCOMPARE(card->progress(), 0.05);
    }

    // A phone forgotten while its probe waits on adb gives its probe slot back at once: with
    // one probe at a time, the next phone is served without waiting for that command's limit.
    void forgottenPhonesProbeFreesItsSlot()
    {
        adb::RunLimits limits = adbtest::shortLimits(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
        BenchTimings timings = Bench::timings(limits);
        timings.probesAtOnce = 1;
        adbtest::FakeAdb adb;
        adb.appInstalledAndStarts();
        adb.hang(QStringLiteral("SLOW"), QStringLiteral("getprop ro.product.model"));
        adb.write(QStringLiteral("devices.txt"), "List of devices attached\nSLOW\tdevice\n\n");
        HomePageState state(timings);
        state.start();
        QTRY_VERIFY_WITH_TIMEOUT(adb.invocations().contains("-s SLOW shell getprop ro.product.model"), kWaitMs);

        adb.write(QStringLiteral("devices.txt"), "List of devices attached\nFAST\tdevice\n\n");
        QTRY_COMPARE_WITH_TIMEOUT(state.devices()->ids(), QStringList{"FAST"}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(launches(), QStringList{"Launching FAST"}, kWaitMs);
        QVERIFY(linesStartingWith("ADB command timed out").isEmpty());
        for (const qint64 pid : adb.pids(QStringLiteral("-s SLOW")))
            ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(state.idle(), kWaitMs);
        adb.write(QStringLiteral("logcat.stop"), "");
        QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(), 0, kWaitMs);
    }

    // A hub switched on: the phones are reported not ready first (offline while they connect),
    // and the commands of a phone still connecting may wait on it. Their probes run in slots of
    // their own, so a ready phone's probe starts at once, however many phones not ready came
    // before it; when they all turn ready together, each is probed anew and launched.
    void readyPhoneWaitsForNoPhoneNotReady()
    {
        adb::RunLimits limits = adbtest::shortLimits(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
        BenchTimings timings = Bench::timings(limits);
        timings.probesAtOnce = 2;
        timings.notReadyProbesAtOnce = 2;
        adbtest::FakeAdb adb;
        adb.appInstalledAndStarts();
        QStringList connecting;
        for (int i = 0; i < 8; ++i)
            connecting << QStringLiteral("N%1").arg(i);
        const auto listed = [&adb](const QStringList &serials, const QString &state, const QString &extra = {}) {
            QByteArray text = "List of devices attached\n";
            for (const QString &serial : serials)
                text += (serial + u'\t' + state + u'\n').toUtf8();
            if (!extra.isEmpty())
                text += (extra + u'\n').toUtf8();
            adb.write(QStringLiteral("devices.txt"), text + '\n');
        };
        const auto notReadyProbed = [&adb, &connecting] {
            int probed = 0;
            for (const QString &serial : connecting)
                probed += adb.invocations().contains("-s " + serial + " shell getprop ro.product.model") ? 1 : 0;
            return probed;
        };
        adb.wedge(connecting);
        listed(connecting, QStringLiteral("offline"));
        HomePageState state(timings);
        state.start();
        QTRY_COMPARE_WITH_TIMEOUT(notReadyProbed(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(adb.pids(QStringLiteral("-s N")).size(), 2, kWaitMs);
        const QList<qint64> waitingOnPhones = adb.pids(QStringLiteral("-s N"));

        listed(connecting, QStringLiteral("offline"), QStringLiteral("R1\tdevice"));
        QTRY_COMPARE_WITH_TIMEOUT(launches(), QStringList{"Launching R1"}, kWaitMs);
        QCOMPARE(state.devices()->ids(), QStringList{"R1"});
        QCOMPARE(notReadyProbed(), 2); // the others still wait for a slot of their own kind

        // They connect, all at once: each is probed as the ready phone it is now.
        adb.wedge({});
        listed(connecting, QStringLiteral("device"), QStringLiteral("R1\tdevice"));
        QSet<QString> all{"Launching R1"};
        for (const QString &serial : connecting)
            all.insert("Launching " + serial);
        QTRY_COMPARE_WITH_TIMEOUT(launchSet(), all, kWaitMs);
        QCOMPARE(launches().size(), all.size());
        QTRY_VERIFY_WITH_TIMEOUT(state.idle(), kWaitMs);
        QCOMPARE(state.devices()->ids(), QStringList(connecting) << "R1");

        for (const qint64 pid : waitingOnPhones)
            ::kill(pid_t(pid), SIGKILL);
        adb.write(QStringLiteral("logcat.stop"), "");
        QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(), 0, kWaitMs);
    }

    // What a card says instead of a bar that does not move: the phone's state, or why its
    // launch failed. A phone that told nothing is named by its id.
    void cardSaysWhatThePhoneNeeds_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("installed");  // the installed check's answer
        QTest::addColumn<int>("installExit");
        QTest::addColumn<int>("startExit");
        QTest::addColumn<bool>("apkOnThePc");
        QTest::addColumn<int>("need");
        QTest::addColumn<QString>("detail");
        const QString none;
        const QString has = QStringLiteral("package:com.orbelquantex.dellivorn\n");
        QTest::newRow("ready, launched") << "device" << has << 0 << 0 << true << int(DeviceCardState::None) << none;
        QTest::newRow("debugging not accepted") << "unauthorized" << has << 0 << 0
                                                << true << int(DeviceCardState::AcceptDebugging) << none;
        QTest::newRow("offline") << "offline" << has << 0 << 0 << true << int(DeviceCardState::Reconnect) << none;
        QTest::newRow("another state") << "recovery" << has << 0 << 0 << true << int(DeviceCardState::NotReady)
                                       << "recovery";
        QTest::newRow("app could not be installed") << "device" << none << 1 << 0
                                                    << true << int(DeviceCardState::InstallFailed)
                                                    << "adb: failed to stat dellivorn.apk: No such file or directory";
        QTest::newRow("app could not be started") << "device" << has << 0 << 1 << true << int(DeviceCardState::StartFailed)
                                                  << "Error: Activity class does not exist.";
        QTest::newRow("app's file not on the PC: not installed, the folders named")
                << "device" << none << 0 << 0 << false << int(DeviceCardState::AppFileMissing)
                << launchapp::companionApkFolders(launchapp::Platform::Other,
                                                  QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                                                  QCoreApplication::applicationDirPath())
                           .join(QStringLiteral("; "));
    }

    void cardSaysWhatThePhoneNeeds()
    {
        QFETCH(QString, state);
        QFETCH(QString, installed);
        QFETCH(int, installExit);
        QFETCH(int, startExit);
        QFETCH(bool, apkOnThePc);
        QFETCH(int, need);
        QFETCH(QString, detail);
        const QString apk = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                            + QStringLiteral("/dellivorn.apk");
        QFile::remove(apk);
        if (apkOnThePc) {
            QFile file(apk);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Bench bench;
        bench.adb.clearAnswers();
        bench.adb.answer(QStringLiteral("*"), QStringLiteral("pm list packages com.orbelquantex.dellivorn"), 0, installed);
        bench.adb.answer(QStringLiteral("*"), QStringLiteral("install ") + apk, installExit, QString(),
                         QStringLiteral("adb: failed to stat dellivorn.apk: No such file or directory\n"));
        bench.adb.answer(QStringLiteral("*"),
                         QStringLiteral("am start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest"),
                         startExit, QStringLiteral("Starting: Intent"),
                         QStringLiteral("Error: Activity class does not exist.\n"));
        bench.list({"SER1\t" + state});
        bench.state.start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.state.devices()->ids(), QStringList{"SER1"}, kWaitMs);
        const DeviceCardState *card = bench.state.devices()->cardFor("SER1");
        if (state == QLatin1String("device"))
            QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith("Command result: ").size(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(int(card->need()), need, kWaitMs);
        QCOMPARE(card->needDetail(), detail);
        // The fake phone answers no probe: its serial number is "", so the card names its id.
        QCOMPARE(card->texts().value("serialNumber").toString(), QStringLiteral("SER1"));

        if (state != QLatin1String("device")) {
            // Once ready, the card counts as usual.
            bench.list({"SER1\tdevice"});
            QTRY_COMPARE_WITH_TIMEOUT(launches(), QStringList{"Launching SER1"}, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(int(card->need()), int(DeviceCardState::None), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith("Command result: ").size(), 1, kWaitMs);
        }
    }

    // Without adb the page says so (for the waiting view) until adb can be started again.
    void adbMissingIsShownUntilAdbStarts()
    {
        Bench bench;
        QSignalSpy started(&bench.state, &HomePageState::trackingStarted);
        {
            adbtest::NoAdbOnPath noAdb;
            bench.state.start();
            QTRY_VERIFY_WITH_TIMEOUT(bench.state.adbMissing(), kWaitMs);
            QCOMPARE(started.count(), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, kWaitMs);
        QVERIFY(!bench.state.adbMissing());
    }

    // Without adb every attempt writes one line, and the pauses between attempts grow.
    void missingAdbIsRetriedWithGrowingPauses()
    {
        adbtest::NoAdbOnPath noAdb;
        BenchTimings timings;
        timings.restarts = RestartBackoff(20, 80);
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

private:
    QTemporaryDir m_workDir;
    QTemporaryDir m_home;
};

QTEST_MAIN(TestHomePage)

#include "tst_homepage.moc"
