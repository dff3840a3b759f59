// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LogLines.h"
#include "RunSummary.h"
#include "TestPaths.h"

#include <QFile>
#include <QtTest>

using Reads = QList<QByteArray>;
using Counts = QList<int>;

namespace {

// The trailing space belongs to the tag, so in a line from resultLine the object starts right
// behind it, at byte 65: 43 bytes of log prefix, then these 22.
const QByteArray kTag = "0472540764@dellivorn: ";

// Some rows cut this line at fixed byte positions, so a change to the prefix or the tag moves
// those cuts. With {"wifi":1} the object fills bytes 65 to 74 and the line end is byte 75.
QByteArray resultLine(const QByteArray &json)
{
    return "12-16 22:10:05.001  4567  4567 I flutter : " + kTag + json + "\n";
}

// Has neither the tag nor the reset marker, so it must add no result, send no count and report no
// problem.
QByteArray noiseLine()
{
    return "12-16 22:10:05.002  1234  1250 D WifiStateMachine: CMD_RSSI_POLL rssi=-58\n";
}

// Gathers what one call of feed brought about, mixed with the state the LogLines holds after it.
struct Fed {
    // Holds just the counts sent during this feed, so a second feed into the same LogLines starts
    // with an empty list here.
    Counts sent;
    QStringList problems;
    QStringList results; // compact JSON of each result
    // The counter as it stands at the end. It can differ from the last count sent, because a reset
    // puts it back to 0 without sending anything.
    int count = 0;
};

// Hands the reads over in order and joins their outcomes. The LogLines belongs to the caller and
// keeps its state, so a test can feed it again to go on with a line left unfinished. With finish
// set, a last line that has no line end is handled too.
Fed feed(LogLines &lines, const Reads &reads, bool finish = false)
{
    Fed fed;
    auto take = [&](const LogReadOutcome &outcome) {
        for (int c : outcome.sentCounts)
            fed.sent << c;
        fed.problems << outcome.problems;
    };
    for (const QByteArray &read : reads)
        take(lines.handleRead(read));
    if (finish)
        take(lines.finish());
    // This walks the whole result list, not just what these reads added: after a second feed the
    // results of the first are here again.
    for (const TestResult &r : *lines.results())
        fed.results << QString::fromStdString(r.dump());
    fed.count = lines.count();
    return fed;
}

// Puts depth arrays inside one object, so the text is depth + 1 levels deep: nested(2) gives
// {"a":[[]]}, three levels.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[').prepend("{\"a\":").append(QByteArray(depth, ']')).append('}');
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row it made. The tests build their own LogLines, so no row sees the carried bytes or the count
// of another.
class TestLogcatLines : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void sameResultWhateverTheReadSize_data();
    void sameResultWhateverTheReadSize();
    void overlongLineKeepsItsHeadAndIsReportedOnce();
    void overlongLineDoesNotSpoilTheNextLine();
    void changedOnlyByAResultOrAReset_data();
    void changedOnlyByAResultOrAReset();
    void testedLineNamesTheFailedChecks_data();
    void testedLineNamesTheFailedChecks();
    void testedLineKeepsThePhonesTextOnOneLine_data();
    void testedLineKeepsThePhonesTextOnOneLine();
};

