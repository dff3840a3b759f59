// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// What only Windows does: file names Windows forbids, files held open without delete sharing,
// and a console that takes UTF-16. Built by the Windows check (scripts/windows/) and run
// under Wine; Linux never builds it.
#include "Console.h"
#include "ConsoleCapture.h"
#include "DeviceCardList.h"
#include "DeviceCardState.h"
#include "FakeAdb.h"
#include "HomePageState.h"
#include "LogCat.h"
#include "LogFile.h"
#include "RecordsTesting.h"
#include "ResultsFile.h"
#include "SqlHelper.h"
#include "TestFiles.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <sqlite3.h>

#include <qt_windows.h>

namespace {

using testing::consoleLines;
using testing::readFile;
using testing::writeFile;

std::shared_ptr<TestResultList> resultsFrom(const char *arrayText)
{
    auto list = std::make_shared<TestResultList>();
    for (const auto &item : nlohmann::ordered_json::parse(arrayText))
        list->push_back(item);
    return list;
}

// Opens a file as another program would that does not allow it to be renamed or deleted
// meanwhile (no FILE_SHARE_DELETE), as SQLite and most editors and backup tools do.
class HeldOpen {
public:
    explicit HeldOpen(const QString &path)
        : m_handle(CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                               GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen &) = delete;
    HeldOpen &operator=(const HeldOpen &) = delete;
    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    void release()
    {
        if (isOpen())
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

// The characters of one console row, as the screen buffer holds them.
QString consoleRow(HANDLE buffer, SHORT row)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(buffer, &info))
        return QStringLiteral("<no screen buffer>");
    std::vector<wchar_t> text(size_t(info.dwSize.X));
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(buffer, text.data(), DWORD(text.size()), COORD {0, row}, &read))
        return QStringLiteral("<unreadable>");
    return QString::fromWCharArray(text.data(), int(read)).trimmed();
}

} // namespace

class TestWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SqlHelper::initializeDatabaseFactory(); }
    void init();
    void cleanup();

    void resultsFileNamesWithForbiddenCharacters_data();
    void resultsFileNamesWithForbiddenCharacters();
    void unreadableDatabaseHeldOpenStaysUntilReleased();
    void logFileHeldOpenKeepsItsBound();
    void olderLogFileHeldOpenLosesNoLine();
    void consoleLinesToAFileAreUtf8();
    void consoleLinesToAConsoleAreUtf16();
    void nonAsciiFromAdbComesOutWhole();

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_oldCurrent;
};

void TestWindows::init()
{
    testing::captureConsole();
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestWindows::cleanup()
{
    testing::wait(RecordsTesting::closeStore());
    console::setSink(nullptr);
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
    LogCat::testResults.clear();
}

void TestWindows::resultsFileNamesWithForbiddenCharacters_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    // A phone over Wi-Fi: the colon would otherwise name an alternate data stream of
    // "logcat_results_192.168.1".
    QTest::newRow("address and port") << "192.168.1.5:5555" << "logcat_results_192.168.1.5_5555.json";
    QTest::newRow("every forbidden character") << "a<b>c:d\"e/f\\g|h?i*j"
                                               << "logcat_results_a_b_c_d_e_f_g_h_i_j.json";
    QTest::newRow("a path") << "..\\..\\x" << "logcat_results_.._.._x.json";
    QTest::newRow("control character") << QStringLiteral("dev\x01") << "logcat_results_dev_.json";
}

// The file lands under the cleaned name in the working folder, and a later run merges into it.
void TestWindows::resultsFileNamesWithForbiddenCharacters()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    LogCat::testResults.insert(id, resultsFrom(R"([{"wifi":1}])"));
    QCoro::waitFor(LogCat::createJsonFile(id));
    LogCat::testResults.insert(id, resultsFrom(R"([{"camera":-1}])"));
    QCoro::waitFor(LogCat::createJsonFile(id));

    QCOMPARE(consoleLines(), QStringList(2, QStringLiteral("JSON file updated: ") + name));
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {name});
    QCOMPARE(readFile(name), QByteArray(R"([{"wifi":1},{"camera":-1}])"));
}

