// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "Console.h"
#include "DeviceCardState.h"
#include "LogCat.h"
#include "MyAppState.h"
#include "PendingRecords.h"
#include "RecordsTesting.h"
#include "SqlHelper.h"
#include "TestPaths.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <nlohmann/json.hpp>

// A QML module linked in statically must be named like this, or the linker may drop its plugin and
// viewDrawsCardState could not load the card.
Q_IMPORT_QML_PLUGIN(DellivornPlugin)

namespace {

// Console lines and card events, in the order they happened.
QMutex g_eventsMutex;
// Read and written only under g_eventsMutex. Console lines and the tests' own marks share one
// list, so that their order relative to each other can be checked.
QStringList g_events;

// Serves both as the console sink and as the way a test adds a mark such as "<finished>". The lock
// lets it be called from any thread.
void recordEvent(const QString &event)
{
    QMutexLocker lock(&g_eventsMutex);
    g_events.append(event);
}

// Hands out a copy, so that a caller can loop over it while further events are being added.
QStringList events()
{
    QMutexLocker lock(&g_eventsMutex);
    return g_events;
}

// Keeps the order of the events. The prefix decides what is caught: "my debug" also finds the bare
// line, while "my debug " with its blank finds only lines with a figure after it.
QStringList eventsStartingWith(const QString &prefix)
{
    QStringList result;
    for (const QString &event : events())
        if (event.startsWith(prefix))
            result.append(event);
    return result;
}

// Builds a phone that differs from the others only in id, IMEI and serial number. Expected texts
// elsewhere rest on the fixed values: "samsung" and "SM-A515F" give the title "samsun SM-A51", and
// "level: 87" gives the battery figure 87.
DeviceProperties phone(const QString &id, const QString &imei, const QString &serial)
{
    DeviceProperties properties;
    properties.insert(QStringLiteral("model"), QStringLiteral("SM-A515F"));
    properties.insert(QStringLiteral("manufacturer"), QStringLiteral("samsung"));
    properties.insert(QStringLiteral("androidVersion"), QStringLiteral("13"));
    properties.insert(QStringLiteral("serialNumber"), serial);
    properties.insert(QStringLiteral("imeiOutput"), imei);
    properties.insert(QStringLiteral("mdm_status"), QStringLiteral("false"));
    properties.insert(QStringLiteral("batterylevel"), QStringLiteral("level: 87"));
    properties.insert(QStringLiteral("ram"), QStringLiteral("4.0 GB"));
    properties.insert(QStringLiteral("rom"), QStringLiteral("64GB"));
    properties.insert(QStringLiteral("id"), id);
    return properties;
}

// Reads the whole store and picks out one serial number. Several tests write to the store in
// m_workDir, so each uses a serial number of its own; a shared one would spoil the counts.
QList<DeviceRecord> recordsWithSerial(const QString &serial)
{
    QList<DeviceRecord> found;
    const QList<DeviceRecord> all = QCoro::waitFor(SqlHelper::getItems());
    for (const DeviceRecord &record : all)
        if (record.value(QStringLiteral("sno")).toString() == serial)
            found.append(record);
    return found;
}

// A file that cannot be opened gives a marker, so it is not mistaken for an empty one.
QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    return QString::fromUtf8(file.readAll());
}

// A collector's result list, from a JSON array of result objects.
std::shared_ptr<TestResultList> resultList(const char *jsonArray)
{
    auto list = std::make_shared<TestResultList>();
    // The order of members survives the parse, and the comparisons with the written file depend on
    // it.
    for (const auto &result : nlohmann::ordered_json::parse(jsonArray))
        list->push_back(result);
    return list;
}

// Resolved against the folder that is current at the time of the call, so a test that moves
// elsewhere must ask before it moves back.
QString resultsFileOf(const QString &id)
{
    return QDir::current().absoluteFilePath(QStringLiteral("logcat_results_%1.json").arg(id));
}

// Pads one log line with blanks to exactly `size` bytes, line end included.
QByteArray paddedLine(const QByteArray &text, int size)
{
    QByteArray line = text;
    // One byte is kept for the line end: a text of 60 bytes padded to 101 gets 40 blanks. The text
    // may have at most size - 1 bytes, or the line comes out longer than asked.
    line.append(QByteArray(size - 1 - text.size(), ' '));
    line.append('\n');
    return line;
}

} // namespace

// The slots run in the order declared and share the process, the record queue and LogCat's static
// maps. Nothing resets those between tests, so each card test has its own id and serial number.
class TestDeviceCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void safeSubstringRule_data();
    void safeSubstringRule();
    void shownTexts_data();
    void shownTexts();
    void progressPrinting_data();
    void progressPrinting();

    void countsMoveProgressAndConsole();
    void completionStopsStoresThenWritesFile();
    void completionRunsOnce();
    void disposeBeforeCompletionWritesNothing();
    void recordKeptWhileStoreCannotWrite();
    void unreadableDatabaseKeptAndReplaced();
    void cardWithoutIdStartsNoFollower();
    void fullRunAgainstFakeLogcat();
    void viewDrawsCardState();
    // Last: it quits the application, after which the record queue takes nothing more.
    void recordsStillWaitingAreNamedAtExit();