void TestLogcatLines::reads_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<bool>("finish");
    QTest::addColumn<Counts>("sent");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("results");
    // A number of messages, not their text: reads() checks the wording they have in common.
    QTest::addColumn<int>("problems");

    const QByteArray wifi = resultLine(R"({"wifi":1})");
    const QByteArray gps = resultLine(R"({"gps":-1})");
    const QByteArray reset = "12-16 22:10:04.000  4567  4567 I flutter : dado_hojo\n";

    QTest::newRow("two results in one read")
            << Reads{noiseLine() + wifi + noiseLine() + gps} << false << Counts{5, 10} << 10
            << QStringList{R"({"wifi":1})", R"({"gps":-1})"} << 0;
    QTest::newRow("no result lines") << Reads{noiseLine() + noiseLine()} << false << Counts{} << 0
                                     << QStringList{} << 0;
    // Fifty bytes end seven characters into the tag, so neither read holds the whole tag and it
    // can be found only once the two are joined.
    QTest::newRow("result split inside the tag")
            << Reads{wifi.left(50), wifi.mid(50)} << false << Counts{5} << 5
            << QStringList{R"({"wifi":1})"} << 0;
    // The pieces end in {"wif then i": then 1} and the last read is the line end alone. One result
    // must come of it, not one for each read that makes the text longer.
    QTest::newRow("result split inside the object, many reads")
            << Reads{wifi.left(70), wifi.mid(70, 3), wifi.mid(73, 2), wifi.mid(75)} << false
            << Counts{5} << 5 << QStringList{R"({"wifi":1})"} << 0;
    QTest::newRow("line end arrives alone") << Reads{wifi.chopped(1), "\n"} << false << Counts{5}
                                            << 5 << QStringList{R"({"wifi":1})"} << 0;
    // The reset starts the count again, so the next result sends 5 and not 15, but it leaves the
    // results list alone: the two earlier ones stay in front.
    QTest::newRow("reset then result in one read")
            << Reads{wifi + gps, reset + wifi} << false << Counts{5, 10, 5} << 5
            << QStringList{R"({"wifi":1})", R"({"gps":-1})", R"({"wifi":1})"} << 0;
    // Order inside a read matters: the third result still sends 15 before the marker after it
    // takes the count to 0.
    QTest::newRow("result then reset in one read")
            << Reads{wifi + gps, wifi + reset} << false << Counts{5, 10, 15} << 0
            << QStringList{R"({"wifi":1})", R"({"gps":-1})", R"({"wifi":1})"} << 0;
    // If the marker were looked for in each read by itself it would be missed here, and the last
    // count sent would be 10 instead of 5.
    QTest::newRow("reset split across reads")
            << Reads{wifi + "I flutter : dado_", "hojo\n" + gps} << false << Counts{5, 5} << 5
            << QStringList{R"({"wifi":1})", R"({"gps":-1})"} << 0;
    QTest::newRow("reset marker is case-sensitive")
            << Reads{wifi + "I flutter : DADO_HOJO\n" + gps} << false << Counts{5, 10} << 10
            << QStringList{R"({"wifi":1})", R"({"gps":-1})"} << 0;
    // The lines are copied first because QByteArray::replace changes the array it is called on,
    // and wifi is const.
    QTest::newRow("crlf line ends") << Reads{QByteArray(noiseLine()).replace("\n", "\r\n") + QByteArray(wifi).replace("\n", "\r\n")}
                                    << false << Counts{5} << 5 << QStringList{R"({"wifi":1})"} << 0;
    QTest::newRow("lone cr ends a result before a reset")
            << Reads{wifi, gps.chopped(1) + "\rI flutter : dado_hojo\n"} << false << Counts{5, 10}
            << 0 << QStringList{R"({"wifi":1})", R"({"gps":-1})"} << 0;
    // Without a line end more of the line may still come, so the second result is held back. The
    // next row has the same bytes and differs in the call to finish().
    QTest::newRow("last line without a line end waits for the end of the log")
            << Reads{wifi + gps.chopped(1)} << false << Counts{5} << 5
            << QStringList{R"({"wifi":1})"} << 0;
    QTest::newRow("last line without a line end is handled at the end of the log")
            << Reads{wifi + gps.chopped(1)} << true << Counts{5, 10} << 10
            << QStringList{R"({"wifi":1})", R"({"gps":-1})"} << 0;
    // The first read has a lead byte, \xc3, with no byte to complete it, and the second starts
    // with two stray continuation bytes. Neither may swallow the line end or the result that
    // follows.
    QTest::newRow("invalid UTF-8 in another line loses nothing after it")
            << Reads{"E kernel  : bad \xff\xfe\xc3 bytes\n" + wifi, "\x80\x80\n" + gps} << false
            << Counts{5, 10} << 10 << QStringList{R"({"wifi":1})", R"({"gps":-1})"} << 0;
    // The literal is in two parts because a hex escape takes every hex digit after it: \xffb would
    // be read as one escape. The expected text has U+FFFD in place of the bad byte.
    QTest::newRow("invalid UTF-8 inside a result is replaced")
            << Reads{resultLine("{\"nfc\":\"a\xff" "b\"}")} << false << Counts{5} << 5
            << QStringList{QString::fromUtf8("{\"nfc\":\"a\xEF\xBF\xBD" "b\"}")} << 0;
    const QByteArray multiByte = resultLine(R"({"nfc":"ñ✓"})");
    // The cuts are counted from the first byte of ñ (C3 B1), with ✓ (E2 9C 93) right behind it.
    // The reads end after C3 and after E2, so both characters are split; decoding each read by
    // itself would spoil them.
    const qsizetype enye = multiByte.indexOf("\xC3\xB1");
    QTest::newRow("multi-byte character split across reads")
            << Reads{multiByte.left(enye + 1), multiByte.mid(enye + 1, 2), multiByte.mid(enye + 3)}
            << false << Counts{5} << 5 << QStringList{QString::fromUtf8(R"({"nfc":"ñ✓"})")} << 0;
    // The text taken runs from the first brace after the tag to the last one on the line. Here
    // that includes the word "trailing", so it is not valid JSON and counts as one problem,
    // although a whole object stands at its start.
    QTest::newRow("object reaches the last brace of the line")
            << Reads{resultLine(R"({"a":{"b":1}} trailing})")} << false << Counts{} << 0
            << QStringList{} << 1;
    QTest::newRow("two objects after the tag are not one result")
            << Reads{resultLine(R"({"a":1} {"b":2})") + gps} << false << Counts{5} << 5
            << QStringList{R"({"gps":-1})"} << 1;
    QTest::newRow("invalid JSON is skipped, the read goes on")
            << Reads{resultLine(R"({"wifi":})") + gps} << false << Counts{5} << 5
            << QStringList{R"({"gps":-1})"} << 1;
    // With the outer object this is 256 levels, the most that is accepted; the next row has 257.
    QTest::newRow("deepest accepted nesting")
            << Reads{resultLine(nested(255))} << false << Counts{5} << 5
            << QStringList{QString::fromLatin1(nested(255))} << 0;
    QTest::newRow("too deep is skipped") << Reads{resultLine(nested(256)) + gps} << false
                                         << Counts{5} << 5 << QStringList{R"({"gps":-1})"} << 1;
    // The parser alone would stop at the NUL and take {"wifi":1} as the whole text.
    QTest::newRow("NUL inside the result text makes it invalid")
            << Reads{resultLine(QByteArray("{\"wifi\":1}") + '\0' + QByteArray("garbage}")) + gps} << false
            << Counts{5} << 5 << QStringList{R"({"gps":-1})"} << 1;
    // The NUL is added as a single char because a QByteArray made from a plain literal ends at the
    // first NUL.
    QTest::newRow("NUL inside a string makes it invalid")
            << Reads{resultLine(QByteArray("{\"wifi\":\"a") + '\0' + QByteArray("b\"}")) + gps} << false
            << Counts{5} << 5 << QStringList{R"({"gps":-1})"} << 1;
    QTest::newRow("NUL after the last brace is not part of the result")
            << Reads{resultLine(QByteArray("{\"wifi\":1}") + '\0')} << false << Counts{5} << 5
            << QStringList{R"({"wifi":1})"} << 0;
    // Neither line has an opening brace, so they are passed over in silence. A problem is reported
    // only when there is text between braces that fails to parse.
    QTest::newRow("tag without an object is no result")
            << Reads{resultLine("starting checks") + resultLine("[1,2]") + gps} << false
            << Counts{5} << 5 << QStringList{R"({"gps":-1})"} << 0;
    QTest::newRow("tag without a closing brace is no result")
            << Reads{resultLine(R"({"wifi":1)")} << false << Counts{} << 0 << QStringList{} << 0;
    QTest::newRow("second tag on a line used when the first has no object")
            << Reads{"x " + kTag + "begin " + kTag + R"({"sim":1})" + "\n"} << false << Counts{5}
            << 5 << QStringList{R"({"sim":1})"} << 0;
    // Members must come back in the order the phone wrote them, and 1.0 must not turn into 1. A
    // JSON type that sorts its keys would put "a" first.
    QTest::newRow("member order and value types survive")
            << Reads{resultLine(R"({"z":1,"a":1.0,"m":"1","b":true,"n":null})")} << false
            << Counts{5} << 5 << QStringList{R"({"z":1,"a":1.0,"m":"1","b":true,"n":null})"} << 0;
    // Twenty results make 100, and the twenty-first sends 105: the count is not capped.
    QTest::newRow("count goes past 100")
            << Reads{wifi.repeated(21)} << false
            << Counts{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105}
            << 105 << QStringList(21, QStringLiteral(R"({"wifi":1})")) << 0;
}

