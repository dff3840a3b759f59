// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "Console.h"
#include "ConsoleCapture.h"
#include "LogCat.h"
#include "LogFollower.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using Counts = QList<int>;

namespace {

using testing::consoleLines;
using testing::readFile;
using testing::writeFile;


// Collects what one listener hears on a progress channel, in order.
struct Listener {
    explicit Listener(ProgressBroadcaster *channel)
    {
        QObject::connect(channel, &ProgressBroadcaster::count, &context,
                         [this](int value) { heard << QString::number(value); });
        QObject::connect(channel, &ProgressBroadcaster::closed, &context,
                         [this] { heard << QStringLiteral("closed"); });
    }
    QObject context;
    QStringList heard;
};

} // namespace

class TestLogcat : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void countsArriveQueuedToEveryListener();
    void countSentWhileNobodyListensIsLost();
    void closeDeliversPendingCountsThenEnds();
    void progressStreamPerDevice();

    void followerReachesCompletion_data();
    void followerReachesCompletion();
    void followerStartsAtTheRunStart();
    void followerKeepsCountingIntoANewStream();
    void resultListWrittenOnlyWhenItChanges();
    void adbMissing();
    void standardErrorIsReportedAndTheFollowerFreed();

private:
    void useFakeAdb();
    QByteArray m_path;
    std::optional<QTemporaryDir> m_scenario;
    QString m_oldCurrent;
};

void TestLogcat::initTestCase()
{
    m_path = qgetenv("PATH");
}

void TestLogcat::init()
{
    testing::captureConsole();
    m_scenario.emplace();
    QVERIFY(m_scenario->isValid());
    QVERIFY(QDir(m_scenario->path()).mkdir(QStringLiteral("logcat")));
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_scenario->path()));
}

void TestLogcat::cleanup()
{
    // Let every follower this test started end before the next test begins.
    QVERIFY(writeFile(m_scenario->filePath(QStringLiteral("logcat.stop")), ""));
    QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(), 0, 10000);
    console::setSink(nullptr);
    qputenv("PATH", m_path);
    QDir::setCurrent(m_oldCurrent);
    m_scenario.reset();
    for (const QString &id : LogCat::_progressControllers.keys())
        LogCat::stopLogCat(id);
    LogCat::testResults.clear();
    LogCat::m_followers.clear();
}

void TestLogcat::useFakeAdb()
{
    qputenv("PATH", (QDir::toNativeSeparators(testpaths::fakeAdbDir()) + QDir::listSeparator()).toUtf8() + m_path);
    qputenv("FAKE_ADB_SCENARIO", m_scenario->path().toLocal8Bit());
}

void TestLogcat::countsArriveQueuedToEveryListener()
{
    ProgressBroadcaster channel;
    Listener first(&channel);
    Listener second(&channel);
    channel.send(5);
    channel.send(10);
    // Nothing reaches a listener during the sender's own step.
    QCOMPARE(first.heard, QStringList());
    QCoreApplication::processEvents();
    QCOMPARE(first.heard, (QStringList{"5", "10"}));
    QCOMPARE(second.heard, (QStringList{"5", "10"}));
}

void TestLogcat::countSentWhileNobodyListensIsLost()
{
    ProgressBroadcaster channel;
    channel.send(5);
    Listener late(&channel);
    QCoreApplication::processEvents();
    QCOMPARE(late.heard, QStringList());
    channel.send(10);
    QCoreApplication::processEvents();
    QCOMPARE(late.heard, QStringList{"10"});
}

void TestLogcat::closeDeliversPendingCountsThenEnds()
{
    QPointer<ProgressBroadcaster> channel = new ProgressBroadcaster;
    Listener listener(channel);
    channel->send(5);
    channel->close();
    channel->send(10); // after the end: never heard
    channel->close();
    QVERIFY(channel->isClosed());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(listener.heard, (QStringList{"5", "closed"}));
    QVERIFY(channel.isNull());
}