// An unreadable database that another program holds open cannot be renamed on Windows: the
// call fails, nothing is moved (its journal stays with it), and once the file is released
// the next call sets both aside and stores on a fresh database.
void TestWindows::unreadableDatabaseHeldOpenStaysUntilReleased()
{
    QVERIFY(QDir().mkpath(QStringLiteral("databases")));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("databases/new_databasev2.db"));
    const QByteArray text = QByteArray("not a database\n").repeated(200);
    QVERIFY(writeFile(path, text));
    QVERIFY(writeFile(path + QStringLiteral("-journal"), "journal"));

    HeldOpen other(path);
    QVERIFY(other.isOpen());
    try {
        testing::wait(SqlHelper::createItem(QStringLiteral("samsung"), QStringLiteral("Galaxy"),
                                            QStringLiteral("111"), QStringLiteral("S1")));
        QFAIL("the store should have failed while the file is held open");
    } catch (const SqlError &error) {
        QCOMPARE(error.code() & 0xff, SQLITE_NOTADB);
    }
    QCOMPARE(QDir(QStringLiteral("databases")).entryList(QDir::Files, QDir::Name),
             (QStringList {QStringLiteral("new_databasev2.db"), QStringLiteral("new_databasev2.db-journal")}));
    QCOMPARE(readFile(path), text);
    QCOMPARE(readFile(path + QStringLiteral("-journal")), QByteArray("journal"));
    QVERIFY(consoleLines().isEmpty());

    other.release();
    QCOMPARE(testing::wait(SqlHelper::createItem(QStringLiteral("samsung"), QStringLiteral("Galaxy"),
                                                 QStringLiteral("111"), QStringLiteral("S1"))),
             1);
    const QStringList lines = consoleLines();
    QCOMPARE(lines.size(), 1);
    const QString kept = lines.first().section(QStringLiteral("Unreadable database kept as: "), 1);
    QCOMPARE(readFile(kept), text);
    QCOMPARE(readFile(kept + QStringLiteral("-journal")), QByteArray("journal"));
    QCOMPARE(testing::wait(SqlHelper::getItems()).size(), 1);
}

