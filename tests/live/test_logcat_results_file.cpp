/*
 * Checks how results collected from a phone are merged into its JSON file, first on bytes alone,
 * then through the coroutine that writes the file. Each test row runs in a temporary folder of its
 * own, made the current folder by init and removed by cleanup, because the files are named
 * relative to it. The file tests with results put a list into LogCat::testResults under a device
 * id, wait for LogCat::createJsonFile to end, then compare the bytes on disk, the console lines
 * and the folder's listing. cleanup also empties that map, so no row sees another's results.
 */
#include "Console.h"
#include "LogCat.h"
#include "ResultsFile.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

// Filled by capture while it is the console sink, and emptied by init, so a test can compare the
// whole list and notice an extra line.
QStringList g_console;
void capture(const QString &line)
{
    g_console << line;
}

// Result objects written as one JSON array, e.g. [{"b":1,"c":-1}].
std::shared_ptr<TestResultList> resultsFrom(const QByteArray &arrayText)
{
    auto list = std::make_shared<TestResultList>();
    // ordered_json keeps the members in the order written; the expected texts depend on it, as a
    // plain json object would sort them by name.
    for (const auto &item : nlohmann::ordered_json::parse(arrayText.toStdString()))
        list->push_back(item);
    return list;
}

// The marker for a file that cannot be opened keeps a missing file apart from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &content)
{
    // The file is closed when this object goes out of scope, so the content is on disk before the
    // caller starts the code under test.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

// Qt Test calls each test slot once for every row its _data slot adds, with init before and
// cleanup after each of those calls.
class TestLogcatResultsFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void merge_data();
    void merge();
    void mergeRefusesBadOldContent_data();
    void mergeRefusesBadOldContent();
    void fileName_data();
    void fileName();

    void createJsonFile_data();
    void createJsonFile();
    void createJsonFileWithoutResults();
    void createJsonFileRefusesIdLeavingTheFolder_data();
    void createJsonFileRefusesIdLeavingTheFolder();
    void resultsNameTakenByAFolder();

private:
    // Optional, so that init can make a new folder for each row and cleanup can delete it at a
    // chosen moment.
    std::optional<QTemporaryDir> m_dir;
    QString m_oldCurrent;
};