private:
    // The current folder of the tests, except while one of them works in a folder of its own; the
    // store and the results files are made under it.
    QTemporaryDir m_workDir;
    // Holds what the fake adb plays back, and the stop file that ends the followers.
    QTemporaryDir m_scenario;
    // Kept to the end: a follower started there still has it as its working directory.
    QTemporaryDir m_blockedDir;
    // This folder and the next each serve one test, which makes the folder current to get a store
    // of its own and then goes back to m_workDir.
    QTemporaryDir m_unreadableDir;
    QTemporaryDir m_lostDir;
};

void TestDeviceCard::initTestCase()
{
    QVERIFY(m_workDir.isValid());
    QVERIFY(m_scenario.isValid());
    QVERIFY(QDir::setCurrent(m_workDir.path()));
    const QString fakeAdb = testpaths::fakeAdbDir();
    // The fake's folder goes in front, so that a search for adb finds it before one installed on
    // the machine. Both variables are set before the first follower starts, since a process gets
    // its environment when it is started.
    qputenv("PATH", (fakeAdb + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
    qputenv("FAKE_ADB_SCENARIO", m_scenario.path().toLocal8Bit());
    // Set once for the whole run; init only empties the list between tests.
    console::setSink(&recordEvent);
}

// Empties the events and nothing else: streams, results and stored records of earlier tests stay.
void TestDeviceCard::init()
{
    QMutexLocker lock(&g_eventsMutex);
    g_events.clear();
}

void TestDeviceCard::cleanupTestCase()
{
    // Ends every follower this test started.
    QFile stop(m_scenario.filePath(QStringLiteral("logcat.stop")));
    // Opening the file for writing creates it; no content is written, its being there is the
    // signal.
    QVERIFY(stop.open(QIODevice::WriteOnly));
    // Wait for them to end and be freed, so nothing the test started outlives it.
    QTRY_COMPARE(LogCat::runningFollowers(), 0);
    // Taken away only once no follower runs, so that lines printed while they end still reach the
    // list.
    console::setSink(nullptr);
}

// A text shorter than the limit stays whole, whatever its length; otherwise it is cut to the limit
// or to six characters, whichever is less. So "Motorola" stays whole with limit 20, becomes
// "Motoro" with 7 and "Mot" with 3.
void TestDeviceCard::safeSubstringRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");

    // A null string stands for an absent text and gives "N/A"; the empty but present text in the
    // next row stays empty.
    QTest::newRow("absent") << QString() << 6 << "N/A";
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("shorter than limit") << "Nokia" << 10 << "Nokia";
    QTest::newRow("six at own length") << "Google" << 6 << "Google";
    QTest::newRow("seven at own length") << "samsung" << 7 << "samsun";
    QTest::newRow("long at own length") << "OnePlus Nord CE" << 15 << "OnePlu";
    QTest::newRow("limit below six") << "Motorola" << 3 << "Mot";
    QTest::newRow("limit above six, text longer") << "Motorola" << 7 << "Motoro";
    QTest::newRow("shorter than a large limit stays whole") << "Motorola" << 20 << "Motorola";
}

void TestDeviceCard::safeSubstringRule()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QCOMPARE(card::safeSubstring(text, limit), expected);
}

void TestDeviceCard::shownTexts_data()
{
    // The property to change in the phone built by phone(); an empty key matches no property and
    // leaves the phone as it is. The value "<absent>" leaves the property out and "<null>" puts in
    // a null string.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("textName");
    QTest::addColumn<QString>("expected");

    // The title joins the first six characters of manufacturer and model.
    QTest::newRow("title, both long") << "" << "" << "title" << "samsun SM-A51";
    QTest::newRow("title, short manufacturer") << "manufacturer" << "LGE" << "title" << "LGE SM-A51";
    QTest::newRow("title, empty model") << "model" << "" << "title" << "samsun ";
    QTest::newRow("title, absent model") << "model" << "<absent>" << "title" << "samsun N/A";
    // A phone that answers nothing gets a null text from the probe: present, so not "N/A".
    QTest::newRow("title, model not answered") << "model" << "<null>" << "title" << "samsun ";
    // The figure is what follows the first seven characters, the length of "level: ". So "level:
    // 5" gives "5", while a text of seven characters or fewer gives nothing.
    QTest::newRow("battery figure") << "" << "" << "battery" << "87";
    QTest::newRow("battery, eight characters") << "batterylevel" << "level: 5" << "battery" << "5";
    QTest::newRow("battery, seven characters") << "batterylevel" << "level: " << "battery" << "";
    QTest::newRow("battery, shorter") << "batterylevel" << "lvl" << "battery" << "";
    QTest::newRow("battery, empty") << "batterylevel" << "" << "battery" << "";
    QTest::newRow("battery, absent") << "batterylevel" << "<absent>" << "battery" << "";
    QTest::newRow("info row value") << "" << "" << "androidVersion" << "13";
    QTest::newRow("info row, empty stays empty") << "imeiOutput" << "" << "imeiOutput" << "";
    QTest::newRow("info row, absent") << "serialNumber" << "<absent>" << "serialNumber" << "N/A";
    QTest::newRow("mdm status as given") << "mdm_status" << "true" << "mdmStatus" << "true";
    QTest::newRow("ram as given") << "" << "" << "ram" << "4.0 GB";
}

