// The application stopped as the system stops it (SIGTERM at logout, SIGINT from a terminal),
// run against the fake adb: it quits normally and leaves none of its adb clients behind.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kWaitMs = 60000; // the application starts slowly under the sanitizers

class Scenario {
public:
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &content) const
    {
        QDir(m_dir.path()).mkpath(QFileInfo(filePath(name)).path());
        QSaveFile file(filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        QVERIFY(file.commit());
    }

    // PID<TAB>ARGUMENTS of every invocation of the fake adb.
    QList<QPair<qint64, QString>> invocations() const
    {
        QList<QPair<qint64, QString>> found;
        QFile file(filePath(QStringLiteral("pids.log")));
        if (!file.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab > 0)
                found.append({line.left(tab).toLongLong(), QString::fromUtf8(line.mid(tab + 1))});
        }
        return found;
    }

    qint64 pidOf(const QString &arguments) const
    {
        for (const auto &[pid, invoked] : invocations())
            if (invoked == arguments)
                return pid;
        return 0;
    }

private:
    QTemporaryDir m_dir;
};

bool processGone(qint64 pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT

private slots:
    void stopSignalEndsEveryAdbClient_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void stopSignalEndsEveryAdbClient()
    {
#ifndef Q_OS_LINUX
        QSKIP("The fake adb and the process checks need Linux");
#endif
        QFETCH(int, signal);
        Scenario adb;
        QTemporaryDir workingDirectory;
        adb.write(QStringLiteral("devices.txt"), "List of devices attached\nSER1\tdevice\n\n");
        adb.write(QStringLiteral("shell.tsv"),
                  "SER2\tdumpsys battery | grep level\thang\t\n"
                  "*\tpm list packages com.orbelquantex.dellivorn\t0\tpackage:com.orbelquantex.dellivorn\\n\n"
                  "*\tam start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest"
                  "\t0\tStarting: Intent\n");
        adb.write(QStringLiteral("logcat/SER1.log"), "01-01 10:00:00.000  1  1 I Bench: dado_hojo\n");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), QStringLiteral(TEST_FIXTURES_DIR "/fake-adb:")
                                                       + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("FAKE_ADB_SCENARIO"), adb.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess bench;
        bench.setProcessEnvironment(environment);
        bench.setWorkingDirectory(workingDirectory.path());
        bench.start(QStringLiteral(BENCH_APP), QStringList());
        QVERIFY(bench.waitForStarted());

        // The tracker and the first phone's follower run; the second phone's battery probe
        // never answers, so a short run is in flight as well.
        QTRY_VERIFY_WITH_TIMEOUT(adb.pidOf(QStringLiteral("-s SER1 logcat")) != 0, kWaitMs);
        adb.write(QStringLiteral("devices.txt"), "List of devices attached\nSER1\tdevice\nSER2\tdevice\n\n");
        QTRY_VERIFY_WITH_TIMEOUT(adb.pidOf(QStringLiteral("-s SER2 shell dumpsys battery | grep level")) != 0,
                                 kWaitMs);
        const QList<qint64> running{adb.pidOf(QStringLiteral("track-devices")),
                                    adb.pidOf(QStringLiteral("-s SER1 logcat")),
                                    adb.pidOf(QStringLiteral("-s SER2 shell dumpsys battery | grep level"))};
        for (const qint64 pid : running)
            QVERIFY(pid != 0 && !processGone(pid));

        QElapsedTimer stopping;
        stopping.start();
        QVERIFY(::kill(pid_t(bench.processId()), signal) == 0);
        QVERIFY2(bench.waitForFinished(20000), "the bench did not quit");
        qInfo("The bench quit %lld ms after the signal", stopping.elapsed());

        const QString errors = QString::fromUtf8(bench.readAllStandardError());
        QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
        QCOMPARE(bench.exitCode(), 0);
        QVERIFY2(!errors.contains(QStringLiteral("Destroyed while process")), qPrintable(errors));
        for (const auto &[pid, arguments] : adb.invocations())
            QVERIFY2(processGone(pid), qPrintable(arguments + QStringLiteral(" still runs")));
    }
};

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