// A log file another program holds open (a viewer following it) cannot be renamed to the
// older file: its content is copied there and the file emptied in place, so the bound holds
// and no line is lost.
void TestWindows::logFileHeldOpenKeepsItsBound()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("dellivorn-bench.log"));
    console::LogFile::Limits limits;
    limits.fileBytes = 1000;
    limits.closingWait = std::chrono::seconds(30);
    QStringList said;
    {
        console::LogFile log(path, limits);
        console::line(QStringLiteral("first"));
        QVERIFY(log.flush(std::chrono::seconds(30)));
        HeldOpen viewer(path);
        QVERIFY(viewer.isOpen());
        for (int i = 0; i < 40; ++i) {
            console::line(QStringLiteral("held open %1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(20, u'x'));
            QVERIFY(log.flush(std::chrono::seconds(30)));
        }
        said = consoleLines();
    }
    QCOMPARE(said.size(), 41);
    QVERIFY2(QFileInfo(path).size() <= 1000, qPrintable(QString::number(QFileInfo(path).size())));
    QVERIFY(QFileInfo(path + QStringLiteral(".1")).size() <= 1000);
    // The two files hold the newest lines, without a gap, each with its time.
    QStringList kept;
    for (const QString &file : {path + QStringLiteral(".1"), path}) {
        const QByteArray content = readFile(file);
        QVERIFY(content.endsWith('\n'));
        for (const QByteArray &line : content.chopped(1).split('\n'))
            kept << QString::fromUtf8(line).section(u' ', 3);
    }
    QVERIFY(kept.size() >= 16);
    QCOMPARE(kept, said.mid(said.size() - kept.size()));
}

// The older file held open without delete sharing (an editor, a virus scan, OneDrive syncing
// the Documents folder) cannot be replaced: the log grows past its bound and loses no line,
// one console line says why, and once the older file is released the next line past the bound
// turns the file.
void TestWindows::olderLogFileHeldOpenLosesNoLine()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("dellivorn-bench.log"));
    const QString olderPath = path + QStringLiteral(".1");
    QVERIFY(writeFile(olderPath, "2024-05-01 10:11:12.345 +02:00 the run before\n"));
    console::LogFile::Limits limits;
    limits.fileBytes = 1000;
    limits.closingWait = std::chrono::seconds(30);
    limits.rotationRetry = std::chrono::milliseconds(0);
    console::LogFile log(path, limits);
    HeldOpen editor(olderPath);
    QVERIFY(editor.isOpen());
    for (int i = 0; i < 40; ++i) {
        console::line(QStringLiteral("held open %1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(20, u'x'));
        QVERIFY(log.flush(std::chrono::seconds(30)));
    }
    const QStringList said = consoleLines();
    const QString notTurned = QStringLiteral("Log file not rotated, it grows past its bound meanwhile: ")
                              + QDir::toNativeSeparators(olderPath) + QStringLiteral(": ");
    QCOMPARE(said.size(), 41);
    QCOMPARE(said.filter(notTurned).size(), 1);
    const auto textsOf = [](const QString &file) {
        QStringList texts;
        const QByteArray content = readFile(file);
        if (!content.endsWith('\n'))
            return QStringList{QStringLiteral("<not whole lines>")};
        for (const QByteArray &line : content.chopped(1).split('\n'))
            texts << QString::fromUtf8(line).section(u' ', 3);
        return texts;
    };
    QCOMPARE(textsOf(path), said);
    QCOMPARE(textsOf(olderPath), QStringList{"the run before"});

    editor.release();
    console::line(QStringLiteral("after the release"));
    QVERIFY(log.flush(std::chrono::seconds(30)));
    QCOMPARE(textsOf(path), QStringList{"after the release"});
    QCOMPARE(textsOf(olderPath), said);
}

// Redirected standard error (a file or a pipe) gets UTF-8, whatever the code page: a log
// file keeps every character.
void TestWindows::consoleLinesToAFileAreUtf8()
{
    const QString logPath = QDir::current().absoluteFilePath(QStringLiteral("stderr.log"));
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(logPath).utf16()),
                                    GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    const QString text = QStringLiteral("Teléfono añadido: Ωmega ✓ 中文\ntwo");
    console::line(text);
    SetStdHandle(STD_ERROR_HANDLE, saved);
    CloseHandle(file);

    QCOMPARE(readFile(logPath), QStringLiteral("Teléfono añadido: Ωmega ✓ 中文 two\n").toUtf8());
}

// A console gets the line as UTF-16 (WriteConsoleW), so the console's code page (850 here,
// which has no Ω, ✓ or ą) loses nothing. Needs a console to run in (wine-tests.sh gives the
// program a terminal).
void TestWindows::consoleLinesToAConsoleAreUtf16()
{
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
        QSKIP("started without a console");
    const HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    QVERIFY(screen != INVALID_HANDLE_VALUE);
    const UINT oldCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(850);
    const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, screen);
    const QString text = QStringLiteral("Teléfono añadido: Ωmega ✓ ąčę");
    console::line(text);
    SetStdHandle(STD_ERROR_HANDLE, saved);
    SetConsoleOutputCP(oldCodePage);

    const QString row = consoleRow(screen, 0);
    CloseHandle(screen);
    QCOMPARE(row, text);
}

