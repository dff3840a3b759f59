// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbClient.h"
#include "AdbTestSupport.h"
#include "ProcessRunner.h"

#include <QTest>
#include <optional>

using adbtest::FakeAdb;
using adbtest::runSync;
using namespace std::chrono_literals;

namespace {
const QString kSerial = QStringLiteral("R58N12ABCDE");

// The eleven command texts of one probe, in the order they must run.
const QStringList kProbeCommands = {
    QStringLiteral("getprop ro.product.model"),
    QStringLiteral("getprop ro.product.manufacturer"),
    QStringLiteral("getprop ro.build.version.release"),
    QStringLiteral("getprop ro.serialno"),
    QStringLiteral("service call iphonesubinfo 1 s16 com.android.shell | cut -c 52-66 | tr -d '.[:space:]'"),
    QStringLiteral("dpm list-owners | grep -E \"Device ?Owner\""),
    QStringLiteral("dumpsys device_policy | grep \"Active admin\""),
    QStringLiteral("dpm list-owners | grep ProfileOwner"),
    QStringLiteral("dumpsys battery | grep level"),
    QStringLiteral("cat /proc/meminfo | grep MemTotal"),
    QStringLiteral("df -h | grep /data"),
};

// Every phone lists plenty of enabled packages; that must not read as managed.
void answerEnabledPackages(FakeAdb &fake)
{
    // The "*" answers for whichever serial is asked. The tests that add this still expect an
    // unmanaged phone to read "false", so a check that counted enabled packages would show up
    // there.
    fake.answer(QStringLiteral("*"), QStringLiteral("pm list packages -e"), 0,
                QStringLiteral("package:com.android.settings\npackage:com.google.android.gms\n"));
}
} // namespace

// Runs AdbClient against a fake adb: a test lays down the answers, waits for the client's
// coroutine with runSync, then compares up to three things: the values returned, the commands the
// fake recorded and the console lines written. The last two catch a command too many or too few
// that the values alone would hide.
class TestAdbClient : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so consoleLines() holds the lines of
    // that one run.
    void init() { testing::captureConsole(); }
    // Runs even when a failed comparison has left the test early, so the capture does not reach
    // into the next test.
    void cleanup() { console::setSink(nullptr); }

    void listDevices();
    void listDevicesNonZeroExitGivesEmpty();
    void shellCommand_data();
    void shellCommand();
    void probeRunsElevenCommandsInOrder();
    void refusingPhone();
    void phoneThatNeverAnswersOneProbe();
    void wedgedPhoneCostsOneCommand();
    void suspectPhoneHealsWhenItAnswers();
    void oneProbeOfASuspectPhoneAtATime();
    void listingThatNeverAnswers();
    void probeNoLongerWanted_data();
    void probeNoLongerWanted();
    void mdmStatus_data();
    void mdmStatus();
    void adbMissingThrows();
};

void TestAdbClient::listDevices()
{
    FakeAdb fake(true);
    // Windows line ends, the heading and the blank last line must all drop out of the result,
    // while the unauthorized phone stays in it: listDevices does not filter by state.
    fake.write(QStringLiteral("devices.txt"),
               "List of devices attached\r\nR58N\tdevice\r\nEMU-1\tunauthorized\r\n\r\n");
    AdbClient client;
    QCOMPARE(runSync(client.listDevices()), (QStringList{"R58N", "EMU-1"}));
    QCOMPARE(runSync(client.listDevicesWithStates()),
             (QList<ListedDevice>{{"R58N", "device"}, {"EMU-1", "unauthorized"}}));
    // Two calls, two runs of adb: the second listing is asked for afresh, not taken from the
    // first.
    QCOMPARE(fake.argv(), (QStringList{"[devices]", "[devices]"}));
}

void TestAdbClient::listDevicesNonZeroExitGivesEmpty()
{
    FakeAdb fake;
    // The listing itself is well formed and names a phone, so only the exit code can be what
    // empties both results.
    fake.write(QStringLiteral("devices.txt"), "List of devices attached\nR58N\tdevice\n\n");
    fake.write(QStringLiteral("devices.exit"), "1");
    AdbClient client;
    QCOMPARE(runSync(client.listDevices()), QStringList());
    QCOMPARE(runSync(client.listDevicesWithStates()), QList<ListedDevice>());
}