void TestDeviceCard::shownTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, textName);
    QFETCH(QString, expected);

    const DeviceProperties base = phone(QStringLiteral("texts"), QStringLiteral("1"), QStringLiteral("2"));
    DeviceProperties properties;
    // The properties are copied one by one into a new set, because a property can be made absent
    // only by not inserting it.
    for (const auto &[name, text] : base.entries()) {
        if (name != key)
            properties.insert(name, text);
        else if (value == QLatin1String("<null>"))
            properties.insert(name, QString());
        else if (value != QLatin1String("<absent>"))
            properties.insert(name, value);
    }
    const QVariantMap texts = card::cardTexts(properties);
    // Checked first because value() gives an invalid variant for an unknown name. That reads as an
    // empty text and would pass the rows that expect one.
    QVERIFY2(texts.contains(textName), qPrintable(textName));
    QCOMPARE(texts.value(textName).toString(), expected);
}

void TestDeviceCard::progressPrinting_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("label");

    // A whole number keeps one decimal, as in "0.0" and "1.0", and trailing zeros go otherwise, so
    // 30 gives "0.3". Large values show no exponent, and counts above 100 are not held back: 105
    // gives "1.05" and "105/100".
    QTest::newRow("0") << 0 << "0.0" << "0/100";
    QTest::newRow("5") << 5 << "0.05" << "5/100";
    QTest::newRow("30") << 30 << "0.3" << "30/100";
    QTest::newRow("35") << 35 << "0.35" << "35/100";
    QTest::newRow("95") << 95 << "0.95" << "95/100";
    QTest::newRow("100") << 100 << "1.0" << "100/100";
    QTest::newRow("105") << 105 << "1.05" << "105/100";
    QTest::newRow("200") << 200 << "2.0" << "200/100";
    QTest::newRow("1000000") << 1000000 << "10000.0" << "1000000/100";
}

void TestDeviceCard::progressPrinting()
{
    QFETCH(int, count);
    QFETCH(QString, printed);
    QFETCH(QString, label);
    // Both functions take the fraction, not the count, so the label has to get the whole number
    // back: 35 becomes 0.35 and must read "35/100" again.
    QCOMPARE(card::formatProgress(count / 100.0), printed);
    QCOMPARE(card::progressLabel(count / 100.0), label);
}

void TestDeviceCard::countsMoveProgressAndConsole()
{
    const QString id = QStringLiteral("card-counts");
    DeviceCardState state(phone(id, QStringLiteral("111"), QStringLiteral("SER-COUNTS")));
    state.start();
    QCOMPARE(eventsStartingWith(QStringLiteral("debug : device card ")),
             QStringList{QStringLiteral("debug : device card card-counts")});
    // start() puts the stream into the map, so it can be looked up only after that call. An
    // unknown id gives a null pointer, which the check below catches before the stream is used.
    ProgressBroadcaster *stream = LogCat::_progressControllers.value(id);
    QVERIFY(stream);

    // A reset marker on the phone sends the count back to 0.
    const QList<int> counts{5, 35, 0, 95};
    QStringList expectedLines;
    for (int count : counts) {
        stream->send(count);
        expectedLines.append(QStringLiteral("my debug ") + card::formatProgress(count / 100.0));
        // The count reaches the card through the event loop, hence the wait. The whole list is
        // compared at each step, so a line printed twice or out of order fails as well.
        QTRY_COMPARE(eventsStartingWith(QStringLiteral("my debug")), expectedLines);
        QCOMPARE(state.progress(), count / 100.0);
        QVERIFY(!state.complete());
    }
    QCOMPARE(state.progressLabel(), QStringLiteral("95/100"));
    // 95 is short of 100: the stream must still be open and no record may have been written.
    QVERIFY(LogCat::_progressControllers.contains(id));
    QVERIFY(recordsWithSerial(QStringLiteral("SER-COUNTS")).isEmpty());
    state.dispose();
}

void TestDeviceCard::completionStopsStoresThenWritesFile()
{
    const QString id = QStringLiteral("card-complete");
    const QString serial = QStringLiteral("SER-COMPLETE");
    // Put in before the card starts, because the completion steps write this list to the file. The
    // second object has two members and must end up as two objects there.
    LogCat::testResults.insert(id, resultList(R"([{"battery":1},{"wifi":0,"nfc":-2}])"));

    DeviceCardState state(phone(id, QStringLiteral("356938035643809"), serial));
    connect(&state, &DeviceCardState::completionFinished, this, [] { recordEvent(QStringLiteral("<finished>")); });
    state.start();
    ProgressBroadcaster *stream = LogCat::_progressControllers.value(id);
    QVERIFY(stream);
    // The direct connection runs the lambda inside the signal itself, whatever thread that comes
    // from. A queued call would note the closing later, and its place among the console lines
    // would mean nothing.
    connect(stream, &ProgressBroadcaster::closed, this, [] { recordEvent(QStringLiteral("<stream closed>")); },
            Qt::DirectConnection);
    // Made before the count is sent, so that the signal cannot slip by unseen.
    QSignalSpy finished(&state, &DeviceCardState::completionFinished);

    stream->send(100);
    // Runs the event loop until the signal comes, for ten seconds at most.
    QVERIFY(finished.wait(10000));

    QVERIFY(state.complete());
    QVERIFY(!LogCat::_progressControllers.contains(id));
    // The count prints its figure, the bare "my debug" marks the start of completion, and the
    // stream closes before the results file is written. The line with the id and the signal come
    // last.
    const QStringList expectedOrder{
        QStringLiteral("my debug 1.0"),
        QStringLiteral("my debug"),
        QStringLiteral("<stream closed>"),
        QStringLiteral("JSON file updated: logcat_results_card-complete.json"),
        QStringLiteral("my id : card-complete"),
        QStringLiteral("<finished>"),
    };
    QStringList seen;
    // Other console lines may come in between, so only exact matches of the expected ones are
    // kept, in the order they came.
    for (const QString &event : events())
        if (expectedOrder.contains(event))
            seen.append(event);
    QCOMPARE(seen, expectedOrder);
    QVERIFY(eventsStartingWith(QStringLiteral("Error")).isEmpty());

    const QList<DeviceRecord> records = recordsWithSerial(serial);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value(QStringLiteral("manufacturer")).toString(), QStringLiteral("samsung"));
    QCOMPARE(records.first().value(QStringLiteral("model")).toString(), QStringLiteral("SM-A515F"));
    // The IMEI given as "imeiOutput" is stored under the name "iemi".
    QCOMPARE(records.first().value(QStringLiteral("iemi")).toString(), QStringLiteral("356938035643809"));
    QCOMPARE(fileText(resultsFileOf(id)), QStringLiteral(R"([{"battery":1},{"wifi":0},{"nfc":-2}])"));
}