// The device ID given to LogLines comes back in each problem text, which is how the last check can
// expect the full beginning of the message.
void TestLogcatLines::reads()
{
    QFETCH(Reads, reads);
    QFETCH(bool, finish);
    QFETCH(Counts, sent);
    QFETCH(int, count);
    QFETCH(QStringList, results);
    QFETCH(int, problems);

    LogLines lines(QStringLiteral("R58N12ABCDE"));
    const Fed fed = feed(lines, reads, finish);
    QCOMPARE(fed.sent, sent);
    QCOMPARE(fed.count, count);
    QCOMPARE(fed.results, results);
    QCOMPARE(fed.problems.size(), problems);
    for (const QString &problem : fed.problems)
        QVERIFY2(problem.startsWith(QLatin1String("Skipped test result for device ID R58N12ABCDE: ")),
                 qPrintable(problem));
}

// The recorded session (an unfinished earlier run, a reset, twenty checks, stray bytes
// that are not UTF-8 and multi-byte text) gives the same outcome however the pipe cuts it.
void TestLogcatLines::sameResultWhateverTheReadSize_data()
{
    QTest::addColumn<int>("readSize");
    // A size of 1 cuts every multi-byte character and every marker, while the largest, 1048576
    // bytes, stands for reads that hold very many lines at once.
    for (int size : {1, 2, 3, 7, 64, 1000, 4096, 1 << 20})
        QTest::addRow("%d bytes", size) << size;
}

