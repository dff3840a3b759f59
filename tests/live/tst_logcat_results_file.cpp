// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "Console.h"
#include "ConsoleCapture.h"
#include "LogCat.h"
#include "ResultsFile.h"
#include "ScratchMount.h"
#include "TestFiles.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

using testing::consoleLines;
using testing::readFile;
using testing::writeFile;

// Result objects written as one JSON array, e.g. [{"b":1,"c":-1}].
std::shared_ptr<TestResultList> resultsFrom(const QByteArray &arrayText)
{
    // The parsed array is itself the loop's range, so it lives until the loop ends. ordered_json
    // keeps keys in the order of the text, which matters because the tests compare whole files
    // byte for byte. Text that is not valid JSON throws from here.
    auto list = std::make_shared<TestResultList>();
    for (const auto &item : nlohmann::ordered_json::parse(arrayText.toStdString()))
        list->push_back(item);
    return list;
}

} // namespace

// Runs LogCat::createJsonFile against real files and checks three things afterwards: the bytes on
// disk, the list of files in the folder and the console lines. The call takes only a device ID, so
// its other inputs are process-wide: the results stored in LogCat::testResults under that ID and
// the current directory. A test has to prepare both before the call, and init() and cleanup() keep
// them from leaking between tests.
class TestLogcatResultsFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every test function and, where there is a _data
    // slot, around every row, so each row starts in an empty folder.
    void init();
    void cleanup();

    void createJsonFile_data();
    void createJsonFile();
    void createJsonFileWithoutResults();
    void createJsonFileRefusesIdLeavingTheFolder_data();
    void createJsonFileRefusesIdLeavingTheFolder();
    void sideFileNamesDoNotCollide();
    void resultsNameTakenByAFolder();
    void oversizedOldFileStays();
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();

private:
    // Optional so that each test can have a new folder: emplace() creates it and reset() deletes
    // it from disk.
    std::optional<QTemporaryDir> m_dir;
    QString m_oldCurrent;
};

void TestLogcatResultsFile::init()
{
    testing::captureConsole();
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // Has to be read before the switch below, since cleanup() goes back to it.
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestLogcatResultsFile::cleanup()
{
    console::setSink(nullptr);
    // Leaves the temporary folder before reset() deletes it. Windows refuses to delete a process's
    // current directory, and elsewhere the process would be left in a directory that no longer
    // exists.
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
    // The map is static and outlives the test object's folder, so entries left here would still be
    // there for the next row or test.
    LogCat::testResults.clear();
}

void TestLogcatResultsFile::createJsonFile_data()
{
    QTest::addColumn<QByteArray>("oldContent"); // "<missing>": no file
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<QByteArray>("expected");    // the results file afterwards
    QTest::addColumn<QByteArray>("sideContent"); // "": no side file
    QTest::addColumn<QString>("consoleLine");    // "<side>" stands for the side file's name

    // arg() fills in %1 for each row, while <side> stays in the text until createJsonFile() has
    // found the side file, whose name holds a time stamp and is not known in advance.
    const QString unreadable = QStringLiteral("Error creating/updating JSON file: logcat_results_dev-7.json: "
                                              "existing file: %1; new results written to <side>");
    // One result object may hold several checks. The file gets one object per check, so
    // {"b":1,"c":-1} becomes two elements.
    QTest::newRow("new file") << QByteArray("<missing>") << QByteArray(R"([{"b":1,"c":-1}])")
                              << QByteArray(R"([{"b":1},{"c":-1}])") << QByteArray()
                              << "JSON file updated: logcat_results_dev-7.json";
    // The old entry for b changes from 0 to 1 in its old position, a is kept, and c, which is new,
    // goes to the end.
    QTest::newRow("merged into the old file")
            << QByteArray(R"([{"a":1},{"b":0}])") << QByteArray(R"([{"b":1,"c":-1}])")
            << QByteArray(R"([{"a":1},{"b":1},{"c":-1}])") << QByteArray()
            << "JSON file updated: logcat_results_dev-7.json";
    // Left empty by a crash or an older writer on a full disk: it holds no result.
    QTest::newRow("empty old file is no file")
            << QByteArray() << QByteArray(R"([{"b":1}])") << QByteArray(R"([{"b":1}])") << QByteArray()
            << "JSON file updated: logcat_results_dev-7.json";
    // The space after the colon and the final newline would be lost if the file were parsed and
    // written again in the compact form of the other rows, so the comparison also catches a
    // rewrite that keeps the meaning.
    QTest::newRow("old file not an array stays byte for byte")
            << QByteArray("{\"a\": 1}\n") << QByteArray(R"([{"b":1}])") << QByteArray("{\"a\": 1}\n")
            << QByteArray(R"([{"b":1}])") << unreadable.arg("not a JSON array");
    // The message counts from 1: {"a": 1} is element 1 and the string "b" is element 2. One bad
    // element is enough to leave the whole old file alone.
    QTest::newRow("old file with a bad element stays byte for byte")
            << QByteArray("[{\"a\": 1}, \"b\"]") << QByteArray(R"([{"b":1},{"c":0}])")
            << QByteArray("[{\"a\": 1}, \"b\"]") << QByteArray(R"([{"b":1},{"c":0}])")
            << unreadable.arg("element 2 is not an object");
    // The brackets are balanced, so this is well-formed JSON and only its depth can be the reason
    // to refuse it.
    const QByteArray deep = "[{\"a\":" + QByteArray(70000, '[') + QByteArray(70000, ']') + "}]";
    QTest::newRow("old file nested 70000 deep stays byte for byte")
            << deep << QByteArray(R"([{"b":1}])") << deep << QByteArray(R"([{"b":1}])")
            << unreadable.arg("nested deeper than 257 levels");
    // The NUL is added as a char because a QByteArray built from a plain literal would end there.
    // The text before it is 9 bytes, offsets 0 to 8, and a complete array by itself, so a reader
    // that stopped at the NUL would accept the file.
    const QByteArray nul = QByteArray(R"([{"a":1}])") + '\0' + QByteArray("garbage");
    QTest::newRow("old file with a NUL byte stays byte for byte")
            << nul << QByteArray(R"([{"b":1}])") << nul << QByteArray(R"([{"b":1}])")
            << unreadable.arg("not valid JSON: NUL byte at offset 9");
}

void TestLogcatResultsFile::createJsonFile()
{
    QFETCH(QByteArray, oldContent);
    QFETCH(QByteArray, results);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, sideContent);
    QFETCH(QString, consoleLine);

    const QString name = QStringLiteral("logcat_results_dev-7.json");
    // An empty oldContent still creates a file, one of zero bytes, which is a different case from
    // having no file.
    if (oldContent != "<missing>")
        QVERIFY(writeFile(name, oldContent));
    LogCat::testResults.insert(QStringLiteral("dev-7"), resultsFrom(results));

    // waitFor() spins an event loop until the coroutine has finished, so the checks below see its
    // final state.
    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-7")));

    QCOMPARE(readFile(name), expected);
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would be
    // noticed.
    QStringList files = QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (sideContent.isEmpty()) {
        QCOMPARE(consoleLines(), QStringList{consoleLine});
        // Nothing is left beside the file.
        QCOMPARE(files, QStringList{name});
        return;
    }
    // The new results are on disk beside the old file, in a file of their own.
    QCOMPARE(files.size(), 2);
    // With exactly two files, taking out the old one leaves the side file.
    files.removeOne(name);
    const QString side = files.first();
    QVERIFY2(QRegularExpression(QStringLiteral("^logcat_results_dev-7\\.\\d{8}T\\d{6}Z\\.json$")).match(side).hasMatch(),
             qPrintable(side));
    QCOMPARE(readFile(side), sideContent);
    QCOMPARE(consoleLines(), QStringList{QString(consoleLine).replace(QStringLiteral("<side>"), side)});
}