void TestLogcat::progressStreamPerDevice()
{
    ProgressBroadcaster *a = LogCat::getProgressStream(QStringLiteral("a"));
    QCOMPARE(LogCat::getProgressStream(QStringLiteral("a")), a);
    ProgressBroadcaster *b = LogCat::getProgressStream(QStringLiteral("b"));
    QVERIFY(b != a);

    LogCat::stopLogCat(QStringLiteral("never-started"));
    QCOMPARE(LogCat::_progressControllers.size(), 2);

    Listener onA(a);
    LogCat::stopLogCat(QStringLiteral("a"));
    QVERIFY(!LogCat::_progressControllers.contains(QStringLiteral("a")));
    QVERIFY(a->isClosed());
    QVERIFY(!b->isClosed());
    // A fresh channel for the same device, while the old one has not gone yet.
    ProgressBroadcaster *again = LogCat::getProgressStream(QStringLiteral("a"));
    QVERIFY(again != a);
    Listener onAgain(again);
    again->send(15);
    QCoreApplication::processEvents();
    QCOMPARE(onA.heard, QStringList{"closed"});
    QCOMPARE(onAgain.heard, QStringList{"15"});
}

// The recorded session holds an unfinished earlier run (wifi 0, bluetooth 0), a reset and
// twenty checks; adb hands it over in chunks of awkward sizes.
void TestLogcat::followerReachesCompletion_data()
{
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QString>("delay");
    QTest::newRow("1000 bytes") << 1000 << "0.02";
    QTest::newRow("13 bytes") << 13 << "0";
    QTest::newRow("4096 bytes") << 4096 << "0.01";
}

void TestLogcat::followerReachesCompletion()
{
    QFETCH(int, chunk);
    QFETCH(QString, delay);
    useFakeAdb();
    const QString id = QStringLiteral("R58N12ABCDE");
    QVERIFY(QFile::copy(testpaths::fixture(QStringLiteral("logcat/session.log")),
                        m_scenario->filePath("logcat/" + id + ".log")));
    QVERIFY(writeFile(m_scenario->filePath("logcat.chunk"), QByteArray::number(chunk)));
    QVERIFY(writeFile(m_scenario->filePath("logcat.delay"), delay.toLatin1()));
    QVERIFY(writeFile(m_scenario->filePath("devices.txt"),
                      "List of devices attached\n" + id.toLatin1() + "\tdevice\n\n"));

    LogCat::startLogCat(id);
    Listener card(LogCat::getProgressStream(id));
    // A ceiling, not a speed goal: in 13-byte pieces the fake adb starts some 600 processes,
    // which takes half a minute on a loaded two-core machine.
    QTRY_VERIFY_WITH_TIMEOUT(card.heard.contains(QStringLiteral("100")), 90000);

    QStringList expected{"5", "10"};
    for (int c = 5; c <= 100; c += 5)
        expected << QString::number(c);
    QCOMPARE(card.heard, expected);
    QCOMPARE(readFile(m_scenario->filePath("invocations.log")), "-s " + id.toLatin1() + " logcat\n");
    QCOMPARE(consoleLines().first(), "debug:logcat " + id);
    QVERIFY(consoleLines().size() > 1);
    for (const QString &line : consoleLines().mid(1))
        QVERIFY2(line.startsWith(QLatin1String("test results:[")), qPrintable(line));
    QCOMPARE(LogCat::testResults.value(id)->size(), size_t(22));
    QCOMPARE(LogCat::runningFollowers(), 1);

    LogCat::stopLogCat(id);
    testing::clearConsoleLines();
    QCoro::waitFor(LogCat::createJsonFile(id));
    // The follower may still be handing over the rest of the log meanwhile.
    QStringList lines = consoleLines();
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("test results:")); });
    QCOMPARE(lines, QStringList{"JSON file updated: logcat_results_" + id + ".json"});
    // The earlier run's wifi check keeps its first place and takes the newer value.
    QCOMPARE(readFile("logcat_results_" + id + ".json"),
             QByteArray(R"([{"wifi":-1},{"bluetooth":1},{"gps":1},{"nfc":1},)"
                        R"({"nfc_reader":"Lector ñ ✓"},{"camera_front":1},{"camera_back":1},)"
                        R"({"flash":-1},{"vibration":1},{"speaker":1},{"earpiece":1},)"
                        R"({"microphone":1},{"proximity":1},{"accelerometer":-1},{"gyroscope":1},)"
                        R"({"compass":1},{"touch":1},{"display":1},{"buttons":1},{"charging":-1},)"
                        R"({"sim":1}])"));

    // The device goes away: adb ends the follower, which is then freed.
    QVERIFY(writeFile(m_scenario->filePath("devices.txt"), "List of devices attached\n\n"));
    QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(), 0, 10000);
}

