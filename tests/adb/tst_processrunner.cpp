// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbTestSupport.h"
#include "ChildProcesses.h"
#include "ChildProcessesTesting.h"
#include "ProcessRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

using adbtest::FakeAdb;
using adbtest::runSync;

// Checks how adb processes are run: to completion under a time limit, and as a stream whose output
// arrives in pieces. Tests typically prepare a FakeAdb, start a process against it, then compare
// results, signals, console lines and process ids. Completed runs are awaited through runSync,
// while streaming tests attach their signal handlers before start() and let the event loop turn
// until the expected state is reached. Writing a file such as logcat.stop later ends a stream. One
// start-failure test puts its own folder on PATH instead of using a fake.
class TestProcessRunner : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test, and before each row of a table. The warning rule lasts
    // for the current test function, so it has to be set here and not once at the start.
    void init()
    {
        testing::captureConsole();
        // A process object destroyed while its process runs would leave that process behind.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Destroyed while process")));
    }
    // Runs after a failed test too, so the sink does not outlive the test that captured the
    // console.
    void cleanup() { console::setSink(nullptr); }

    void runToCompletionGivesExitCodeAndBothOutputs_data();
    void runToCompletionGivesExitCodeAndBothOutputs();
    void runPastItsLimitIsEndedAndFails_data();
    void runPastItsLimitIsEndedAndFails();
    void endedRunNotGoneAtOnceIsLeftToChildProcesses();
    void startFailureNamesAdb_data();
    void startFailureNamesAdb();
    void streamingDeliversEveryByteThenTheExit();
    void streamingDeliversStandardError();
    void streamingStartFailureComesLater();
};

namespace {

// Three ways for a start to fail: no file, a file without execute permission, and an executable
// script whose interpreter does not exist.
enum class AdbOnPath { None, NotExecutable, BrokenInterpreter };

// A search path of one folder, holding adb in the given form, while this lives.
class PathWithAdb {
public:
    // PATH is saved in the initialiser list, before the body replaces it.
    explicit PathWithAdb(AdbOnPath form) : m_savedPath(qgetenv("PATH"))
    {
        const QString adb = m_folder.filePath(QStringLiteral("adb"));
        if (form != AdbOnPath::None) {
            QFile file(adb);
            if (file.open(QIODevice::WriteOnly))
                file.write("#!/nonexistent/interpreter\n");
            // Closing writes the text out, and Linux refuses to execute a file that is still open
            // for writing.
            file.close();
            file.setPermissions(form == AdbOnPath::NotExecutable
                                        ? QFile::ReadOwner | QFile::WriteOwner
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                                  | QFile::ExeOther);
        }
        // The folder replaces the search path instead of going in front of it, so an adb installed
        // on the machine cannot be found.
        qputenv("PATH", m_folder.path().toUtf8());
    }
    // This body runs before m_folder is destroyed, so PATH is back before the folder is deleted.
    ~PathWithAdb() { qputenv("PATH", m_savedPath); }
    // A copy would put PATH back when destroyed, while the original still needs its folder there.
    PathWithAdb(const PathWithAdb &) = delete;
    PathWithAdb &operator=(const PathWithAdb &) = delete;

private:
    QTemporaryDir m_folder;
    QByteArray m_savedPath;
};

} // namespace

// QTest keeps column values as QVariant, so the enum has to be known to the meta-type system. The
// macro belongs at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(AdbOnPath)

void TestProcessRunner::runToCompletionGivesExitCodeAndBothOutputs_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("success with output") << 0 << "line one\nline two\n" << "";
    // Exit code 3 is an ordinary result here, not an exception, and the CR has to survive: line
    // ends are not converted.
    QTest::newRow("failure with both streams") << 3 << "partial\r\n" << "error: closed\n";
    // The error text is the four characters x, backslash, n, y, with no line end in it.
    QTest::newRow("tabs and backslashes survive") << 0 << "a\tb\\c" << "x\\ny";
}

void TestProcessRunner::runToCompletionGivesExitCodeAndBothOutputs()
{
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    FakeAdb fake(true);
    fake.answer(QStringLiteral("R58N"), QStringLiteral("echo it"), exitCode, out, err);

    QStringList args;
    args << "-s" << "R58N" << "shell" << "echo it";
    const adb::ProcessResult result = runSync(adb::runAdb(args, adb::RunLimits().command));

    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.standardOutput, out);
    QCOMPARE(result.standardError, err);
    // "echo it" sits in one pair of brackets: the shell command travels as a single argument and
    // is not split at the blank.
    QCOMPARE(fake.argv(), QStringList{QStringLiteral("[-s][R58N][shell][echo it]")});
    QVERIFY(testing::consoleLines().isEmpty());
}