void TestLogcatResultsFile::sideFileNamesDoNotCollide()
{
    const QString name = QStringLiteral("logcat_results_dev-6.json");
    QVERIFY(writeFile(name, "not json"));
    LogCat::testResults.insert(QStringLiteral("dev-6"), resultsFrom(R"([{"a":1}])"));
    // The old file stays unreadable, so each call writes another side file. The stamp in the name
    // has a resolution of one second and the three calls can fall within the same second, so it
    // cannot keep the names apart alone. One old file and three side files make 4.
    for (int i = 0; i < 3; ++i)
        QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-6")));
    QCOMPARE(readFile(name), QByteArray("not json"));
    const QStringList files = QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(files.size(), 4);
    for (const QString &file : files)
        if (file != name)
            QCOMPARE(readFile(file), QByteArray(R"([{"a":1}])"));
    QCOMPARE(consoleLines().size(), 3);
}

void TestLogcatResultsFile::createJsonFileWithoutResults()
{
    // Nothing was stored for this ID: the call only reports that and does not create even an empty
    // file.
    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("never-seen")));
    QCOMPARE(consoleLines(), QStringList{"No test results found for device ID: never-seen"});
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestLogcatResultsFile::createJsonFileRefusesIdLeavingTheFolder_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("windowsName"); // Windows names a file for it in this folder
    QTest::newRow("parent") << "../escaped" << "logcat_results_.._escaped.json";
    QTest::newRow("subfolder") << "sub/dev" << "logcat_results_sub_dev.json";
}

void TestLogcatResultsFile::createJsonFileRefusesIdLeavingTheFolder()
{
    QFETCH(QString, id);
    QFETCH(QString, windowsName);
    // Working one level down makes the test's own folder the parent, where a file that escaped
    // through ".." can be looked for.
    QVERIFY(QDir().mkdir(QStringLiteral("inner")));
    QVERIFY(QDir::setCurrent(QStringLiteral("inner")));
    // Without this folder, "logcat_results_" followed by "sub/dev" would name a path whose folder
    // is missing, and the write would fail even if the ID were not refused.
    QVERIFY(QDir().mkdir(QStringLiteral("logcat_results_sub")));
    LogCat::testResults.insert(id, resultsFrom(R"([{"a":1}])"));

    QCoro::waitFor(LogCat::createJsonFile(id));

#if defined(Q_OS_WIN)
    // Windows turns the separators into "_": the file stays in this folder.
    QCOMPARE(consoleLines(), QStringList{"JSON file updated: " + windowsName});
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{windowsName});
#else
    Q_UNUSED(windowsName);
    QCOMPARE(consoleLines(), QStringList{"Error creating/updating JSON file: device ID cannot name a file: " + id});
    QCOMPARE(QDir().entryList(QDir::Files), QStringList());
