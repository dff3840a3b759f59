// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ResultsFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// Parses with the JSON library directly and not with ResultsFile::decode, so the input of the
// merge tests does not depend on the decoder. The ordered JSON type keeps members as written,
// which the expected merge order relies on.
HardwareCheckList checksFrom(const QByteArray &arrayText)
{
    HardwareCheckList list;
    for (const auto &item : nlohmann::ordered_json::parse(arrayText.toStdString()))
        list.push_back(item);
    return list;
}

// A results file nested `depth` levels below its array: [{"a":[[...]]}].
QByteArray deepFile(int depth)
{
    // The array and the object use up two of the levels, so depth - 2 bracket pairs remain:
    // deepFile(4) gives [{"a":[[]]}], four levels with the outer array counted. Pass at least 3,
    // because 2 leaves no value after the colon.
    return "[{\"a\":" + QByteArray(depth - 2, '[') + QByteArray(depth - 2, ']') + "}]";
}

// Turns the outcome of decode into text that a data row can be compared with. The two fixed
// answers start with '<', which no expected message does, so an accepted file or a wrong error
// kind fails the comparison.
QString contentError(const QByteArray &content)
{
    try {
        ResultsFile::decode(content);
    } catch (const ResultsFile::Error &error) {
        return error.kind() == ResultsFile::Error::Kind::Content ? QString::fromUtf8(error.what())
                                                                 : QStringLiteral("<io error>");
    }
    return QStringLiteral("<accepted>");
}

} // namespace

// Qt Test runs a slot once per row of the table that the slot of the same name plus _data fills.
// Decoding and merging work on bytes and not on a path, so the two read tests alone use the disk,
// each in a temporary folder of its own.
class TestResultsFile : public QObject {
    Q_OBJECT

private slots:
    // One rule for the writer and the reader, for both platforms, checked here on any host.
    void fileName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("posix"); // empty: refused
        QTest::addColumn<QString>("windows");
        const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");

