// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CheckStatus.h"
#include "ChecksOutcome.h"

#include <QTest>

using report::OutcomeKind;
using json = nlohmann::ordered_json;

namespace {

// Turns a JSON literal from the table into the list the reader takes, one element per array entry,
// in the written order. Entries that are no object are kept, so skipping them is left to
// checks::summarize. Text that is not valid JSON makes json::parse throw.
HardwareCheckList results(const char *jsonArray)
{
    HardwareCheckList list;
    // The parsed array is a temporary; the range-for binds it, so it lives until the loop ends and
    // the entries stay valid.
    for (const json &entry : json::parse(jsonArray))
        list.push_back(entry);
    return list;
}

} // namespace

// Tests the two halves of the outcome line apart. checks::summarize is fed parsed JSON and must
// give the number of checks and the failed names; report::outcomeLine is fed a Summary built by
// hand, so a wording fault shows up without any parsing in the way.
class TestChecksOutcome : public QObject {
    Q_OBJECT

private slots:
    // Which checks failed, read as the report reads a status: "0" exactly, number or text.
    void summarizesTheChecks_data()
    {
        QTest::addColumn<QString>("results");
        QTest::addColumn<int>("checks");
        QTest::addColumn<QStringList>("failed");

        QTest::newRow("none") << "[]" << 0 << QStringList{};
        QTest::newRow("all passed") << R"([{"Speaker":1},{"Earpiece":"1"}])" << 2 << QStringList{};
        // Failed names come in list order: Earpiece follows Speaker although a passed Camera
        // stands between them. The passed one still counts, hence 3 checks.
        QTest::newRow("number and text 0 fail")
            << R"([{"Speaker":0},{"Camera":1},{"Earpiece":"0"}])" << 3 << QStringList{"Speaker", "Earpiece"};
        // A skipped check still counts as a check: three entries give 3, with no failed name.
        QTest::newRow("skipped and not supported are no failure")
            << R"([{"NFC":-1},{"IR":"-2"},{"Wifi":-1}])" << 3 << QStringList{};
        // Other values read "Skipped" on the report, so they are no failure either.
        QTest::newRow("0.0, false, null, blank 0 are not 0")
            << R"([{"a":0.0},{"b":false},{"c":null},{"d":" 0"},{"e":"00"}])" << 5 << QStringList{};
        // A result may carry several checks; each is one.
        QTest::newRow("several checks in one result")
            << R"([{"Speaker":0,"Fingerprint":0,"Camera":1}])" << 3 << QStringList{"Speaker", "Fingerprint"};
        // A check reported again counts once, with its newer value, at its first place.
        QTest::newRow("failed then passed") << R"([{"Speaker":0},{"Camera":0},{"Speaker":1}])" << 2
                                            << QStringList{"Camera"};
        // Three entries but two checks. Speaker takes the first place with 1 and turns to 0 later,
        // so the failed list reads Speaker, Camera and not Camera, Speaker.
        QTest::newRow("passed then failed keeps its place")
            << R"([{"Speaker":1},{"Camera":0},{"Speaker":0}])" << 2 << QStringList{"Speaker", "Camera"};
        // The 1 and the "x" add nothing to the count either, so one check is left.
        QTest::newRow("entries that are no object are skipped") << R"([1,"x",{"GPS":0}])" << 1 << QStringList{"GPS"};
    }
    void summarizesTheChecks()
    {
        QFETCH(QString, results);
        QFETCH(int, checks);
        QFETCH(QStringList, failed);
        // The local made by QFETCH hides the helper of the same name, hence ::results. The int
        // named checks does not hide the namespace, because a name before :: is looked up among
        // namespaces and types. The UTF-8 temporary lives until the whole call is done.
        const checks::Summary summary = checks::summarize(::results(results.toUtf8().constData()));
        QCOMPARE(summary.checks, checks);
        QCOMPARE(summary.failed, failed);
    }