void TestProcessRunner::runPastItsLimitIsEndedAndFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QString>("line");

    // The expected console text is built from the value adbtest::limit returns, not from the 300
    // passed in, so the seconds in the line match the limit used.
    const auto shellLimit = adbtest::limit(std::chrono::milliseconds(300));
    const auto listingLimit = adbtest::limit(std::chrono::milliseconds(250));
    QTest::newRow("shell command") << QStringList{"-s", "R58N", "shell", "dumpsys battery | grep level"}
                                   << int(shellLimit.count())
                                   << "ADB command timed out after " + adbtest::secondsText(shellLimit)
                                          + " s: adb -s R58N shell dumpsys battery | grep level";
    QTest::newRow("listing") << QStringList{"devices"} << int(listingLimit.count())
                             << "ADB command timed out after " + adbtest::secondsText(listingLimit) + " s: adb devices";
}

// The run gives the failed result, one console line names it, and its process is gone.
void TestProcessRunner::runPastItsLimitIsEndedAndFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, limitMs);
    QFETCH(QString, line);
    FakeAdb fake;
    // Both rows share this setup, and each row's command reaches one of the two hangs.
    fake.hang(QStringLiteral("R58N"), QStringLiteral("dumpsys battery | grep level"));
    fake.write(QStringLiteral("devices.exit"), "hang");

    const adb::ProcessResult result = runSync(adb::runAdb(arguments, std::chrono::milliseconds(limitMs)));

    QCOMPARE(result.exitCode, -1);
    QVERIFY(result.timedOut);
    QCOMPARE(result.standardOutput, QString());
    QCOMPARE(result.standardError, QString());
    QCOMPARE(testing::consoleLines(), QStringList{line});
    // A single process id shows that the command was started once, with no second try after the
    // limit.
    const QList<qint64> pids = fake.pids();
    QCOMPARE(pids.size(), 1);
    QVERIFY(adbtest::processGone(pids.first()));
    // The process went within the wait after the kill, so none was handed over; the next test
    // covers the other case.
    QCOMPARE(adb::childprocesses::count(), 0);
}

// The wait after the kill is bounded: a process still there when it runs out is handed to
// ChildProcesses, which reaps and destroys it once it has gone, and the run has its result
// at once. (A process that truly will not die cannot be made here; a zero wait stands in for
// it, since an ended process is only seen to be gone later, by the event loop.)
void TestProcessRunner::endedRunNotGoneAtOnceIsLeftToChildProcesses()
{
    FakeAdb fake;
    fake.write(QStringLiteral("devices.exit"), "hang");

    // Long enough for the fake to note its process id first, also as a Windows program under
    // Wine on a busy machine.
    const adb::ProcessResult result =
        runSync(adb::runAdb({QStringLiteral("devices")}, adbtest::limit(200ms), 0ms));

    QCOMPARE(result.exitCode, -1);
    QVERIFY(result.timedOut);
    QCOMPARE(adb::childprocesses::count(), 1);
    const QList<qint64> pids = fake.pids();
    QCOMPARE(pids.size(), 1);
    // The event loop turns while this polls, and that is what lets the ended process be noticed
    // and reaped. A plain QCOMPARE could still see 1.
    QTRY_COMPARE_WITH_TIMEOUT(adb::childprocesses::count(), 0, 15000);
    QVERIFY(adbtest::processGone(pids.first()));
}

// The text of a failed start names the program: the system's own ("execvp: No such file or
// directory") does not, and it ends up after "Failed to start adb process: " or "Error: ".
// A run and a streaming process give the same text.
void TestProcessRunner::startFailureNamesAdb_data()
{
    QTest::addColumn<AdbOnPath>("form");
    QTest::addColumn<QString>("start"); // the text begins with this
    QTest::addColumn<QString>("linuxText"); // and is this on Linux

    QTest::newRow("none on the search path")
            << AdbOnPath::None << "adb: not found on the search path ("
            << "adb: not found on the search path (execvp: No such file or directory)";
#ifndef Q_OS_WIN
    QTest::newRow("not executable") << AdbOnPath::NotExecutable << "adb: not found on the search path ("
                                    << "adb: not found on the search path (execvp: No such file or directory)";
    // Linux reports a missing interpreter with the same error as a missing file, so the prefix is
    // what tells this case from the two above.
    QTest::newRow("found, but cannot run") << AdbOnPath::BrokenInterpreter << "adb: "
                                           << "adb: execvp: No such file or directory";
#endif
}