        QTest::newRow("usb serial") << "R58N12ABCDE" << "logcat_results_R58N12ABCDE.json"
                                    << "logcat_results_R58N12ABCDE.json";
        QTest::newRow("emulator") << "emulator-5554" << "logcat_results_emulator-5554.json"
                                  << "logcat_results_emulator-5554.json";
        // A colon is allowed under the POSIX rules and becomes one underscore under the Windows
        // rules, so the same phone gets a different file name on the two platforms.
        QTest::newRow("phone over wi-fi") << "192.168.1.5:5555" << "logcat_results_192.168.1.5:5555.json"
                                          << "logcat_results_192.168.1.5_5555.json";
        QTest::newRow("mdns name") << "adb-R58N12ABCDE-x._adb-tls-connect._tcp"
                                   << "logcat_results_adb-R58N12ABCDE-x._adb-tls-connect._tcp.json"
                                   << "logcat_results_adb-R58N12ABCDE-x._adb-tls-connect._tcp.json";
        // An empty id is accepted, since the prefix and suffix still form a name. An accepted name
        // therefore has text in it, which lets an empty column stand for a refusal.
        QTest::newRow("empty id") << "" << "logcat_results_.json" << "logcat_results_.json";
        // Replacement is one for one: seven characters in, seven underscores out.
        QTest::newRow("every forbidden character") << "<>:\"|?*" << "logcat_results_<>:\"|?*.json"
                                                   << "logcat_results_" + QString(7, u'_') + ".json";
        QTest::newRow("control characters") << "a\tb\x1f" << "logcat_results_a\tb\x1f.json"
                                            << "logcat_results_a_b_.json";
        QTest::newRow("non-ASCII kept") << QString::fromUtf8("teléfono") << QString::fromUtf8("logcat_results_teléfono.json")
                                        << QString::fromUtf8("logcat_results_teléfono.json");
        // The prefix and suffix keep these from being reserved names or ending in a dot.
        QTest::newRow("reserved device name") << "CON" << "logcat_results_CON.json" << "logcat_results_CON.json";
        QTest::newRow("trailing dot and blank") << "x. " << "logcat_results_x. .json" << "logcat_results_x. .json";
        // A slash makes the POSIX rules refuse the id, while the Windows rules replace it and keep
        // the dots: ../../etc/x becomes .._.._etc_x, a single name with no folder in it.
        QTest::newRow("parent folder") << "../../etc/x" << "" << "logcat_results_.._.._etc_x.json";
        // Two dots are refused under the POSIX rules even without a slash, although dots inside a
        // longer id, as in the mDNS row, are accepted.
        QTest::newRow("dots alone") << ".." << "" << "logcat_results_...json";
        QTest::newRow("slash") << "a/b" << "" << "logcat_results_a_b.json";
        QTest::newRow("absolute") << "/tmp/x" << "" << "logcat_results__tmp_x.json";
        QTest::newRow("backslash") << "..\\x" << "" << "logcat_results_.._x.json";
        // A backslash is an ordinary file name character on POSIX systems, yet the id is refused
        // there too.
        QTest::newRow("backslash alone") << "a\\b" << "" << "logcat_results_a_b.json";
        QTest::newRow("drive") << "C:\\x" << "" << "logcat_results_C__x.json";
        QTest::newRow("NUL") << nul << "" << "logcat_results_a_b.json";
    }
    void fileName()
    {
        QFETCH(QString, id);
        QFETCH(QString, posix);
        QFETCH(QString, windows);
        // value_or turns a refusal into an empty string, which equals the empty column.
        QCOMPARE(ResultsFile::fileName(id, FileNameRules::Posix).value_or(QString()), posix);
        QCOMPARE(ResultsFile::fileName(id, FileNameRules::Windows).value_or(QString()), windows);
#if defined(Q_OS_WIN)
        QCOMPARE(ResultsFile::fileName(id).value_or(QString()), windows);
#else
        QCOMPARE(ResultsFile::fileName(id).value_or(QString()), posix);
#endif
    }

    void decodeKeepsOrderAndTypes()
    {
        const HardwareCheckList checks = ResultsFile::decode(R"([{"z":1},{"a":"1"},{"m":-1},{"b":true},{"c":null}])");
        QCOMPARE(checks.size(), size_t(5));
        QCOMPARE(checks[0].begin().key(), std::string("z"));
        QVERIFY(checks[0]["z"].is_number_integer());
        QVERIFY(checks[1]["a"].is_string());
        QCOMPARE(checks[2]["m"].get<int>(), -1);
        QVERIFY(checks[3]["b"].is_boolean());
        QVERIFY(checks[4]["c"].is_null());
        // An empty array is a valid file with no checks, unlike an empty file, which decodeRefuses
        // expects to fail.
        QVERIFY(ResultsFile::decode("[]").empty());
        // The depth limit is inclusive: kMaxDepth levels pass here and one more is refused in
        // decodeRefuses. All the nesting sits inside one element, hence size 1.
        QCOMPARE(ResultsFile::decode(deepFile(ResultsFile::kMaxDepth)).size(), size_t(1));
    }

    void decodeRefuses_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error"); // start of the message
        QTest::newRow("empty file") << QByteArray() << "not valid JSON: ";
        QTest::newRow("truncated") << QByteArray(R"([{"camera":1})") << "not valid JSON: ";
        QTest::newRow("object at the top") << QByteArray(R"({"camera":1})") << "not a JSON array";
        // Elements are counted from one in messages, so the 5 at index 1 is reported as element 2.
        QTest::newRow("number element") << QByteArray(R"([{"camera":1},5])") << "element 2 is not an object";
        QTest::newRow("array element") << QByteArray(R"([[{"camera":1}]])") << "element 1 is not an object";
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"c\xff\":1}]") << "not valid JSON: ";
        // The array takes up bytes 0 to 11, so the NUL sits at offset 12. The pieces are joined as
        // byte arrays to keep the NUL and what follows it.
        QTest::newRow("NUL after the array") << QByteArray(R"([{"wifi":1}])") + '\0' + QByteArray("garbage")
                                             << "not valid JSON: NUL byte at offset 12";
        QTest::newRow("one level too deep") << deepFile(ResultsFile::kMaxDepth + 1) << "nested deeper than 257 levels";
        // About 150 KB: deep enough to overflow the stack of anything that recurses per level.
        QTest::newRow("70000 levels") << deepFile(70000) << "nested deeper than 257 levels";
        // This text is also truncated, so the row shows that the depth is reported ahead of the
        // missing brackets.
        QTest::newRow("70000 levels, never closed") << QByteArray(70000, '[') << "nested deeper than 257 levels";
        // Blanks inside an array are valid JSON, so size is the one reason left to refuse this
        // text, which is two bytes over the limit.
        QTest::newRow("over the size limit")
                << QByteArray("[") + QByteArray(ResultsFile::kMaxFileBytes, ' ') + QByteArray("]")
                << "larger than 16777216 bytes";
    }
    void decodeRefuses()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        const QString message = contentError(content);
        QVERIFY2(message.startsWith(error), qPrintable(message.left(300)));
    }

    void read()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("logcat_results_X.json"));
        QVERIFY(!ResultsFile::read(path));

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(R"([{"wifi":1}])"), 12);
        // QFile buffers what it writes. Without the flush, read would open the path and find a
        // file still at 0 bytes.
        file.flush();
        QCOMPARE(ResultsFile::read(path).value_or("<none>"), QByteArray(R"([{"wifi":1}])"));

        // A 0-byte file holds no result: it reads as no file.
        QVERIFY(file.resize(0));
        QVERIFY(!ResultsFile::read(path));

        // Exactly at the limit is read; one byte more is refused without being read whole.
        QVERIFY(file.resize(ResultsFile::kMaxFileBytes));
        // After the resize the file holds nothing but zero bytes, which is no JSON, and read still
        // returns it: read checks the size and leaves the syntax to decode.
        QCOMPARE(ResultsFile::read(path).value_or(QByteArray()).size(), ResultsFile::kMaxFileBytes);
        QVERIFY(file.resize(ResultsFile::kMaxFileBytes + 1));
        try {
            ResultsFile::read(path);
            QFAIL("an oversized file was read");
        } catch (const ResultsFile::Error &error) {
            QCOMPARE(error.kind(), ResultsFile::Error::Kind::Content);
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("larger than 16777216 bytes"));
        }
    }

    void readUnreadable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("logcat_results_X.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file stays empty, and an empty file normally reads as no file. Here read must throw
        // all the same, because it cannot tell what the file holds. Closing it also lets the
        // Windows branch open it without sharing.
        file.close();
#ifdef Q_OS_WIN
        // Windows has no mode bits to take away: a file another program holds open without
        // sharing is the one that cannot be read.
        const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                        GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        // Declared after dir and so run before dir is destroyed: Windows cannot delete the file
        // while this handle is open.
        const auto release = qScopeGuard([held] { CloseHandle(held); });
#else
        QVERIFY(file.setPermissions(QFileDevice::Permissions()));
#endif
        // Root can read a file whatever its mode bits say. Trying a real open finds that out,
        // where a look at the permissions would not.
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
        try {
            ResultsFile::read(path);
            QFAIL("an unreadable file was read");
        } catch (const ResultsFile::Error &error) {
            QCOMPARE(error.kind(), ResultsFile::Error::Kind::Io);
        }
    }

    void merge_data()
    {
        // Tells a missing file from an empty one: false becomes nullopt in merge(), whatever
        // oldContent holds.
        QTest::addColumn<bool>("hasOldFile");
        QTest::addColumn<QByteArray>("oldContent");
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<QByteArray>("expected");

        // Traced: a has no new value and stays 1, b goes from 0 to 1 in its old place, c is
        // unknown and goes to the end.
        QTest::newRow("old names first, new ones after, new values win")
                << true << QByteArray(R"([{"a":1},{"b":0}])") << QByteArray(R"([{"b":1,"c":-1}])")
                << QByteArray(R"([{"a":1},{"b":1},{"c":-1}])");
        QTest::newRow("no file, no results") << false << QByteArray() << QByteArray("[]") << QByteArray("[]");
        QTest::newRow("no results rewrite the old file compactly")
                << true << QByteArray("[ {\"b\" : 0},\n  {\"a\" : 1} ]\n") << QByteArray("[]")
                << QByteArray(R"([{"b":0},{"a":1}])");
        // gps is seen first with 0 and again later with 1, so it keeps the first place and ends as
        // 1. The object holding two members comes out as two objects.
        QTest::newRow("later result wins, first-seen order kept")
                << false << QByteArray() << QByteArray(R"([{"gps":0,"wifi":1},{"nfc":-2},{"gps":1}])")
                << QByteArray(R"([{"gps":1},{"wifi":1},{"nfc":-2}])");
        QTest::newRow("old objects with several members are split")
                << true << QByteArray(R"([{"z":1,"y":0},{"x":-1}])") << QByteArray(R"([{"y":1}])")
                << QByteArray(R"([{"z":1},{"y":1},{"x":-1}])");
        QTest::newRow("repeated names in the old file keep their first place")
                << true << QByteArray(R"([{"a":0},{"b":0},{"a":1}])") << QByteArray("[]")
                << QByteArray(R"([{"a":1},{"b":0}])");
        // 1.0 must not shrink to 1, nor "1" lose its quotes. A nested object counts as one value:
        // just the top members are split.
        QTest::newRow("value types are written as read")
                << false << QByteArray()
                << QByteArray(R"([{"int":1,"double":1.0,"text":"1","bool":true,"neg":-2,"null":null,"half":0.5,"obj":{"k":[1,"2"]}}])")
                << QByteArray(R"([{"int":1},{"double":1.0},{"text":"1"},{"bool":true},{"neg":-2},{"null":null},{"half":0.5},{"obj":{"k":[1,"2"]}}])");
        QTest::newRow("value types from the old file survive too")
                << true << QByteArray(R"([{"d":1.0},{"t":"1"},{"i":1},{"f":false}])") << QByteArray("[]")
                << QByteArray(R"([{"d":1.0},{"t":"1"},{"i":1},{"f":false}])");
        QTest::newRow("non-ASCII names and values stay UTF-8")
                << true << QByteArray(R"([{"cámara":"sí"}])") << QByteArray(R"([{"señal":"✓"}])")
                << QByteArray(R"([{"cámara":"sí"},{"señal":"✓"}])");
        QTest::newRow("empty old array") << true << QByteArray("[]") << QByteArray(R"([{"a":1}])")
                                         << QByteArray(R"([{"a":1}])");
        // A 0-byte file holds no result: it is no file.
        QTest::newRow("empty old file") << true << QByteArray() << QByteArray(R"([{"a":1}])")
                                        << QByteArray(R"([{"a":1}])");
        // Names and values that need escaping come out as valid JSON.
        QTest::newRow("escaped names and values")
                << true << QByteArray("[{\"a\\\"b\":\"x\\ny\"}]") << QByteArray("[{\"c\\\\d\":\"\\u0001\"}]")
                << QByteArray("[{\"a\\\"b\":\"x\\ny\"},{\"c\\\\d\":\"\\u0001\"}]");
    }
    void merge()
    {
        QFETCH(bool, hasOldFile);
        QFETCH(QByteArray, oldContent);
        QFETCH(QByteArray, results);
        QFETCH(QByteArray, expected);
        const std::optional<QByteArray> old = hasOldFile ? std::optional(oldContent) : std::nullopt;
        // Compared as bytes, so member order, spacing and number format all count.
        QCOMPARE(ResultsFile::merge(old, checksFrom(results)), expected);
    }

    // Many names, each stored several times from the old file and the results: every name
    // keeps the place it was first seen at and the last value given to it.
    void mergeManyNamesKeepsPlacesAndLastValues()
    {
        constexpr int kNames = 5000;
        // Appended, not "n" + std::to_string(i): MinGW's g++ 12 at -O3 takes the inlined insert
        // of that operator+ for an overlapping copy (a false -Wrestrict).
        const auto nameOf = [](int i) {
            std::string name = "n";
            name += std::to_string(i);
            return name;
        };
        // The old file names n0 to n4999 with value 0, then repeats the even ones with value 1.
        // The doubled braces build an object with one member, such as {"n0":0}.
        nlohmann::ordered_json old = nlohmann::ordered_json::array();
        for (int i = 0; i < kNames; ++i)
            old.push_back({{nameOf(i), 0}});
        for (int i = 0; i < kNames; i += 2)
            old.push_back({{nameOf(i), 1}});
        HardwareCheckList results;
        // Counts down from 5099 to 2 in steps of 3. The first 34 names, n5099 to n5000, are new
        // and the rest overwrite old ones. Running downwards makes first-seen order differ from
        // number order.
        for (int i = kNames + 99; i >= 0; i -= 3)
            results.push_back({{nameOf(i), 2}});
        const QByteArray oldText = QByteArray::fromStdString(old.dump());

        const HardwareCheckList merged = ResultsFile::decode(ResultsFile::merge(oldText, results));

        QCOMPARE(merged.size(), size_t(kNames + 34));
        for (int i = 0; i < kNames; ++i) {
            const std::string name = nameOf(i);
            QCOMPARE(merged[size_t(i)].begin().key(), name);
            // The last write wins, so the results are asked first, then the repeated even names.
            // For i = 2, 5097 divides by 3, giving 2. For i = 0, 5099 does not, but 0 is even,
            // giving 1. For i = 1, 5098 does not and 1 is odd, giving 0.
            const int expected = (kNames + 99 - i) % 3 == 0 ? 2 : i % 2 == 0 ? 1 : 0;
            QCOMPARE(merged[size_t(i)].begin().value().get<int>(), expected);
        }
        // New names follow in the order the results first gave them.
        QCOMPARE(merged[size_t(kNames)].begin().key(), nameOf(kNames + 99));
        // 5099 - 99 is 5000, the smallest new name, given last by the downward loop.
        QCOMPARE(merged.back().begin().key(), nameOf(kNames + 99 - 3 * 33));
    }

    // The writer refuses what the reader refuses: both decode with the same function.
    void mergeRefusesBadOldContent_data()
    {
        QTest::addColumn<QByteArray>("oldContent");
        QTest::addColumn<QString>("error");
        QTest::newRow("object at top level") << QByteArray(R"({"a":1})") << "not a JSON array";
        QTest::newRow("element not an object") << QByteArray(R"([{"a":1},2])") << "not an object";
        QTest::newRow("invalid JSON") << QByteArray(R"([{"a":1},)") << "not valid JSON";
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"a\":\"\xff\"}]") << "not valid JSON";
        QTest::newRow("NUL after the array") << QByteArray(R"([{"a":1}])") + '\0' << "NUL byte";
        QTest::newRow("absurdly deep") << QByteArray(100000, '[') + QByteArray(100000, ']') << "nested deeper than";
    }
    void mergeRefusesBadOldContent()
    {
        QFETCH(QByteArray, oldContent);
        QFETCH(QString, error);
        try {
            // The results are valid, so the old content alone can cause the exception.
            ResultsFile::merge(oldContent, checksFrom(R"([{"b":1}])"));
            QFAIL("merge accepted bad content");
        } catch (const ResultsFile::Error &e) {
            QCOMPARE(e.kind(), ResultsFile::Error::Kind::Content);
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestResultsFile)
#include "tst_resultsfile.moc"
