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

QStringList g_console;
void capture(const QString &line)
{
    g_console << line;
}

// Result objects written as one JSON array, e.g. [{"b":1,"c":-1}].
std::shared_ptr<TestResultList> resultsFrom(const QByteArray &arrayText)
{
    auto list = std::make_shared<TestResultList>();
    for (const auto &item : nlohmann::ordered_json::parse(arrayText.toStdString()))
        list->push_back(item);
    return list;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class TestLogcatResultsFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createJsonFile_data();
    void createJsonFile();
    void createJsonFileWithoutResults();
    void createJsonFileRefusesIdLeavingTheFolder_data();
    void createJsonFileRefusesIdLeavingTheFolder();
    void resultsNameTakenByAFolder();
    void oversizedOldFileStays();

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_oldCurrent;
};

void TestLogcatResultsFile::init()
{
    g_console.clear();
    console::setSink(capture);
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestLogcatResultsFile::cleanup()
{
    console::setSink(nullptr);
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
    LogCat::testResults.clear();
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
    QTest::newRow("old file not an array stays byte for byte")
            << QByteArray("{\"a\": 1}\n") << QByteArray(R"([{"b":1}])") << QByteArray("{\"a\": 1}\n")
            << "Error creating/updating JSON file: existing file: not a JSON array";
    QTest::newRow("old file with a bad element stays byte for byte")
            << QByteArray("[{\"a\": 1}, \"b\"]") << QByteArray(R"([{"b":1}])")
            << QByteArray("[{\"a\": 1}, \"b\"]")
            << "Error creating/updating JSON file: existing file: element 2 is not an object";
    const QByteArray deep = "[{\"a\":" + QByteArray(70000, '[') + QByteArray(70000, ']') + "}]";
    QTest::newRow("old file nested 70000 deep stays byte for byte")
            << deep << QByteArray(R"([{"b":1}])") << deep
            << "Error creating/updating JSON file: existing file: nested deeper than 257 levels";
    const QByteArray nul = QByteArray(R"([{"a":1}])") + '\0' + QByteArray("garbage");
    QTest::newRow("old file with a NUL byte stays byte for byte")
            << nul << QByteArray(R"([{"b":1}])") << nul
            << "Error creating/updating JSON file: existing file: not valid JSON: NUL byte at offset 9";
}

void TestLogcatResultsFile::createJsonFile()
{
    QFETCH(QByteArray, oldContent);
    QFETCH(QByteArray, results);
    QFETCH(QByteArray, expected);
    QFETCH(QString, consoleLine);

    const QString name = QStringLiteral("logcat_results_dev-7.json");
    if (oldContent != "<missing>")
        writeFile(name, oldContent);
    LogCat::testResults.insert(QStringLiteral("dev-7"), resultsFrom(results));

    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-7")));

    QCOMPARE(readFile(name), expected);
    QCOMPARE(g_console, QStringList{consoleLine});
    // Nothing is left beside the file.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestLogcatResultsFile::createJsonFileWithoutResults()
{
    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("never-seen")));
    QCOMPARE(g_console, QStringList{"No test results found for device ID: never-seen"});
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
    QVERIFY(QDir().mkdir(QStringLiteral("inner")));
    QVERIFY(QDir::setCurrent(QStringLiteral("inner")));
    QVERIFY(QDir().mkdir(QStringLiteral("logcat_results_sub")));
    LogCat::testResults.insert(id, resultsFrom(R"([{"a":1}])"));

    QCoro::waitFor(LogCat::createJsonFile(id));

#if defined(Q_OS_WIN)
    // Windows turns the separators into "_": the file stays in this folder.
    QCOMPARE(g_console, QStringList{"JSON file updated: " + windowsName});
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{windowsName});
#else
    Q_UNUSED(windowsName);
    QCOMPARE(g_console, QStringList{"Error creating/updating JSON file: device ID cannot name a file: " + id});
    QCOMPARE(QDir().entryList(QDir::Files), QStringList());
#endif
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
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
    QVERIFY2(g_console.first().startsWith(QLatin1String("Error creating/updating JSON file: ")),
             qPrintable(g_console.first()));
    QVERIFY(QFileInfo(name).isDir());
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestLogcatResultsFile::oversizedOldFileStays()
{
    const QString name = QStringLiteral("logcat_results_dev-9.json");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(ResultsFile::kMaxFileBytes + 1));
    file.close();
    LogCat::testResults.insert(QStringLiteral("dev-9"), resultsFrom(R"([{"a":1}])"));

    QCoro::waitFor(LogCat::createJsonFile(QStringLiteral("dev-9")));

    QCOMPARE(g_console, QStringList{"Error creating/updating JSON file: existing file: larger than 16777216 bytes"});
    QCOMPARE(QFileInfo(name).size(), ResultsFile::kMaxFileBytes + 1);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

QTEST_GUILESS_MAIN(TestLogcatResultsFile)
#include "tst_logcat_results_file.moc"