void TestAdbClient::shellCommand_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("expected");

    QTest::newRow("number with blank before and line end after") << 0 << " 85\n" << "85";
    QTest::newRow("\\r\\n and tabs trimmed, inner kept") << 0 << "\tlevel: 85\r\n" << "level: 85";
    // The exit code decides before the text does: an error message printed on standard output must
    // not pass for a phone's answer.
    QTest::newRow("exit 1 gives empty whatever it printed") << 1 << "error: closed\n" << "";
    QTest::newRow("exit 0 with nothing") << 0 << "" << "";
}

void TestAdbClient::shellCommand()
{
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, expected);
    FakeAdb fake(true);
    const QString command = QStringLiteral("dumpsys battery | grep \"level\"");
    // The text for standard error differs from every expected value, so mixing the two streams
    // would fail each row.
    fake.answer(kSerial, command, exitCode, out, QStringLiteral("stderr is never read\n"));
    AdbClient client;
    QCOMPARE(runSync(client.executeShellCommand(kSerial, command)), expected);
    // The command text is one argument, quotes and pipe included.
    QCOMPARE(fake.argv(), QStringList{"[-s][" + kSerial + "][shell][" + command + "]"});
}

// Eleven commands give nine entries, since the three management checks (positions 5 to 7) share
// the single mdm_status.
void TestAdbClient::probeRunsElevenCommandsInOrder()
{
    FakeAdb fake(true);
    answerEnabledPackages(fake);
    // Paired by position with kProbeCommands: a command added there needs its output at the same
    // place here. Of the three management checks only the device owner one prints anything, and
    // that alone makes mdm_status "true".
    const QStringList outputs = {
        "Pixel 7\n", "Google\n", "14\n", "28021FDH2000AB\n", "356821345678901\n",
        "User 0: admin=com.example.mdm/.Receiver,DeviceOwner\n", "", "",
        "  level: 85\n", "MemTotal:        7811891 kB\n",
        "/dev/block/dm-8   110G   30G   80G  28% /data\n",
    };
    for (qsizetype i = 0; i < kProbeCommands.size(); ++i)
        fake.answer(kSerial, kProbeCommands.at(i), 0, outputs.at(i));
    // Another phone's answers must not leak into this probe.
    fake.answer(QStringLiteral("OTHER"), kProbeCommands.first(), 0, QStringLiteral("Wrong\n"));

    AdbClient client;
    const DeviceProperties properties = runSync(client.getDeviceDetails(kSerial));

    // Compared as a list, so the order of the entries counts as well as their values. For the
    // memory, 7811891 kB times 1024 is 7,999,376,384 bytes, which rounds to 8.0 in units of a
    // billion bytes.
    const QList<std::pair<QString, QString>> expected = {
        {"model", "Pixel 7"}, {"manufacturer", "Google"}, {"androidVersion", "14"},
        {"serialNumber", "28021FDH2000AB"}, {"imeiOutput", "356821345678901"}, {"mdm_status", "true"},
        {"batterylevel", "level: 85"}, {"ram", "8.0 GB"}, {"rom", "256GB"},
    };
    QCOMPARE(properties.entries(), expected);

    QStringList expectedArgv;
    for (const QString &command : kProbeCommands)
        expectedArgv << "[-s][" + kSerial + "][shell][" + command + "]";
    // The whole list is compared, so a command out of order, repeated or added (the package list,
    // say) fails here.
    QCOMPARE(fake.argv(), expectedArgv);

    QCOMPARE(testing::consoleLines(), (QStringList{"Checking MDM Status...", "Device Owner: Found",
                                                   "Active Admins: Not Found", "Managed Profiles: Not Found"}));
}