void TestLogcatResultsFile::init()
{
    g_console.clear();
    console::setSink(capture);
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // Read before the folder is changed, as cleanup needs the place the process came from.
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestLogcatResultsFile::cleanup()
{
    console::setSink(nullptr);
    // The process leaves the folder before it is deleted: some systems refuse to remove a current
    // folder, and others would leave the process in one that no longer exists.
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
    LogCat::testResults.clear();
}

void TestLogcatResultsFile::merge_data()
{
    QTest::addColumn<bool>("hasOldFile");
    QTest::addColumn<QByteArray>("oldContent");
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<QByteArray>("expected");

    // "b" stands in both: it keeps its second place from the old file and takes the new 1 for its
    // 0, and the unknown "c" goes to the end.
    QTest::newRow("old names first, new ones after, new values win")
            << true << QByteArray(R"([{"a":1},{"b":0}])") << QByteArray(R"([{"b":1,"c":-1}])")
            << QByteArray(R"([{"a":1},{"b":1},{"c":-1}])");
    QTest::newRow("no file, no results") << false << QByteArray() << QByteArray("[]")
                                         << QByteArray("[]");
    QTest::newRow("no results rewrite the old file compactly")
            << true << QByteArray("[ {\"b\" : 0},\n  {\"a\" : 1} ]\n") << QByteArray("[]")
            << QByteArray(R"([{"b":0},{"a":1}])");
    // "gps" comes first with 0 and again last with 1: the place is that of the first, the value
    // that of the last.
    QTest::newRow("later result wins, first-seen order kept")
            << false << QByteArray() << QByteArray(R"([{"gps":0,"wifi":1},{"nfc":-2},{"gps":1}])")
            << QByteArray(R"([{"gps":1},{"wifi":1},{"nfc":-2}])");
    // The object with "z" and "y" becomes two objects in the same order, and the new "y" replaces
    // the 0 at its place between "z" and "x".
    QTest::newRow("old objects with several members are split")
            << true << QByteArray(R"([{"z":1,"y":0},{"x":-1}])") << QByteArray(R"([{"y":1}])")
            << QByteArray(R"([{"z":1},{"y":1},{"x":-1}])");
    QTest::newRow("repeated names in the old file keep their first place")
            << true << QByteArray(R"([{"a":0},{"b":0},{"a":1}])") << QByteArray("[]")
            << QByteArray(R"([{"a":1},{"b":0}])");
    // 1, 1.0, "1" and true must stay four different values; a conversion to one number type would
    // make them alike.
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
}

void TestLogcatResultsFile::merge()
{
    QFETCH(bool, hasOldFile);
    QFETCH(QByteArray, oldContent);
    QFETCH(QByteArray, results);
    QFETCH(QByteArray, expected);
    // No value means there is no old file. That differs from a file that is there but empty, which
    // is refused as invalid JSON in mergeRefusesBadOldContent.
    const std::optional<QByteArray> old = hasOldFile ? std::optional(oldContent) : std::nullopt;
    QCOMPARE(ResultsFile::merge(old, *resultsFrom(results)), expected);
}

void TestLogcatResultsFile::mergeRefusesBadOldContent_data()
{
    QTest::addColumn<QByteArray>("oldContent");
    QTest::addColumn<QString>("error");
    QTest::newRow("object at top level") << QByteArray(R"({"a":1})") << "not a JSON array";
    QTest::newRow("element not an object") << QByteArray(R"([{"a":1},2])") << "not an object";
    QTest::newRow("invalid JSON") << QByteArray(R"([{"a":1},)") << "not valid JSON";
    QTest::newRow("empty file") << QByteArray() << "not valid JSON";
    QTest::newRow("invalid UTF-8") << QByteArray("[{\"a\":\"\xff\"}]") << "not valid JSON";
    // The brackets balance, so this is well-formed JSON; its depth alone gets it refused, with an
    // error of its own.
    QTest::newRow("absurdly deep")
            << QByteArray(100000, '[') + QByteArray(100000, ']') << "nested too deeply";
}

void TestLogcatResultsFile::mergeRefusesBadOldContent()
{
    QFETCH(QByteArray, oldContent);
    QFETCH(QString, error);
    try {
        ResultsFile::merge(oldContent, *resultsFrom(R"([{"b":1}])"));
        QFAIL("merge accepted bad content");
    } catch (const ResultsFile::Error &e) {
        // The rows hold only a part of the message, so the words around it may change freely.
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
    }
}

void TestLogcatResultsFile::fileName_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name"); // empty: refused
    QTest::newRow("usb serial") << "R58N12ABCDE" << "logcat_results_R58N12ABCDE.json";
    QTest::newRow("emulator") << "emulator-5554" << "logcat_results_emulator-5554.json";
    QTest::newRow("network device") << "192.168.1.5:5555" << "logcat_results_192.168.1.5:5555.json";
    // An empty id is accepted: the fixed start and end still make a file name.
    QTest::newRow("empty id") << "" << "logcat_results_.json";
    QTest::newRow("parent folder") << "../../etc/x" << "";
    QTest::newRow("dots alone") << ".." << "";
    QTest::newRow("slash") << "a/b" << "";
    QTest::newRow("absolute") << "/tmp/x" << "";
    QTest::newRow("backslash") << "..\\x" << "";
    QTest::newRow("backslash alone") << "a\\b" << "";
    // The zero character is joined in as a QChar, because a plain literal like those in the other
    // rows would end at it.
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "";
}

void TestLogcatResultsFile::fileName()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    // An empty expected name can stand for "refused" since an accepted id yields at least the
    // fixed start and end of the name.
    if (name.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(ResultsFile::Error, ResultsFile::fileNameFor(id));
    } else {
        QCOMPARE(ResultsFile::fileNameFor(id), name);
    }
}