void TestProcessRunner::startFailureNamesAdb()
{
    QFETCH(AdbOnPath, form);
    QFETCH(QString, start);
    QFETCH(QString, linuxText);
    // Lives to the end of the slot, so the run and the streaming process meet the same PATH.
    PathWithAdb path(form);

    QString thrown;
    try {
        // If nothing is thrown, the text stays empty and the startsWith check below fails, so a
        // missing exception is noticed.
        runSync(adb::runAdb({QStringLiteral("devices")}, 30s));
    } catch (const adb::ProcessStartError &error) {
        thrown = error.message();
    }
    adb::StreamingProcess process({QStringLiteral("track-devices")});
    QSignalSpy failed(&process, &adb::StreamingProcess::startFailed);
    process.start();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    const QString streamed = failed.at(0).at(0).toString();

    // The size check asks for something after the prefix: the system's reason has to follow it.
    QVERIFY2(thrown.startsWith(start) && thrown.size() > start.size(), qPrintable(thrown));
    QCOMPARE(streamed, thrown);
#ifdef Q_OS_LINUX
    QCOMPARE(thrown, linuxText);
#else
    Q_UNUSED(linuxText)
#endif
    QVERIFY(testing::consoleLines().isEmpty());
}

void TestProcessRunner::streamingDeliversEveryByteThenTheExit()
{
    FakeAdb fake;
    // The log comes to 13990 bytes: 300 lines, each with 43 characters of fixed text, a number of
    // one to three digits and a line end.
    QByteArray log;
    for (int i = 0; i < 300; ++i)
        log += "01-01 10:00:00.000  1234  1234 I Tag: line " + QByteArray::number(i) + "\n";
    fake.write(QStringLiteral("logcat/R58N.log"), log);
    fake.write(QStringLiteral("logcat.chunk"), "1000");
    fake.write(QStringLiteral("logcat.delay"), "0.01");
    fake.write(QStringLiteral("devices.txt"), "List of devices attached\nR58N\tdevice\n\n");

    adb::StreamingProcess process({QStringLiteral("-s"), QStringLiteral("R58N"), QStringLiteral("logcat")});
    QByteArray received;
    int chunks = 0;
    connect(&process, &adb::StreamingProcess::standardOutputChunk, this, [&](const QByteArray &chunk) {
        received += chunk;
        ++chunks;
    });
    QSignalSpy started(&process, &adb::StreamingProcess::started);
    QSignalSpy finished(&process, &adb::StreamingProcess::finished);
    process.start();

    // A lost byte shows up here as a timeout; a changed or misplaced one fails the comparison
    // below.
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), log.size(), 20000);
    QCOMPARE(received, log);
    // How the bytes are cut into chunks depends on the pipe and on timing, so no exact number can
    // be expected.
    QVERIFY(chunks >= 1);
    QCOMPARE(started.count(), 1);
    QVERIFY(process.isRunning()); // the follower keeps running after the log
    QCOMPARE(finished.count(), 0);

    fake.write(QStringLiteral("logcat.stop"), "");
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    QVERIFY(!process.isRunning());
}

// The two streams have separate signals and must not mix, so each buffer is compared whole.
void TestProcessRunner::streamingDeliversStandardError()
{
    FakeAdb fake;
    fake.write(QStringLiteral("track.stderr"), "* daemon not running; starting now\n");
    adb::StreamingProcess process({QStringLiteral("track-devices")});
    QByteArray out;
    QByteArray err;
    connect(&process, &adb::StreamingProcess::standardOutputChunk, this, [&](const QByteArray &c) { out += c; });
    connect(&process, &adb::StreamingProcess::standardErrorChunk, this, [&](const QByteArray &c) { err += c; });
    QSignalSpy finished(&process, &adb::StreamingProcess::finished);
    process.start();

    QTRY_COMPARE_WITH_TIMEOUT(err, QByteArray("* daemon not running; starting now\n"), 20000);
    // An adb tracking report begins with its length as four hex digits, so 0000 is a report
    // without devices.
    QTRY_COMPARE_WITH_TIMEOUT(out, QByteArray("0000"), 20000);
    // The process has to exit before its object is destroyed, or the warning rule set in init()
    // would fail the test.
    fake.write(QStringLiteral("track.stop"), "");
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
}

// A flag raised around start() tells whether startFailed comes from inside the call or later, from
// the event loop. A caller can then rely on start() returning before the failure is delivered.
void TestProcessRunner::streamingStartFailureComesLater()
{
    adbtest::NoAdbOnPath noAdb;
    adb::StreamingProcess process({QStringLiteral("track-devices")});
    bool insideStart = false;
    bool failedInsideStart = false;
    // Sender and receiver live in one thread, so the lambda runs during the emission and copies
    // the flag as it stands at that moment.
    connect(&process, &adb::StreamingProcess::startFailed, this, [&] { failedInsideStart = insideStart; });
    QSignalSpy failed(&process, &adb::StreamingProcess::startFailed);
    QSignalSpy started(&process, &adb::StreamingProcess::started);
    QSignalSpy finished(&process, &adb::StreamingProcess::finished);

    insideStart = true;
    process.start();
    insideStart = false;

    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    QVERIFY(!failedInsideStart);
    QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    // A failed start is announced by startFailed alone, so code that waits for finished would not
    // hear of it.
    QCOMPARE(started.count(), 0);
    QCOMPARE(finished.count(), 0);
}

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