// The error text comes on standard output with exit code 1. If the exit code were ignored, that
// text would count as "Found" in all three management checks and mdm_status would read "true".
void TestAdbClient::refusingPhone()
{
    FakeAdb fake;
    // An unauthorized phone: every command fails, some still print.
    for (const QString &command : kProbeCommands)
        fake.answer(QStringLiteral("*"), command, 1, QStringLiteral("error: device unauthorized.\n"),
                    QStringLiteral("adb: device unauthorized\n"));

    AdbClient client;
    const DeviceProperties properties = runSync(client.getDeviceDetails(kSerial));

    const QList<std::pair<QString, QString>> expected = {
        {"model", ""}, {"manufacturer", ""}, {"androidVersion", ""}, {"serialNumber", ""},
        {"imeiOutput", ""}, {"mdm_status", "false"}, {"batterylevel", ""}, {"ram", "Unknown"},
        {"rom", "Unknown"},
    };
    QCOMPARE(properties.entries(), expected);
    // A refusal is an answer: unlike a command that times out, it does not cut the probe short,
    // and all eleven commands run.
    QCOMPARE(fake.invocations().size(), 11);
    QCOMPARE(testing::consoleLines(), (QStringList{"Checking MDM Status...", "Device Owner: Not Found",
                                                   "Active Admins: Not Found", "Managed Profiles: Not Found"}));
}

// A phone that stops answering in the middle of its probe: the command past its limit gives
// "", and the phone is not asked the rest: it gets what a refusing phone gets for them.
void TestAdbClient::phoneThatNeverAnswersOneProbe()
{
    const adb::RunLimits limits = adbtest::shortLimits(adbtest::limit(300ms), adbtest::limit(300ms));
    FakeAdb fake;
    // The battery level is the ninth command, so the eight before it run as usual and two remain
    // after it.
    fake.hang(kSerial, QStringLiteral("dumpsys battery | grep level"));
    fake.answer(kSerial, QStringLiteral("getprop ro.product.model"), 0, QStringLiteral("Pixel 7\n"));
    // Memory has a good answer waiting, so "Unknown" below shows that the phone was not asked,
    // rather than that it had nothing to say.
    fake.answer(kSerial, QStringLiteral("cat /proc/meminfo | grep MemTotal"), 0,
                QStringLiteral("MemTotal:        7811891 kB\n"));

    AdbClient client(limits);
    const DeviceProperties properties = runSync(client.getDeviceDetails(kSerial));

    QCOMPARE(properties.value(QStringLiteral("model")), QStringLiteral("Pixel 7"));
    QCOMPARE(properties.value(QStringLiteral("batterylevel")), QString());
    QCOMPARE(properties.value(QStringLiteral("ram")), QStringLiteral("Unknown"));
    QCOMPARE(properties.value(QStringLiteral("rom")), QStringLiteral("Unknown"));
    // Eight commands that ended and the one that hung; the memory and storage commands were not
    // started.
    QCOMPARE(fake.invocations().size(), 9);
    // The management lines are on the console too, hence the filter; comparing with a list of one
    // also proves there was a single timeout.
    QCOMPARE(testing::consoleLines().filter(QStringLiteral("timed out")),
             QStringList{"ADB command timed out after " + adbtest::secondsText(limits.command) + " s: adb -s "
                         + kSerial + " shell dumpsys battery | grep level"});
    QVERIFY(client.health().isSuspect(kSerial));
}