void TestDeviceCard::completionRunsOnce()
{
    const QString id = QStringLiteral("card-once");
    LogCat::testResults.insert(id, resultList(R"([{"camera":1}])"));
    DeviceCardState state(phone(id, QStringLiteral("222"), QStringLiteral("SER-ONCE")));
    state.start();
    ProgressBroadcaster *stream = LogCat::_progressControllers.value(id);
    QVERIFY(stream);
    QSignalSpy finished(&state, &DeviceCardState::completionFinished);

    // Both counts are on their way before the card sees the first one.
    stream->send(100);
    stream->send(0);
    QVERIFY(finished.wait(10000));
    // A follower that goes on counting finds a fresh stream for the id; this card is done.
    LogCat::getProgressStream(id)->send(105);
    QCoreApplication::processEvents();
    LogCat::stopLogCat(id);

    // Only the 100 may have been printed. Neither the 0 sent right behind it nor the 105 on the
    // new stream leaves a line.
    QCOMPARE(eventsStartingWith(QStringLiteral("my debug")),
             (QStringList{QStringLiteral("my debug 1.0"), QStringLiteral("my debug")}));
    QCOMPARE(eventsStartingWith(QStringLiteral("my id : ")).size(), 1);
    QCOMPARE(finished.size(), 1);
    QVERIFY(state.complete());
    // Still 1.0, not 0 from the second count and not 1.05 from the third.
    QCOMPARE(state.progress(), 1.0);
}

void TestDeviceCard::disposeBeforeCompletionWritesNothing()
{
    const QString id = QStringLiteral("card-disposed");
    LogCat::testResults.insert(id, resultList(R"([{"speaker":1}])"));
    DeviceCardState state(phone(id, QStringLiteral("333"), QStringLiteral("SER-DISPOSED")));
    QSignalSpy finished(&state, &DeviceCardState::completionFinished);
    state.start();
    ProgressBroadcaster *stream = LogCat::_progressControllers.value(id);
    QVERIFY(stream);
    // Watches from before dispose(), which is what has to close the stream.
    QSignalSpy closed(stream, &ProgressBroadcaster::closed);
    stream->send(50);
    // Waits until the 50 has arrived, so the later check can tell "stayed at 0.5" from "never
    // heard anything".
    QTRY_COMPARE(state.progress(), 0.5);

    state.dispose();
    QVERIFY(!LogCat::_progressControllers.contains(id));
    QTRY_COMPARE(closed.size(), 1);

    // The phone's follower still runs and reaches 100 on whatever stream the id has.
    LogCat::getProgressStream(id)->send(100);
    // Two rounds, so that work queued by the first round also gets its turn before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    LogCat::stopLogCat(id);
    QCoreApplication::processEvents();

    QCOMPARE(state.progress(), 0.5);
    QCOMPARE(finished.size(), 0);
    // The bare "my debug" line marks a completion. The prefix also finds "my debug 0.5", which is
    // expected here, so the list is searched for the exact line.
    QVERIFY(!eventsStartingWith(QStringLiteral("my debug")).contains(QStringLiteral("my debug")));
    QVERIFY(recordsWithSerial(QStringLiteral("SER-DISPOSED")).isEmpty());
    QVERIFY(!QFile::exists(resultsFileOf(id)));
}

namespace {
// Runs one card to its completion (a count of 100 on its stream) and hands it back, or
// nothing when the completion steps did not finish.
std::unique_ptr<DeviceCardState> completeCard(const DeviceProperties &properties, const char *results)
{
    const QString id = properties.value(QStringLiteral("id"));
    LogCat::testResults.insert(id, resultList(results));
    auto state = std::make_unique<DeviceCardState>(properties);
    // The spy exists before start(), so a completion cannot be missed however early it comes.
    QSignalSpy finished(state.get(), &DeviceCardState::completionFinished);
    state->start();
    ProgressBroadcaster *stream = LogCat::_progressControllers.value(id);
    // Failure is handed back as null because QVERIFY leaves a function with a plain return, which
    // does not fit one that returns a value. The callers check the pointer.
    if (!stream)
        return nullptr;
    stream->send(100);
    if (!finished.wait(10000))
        return nullptr;
    return state;
}
} // namespace