// The run a phone's session launched is followed from its start ("logcat -T"): the earlier,
// unfinished run in the same recorded session (wifi 0, bluetooth 0) is not read at all. Once
// that run's follower is gone, the next follower of the phone reads the whole log.
void TestLogcat::followerStartsAtTheRunStart()
{
    useFakeAdb();
    const QString id = QStringLiteral("R58N12ABCDE");
    QVERIFY(QFile::copy(testpaths::fixture(QStringLiteral("logcat/session.log")),
                        m_scenario->filePath("logcat/" + id + ".log")));
    QVERIFY(writeFile(m_scenario->filePath("devices.txt"),
                      "List of devices attached\n" + id.toLatin1() + "\tdevice\n\n"));

    {
        LogFollower run(id, QStringLiteral("12-16 22:10:00.014"), LogFollower::Renewal::WhileRunUnderWay);
        LogCat::followRun(&run);
        QCOMPARE(LogCat::runStart(id), QStringLiteral("12-16 22:10:00.014"));
        LogCat::startLogCat(id);
        Listener card(LogCat::getProgressStream(id));
        QTRY_VERIFY_WITH_TIMEOUT(card.heard.contains(QStringLiteral("100")), 90000);
        QStringList expected;
        for (int c = 5; c <= 100; c += 5)
            expected << QString::number(c);
        QCOMPARE(card.heard, expected);
        QCOMPARE(readFile(m_scenario->filePath("invocations.log")),
                 "-s " + id.toLatin1() + " logcat -T 12-16 22:10:00.014\n");
        QCOMPARE(LogCat::testResults.value(id)->size(), size_t(20));
        QCOMPARE(LogCat::testResults.value(id)->front(), TestResult::parse(R"({"wifi":-1})"));
    }

    QCOMPARE(LogCat::runStart(id), QString());
    LogCat::startLogCat(id);
    QTRY_COMPARE_WITH_TIMEOUT(LogCat::testResults.value(id)->size(), size_t(22), 90000);
    QCOMPARE(readFile(m_scenario->filePath("invocations.log")),
             "-s " + id.toLatin1() + " logcat -T 12-16 22:10:00.014\n-s " + id.toLatin1() + " logcat\n");
}

void TestLogcat::followerKeepsCountingIntoANewStream()
{
    useFakeAdb();
    const QString id = QStringLiteral("emulator-5554");
    QVERIFY(QFile::copy(testpaths::fixture(QStringLiteral("logcat/session.log")),
                        m_scenario->filePath("logcat/" + id + ".log")));
    QVERIFY(writeFile(m_scenario->filePath("logcat.chunk"), "200"));
    QVERIFY(writeFile(m_scenario->filePath("logcat.delay"), "0.01"));
    QVERIFY(writeFile(m_scenario->filePath("devices.txt"),
                      "List of devices attached\n" + id.toLatin1() + "\tdevice\n\n"));

    // The card stops its stream half-way and a new card for the same phone listens anew:
    // the running follower goes on with its own count, into the new stream.
    LogCat::startLogCat(id);
    Listener first(LogCat::getProgressStream(id));
    std::optional<Listener> second;
    QObject::connect(LogCat::getProgressStream(id), &ProgressBroadcaster::count, &first.context,
                     [&](int value) {
                         if (value == 50 && !second) {
                             LogCat::stopLogCat(id);
                             second.emplace(LogCat::getProgressStream(id));
                         }
                     });
    QTRY_VERIFY_WITH_TIMEOUT(second && second->heard.contains(QStringLiteral("100")), 90000);

    QStringList expected{"5", "10"};
    for (int c = 5; c <= 100; c += 5)
        expected << QString::number(c);
    QCOMPARE(first.heard.last(), QStringLiteral("closed"));
    // Counts already sent on the old stream still reach its listener; none is lost or doubled.
    QCOMPARE(first.heard.mid(0, first.heard.size() - 1) + second->heard, expected);
}

