// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// The application's log file, run as an operator runs it: every line it writes to standard
// error is kept, in order and with its time, in dellivorn-bench.log in the folder it was started
// in, to the last line before it quits; a log that cannot be written leaves the bench working.
#include "FakeAdb.h"
#include "ScratchMount.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kWaitMs = 60000; // the application starts slowly under the sanitizers

const QString kLogName = QStringLiteral("dellivorn-bench.log");

// The fake's process id for the invocation with exactly these arguments, 0 before there is one.
qint64 pidOf(const adbtest::FakeAdb &adb, const QString &arguments)
{
    for (const auto &[pid, invoked] : adb.processes())
        if (invoked == arguments)
            return pid;
    return 0;
}

// One phone, SER1, that the bench probes, launches and follows.
void onePhone(adbtest::FakeAdb &adb)
{
    adb.write(QStringLiteral("devices.txt"), "List of devices attached\nSER1\tdevice\n\n");
    adb.appInstalledAndStarts();
    adb.write(QStringLiteral("logcat/SER1.log"), "01-01 10:00:00.000  1  1 I Bench: dado_hojo\n");
}

// The bench, headless, in `folder`, with the search path of this test; Qt's own messages
// are kept off standard error, so it holds the console lines alone.
class Bench {
public:
    explicit Bench(const QString &folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        m_process.start(testpaths::benchApp(), QStringList());
    }
    ~Bench()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;

    bool started() { return m_process.waitForStarted(kWaitMs); }

    QStringList lines()
    {
        m_errors += m_process.readAllStandardError();
        QString text = QString::fromUtf8(m_errors);
        if (!text.endsWith(u'\n'))
            text.truncate(text.lastIndexOf(u'\n') + 1);
        text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    // Stops it as the system does at log-off; false when it did not quit normally.
    bool stop()
    {
        if (::kill(pid_t(m_process.processId()), SIGTERM) != 0 || !m_process.waitForFinished(20000))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QByteArray m_errors;
};

// The texts of the log's lines; a line without "<date> <time> <offset> " gives "<no time>".
QStringList logTexts(const QString &path)
{
    static const QRegularExpression stamped(
            QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d (.*)$)"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no log file>")};
    QStringList texts;
    const QString content = QString::fromUtf8(file.readAll());
    if (!content.endsWith(u'\n'))
        return {QStringLiteral("<last line not whole>")};
    for (const QString &line : content.chopped(1).split(u'\n')) {
        const QRegularExpressionMatch match = stamped.match(line);
        texts << (match.hasMatch() ? match.captured(1) : QStringLiteral("<no time> ") + line);
    }
    return texts;
}

enum class Trouble { NameTakenByAFolder, FullDisk };

} // namespace

Q_DECLARE_METATYPE(Trouble)

class TestBenchLog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef Q_OS_LINUX
        QSKIP("The fake adb and the stop signal need Linux");
#endif
    }

    // A phone probed, launched and followed, then the bench stopped: the log holds what
    // standard error got, line for line, to the last; an earlier run's lines stay before.
    void logKeepsEveryConsoleLine()
    {
        adbtest::FakeAdb adb;
        onePhone(adb);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString logPath = folder.filePath(kLogName);
        {
            QFile earlier(logPath);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("2024-05-02 10:11:12.345 +02:00 a line of an earlier run\n");
        }
        Bench bench(folder.path());
        QVERIFY(bench.started());
        QTRY_VERIFY_WITH_TIMEOUT(pidOf(adb, QStringLiteral("-s SER1 logcat")) != 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(bench.lines().contains(QStringLiteral("debug:logcat SER1")), kWaitMs);
        QVERIFY2(bench.stop(), "the bench did not quit normally");

        const QStringList said = bench.lines();
        QVERIFY2(said.contains(QStringLiteral("Launching SER1")), qPrintable(said.join(u'\n')));
        // Support's day: the version and the platform first, why it stopped last.
        static const QRegularExpression started(
                QStringLiteral(R"(^Dellivorn Bench \d+\.\d+(\.\d+)? started: .+ \(linux [^)]+\), \w+, Qt 6\.\d+\.\d+$)"));
        QVERIFY2(started.match(said.first()).hasMatch(), qPrintable(said.first()));
        QCOMPARE(said.last(), QStringLiteral("Dellivorn Bench stopped: SIGTERM"));
        // A line about the phone has its id before it in the file; the text is standard error's.
        const QStringList logged = logTexts(logPath);
        QVERIFY(logged.contains(QStringLiteral("[SER1] Launching SER1")));
        QVERIFY(logged.contains(QStringLiteral("[SER1] debug:logcat SER1")));
        QStringList texts = logged;
        for (QString &line : texts)
            line.remove(QRegularExpression(QStringLiteral("^\\[SER1\\] ")));
        QCOMPARE(texts, QStringList{"a line of an earlier run"} + said);
        QVERIFY(!QFileInfo::exists(logPath + QStringLiteral(".1")));
    }

    // The log cannot be written: the bench still tracks, launches and follows the phone and
    // quits normally; standard error says once why the log is not written.
    void unwritableLogLeavesTheBenchRunning_data()
    {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<QString>("reason");
        QTest::newRow("its name taken by a folder") << Trouble::NameTakenByAFolder << "Is a directory";
        QTest::newRow("full disk") << Trouble::FullDisk << "No space left on device";
    }

    void unwritableLogLeavesTheBenchRunning()
    {
        QFETCH(Trouble, trouble);
        QFETCH(QString, reason);
        adbtest::FakeAdb adb;
        onePhone(adb);
        QTemporaryDir temporary;
        std::unique_ptr<testing::ScratchMount> disk;
        QString folder = temporary.path();
        if (trouble == Trouble::FullDisk) {
            disk = std::make_unique<testing::ScratchMount>();
            if (!disk->ok())
                QSKIP(qPrintable(disk->problem()));
            folder = disk->path();
            QVERIFY(disk->fill());
        } else {
            QVERIFY(QDir(folder).mkdir(kLogName));
        }

        Bench bench(folder);
        QVERIFY(bench.started());
        QTRY_VERIFY_WITH_TIMEOUT(pidOf(adb, QStringLiteral("-s SER1 logcat")) != 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(bench.lines().contains(QStringLiteral("debug:logcat SER1")), kWaitMs);
        QVERIFY2(bench.stop(), "the bench did not quit normally");

        const QStringList said = bench.lines();
        const QString failure = QStringLiteral("Log file not written: ") + QDir(folder).filePath(kLogName)
                                + QStringLiteral(": ") + reason;
        QCOMPARE(said.count(failure), 1);
        QVERIFY(said.contains(QStringLiteral("Launching SER1")));
    }

    // Without adb the console line says that it is adb that is missing, and the log has it.
    void missingAdbIsNamed()
    {
        QTemporaryDir folder;
        QTemporaryDir emptyPath;
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(emptyPath.path()));
        Bench bench(folder.path());
        qputenv("PATH", savedPath);
        QVERIFY(bench.started());
        const QString line = QStringLiteral(
                "Failed to start adb process: adb: not found on the search path (execvp: No such file or directory)");
        QTRY_VERIFY_WITH_TIMEOUT(bench.lines().contains(line), kWaitMs);
        QVERIFY2(bench.stop(), "the bench did not quit normally");
        QVERIFY(logTexts(folder.filePath(kLogName)).contains(line));
    }
};

QTEST_GUILESS_MAIN(TestBenchLog)
#include "tst_benchlog.moc"