    // The line, in both languages, with room for `room` characters (a stand-in for the width).
    void wordsTheOutcome_data()
    {
        QTest::addColumn<int>("checks");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");

        const QStringList three{"Speaker", "Earpiece", "Fingerprint"};
        // The kinds pass through the table as plain ints; the test casts line.kind the same way
        // before it compares.
        const int none = int(OutcomeKind::None);
        const int passed = int(OutcomeKind::AllPassed);
        const int failed = int(OutcomeKind::SomeFailed);
        // With 0 checks the text is empty even though there is room for 100 characters, which
        // keeps "nothing ran" apart from "all passed".
        QTest::newRow("no checks, no line") << 0 << QStringList{} << "en" << 100 << "" << none;
        QTest::newRow("all passed") << 20 << QStringList{} << "en" << 100 << "All checks passed" << passed;
        QTest::newRow("todas superadas") << 20 << QStringList{} << "es" << 100
                                         << "Todas las comprobaciones superadas" << passed;
        // One failure takes the singular "check failed"; the rows with three take the plural.
        // Spanish changes both words, as the next row shows.
        QTest::newRow("one failed") << 20 << QStringList{"Speaker"} << "en" << 100 << "1 check failed: Speaker"
                                    << failed;
        QTest::newRow("una fallida") << 20 << QStringList{"Speaker"} << "es" << 100
                                     << "1 comprobación fallida: Speaker" << failed;
        QTest::newRow("all names fit") << 20 << three << "en" << 100
                                       << "3 checks failed: Speaker, Earpiece, Fingerprint" << failed;
        QTest::newRow("todas caben") << 20 << three << "es" << 100
                                     << "3 comprobaciones fallidas: Speaker, Earpiece, Fingerprint" << failed;
        // Exactly the room the whole line needs.
        QTest::newRow("whole line at its length") << 20 << three << "en" << 47
                                                  << "3 checks failed: Speaker, Earpiece, Fingerprint" << failed;
        // The whole line needs 47 characters. Without Fingerprint it is 34, and " + 1 more" adds
        // 9, so 43 fit into 46.
        QTest::newRow("one short: the last gives way") << 20 << three << "en" << 46
                                                       << "3 checks failed: Speaker, Earpiece + 1 more" << failed;
        // Two names and the rest would need 43 characters, more than 40; one name and " + 2 more"
        // needs 33.
        QTest::newRow("one name and the rest") << 20 << three << "en" << 40 << "3 checks failed: Speaker + 2 more"
                                               << failed;
        // The room is spent on the translated words: one name takes 42 of the 45 characters, while
        // two names with " + 1 más" would take 52.
        QTest::newRow("una y el resto") << 20 << three << "es" << 45
                                        << "3 comprobaciones fallidas: Speaker + 2 más" << failed;
        // One name and the rest need 33 characters, so the names go, and the colon with them; the
        // 15 characters left fit into 20.
        QTest::newRow("no name fits: the count alone") << 20 << three << "en" << 20 << "3 checks failed" << failed;
        // The count is the shortest form. It is returned even though its 15 characters exceed the
        // room of 3, so a caller must cope with a line that is too wide.
        QTest::newRow("not even the count fits") << 20 << three << "en" << 3 << "3 checks failed" << failed;
        // Names in order: a short name after a long one that does not fit is not pulled forward.
        QTest::newRow("order kept") << 20 << QStringList{"A", "Very long check name", "B"} << "en" << 30
                                    << "3 checks failed: A + 2 more" << failed;
        // A phone's name is one line: its control characters read as blanks.
        QTest::newRow("control characters") << 20 << QStringList{"Spea\nker\t1"} << "en" << 100
                                            << "1 check failed: Spea ker 1" << failed;
        // The tags come back unescaped, so whoever shows the line has to show it as plain text.
        QTest::newRow("markup stays text") << 20 << QStringList{"<b>Speaker</b>"} << "en" << 100
                                           << "1 check failed: <b>Speaker</b>" << failed;
        QTest::newRow("other language reads English") << 20 << QStringList{} << "fr" << 100 << "All checks passed"
                                                       << passed;
    }
    void wordsTheOutcome()
    {
        QFETCH(int, checks);
        QFETCH(QStringList, failed);
        QFETCH(QString, language);
        QFETCH(int, room);
        QFETCH(QString, text);
        QFETCH(int, kind);
        // Whether a candidate fits is decided by the function passed in, so the wording can be
        // tested without a font. Here the length in UTF-16 units takes the place of a measured
        // width.
        const report::OutcomeLine line = report::outcomeLine(
            checks::Summary{checks, failed}, language, [room](const QString &candidate) { return candidate.size() <= room; });
        QCOMPARE(line.text, text);
        QCOMPARE(int(line.kind), kind);
        // The colour has to agree with the kind; a line of kind None must carry 0 and not the
        // colour of a pass or a failure.
        const quint32 colour = kind == int(OutcomeKind::AllPassed)    ? report::kPassedColor
                               : kind == int(OutcomeKind::SomeFailed) ? report::kFailedColor
                                                                      : 0u;
        QCOMPARE(line.color, colour);
    }

    // Many failures on a narrow line: the names that fit, then the count of the rest, which
    // with the names shown always adds up to the failures.
    void manyFailuresAddUp()
    {
        QStringList failed;
        for (int i = 0; i < 1000; ++i)
            failed << QStringLiteral("check_%1").arg(i);
        // 2000 checks with 1000 failures: the line must start with the number of failures, not the
        // number of checks.
        const report::OutcomeLine line = report::outcomeLine(
            checks::Summary{2000, failed}, QStringLiteral("en"), [](const QString &text) { return text.size() <= 80; });
        QVERIFY(line.text.startsWith(QStringLiteral("1000 checks failed: check_0, check_1, ")));
        QVERIFY(line.text.size() <= 80);
        // The last " + " starts the count of the rest; the generated names contain none, so what
        // is left of it is the heading and the names shown.
        const qsizetype tail = line.text.lastIndexOf(QStringLiteral(" + "));
        QVERIFY(tail > 0);
        // The heading says "checks", without the underscore, so it is not counted as a name. For
        // example, five names take 74 characters and must be followed by "+ 995 more"; a sixth
        // would make it 83, over the limit of 80.
        const int shown = int(line.text.left(tail).count(QStringLiteral("check_")));
        QVERIFY(line.text.endsWith(QStringLiteral(" + %1 more").arg(1000 - shown)));
    }
};

// No application object is made: the tests call plain functions on values and need no event loop.
QTEST_APPLESS_MAIN(TestChecksOutcome)
#include "tst_checksoutcome.moc"