// A phone on which every command hangs costs its probe one command limit, not eleven: it gets
// the refusing phone's values and lines. From then on it is suspect, and its next probe waits
// only the suspect limit.
void TestAdbClient::wedgedPhoneCostsOneCommand()
{
    // The two limits differ so that the seconds in a timeout line tell which of them was applied.
    adb::RunLimits shortLimits;
    shortLimits.command = adbtest::limit(800ms);
    shortLimits.suspect = adbtest::limit(200ms);
    FakeAdb fake;
    answerEnabledPackages(fake);
    fake.wedge({kSerial});

    AdbClient client(shortLimits);
    const DeviceProperties first = runSync(client.getDeviceDetails(kSerial));
    const QList<std::pair<QString, QString>> refused = {
        {"model", ""}, {"manufacturer", ""}, {"androidVersion", ""}, {"serialNumber", ""},
        {"imeiOutput", ""}, {"mdm_status", "false"}, {"batterylevel", ""}, {"ram", "Unknown"},
        {"rom", "Unknown"},
    };
    QCOMPARE(first.entries(), refused);
    // Only the model was asked for: the first command hung, and the other ten were filled in
    // without running adb.
    QCOMPARE(fake.invocations(), QStringList{"-s " + kSerial + " shell " + kProbeCommands.first()});
    // The management lines appear although none of the three checks reached the phone, just as for
    // a phone that refuses them.
    QCOMPARE(testing::consoleLines(),
             (QStringList{"ADB command timed out after " + adbtest::secondsText(shortLimits.command) + " s: adb -s "
                              + kSerial + " shell " + kProbeCommands.first(),
                          "Checking MDM Status...", "Device Owner: Not Found", "Active Admins: Not Found",
                          "Managed Profiles: Not Found"}));
    QVERIFY(client.health().isSuspect(kSerial));

    // Cleared so that first() below is the second probe's line, not the one already compared.
    testing::clearConsoleLines();
    QCOMPARE(runSync(client.getDeviceDetails(kSerial)).entries(), refused);
    // One command from each probe. A suspect phone is still asked its first command, which is how
    // it gets the chance to recover.
    QCOMPARE(fake.invocations().size(), 2);
    QCOMPARE(testing::consoleLines().first(),
             "ADB command timed out after " + adbtest::secondsText(shortLimits.suspect) + " s: adb -s " + kSerial
                 + " shell " + kProbeCommands.first());
    // Another phone is not touched by it.
    QVERIFY(!client.health().isSuspect(QStringLiteral("OTHER")));
    QCOMPARE(client.health().limitFor(QStringLiteral("OTHER")), shortLimits.command);
}

// Once a suspect phone answers a command within its limit it is healthy again, and the rest
// of its probe runs.
void TestAdbClient::suspectPhoneHealsWhenItAnswers()
{
    adb::RunLimits shortLimits;
    shortLimits.command = adbtest::limit(800ms);
    shortLimits.suspect = adbtest::limit(200ms);
    FakeAdb fake;
    // The answer is in place from the start, but the wedge below overrides it; lifting the wedge
    // later is enough for the phone to answer.
    fake.answer(kSerial, kProbeCommands.first(), 0, QStringLiteral("Pixel 7\n"));
    fake.wedge({kSerial});
    AdbClient client(shortLimits);
    // The values do not matter here: this probe is run to time out and make the phone suspect.
    runSync(client.getDeviceDetails(kSerial));
    QVERIFY(client.health().isSuspect(kSerial));
    QCOMPARE(client.health().limitFor(kSerial), shortLimits.suspect);

    // An empty list leaves no phone wedged.
    fake.wedge({});
    const DeviceProperties healed = runSync(client.getDeviceDetails(kSerial));
    QCOMPARE(healed.value(QStringLiteral("model")), QStringLiteral("Pixel 7"));
    QVERIFY(!client.health().isSuspect(kSerial));
    QCOMPARE(client.health().limitFor(kSerial), shortLimits.command);
    // The one command that timed out, then a full probe of eleven: the model's answer clears the
    // suspicion, and the probe goes on to its end.
    QCOMPARE(fake.invocations().size(), 1 + 11);
}