// A real phone's log is mostly other apps' lines, read in many small pieces: the follower
// writes its result list only after a read that changed it, never the same list twice.
void TestLogcat::resultListWrittenOnlyWhenItChanges()
{
    useFakeAdb();
    const QString id = QStringLiteral("CHATTY01");
    QByteArray log;
    for (int result = 0; result < 20; ++result) {
        for (int other = 0; other < 40; ++other)
            log += "12-16 22:10:05.002  1234  1250 D WifiStateMachine: CMD_RSSI_POLL rssi=-" + QByteArray::number(other)
                    + "\n";
        if (result == 0)
            log += "12-16 22:10:05.100  4242  4242 I flutter : dado_hojo\n";
        log += "12-16 22:10:05.200  4242  4242 I flutter : 0472540764@dellivorn: {\"check" + QByteArray::number(result)
                + "\":1}\n";
    }
    QVERIFY(writeFile(m_scenario->filePath("logcat/" + id + ".log"), log));
    QVERIFY(writeFile(m_scenario->filePath("logcat.chunk"), "500"));
    QVERIFY(writeFile(m_scenario->filePath("logcat.delay"), "0"));
    QVERIFY(writeFile(m_scenario->filePath("devices.txt"),
                      "List of devices attached\n" + id.toLatin1() + "\tdevice\n\n"));

    LogCat::startLogCat(id);
    Listener card(LogCat::getProgressStream(id));
    QTRY_VERIFY_WITH_TIMEOUT(card.heard.contains(QStringLiteral("100")), 90000);

    // Some 120 reads: at most one line for each of the 21 changes (a reset, 20 results).
    const QStringList written = consoleLines().filter(QRegularExpression("^test results:"));
    QVERIFY(!written.isEmpty());
    QVERIFY2(written.size() <= 21, qPrintable(QString::number(written.size())));
    for (qsizetype line = 1; line < written.size(); ++line)
        QVERIFY(written.at(line) != written.at(line - 1));
    QVERIFY(written.last().endsWith(QStringLiteral(R"({"check19":1}])")));
    QCOMPARE(consoleLines().size(), 1 + written.size()); // "debug:logcat", then only these
}

void TestLogcat::adbMissing()
{
    qputenv("PATH", m_scenario->path().toLocal8Bit()); // a folder without adb
    LogCat::startLogCat(QStringLiteral("dev1"));
    Listener card(LogCat::getProgressStream(QStringLiteral("dev1")));
    QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(), 0, 10000);
    QCOMPARE(consoleLines().size(), 2);
    QCOMPARE(consoleLines().at(0), QStringLiteral("debug:logcat dev1"));
    QVERIFY2(consoleLines().at(1).startsWith(QLatin1String("Error starting logcat: ")),
             qPrintable(consoleLines().at(1)));
    QVERIFY(consoleLines().at(1).size() > int(qstrlen("Error starting logcat: ")));
    QVERIFY(!LogCat::testResults.contains(QStringLiteral("dev1")));
    QCoreApplication::processEvents();
    QCOMPARE(card.heard, QStringList());
}

void TestLogcat::standardErrorIsReportedAndTheFollowerFreed()
{
    // The fake adb complains on standard error and exits when its scenario is missing.
    useFakeAdb();
    qputenv("FAKE_ADB_SCENARIO", m_scenario->filePath("missing").toLocal8Bit());
    LogCat::startLogCat(QStringLiteral("dev2"));
    QTRY_COMPARE_WITH_TIMEOUT(LogCat::runningFollowers(), 0, 10000);
    QCOMPARE(consoleLines().size(), 2);
    QCOMPARE(consoleLines().at(1), QStringLiteral("Error: fake adb: FAKE_ADB_SCENARIO is not a folder\n"));
}

QTEST_GUILESS_MAIN(TestLogcat)
#include "tst_logcat.moc"