// A store that cannot write holds up neither the results nor later phones: each results
// file is written at once, the records wait (also after their cards are gone) and are
// stored in order once the folder can be made, with one error line for all the tries.
void TestDeviceCard::recordKeptWhileStoreCannotWrite()
{
    // At this interval the wait of 200 ms below leaves room for about ten tries.
    RecordsTesting::setRetryInterval(std::chrono::milliseconds(20));
    // The queue is one for the whole process; a record left by an earlier test would upset the
    // counts below.
    QVERIFY(PendingRecords::instance().waiting().isEmpty());

    // The database folder's name is taken by a plain file, so the store cannot open.
    QVERIFY(m_blockedDir.isValid());
    QFile blocker(m_blockedDir.filePath(SqlHelper::kDatabaseFolder));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The store opens anew, under the folder then current, at its next use. It has to be closed
    // before the move, or it would go on writing to the database in m_workDir.
    QCoro::waitFor(RecordsTesting::closeStore());
    QVERIFY(QDir::setCurrent(m_blockedDir.path()));
    const QString folder = QDir::current().absoluteFilePath(SqlHelper::kDatabaseFolder);

    std::unique_ptr<DeviceCardState> first =
        completeCard(phone(QStringLiteral("card-kept-1"), QStringLiteral("444"), QStringLiteral("SER-KEPT-1")),
                     R"([{"vibration":0}])");
    QVERIFY(first);
    QCOMPARE(fileText(resultsFileOf(QStringLiteral("card-kept-1"))), QStringLiteral(R"([{"vibration":0}])"));
    // The first card is destroyed while its record still waits, so the queue must hold the record
    // without help from the card.
    first.reset();

    std::unique_ptr<DeviceCardState> second =
        completeCard(phone(QStringLiteral("card-kept-2"), QStringLiteral("445"), QStringLiteral("SER-KEPT-2")),
                     R"([{"camera":1}])");
    QVERIFY(second);
    QCOMPARE(fileText(resultsFileOf(QStringLiteral("card-kept-2"))), QStringLiteral(R"([{"camera":1}])"));
    QVERIFY(second->complete());

    // Many tries later, still one line for each completion.
    QTest::qWait(200);
    QCOMPARE(PendingRecords::instance().waiting().size(), 2);
    const QString failure = QStringLiteral("Error creating item: SQLite error 14: cannot create the folder ") + folder;
    // Two lines for two completions: the repeated tries in between add none.
    QCOMPARE(eventsStartingWith(QStringLiteral("Error creating item: ")), (QStringList{failure, failure}));
    QCOMPARE(eventsStartingWith(QStringLiteral("my id : ")),
             (QStringList{QStringLiteral("my id : card-kept-1"), QStringLiteral("my id : card-kept-2")}));

    // This path is the blocking file itself. Once it is gone the folder can be made, and the next
    // timed try stores both records without any call from here.
    QVERIFY(QFile::remove(folder));
    QTRY_VERIFY_WITH_TIMEOUT(PendingRecords::instance().waiting().isEmpty(), 10000);
    // Read while the folder and its store are still in use; after the close and the move the same
    // call would read the store in m_workDir.
    const QList<DeviceRecord> stored = QCoro::waitFor(SqlHelper::getItems());
    QCoro::waitFor(RecordsTesting::closeStore());
    QVERIFY(QDir::setCurrent(m_workDir.path()));
    // The folder and the interval are put back before the comparisons, because a failing one
    // leaves the function at once and later tests would start in the wrong place.
    RecordsTesting::setRetryInterval(PendingRecords::kRetryInterval);

    QCOMPARE(stored.size(), 2);
    // The records come back in the order in which the cards completed.
    QCOMPARE(stored[0].value(QStringLiteral("sno")).toString(), QStringLiteral("SER-KEPT-1"));
    QCOMPARE(stored[1].value(QStringLiteral("sno")).toString(), QStringLiteral("SER-KEPT-2"));
    QCOMPARE(eventsStartingWith(QStringLiteral("Pending records stored: ")),
             QStringList{QStringLiteral("Pending records stored: 2")});
    // Counted again after the storing, to show that the last tries added no error line either.
    QCOMPARE(eventsStartingWith(QStringLiteral("Error creating item: ")).size(), 2);
}