// Two probes of a suspect phone asked for at once: one runs, the other gives the refusing
// values without starting any adb run.
void TestAdbClient::oneProbeOfASuspectPhoneAtATime()
{
    // Equal limits will do, as this test counts runs of adb and does not compare timeout lines.
    adb::RunLimits shortLimits;
    shortLimits.command = adbtest::limit(400ms);
    shortLimits.suspect = adbtest::limit(400ms);
    FakeAdb fake;
    fake.wedge({kSerial});
    AdbClient client(shortLimits);
    // Makes the phone suspect first, the state in which a second probe is turned away; this costs
    // the one run counted below.
    runSync(client.getDeviceDetails(kSerial));
    QCOMPARE(fake.invocations().size(), 1);

    std::optional<DeviceProperties> first;
    std::optional<DeviceProperties> second;
    // The captured client lives in the lambda object, not in the coroutine's frame, so probe must
    // stay in scope until both tasks have ended; the same goes for the optionals passed by
    // reference.
    auto probe = [&client](std::optional<DeviceProperties> &into) -> QCoro::Task<> {
        into = co_await client.getDeviceDetails(kSerial);
    };
    // A QCoro task starts running when it is called, so the first probe is already waiting for its
    // command when the second is asked for.
    QCoro::Task<> running = probe(first);
    QCoro::Task<> refused = probe(second);
    // The second gave up at once, before the first's command has ended.
    QVERIFY(second.has_value());
    // Proves that the two probes really overlapped; had the first ended already, the second's
    // values would say nothing about turning it away.
    QVERIFY(!first.has_value());
    QCOMPARE(second->value(QStringLiteral("ram")), QStringLiteral("Unknown"));
    // Keeps the event loop turning while it waits, so that the first probe can time out and
    // resume.
    QTRY_VERIFY_WITH_TIMEOUT(first.has_value(), 15000);
    // The run that made the phone suspect and the first probe's single command; the second probe
    // added none.
    QCOMPARE(fake.invocations().size(), 2);

    // Over, the next probe of it runs again.
    runSync(client.getDeviceDetails(kSerial));
    // One more run shows that the turn is given back when a probe ends, even one that ended by a
    // timeout.
    QCOMPARE(fake.invocations().size(), 3);
}

void TestAdbClient::listingThatNeverAnswers()
{
    const adb::RunLimits limits = adbtest::shortLimits(adbtest::limit(200ms), adbtest::limit(200ms));
    FakeAdb fake;
    // A phone stands ready in the listing, so the empty result comes from the timeout and not from
    // an empty file.
    fake.write(QStringLiteral("devices.txt"), "List of devices attached\nR58N\tdevice\n\n");
    fake.write(QStringLiteral("devices.exit"), "hang");
    AdbClient client(limits);
    QCOMPARE(runSync(client.listDevices()), QStringList());
    QCOMPARE(testing::consoleLines(),
             QStringList{"ADB command timed out after " + adbtest::secondsText(limits.command) + " s: adb devices"});
}

// A probe no one waits for any more (its phone's presence ended) asks the phone nothing more,
// and writes lines only for what it asked.
void TestAdbClient::probeNoLongerWanted_data()
{
    QTest::addColumn<int>("asked"); // commands run before no one waits any more
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("not wanted from the start") << 0 << QStringList();
    QTest::newRow("after the model") << 1 << QStringList();
    // Six commands are the five properties and the device owner check, so the heading and that
    // check's line are written, and the lines of the two checks not asked are left out.
    QTest::newRow("after the device owner check")
            << 6 << QStringList{"Checking MDM Status...", "Device Owner: Found"};
    QTest::newRow("wanted to the end") << 11 << QStringList{"Checking MDM Status...", "Device Owner: Found",
                                                            "Active Admins: Not Found", "Managed Profiles: Found"};
}

void TestAdbClient::probeNoLongerWanted()
{
    QFETCH(int, asked);
    QFETCH(QStringList, lines);
    FakeAdb fake;
    // Position 6 is the active admin check; its empty output is why the full run expects "Active
    // Admins: Not Found" between two lines that say "Found".
    for (qsizetype i = 0; i < kProbeCommands.size(); ++i)
        fake.answer(kSerial, kProbeCommands.at(i), 0, i == 6 ? QString() : QStringLiteral("answer\n"));

    AdbClient client;
    // The callback says whether the probe is still wanted, judged by the commands recorded so far.
    // With asked at 1, 0 < 1 lets the model run, then 1 < 1 is false and nothing more is asked;
    // with 0 not even the model is.
    const DeviceProperties properties =
            runSync(client.getDeviceDetails(kSerial, [&fake, asked] { return fake.invocations().size() < asked; }));

    QStringList expected;
    for (const QString &command : kProbeCommands.mid(0, asked))
        expected << "-s " + kSerial + " shell " + command;
    QCOMPARE(fake.invocations(), expected);
    QCOMPARE(testing::consoleLines(), lines);
    QCOMPARE(properties.value(QStringLiteral("model")), asked >= 1 ? QStringLiteral("answer") : QString());
}