void TestLogcatLines::sameResultWhateverTheReadSize()
{
    QFETCH(int, readSize);
    QFile file(testpaths::fixture(QStringLiteral("logcat/session.log")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();

    Reads reads;
    for (qsizetype at = 0; at < log.size(); at += readSize)
        reads << log.mid(at, readSize);
    LogLines lines;
    const Fed fed = feed(lines, reads);

    // The earlier run sends 5 and 10, then the reset starts the count again and twenty checks send
    // 5 to 100. That makes 22 counts, matching the 22 results below.
    Counts expected{5, 10};
    for (int c = 5; c <= 100; c += 5)
        expected << c;
    QCOMPARE(fed.sent, expected);
    QCOMPARE(fed.count, 100);
    QCOMPARE(fed.problems, QStringList());
    QCOMPARE(fed.results.size(), 22);
    QCOMPARE(fed.results.first(), QStringLiteral(R"({"wifi":0})"));
    QVERIFY(fed.results.contains(QString::fromUtf8(R"({"nfc":1,"nfc_reader":"Lector ñ ✓"})")));
    QCOMPARE(fed.results.last(), QStringLiteral(R"({"sim":1})"));
    // Nothing is left over, so the recording must end with a line end; without one the last line
    // would still be waiting.
    QCOMPARE(lines.carriedBytes(), 0);
}

void TestLogcatLines::overlongLineKeepsItsHeadAndIsReportedOnce()
{
    // A result whose line goes on for megabytes after the object: the head is kept, so the
    // object is still found; the rest is dropped and reported once.
    LogLines lines(QStringLiteral("dev1"));
    const QByteArray head = "I flutter : " + kTag + R"({"wifi":1})";
    // The head has no line end, so it is carried into the second read, and together they pass the
    // limit by the length of the head. What is kept is cut to exactly the limit.
    Fed fed = feed(lines, {head, QByteArray(LogLines::kMaxCarriedLineBytes, 'x')});
    QCOMPARE(fed.problems.size(), 1);
    QVERIFY(fed.problems.first().startsWith(QLatin1String("Logcat line over 1048576 bytes")));
    QVERIFY(fed.problems.first().endsWith(QLatin1String("dev1")));
    QCOMPARE(lines.carriedBytes(), LogLines::kMaxCarriedLineBytes);

    // Goes on with the same unfinished line. Only its line end lets the kept head be searched, so
    // the count is sent in this feed and not in the first.
    fed = feed(lines, {QByteArray(300000, 'y'), QByteArray(300000, 'z') + "}\n"});
    QCOMPARE(fed.problems, QStringList()); // the same line is not reported again
    QCOMPARE(lines.carriedBytes(), 0);
    // The "}" at the very end was dropped with the excess; the object is the line's last one kept.
    QCOMPARE(fed.sent, Counts{5});
    QCOMPARE(fed.results, QStringList{R"({"wifi":1})"});
}

void TestLogcatLines::overlongLineDoesNotSpoilTheNextLine()
{
    LogLines lines(QStringLiteral("dev1"));
    Reads reads;
    // Five reads make 2000000 bytes. The third one passes the limit, at 1200000, and the two after
    // it must not report the line again.
    for (int i = 0; i < 5; ++i)
        reads << QByteArray(400000, 'a');
    reads << QByteArray("tail of the long line dado_hojo\n") + resultLine(R"({"gps":1})");
    const Fed fed = feed(lines, reads);
    QCOMPARE(fed.problems.size(), 1);
    // The marker sat in the dropped part: it is gone with it.
    QCOMPARE(fed.sent, Counts{5});
    QCOMPARE(fed.results, QStringList{R"({"gps":1})"});
    QCOMPARE(lines.carriedBytes(), 0);

    // The cap starts afresh for the next unfinished line.
    const Fed again = feed(lines, {QByteArray(2 * LogLines::kMaxCarriedLineBytes, 'b')});
    // The line end before this read also cleared the note that a line had been reported, so a new
    // overlong line gets its own message, even when it comes in a single read.
    QCOMPARE(again.problems.size(), 1);
}


// A read changes what the follower reports only when it adds a result or holds a reset marker:
// a phone's log is mostly other apps' lines, and reads of those alone change nothing.
void TestLogcatLines::changedOnlyByAResultOrAReset_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<QList<bool>>("changed");
    const QByteArray wifi = resultLine(R"({"wifi":1})");
    const QByteArray reset = "12-16 22:10:04.000  4567  4567 I flutter : dado_hojo\n";
    const QByteArray chatter = noiseLine().repeated(40);
    QTest::newRow("other apps' lines only") << Reads{chatter, chatter, chatter} << QList<bool>{false, false, false};
    QTest::newRow("a result among other lines") << Reads{chatter, chatter + wifi + chatter, chatter}
                                                << QList<bool>{false, true, false};
    // The cuts fall after "flutter" and inside the tag. The first two reads change nothing yet;
    // the change belongs to the read that brings the line end.
    QTest::newRow("a result cut over three reads") << Reads{chatter + wifi.left(40), wifi.mid(40, 20), wifi.mid(60) + chatter}
                                                   << QList<bool>{false, false, true};
    // A marker counts as a change even when the count is already 0 and there are no results.
    QTest::newRow("a reset marker alone") << Reads{chatter + reset, chatter} << QList<bool>{true, false};
    QTest::newRow("a result that is not JSON") << Reads{chatter + resultLine(R"({"wifi":})")} << QList<bool>{false};
}

void TestLogcatLines::changedOnlyByAResultOrAReset()
{
    QFETCH(Reads, reads);
    QFETCH(QList<bool>, changed);
    LogLines lines(QStringLiteral("R58N12ABCDE"));
    QList<bool> seen;
    // One flag for each read, in order, so a change reported one read too early or too late fails
    // the comparison.
    for (const QByteArray &read : reads)
        seen.append(lines.handleRead(read).changed);
    QCOMPARE(seen, changed);
}

void TestLogcatLines::testedLineNamesTheFailedChecks_data()
{
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<QString>("line");
    const QString head = QStringLiteral("Phone tested: model Pixel 7, IMEI 356938035643809, failed checks: ");
    // A check fails on 0 only; the negative values -1 and -2 are not failures.
    QTest::newRow("none failed") << QByteArray(R"([{"wifi":1},{"nfc":-1},{"gps":-2}])") << head + "none";
    QTest::newRow("no results") << QByteArray("[]") << head + "none";
    QTest::newRow("integer and text zero") << QByteArray(R"([{"wifi":0},{"nfc":"0"},{"gps":1}])") << head + "wifi, nfc";
    QTest::newRow("only an exact zero fails")
            << QByteArray(R"([{"a":0.0},{"b":" 0"},{"c":false},{"d":null},{"e":"00"}])") << head + "none";
    // wifi failed first but passed later, so it is left out. gps failed twice and is named once,
    // and nfc comes before it because it was seen first.
    QTest::newRow("last status counts, first place kept")
            << QByteArray(R"([{"wifi":0,"nfc":0},{"gps":0},{"wifi":1},{"gps":0}])") << head + "nfc, gps";
    QTest::newRow("retested check that fails at last") << QByteArray(R"([{"sim":1},{"sim":0}])") << head + "sim";
}

void TestLogcatLines::testedLineNamesTheFailedChecks()
{
    QFETCH(QByteArray, results);
    QFETCH(QString, line);
    const TestResult parsed = TestResult::parse(results.toStdString());
    const TestResultList list(parsed.begin(), parsed.end());
    QCOMPARE(runsummary::testedLine(QStringLiteral("Pixel 7"), QStringLiteral("356938035643809"), list), line);
}

// The model and the check names are the phone's own text: a line end or a control character in
// them is written escaped, as every other phone text on the console, so the line stays one.
void TestLogcatLines::testedLineKeepsThePhonesTextOnOneLine_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<QString>("line");
    QTest::newRow("line end in the model")
            << QStringLiteral("Pixel\n7") << QByteArray(R"([{"wifi":1}])")
            << QStringLiteral(R"(Phone tested: model Pixel\n7, IMEI 356938035643809, failed checks: none)");
    // The escapes sit in a raw string, so it is the JSON parser that turns them into real control
    // characters. The expected line is raw as well: there \r is a backslash and a letter.
    QTest::newRow("control characters in a failed name")
            << QStringLiteral("Pixel 7") << QByteArray(R"([{"wi\r\nfi":0},{"nfc\u0007":"0"}])")
            << QStringLiteral(R"(Phone tested: model Pixel 7, IMEI 356938035643809, failed checks: wi\r\nfi, nfc\u0007)");
    QTest::newRow("line separator in the model")
            << QStringLiteral("Pixel") + QChar(0x2028) + QStringLiteral("7") << QByteArray("[]")
            << QStringLiteral(R"(Phone tested: model Pixel\u20287, IMEI 356938035643809, failed checks: none)");
    QTest::newRow("letters beyond ASCII stay") << QStringLiteral("Señal ✓") << QByteArray(R"([{"cámara":0}])")
                                                << QStringLiteral("Phone tested: model Señal ✓, IMEI 356938035643809, "
                                                                  "failed checks: cámara");
}

void TestLogcatLines::testedLineKeepsThePhonesTextOnOneLine()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, results);
    QFETCH(QString, line);
    const TestResult parsed = TestResult::parse(results.toStdString());
    const TestResultList list(parsed.begin(), parsed.end());
    QCOMPARE(runsummary::testedLine(model, QStringLiteral("356938035643809"), list), line);
}

// The guiless main sets up a QCoreApplication, so the tests run on machines without a display.
QTEST_GUILESS_MAIN(TestLogcatLines)
#include "tst_logcat_lines.moc"