// A database file that is not a database is kept under a new name beside a fresh one,
// which takes the record at once.
void TestDeviceCard::unreadableDatabaseKeptAndReplaced()
{
    QVERIFY(m_unreadableDir.isValid());
    QVERIFY(QDir(m_unreadableDir.path()).mkpath(SqlHelper::kDatabaseFolder));
    const QString path =
        QDir(m_unreadableDir.filePath(SqlHelper::kDatabaseFolder)).absoluteFilePath(SqlHelper::kDatabaseName);
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end. Eleven bytes repeated 500 times make a file of 5500.
    const QByteArray garbage = QByteArray("\x00\x01garbage\xff", 11).repeated(500);
    {
        // The block closes the file at its end, so that all the bytes are on disk before the store
        // opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(garbage), garbage.size());
    }
    QCoro::waitFor(RecordsTesting::closeStore());
    QVERIFY(QDir::setCurrent(m_unreadableDir.path()));

    std::unique_ptr<DeviceCardState> state =
        completeCard(phone(QStringLiteral("card-unreadable"), QStringLiteral("446"), QStringLiteral("SER-FRESH")),
                     R"([{"nfc":-2}])");
    QVERIFY(state);
    const QList<DeviceRecord> stored = QCoro::waitFor(SqlHelper::getItems());
    // Read here, before the move back, since the path is worked out from the current folder.
    const QString resultsFile = fileText(resultsFileOf(QStringLiteral("card-unreadable")));
    QCoro::waitFor(RecordsTesting::closeStore());
    QVERIFY(QDir::setCurrent(m_workDir.path()));

    const QStringList kept = eventsStartingWith(QStringLiteral("Unreadable database kept as: "));
    QCOMPARE(kept.size(), 1);
    const QString keptPath = kept.first().mid(QStringLiteral("Unreadable database kept as: ").size());
    // Only the start of the new name is fixed; what follows ".unreadable-" is left open.
    QVERIFY2(keptPath.startsWith(path + QStringLiteral(".unreadable-")), qPrintable(keptPath));
    QFile keptFile(keptPath);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    // Byte for byte the same: the old file may be renamed but not repaired or cut.
    QCOMPARE(keptFile.readAll(), garbage);
    // Replacing the database must not show up as an error, neither for the record nor for the
    // results file.
    QVERIFY(eventsStartingWith(QStringLiteral("Error")).isEmpty());
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().value(QStringLiteral("sno")).toString(), QStringLiteral("SER-FRESH"));
    QCOMPARE(resultsFile, QStringLiteral(R"([{"nfc":-2}])"));
    QVERIFY(PendingRecords::instance().waiting().isEmpty());
}

void TestDeviceCard::cardWithoutIdStartsNoFollower()
{
    DeviceProperties properties = phone(QStringLiteral("unused"), QStringLiteral("555"), QStringLiteral("SER-NOID"));
    DeviceProperties withoutId;
    // Copies all but the id, so that the property is absent, not merely empty.
    for (const auto &[name, text] : properties.entries())
        if (name != QLatin1String("id"))
            withoutId.insert(name, text);
    // Earlier tests may have left streams in the map, so the number is compared before and after
    // instead of with zero.
    const int streamsBefore = int(LogCat::_progressControllers.size());

    DeviceCardState state(withoutId);
    state.start();

    // With no id the line ends in the blank after "card".
    QCOMPARE(eventsStartingWith(QStringLiteral("debug : device card")),
             QStringList{QStringLiteral("debug : device card ")});
    QVERIFY(eventsStartingWith(QStringLiteral("debug:logcat")).isEmpty());
    QCOMPARE(int(LogCat::_progressControllers.size()), streamsBefore);
    state.dispose();
}