void TestAdbClient::mdmStatus_data()
{
    QTest::addColumn<QString>("ownerOut");
    QTest::addColumn<QString>("adminOut");
    QTest::addColumn<QString>("profileOut");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("lines");

    const QString f = QStringLiteral("Found");
    const QString n = QStringLiteral("Not Found");
    // Builds the four lines in the order the checks run: owner, admins, profiles.
    auto lines = [](const QString &a, const QString &b, const QString &c) {
        return QStringList{"Checking MDM Status...", "Device Owner: " + a, "Active Admins: " + b,
                           "Managed Profiles: " + c};
    };
    QTest::newRow("unmanaged phone") << "" << "" << "" << "false" << lines(n, n, n);
    QTest::newRow("device owner only") << "User 0: admin=com.mdm/.R,DeviceOwner\n" << "" << ""
                                       << "true" << lines(f, n, n);
    QTest::newRow("active admin only") << "" << "  Active admin: ComponentInfo{com.mdm/.R}\n" << ""
                                       << "true" << lines(n, f, n);
    QTest::newRow("work profile only") << "" << "" << "User 10: admin=com.mdm/.R,ProfileOwner\n"
                                       << "true" << lines(n, n, f);
    // Any text that is not blank counts as found. The filtering is done by the grep inside each
    // command, so the client need not look at the words again.
    QTest::newRow("all three") << "x\n" << "y\n" << "z\n" << "true" << lines(f, f, f);
    // These outputs are blank but not empty, so mdmStatus gives them exit code 0, and it is the
    // trimming, not a failure, that makes them count as nothing.
    QTest::newRow("blank output counts as nothing") << " \n" << "\t" << "\r\n" << "false" << lines(n, n, n);
}

void TestAdbClient::mdmStatus()
{
    QFETCH(QString, ownerOut);
    QFETCH(QString, adminOut);
    QFETCH(QString, profileOut);
    QFETCH(QString, expected);
    QFETCH(QStringList, lines);
    FakeAdb fake;
    answerEnabledPackages(fake);
    // An empty output goes with exit code 1, as grep ends when no line matches. Positions 5, 6 and
    // 7 are the owner, admin and profile checks.
    fake.answer(kSerial, kProbeCommands.at(5), ownerOut.isEmpty() ? 1 : 0, ownerOut);
    fake.answer(kSerial, kProbeCommands.at(6), adminOut.isEmpty() ? 1 : 0, adminOut);
    fake.answer(kSerial, kProbeCommands.at(7), profileOut.isEmpty() ? 1 : 0, profileOut);

    AdbClient client;
    QCOMPARE(runSync(client.checkMdmStatus(kSerial)), expected);
    QCOMPARE(testing::consoleLines(), lines);
    // All three checks run, whatever the first ones found.
    QCOMPARE(fake.invocations().size(), 3);
}

// An adb that cannot be started must not look like a phone with nothing to say: where a non-zero
// exit gives an empty result, this reaches the caller as an exception, from a listing, a single
// command and a whole probe alike.
void TestAdbClient::adbMissingThrows()
{
    adbtest::NoAdbOnPath noAdb;
    AdbClient client;
    QVERIFY_THROWS_EXCEPTION(adb::ProcessStartError, runSync(client.listDevices()));
    QVERIFY_THROWS_EXCEPTION(adb::ProcessStartError, runSync(client.executeShellCommand(kSerial, "getprop")));
    QVERIFY_THROWS_EXCEPTION(adb::ProcessStartError, runSync(client.getDeviceDetails(kSerial)));
    // The probe throws at its first command, so it does not get as far as the management lines.
    QVERIFY(testing::consoleLines().isEmpty());
}

// Gives the tests a QCoreApplication, whose event loop the coroutines and timeouts need, without
// requiring a display.
QTEST_GUILESS_MAIN(TestAdbClient)
#include "tst_adbclient.moc"