void TestLogcatResultsFile::createJsonFile_data()
{
    QTest::addColumn<QByteArray>("oldContent"); // "<missing>": no file
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("consoleLine");

    QTest::newRow("new file") << QByteArray("<missing>") << QByteArray(R"([{"b":1,"c":-1}])")
                              << QByteArray(R"([{"b":1},{"c":-1}])")
                              << "JSON file updated: logcat_results_dev-7.json";
    QTest::newRow("merged into the old file")
            << QByteArray(R"([{"a":1},{"b":0}])") << QByteArray(R"([{"b":1,"c":-1}])")
            << QByteArray(R"([{"a":1},{"b":1},{"c":-1}])")
            << "JSON file updated: logcat_results_dev-7.json";
    // The blank after the colon and the final line end would vanish in a compact rewrite, so equal
    // bytes show that the file was left alone.
    QTest::newRow("old file not an array stays byte for byte")
            << QByteArray("{\"a\": 1}\n") << QByteArray(R"([{"b":1}])") << QByteArray("{\"a\": 1}\n")
            << "Error creating/updating JSON file: existing file is not a JSON array";
    QTest::newRow("old file with a bad element stays byte for byte")
            << QByteArray("[{\"a\": 1}, \"b\"]") << QByteArray(R"([{"b":1}])")
            << QByteArray("[{\"a\": 1}, \"b\"]")
            << "Error creating/updating JSON file: existing file holds an element that is not an object";
}

void TestLogcatResultsFile::createJsonFile()
{
    QFETCH(QByteArray, oldContent);
    QFETCH(QByteArray, results);
    QFETCH(QByteArray, expected);
    QFETCH(QString, consoleLine);

    // A relative name, which lands in the temporary folder that init made current.
    const QString name = QStringLiteral("logcat_results_dev-7.json");
    if (oldContent != "<missing>")
        writeFile(name, oldContent);
    LogCat::testResults.insert(QStringLiteral("dev-7"), resultsFrom(results));

    // Runs the event loop until the coroutine has ended, so the file and the console can be
    // compared right after.
    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-7")));

    QCOMPARE(readFile(name), expected);
    QCOMPARE(g_console, QStringList{consoleLine});
    // Nothing is left beside the file.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestLogcatResultsFile::createJsonFileWithoutResults()
{
    // No list was put in for this id, so the run ends with one message and makes no file.
    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("never-seen")));
    QCOMPARE(g_console, QStringList{"No test results found for device ID: never-seen"});
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestLogcatResultsFile::createJsonFileRefusesIdLeavingTheFolder_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << "../escaped";
    QTest::newRow("subfolder") << "sub/dev";
}

void TestLogcatResultsFile::createJsonFileRefusesIdLeavingTheFolder()
{
    QFETCH(QString, id);
    // The test works one level down, so that a file written to the parent would still fall inside
    // the temporary folder, where it can be seen.
    QVERIFY(QDir().mkdir(QStringLiteral("inner")));
    QVERIFY(QDir::setCurrent(QStringLiteral("inner")));
    // With this folder present, "logcat_results_sub/dev.json" would be a path that can be written.
    // A missing folder therefore cannot be what stops the id "sub/dev".
    QVERIFY(QDir().mkdir(QStringLiteral("logcat_results_sub")));
    LogCat::testResults.insert(id, resultsFrom(R"([{"a":1}])"));

    QCoro::waitFor(LogCat::createJsonFile(id));

    QCOMPARE(g_console, QStringList{"Error creating/updating JSON file: device ID cannot name a file: " + id});
    // Looks in the three places a file could have landed: the parent, the current folder and the
    // subfolder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir().entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(QStringLiteral("logcat_results_sub")).entryList(QDir::Files), QStringList());
}

void TestLogcatResultsFile::resultsNameTakenByAFolder()
{
    // The results file's name is taken by a folder: reported, and nothing is written.
    const QString name = QStringLiteral("logcat_results_dev-8.json");
    QVERIFY(QDir().mkdir(name));
    LogCat::testResults.insert(QStringLiteral("dev-8"), resultsFrom(R"([{"a":1}])"));

    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-8")));

    QCOMPARE(g_console.size(), 1);
    // Only the start is compared; the reason after it is left open and shown if the check fails.
    QVERIFY2(g_console.first().startsWith(QLatin1String("Error creating/updating JSON file: ")),
             qPrintable(g_console.first()));
    QVERIFY(QFileInfo(name).isDir());
    // The filter lists files and not folders, so the folder holding the name does not count, while
    // a leftover temporary file would, hidden or not.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Makes a QCoreApplication without a GUI, which is enough for the event loop that QCoro::waitFor
// needs.
QTEST_GUILESS_MAIN(TestLogcatResultsFile)
#include "test_logcat_results_file.moc"