#endif
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(QStringLiteral("logcat_results_sub")).entryList(QDir::Files), QStringList());
}

void TestLogcatResultsFile::resultsNameTakenByAFolder()
{
    // The results file's name is taken by a folder: it cannot be read, so it is left alone
    // and the results go to a side file.
    const QString name = QStringLiteral("logcat_results_dev-8.json");
    QVERIFY(QDir().mkdir(name));
    LogCat::testResults.insert(QStringLiteral("dev-8"), resultsFrom(R"([{"a":1}])"));

    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-8")));

    QCOMPARE(consoleLines().size(), 1);
    // The start of the line is checked here and its end below. The reason in between is left open.
    QVERIFY2(consoleLines().first().startsWith(QLatin1String("Error creating/updating JSON file: logcat_results_dev-8.json: ")),
             qPrintable(consoleLines().first()));
    QVERIFY(QFileInfo(name).isDir());
    // QDir::Files leaves out the folder that holds the results name, so the single entry is the
    // side file.
    const QStringList files = QDir().entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 1);
    QVERIFY2(consoleLines().first().endsWith(QStringLiteral("; new results written to ") + files.first()),
             qPrintable(consoleLines().first()));
    QCOMPARE(readFile(files.first()), QByteArray(R"([{"a":1}])"));
}

void TestLogcatResultsFile::oversizedOldFileStays()
{
    const QString name = QStringLiteral("logcat_results_dev-9.json");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte over the limit, 16777217 bytes, reached without writing any content.
    QVERIFY(file.resize(ResultsFile::kMaxFileBytes + 1));
    file.close();
    LogCat::testResults.insert(QStringLiteral("dev-9"), resultsFrom(R"([{"a":1}])"));

    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-9")));

    QCOMPARE(consoleLines().size(), 1);
    QVERIFY2(consoleLines().first().startsWith(QStringLiteral("Error creating/updating JSON file: logcat_results_dev-9.json: "
                                                         "existing file: larger than 16777216 bytes; new results written to ")),
             qPrintable(consoleLines().first()));
    QCOMPARE(QFileInfo(name).size(), ResultsFile::kMaxFileBytes + 1);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A full disk: the write of the new content fails, so the file keeps every byte it had,
// nothing is left beside it, and no success is claimed. Once there is room, it is written.
void TestLogcatResultsFile::fullDiskLeavesTheOldFile_data()
{
    QTest::addColumn<int>("resultCount");
    // A few bytes (held in a buffer until the close) and more than any buffer.
    QTest::newRow("small") << 2;
    // The names check0 to check3999 make about 63 KB of compact JSON.
    QTest::newRow("large") << 4000;
}

void TestLogcatResultsFile::fullDiskLeavesTheOldFile()
{
    QFETCH(int, resultCount);
    testing::ScratchMount disk;
    if (!disk.ok())
        QSKIP(qPrintable(disk.problem()));
    QVERIFY(QDir::setCurrent(disk.path()));
    const QString name = QStringLiteral("logcat_results_dev-full.json");
    const QByteArray old = R"([{"earlier":1},{"wifi":0}])";
    QVERIFY(writeFile(name, old));
    auto results = std::make_shared<TestResultList>();
    for (int i = 0; i < resultCount; ++i)
        results->push_back({{"check" + std::to_string(i), 1}});
    LogCat::testResults.insert(QStringLiteral("dev-full"), results);
    // The disk is filled only after the old file is written, since that write needs room as well.
    QVERIFY(disk.fill());

    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-full")));

    QCOMPARE(readFile(name), old);
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{name});
    QCOMPARE(consoleLines().size(), 1);
    QVERIFY2(consoleLines().first().startsWith(QLatin1String("Error creating/updating JSON file: logcat_results_dev-full.json: ")),
             qPrintable(consoleLines().first()));

    // Nothing is inserted again before the second call, so its success also shows that the failed
    // call left the results in LogCat::testResults.
    disk.freeSpace();
    // The comparison below expects exactly one line, so the error from the first call has to go.
    testing::clearConsoleLines();
    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-full")));
    QCOMPARE(consoleLines(), QStringList{"JSON file updated: " + name});
    const HardwareCheckList written = ResultsFile::decode(readFile(name));
    // The entries earlier and wifi are kept beside the new checks: 4 for the small row, 4002 for
    // the large one.
    QCOMPARE(written.size(), size_t(resultCount + 2));
    // Moves off the scratch disk before disk goes out of scope.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

QTEST_GUILESS_MAIN(TestLogcatResultsFile)
#include "tst_logcat_results_file.moc"