// adb writes UTF-8, whatever the ANSI code page: a phone whose model, maker and install
// failure hold characters outside ASCII shows them whole on its card, and its record, its
// results file's name and content keep them (the Windows fake adb answers as adb does).
void TestWindows::nonAsciiFromAdbComesOutWhole()
{
    const QString tested = QStringLiteral("CAFÉ-01");
    const QString failing = QStringLiteral("NIÑO-02");
    const QString model = QStringLiteral("Motorola edge³");
    const QString maker = QStringLiteral("Café Móviles");
    const QString installError = QStringLiteral("Fallo: almacenamiento insuficiente en el teléfono (ñandú, 中文)");
    adbtest::FakeAdb adb;
    adb.write(QStringLiteral("devices.txt"),
              ("List of devices attached\n" + tested + "\tdevice\n" + failing + "\tdevice\n\n").toUtf8());
    adb.answer(QStringLiteral("*"), QStringLiteral("getprop ro.product.model"), 0, model + u'\n');
    adb.answer(QStringLiteral("*"), QStringLiteral("getprop ro.product.manufacturer"), 0, maker + u'\n');
    adb.answer(tested, QStringLiteral("pm list packages com.orbelquantex.dellivorn"), 0,
               QStringLiteral("package:com.orbelquantex.dellivorn\n"));
    adb.answer(QStringLiteral("*"),
               QStringLiteral("am start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest"), 0,
               QStringLiteral("Starting: Intent"));
    // The second phone lacks the app; its file lies beside the program, where the bench looks last.
    const QString apk = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/dellivorn.apk"));
    QVERIFY(writeFile(apk, "PK"));
    adb.answer(failing, QStringLiteral("install ") + apk, 1, QStringLiteral("Performing Streamed Install\n"),
               installError + u'\n');
    QByteArray log = "01-01 10:00:00.000  1  1 I Bench: dado_hojo\n";
    QStringList checks;
    for (int i = 0; i < 20; ++i) {
        checks << QStringLiteral("cámara_ñ_%1").arg(i);
        log += ("01-01 10:00:01.000  1  1 I Bench: 0472540764@dellivorn: {\"" + checks.last() + "\":1}\n").toUtf8();
    }
    adb.write(QStringLiteral("logcat/") + tested + QStringLiteral(".log"), log);

    BenchTimings timings;
    timings.restarts = RestartBackoff(50, 400);
    auto page = std::make_unique<HomePageState>(timings);
    page->start();
    // Generous: Windows processes start slowly under Wine on a loaded machine.
    const int waitMs = 180000;
    QTRY_VERIFY_WITH_TIMEOUT(page->devices()->cardFor(tested) && page->devices()->cardFor(failing), waitMs);
    DeviceCardState *card = page->devices()->cardFor(tested);
    QSignalSpy finished(card, &DeviceCardState::completionFinished);
    QCOMPARE(card->texts().value(QStringLiteral("model")).toString(), model);
    QCOMPARE(card->texts().value(QStringLiteral("manufacturer")).toString(), maker);
    QCOMPARE(card->texts().value(QStringLiteral("title")).toString(), QStringLiteral("Café M Motoro"));
    const DeviceCardState *refused = page->devices()->cardFor(failing);
    QTRY_COMPARE_WITH_TIMEOUT(int(refused->need()), int(DeviceCardState::InstallFailed), waitMs);
    QCOMPARE(refused->needDetail(), installError);
    // (The console's sink gets the text as written, adb's line end included.)
    QVERIFY(consoleLines().contains(QStringLiteral("Command result: Installation failed: ") + installError + u'\n'));

    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, waitMs);
    const QString resultsName = QStringLiteral("logcat_results_") + tested + QStringLiteral(".json");
    QVERIFY2(QDir().entryList(QDir::Files).contains(resultsName), qPrintable(QDir().entryList(QDir::Files).join(u' ')));
    QStringList stored;
    for (const auto &item : nlohmann::ordered_json::parse(readFile(resultsName).toStdString()))
        stored << QString::fromStdString(item.begin().key());
    QCOMPARE(stored, checks);
    const QList<DeviceRecord> records = testing::wait(SqlHelper::getItems());
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value(QStringLiteral("model")).toString(), model);
    QCOMPARE(records.first().value(QStringLiteral("manufacturer")).toString(), maker);
    QFile::remove(apk);
    // The phones' followers and the tracker end before their scenario folder goes (waited for
    // so the folder can be removed, not checked: the stop is not what this tests).
    adb.write(QStringLiteral("logcat.stop"), "");
    page.reset();
    [[maybe_unused]] const bool ended = QTest::qWaitFor([&] {
        const auto processes = adb.processes();
        return std::all_of(processes.cbegin(), processes.cend(),
                           [](const auto &process) { return adbtest::processGone(process.first); });
    }, 30000);
}

QTEST_GUILESS_MAIN(TestWindows)
#include "tst_windows.moc"