void TestDeviceCard::fullRunAgainstFakeLogcat()
{
    const QString id = QStringLiteral("E2ECARD01");
    const QString serial = QStringLiteral("RZ8E2E0001");
    // Both the length of each padded log line and the size of the pieces the fake adb hands out,
    // so that after the noise each piece is one line.
    constexpr int kLineSize = 101;

    // Log noise of uneven lines that the reads cut anywhere, the first cut falling inside
    // the two bytes of "é"; padded to whole reads. Then one log line per read.
    QByteArray noise = QByteArrayLiteral("05-14 10:00:00.001  812  812 I ActivityManager: Start proc com.example");
    // Brings the noise to 97 bytes. The three of "caf" make it 100, so the first byte of "é" is
    // the last of the first 101-byte piece and its second byte opens the next.
    noise += QByteArray(kLineSize - 1 - 3 - noise.size(), '.');
    noise += QByteArrayLiteral("caf\xc3\xa9\n"
                               "05-14 10:00:00.002  812  812 D Se\xc3\xb1" "al: strength 4\n"
                               "05-14 10:00:00.003  955  955 W System.err: 0472540764@dellivorn: not a result\n");
    QCOMPARE(noise.mid(kLineSize - 1, 2), QByteArray("\xc3\xa9"));
    QByteArray log = noise;
    // Blanks and a line end bring the noise to 303 bytes, exactly three pieces, so the lines after
    // it start on a piece boundary.
    log += QByteArray(kLineSize * 3 - noise.size() - 1, ' ') + '\n';
    log += paddedLine("05-14 10:00:01.000 1234 1234 I System.out: dado_hojo", kLineSize);
    nlohmann::ordered_json expected = nlohmann::ordered_json::array();
    // Twenty results take the count to 100, which comes to five points for each; with one fewer
    // the card would not complete.
    for (int check = 1; check <= 20; ++check) {
        const std::string name = QStringLiteral("check%1").arg(check, 2, 10, QLatin1Char('0')).toStdString();
        // Divisibility by 4 is asked first, so check 12 gets -1, not 0. Check 3 gets 0 and check 1
        // gets 1, which puts all three statuses in the log.
        const int status = check % 4 == 0 ? -1 : check % 3 == 0 ? 0 : 1;
        nlohmann::ordered_json result = {{name, status}};
        // The inner pair of a string and a number makes this an object with one member,
        // {"check01":1} for the first. Such objects pass through the merge unchanged, so their
        // dump can be compared with the file.
        expected.push_back(result);
        log += paddedLine("05-14 10:00:02.000 1234 1234 I System.out: 0472540764@dellivorn: "
                              + QByteArray::fromStdString(result.dump()),
                          kLineSize);
    }
    // The whole log is 24 pieces: three of noise, one marker line and twenty results.
    QCOMPARE(log.size() % kLineSize, 0);

    QDir scenario(m_scenario.path());
    QVERIFY(scenario.mkpath(QStringLiteral("logcat")));
    auto writeFile = [&](const QString &name, const QByteArray &content) {
        QFile file(scenario.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // All the scenario files are written before the card starts, since its follower runs the fake
    // adb that reads them.
    writeFile(QStringLiteral("devices.txt"), "List of devices attached\nE2ECARD01\tdevice\n\n");
    writeFile(QStringLiteral("logcat/E2ECARD01.log"), log);
    writeFile(QStringLiteral("logcat.chunk"), QByteArray::number(kLineSize));
    writeFile(QStringLiteral("logcat.delay"), "0.05");

    DeviceCardState state(phone(id, QStringLiteral("351234567890123"), serial));
    QSignalSpy finished(&state, &DeviceCardState::completionFinished);
    state.start();
    QVERIFY(finished.wait(20000));
    state.dispose();

    QVERIFY(state.complete());
    // The blank at the end of the prefix leaves out the bare "my debug" line, which would
    // otherwise be the last one found.
    QCOMPARE(eventsStartingWith(QStringLiteral("my debug ")).last(), QStringLiteral("my debug 1.0"));
    QCOMPARE(eventsStartingWith(QStringLiteral("my id : ")), QStringList{QStringLiteral("my id : E2ECARD01")});
    QCOMPARE(recordsWithSerial(serial).size(), 1);
    QCOMPARE(recordsWithSerial(serial).first().value(QStringLiteral("iemi")).toString(),
             QStringLiteral("351234567890123"));
    QCOMPARE(fileText(resultsFileOf(id)), QString::fromStdString(expected.dump()));
}

void TestDeviceCard::viewDrawsCardState()
{
    // A Quick Controls style has to be chosen before any QML that imports the controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    MyAppState::instance()->setEngine(&engine);

    const QString id = QStringLiteral("card-view");
    DeviceProperties properties = phone(id, QStringLiteral("666"), QStringLiteral("SER-VIEW"));
    // The first six characters are "<b>Xia", so the title must show the tag as text; drawn as
    // markup it would read "Xia" in bold.
    properties.insert(QStringLiteral("manufacturer"), QStringLiteral("<b>Xiaomi</b>"));
    DeviceCardState state(properties);
    state.start();

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Dellivorn/DeviceCard.qml")));
    // The card state is passed at creation, so the bindings find it the first time they run. The
    // view is declared after the engine and the state and is therefore destroyed before both.
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        {{QStringLiteral("cardState"), QVariant::fromValue(&state)}}));
    QVERIFY2(view, qPrintable(component.errorString()));
    auto textOf = [&](const char *name) {
        QObject *item = view->findChild<QObject *>(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    };
    auto completeRowShown = [&] {
        QObject *row = view->findChild<QObject *>(QStringLiteral("completeRow"));
        return row && row->property("visible").toBool();
    };

    // Device text is drawn as it stands, markup included.
    QCOMPARE(textOf("title"), QStringLiteral("<b>Xia SM-A51"));
    // The text property reads the same whether or not markup is drawn, so the format needs a check
    // of its own.
    QCOMPARE(view->findChild<QObject *>(QStringLiteral("title"))->property("textFormat").toInt(),
             int(Qt::PlainText));
    QCOMPARE(textOf("battery"), QStringLiteral("87"));
    QCOMPARE(textOf("ram"), QStringLiteral("4.0 GB"));
    QCOMPARE(textOf("progressLabel"), QStringLiteral("0/100"));
    QVERIFY(!completeRowShown());

    LogCat::_progressControllers.value(id)->send(35);
    QTRY_COMPARE(textOf("progressLabel"), QStringLiteral("35/100"));
    QVERIFY(!completeRowShown());

    properties.insert(QStringLiteral("model"), QStringLiteral("Pixel"));
    state.setProperties(properties);
    // "Pixel" has five characters and stays whole, and the view follows the new properties without
    // being made again.
    QCOMPARE(textOf("title"), QStringLiteral("<b>Xia Pixel"));

    // What the phone needs replaces the bar, in the language chosen, adb's reason as plain text.
    auto shown = [&](const char *name) {
        QObject *item = view->findChild<QObject *>(QString::fromLatin1(name));
        return item && item->property("visible").toBool();
    };
    QVERIFY(!shown("needRow"));
    // The reason holds a tag too, to show that adb's words are drawn as plain text like the title.
    state.setLaunchProblem(card::Need::InstallFailed, QStringLiteral("adb: <i>no</i> space"));
    QVERIFY(shown("needRow"));
    QCOMPARE(textOf("needText"), QStringLiteral("The test app could not be installed"));
    QCOMPARE(textOf("needWords"), QStringLiteral("adb: <i>no</i> space"));
    QCOMPARE(view->findChild<QObject *>(QStringLiteral("needWords"))->property("textFormat").toInt(),
             int(Qt::PlainText));
    // The view is not rebuilt: a text already on screen has to change with the language.
    MyAppState::instance()->setLocale(QStringLiteral("es"), QStringLiteral("ES"));
    QCOMPARE(textOf("needText"), QStringLiteral("No se pudo instalar la aplicación de pruebas"));
    MyAppState::instance()->setLocale(QStringLiteral("en"), QStringLiteral("US"));
    // No installation file on the PC: the card names the folders looked in, in either language.
    const QString folders = QStringLiteral("C:\\Users\\ornel\\Downloads; C:\\Users\\José\\Downloads; "
                                           "C:\\Program Files\\Dellivorn Bench\\bin");
    // The folder list is split for the call, and the message must join it again with the same ";
    // ", backslashes and accents intact.
    const launchapp::LaunchOutcome missing
        = launchapp::outcomeOf(launchapp::apkNotFoundResult(folders.split(QStringLiteral("; "))));
    state.setLaunchProblem(card::needForLaunch(missing.outcome), missing.reason);
    QCOMPARE(state.need(), DeviceCardState::AppFileMissing);
    QCOMPARE(textOf("needText"), QStringLiteral("The test app's installation file, dellivorn.apk, is not on this PC "
                                                "(looked in: %1). Copy it there, then plug the phone in again.")
                                         .arg(folders));
    // The folders are already in the sentence above, so the line for adb's words stays empty.
    QCOMPARE(textOf("needWords"), QString());
    MyAppState::instance()->setLocale(QStringLiteral("es"), QStringLiteral("ES"));
    QCOMPARE(textOf("needText"), QStringLiteral("El archivo de instalación de la aplicación de pruebas, dellivorn.apk, "
                                                "no está en este PC (buscado en: %1). Cópielo allí y vuelva a conectar "
                                                "el teléfono.")
                                         .arg(folders));
    MyAppState::instance()->setLocale(QStringLiteral("en"), QStringLiteral("US"));
    // The missing app file is still set here, so this shows that an unauthorized phone takes
    // precedence over a launch problem.
    state.setPhoneState(QStringLiteral("unauthorized"));
    QCOMPARE(textOf("needText"), QStringLiteral("Accept USB debugging on the phone"));
    state.setPhoneState(QStringLiteral("device"));
    state.start(); // launched again: the failure of the earlier launch is forgotten
    QVERIFY(!shown("needRow"));
    // Starting again also takes the count back from 35 to 0.
    QCOMPARE(textOf("progressLabel"), QStringLiteral("0/100"));
    state.dispose();
}

// Quitting with a record the store never took: the results file is on disk, and the
// console names the record so nobody has to guess what is missing.
void TestDeviceCard::recordsStillWaitingAreNamedAtExit()
{
    // This interval is not put back, as no test follows.
    RecordsTesting::setRetryInterval(std::chrono::milliseconds(20));
    QVERIFY(m_lostDir.isValid());
    // A plain file takes the name of the database folder, so the store cannot open and the record
    // stays in the queue.
    QFile blocker(m_lostDir.filePath(SqlHelper::kDatabaseFolder));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCoro::waitFor(RecordsTesting::closeStore());
    QVERIFY(QDir::setCurrent(m_lostDir.path()));

    DeviceProperties properties = phone(QStringLiteral("card-lost"), QStringLiteral("447"), QStringLiteral("SER-LOST"));
    // The quotes in the model name show that the exit line is real JSON, where they appear as \".
    properties.insert(QStringLiteral("model"), QStringLiteral("Note \"9\""));
    std::unique_ptr<DeviceCardState> state = completeCard(properties, R"([{"gps":1}])");
    QVERIFY(state);
    QCOMPARE(fileText(resultsFileOf(QStringLiteral("card-lost"))), QStringLiteral(R"([{"gps":1}])"));
    QCOMPARE(PendingRecords::instance().waiting().size(), 1);

    // quit() does nothing before the event loop runs, so it is queued and carried out as soon as
    // exec() starts.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    // The record is named in full, its members in the order manufacturer, model, iemi, sno.
    const QString lost = QStringLiteral("Record not stored at exit: {\"manufacturer\":\"samsung\","
                                        "\"model\":\"Note \\\"9\\\"\",\"iemi\":\"447\",\"sno\":\"SER-LOST\"}");
    QCOMPARE(eventsStartingWith(QStringLiteral("Record not stored at exit: ")), QStringList{lost});

    // No try after that, even once the store could take it. (A try already handed to the
    // store's worker ends first: its statement runs before the close.)
    QCoro::waitFor(RecordsTesting::closeStore());
    QVERIFY(QFile::remove(blocker.fileName()));
    // Five retry intervals pass with the way to the store open. The record still waiting
    // afterwards shows that the tries have stopped.
    QTest::qWait(100);
    QCOMPARE(PendingRecords::instance().waiting().size(), 1);
    QCoro::waitFor(RecordsTesting::closeStore());
    QVERIFY(QDir::setCurrent(m_workDir.path()));
}

// Unlike the guiless variant this makes a GUI application, which the Qt Quick view in
// viewDrawsCardState needs.
QTEST_MAIN(TestDeviceCard)
#include "tst_devicecard.moc"
