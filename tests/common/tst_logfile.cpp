// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// The log file: every console line, with its local time, in the console's order; bounded in
// size with one older file; and a disk that cannot take the lines costs the bench nothing.
#include "Console.h"
#include "ConsoleCapture.h"
#include "LogFile.h"
#include "ScratchMount.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::chrono_literals;

namespace {

// Long enough for a loaded machine under the sanitizers; a writer that works needs
// milliseconds.
constexpr auto kFlushWait = 30s;

// Limits with a closing wait a loaded machine meets, so what a test sees never depends on
// the machine's speed.
console::LogFile::Limits limits(qint64 fileBytes = 5 * 1024 * 1024)
{
    console::LogFile::Limits limits;
    limits.fileBytes = fileBytes;
    limits.closingWait = kFlushWait;
    return limits;
}

struct LogLine {
    QDateTime time;
    QString text;
};

// "2024-05-02 10:11:12.345 +02:00 <text>"
const QRegularExpression kStamped(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) ([+-])(\d\d):(\d\d) (.*)$)"));

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's lines; a line without its time, or a last line without its end, fails the test
// through `whole`.
QList<LogLine> logLines(const QByteArray &content, bool *whole = nullptr)
{
    QList<LogLine> lines;
    bool allWhole = content.isEmpty() || content.endsWith('\n');
    QString text = QString::fromUtf8(content);
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (!text.isEmpty()) {
        for (const QString &line : text.split(u'\n')) {
            const QRegularExpressionMatch match = kStamped.match(line);
            if (!match.hasMatch()) {
                allWhole = false;
                lines.append({QDateTime(), line});
                continue;
            }
            const int offset = (match.captured(3).toInt() * 60 + match.captured(4).toInt()) * 60
                               * (match.captured(2) == QLatin1String("-") ? -1 : 1);
            QDateTime time = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            time.setOffsetFromUtc(offset);
            lines.append({time, match.captured(5)});
        }
    }
    if (whole)
        *whole = allWhole;
    return lines;
}

QStringList texts(const QList<LogLine> &lines)
{
    QStringList found;
    for (const LogLine &line : lines)
        found << line.text;
    return found;
}

QStringList fileTexts(const QString &path)
{
    bool whole = false;
    const QList<LogLine> lines = logLines(readAll(path), &whole);
    if (!whole)
        return {QStringLiteral("<not whole lines>")};
    return texts(lines);
}

QString missingNote(qint64 count)
{
    return QStringLiteral("Lines missing from the log file here: ") + QString::number(count);
}

QStringList numbered(const QString &prefix, int from, int to)
{
    QStringList lines;
    for (int i = from; i < to; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

enum class Trouble { FullDisk, ReadOnlyFolder, FolderInTheWay };

} // namespace

Q_DECLARE_METATYPE(Trouble)

class TestLogFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString logPath() const { return m_dir->filePath(QStringLiteral("dellivorn-bench.log")); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        testing::captureConsole();
    }
    void cleanup()
    {
        console::setSink(nullptr);
        m_dir.reset();
    }

    // Lines from several threads at once reach the file in the order the console wrote
    // them, each whole, with its local time (the offset written is the one in force).
    void everyLineWithItsTimeInOrder()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        console::LogFile log(logPath(), limits());
        console::line(QStringLiteral("Ñandú ✓ two\nlines\r"));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 500; ++i)
                    console::line(QStringLiteral("thread %1 line %2").arg(t).arg(i));
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(log.flush(kFlushWait));
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

        const QStringList said = testing::consoleLines();
        QCOMPARE(said.size(), 2001);
        bool whole = false;
        const QList<LogLine> lines = logLines(readAll(logPath()), &whole);
        QVERIFY(whole);
        QCOMPARE(lines.first().text, QStringLiteral("Ñandú ✓ two lines "));
        QStringList expected = said;
        expected.first() = QStringLiteral("Ñandú ✓ two lines ");
        QCOMPARE(texts(lines), expected);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].time.isValid() && lines[i].time >= before && lines[i].time <= after,
                     qPrintable(lines[i].time.toString(Qt::ISODateWithMs)));
            if (i > 0)
                QVERIFY(lines[i].time >= lines[i - 1].time);
        }
        // The local time: the offset written is this machine's at that moment.
        QCOMPARE(lines.first().time.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
        QCOMPARE(log.path(), QFileInfo(logPath()).absoluteFilePath());
    }

    // A line about one phone has the phone's id before it in the file, so a day's log can be
    // read phone by phone; the console shows the text alone.
    void phoneLineCarriesItsIdInTheFile()
    {
        console::LogFile log(logPath(), limits());
        console::phoneLine(QStringLiteral("R58N12ABCDE"), QStringLiteral("my debug 0.35"));
        console::phoneLine(QString(), QStringLiteral("no phone named"));
        console::phoneLine(QStringLiteral("odd\nid"), QStringLiteral("Launching odd"));
        console::line(QStringLiteral("a bench line"));
        QVERIFY(log.flush(kFlushWait));
        QCOMPARE(testing::consoleLines(),
                 (QStringList{"my debug 0.35", "no phone named", "Launching odd", "a bench line"}));
        QCOMPARE(fileTexts(logPath()), (QStringList{"[R58N12ABCDE] my debug 0.35", "no phone named",
                                                    "[odd id] Launching odd", "a bench line"}));
    }

    // The file keeps at most its bound (a line alone longer than the bound excepted); past
    // it the file becomes the older file, replacing the one before, so the two hold the
    // newest lines without a gap. A file of an earlier run is continued, not replaced.
    void sizeBoundKeepsOneOlderFile_data()
    {
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("inLog");   // earlier run's line first, when kept
        QTest::addColumn<QStringList>("inOlder"); // empty: no older file

        const QString padding(20, u'x');
        QStringList many;
        for (int i = 0; i < 60; ++i)
            many << QStringLiteral("line %1 ").arg(i, 2, 10, QLatin1Char('0')) + padding;
        // Each line takes 31 + 28 + 1 = 60 bytes: 16 to a file of 1000, 15 after the
        // earlier run's line (43 bytes).
        QTest::newRow("within the bound") << qint64(4000) << many.mid(0, 10)
                                          << QStringList{"earlier run"} + many.mid(0, 10) << QStringList();
        QTest::newRow("past the bound, twice") << qint64(1000) << many << many.mid(47) << many.mid(31, 16);
        const QString longLine(500, u'L');
        QTest::newRow("a line longer than the bound") << qint64(200) << QStringList{"short", longLine, "after"}
                                                      << QStringList{"after"} << QStringList{longLine};
    }

    void sizeBoundKeepsOneOlderFile()
    {
        QFETCH(qint64, bound);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, inLog);
        QFETCH(QStringList, inOlder);
        {
            QFile earlier(logPath());
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("2024-05-02 10:11:12.345 +02:00 earlier run\n");
            QFile older(logPath() + QStringLiteral(".1"));
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("2024-05-01 10:11:12.345 +02:00 the run before\n");
        }
        {
            console::LogFile log(logPath(), limits(bound));
            for (const QString &line : lines) {
                console::line(line);
                QVERIFY(log.flush(kFlushWait));
            }
        }
        QCOMPARE(fileTexts(logPath()), inLog);
        const QStringList older = inOlder.isEmpty() ? QStringList{"the run before"} : inOlder;
        QCOMPARE(fileTexts(logPath() + QStringLiteral(".1")), older);
        for (const QString &path : {logPath(), logPath() + QStringLiteral(".1")}) {
            const qint64 size = QFileInfo(path).size();
            QVERIFY2(size <= bound || fileTexts(path).size() == 1, qPrintable(path + u' ' + QString::number(size)));
        }
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
    }

    // An older file that cannot be replaced (here a folder with a file in it; on Windows a
    // file held open without delete sharing, tests/windows) costs no line: the file grows past
    // its bound, one console line says why, and the turn is tried again at the first line past
    // the bound once the retry time has passed, not before.
    void olderFileNotReplaceableLeavesTheLogGrowing_data()
    {
        QTest::addColumn<int>("retryMs");
        QTest::addColumn<bool>("turnsOnceReleased");
        QTest::newRow("tried again at the next line past the bound") << 0 << true;
        QTest::newRow("not before its retry time") << 3600 * 1000 << false;
    }

    void olderFileNotReplaceableLeavesTheLogGrowing()
    {
        QFETCH(int, retryMs);
        QFETCH(bool, turnsOnceReleased);
        const QString olderPath = logPath() + QStringLiteral(".1");
        QVERIFY(QDir().mkpath(olderPath + QStringLiteral("/in the way")));
        console::LogFile::Limits small = limits(1000);
        small.rotationRetry = std::chrono::milliseconds(retryMs);
        const QString padding(20, u'x');
        console::LogFile log(logPath(), small);
        for (int i = 0; i < 40; ++i) {
            console::line(QStringLiteral("line %1 ").arg(i, 2, 10, QLatin1Char('0')) + padding);
            QVERIFY(log.flush(kFlushWait));
        }
        const QStringList said = testing::consoleLines();
        const QString notTurned = QStringLiteral("Log file not rotated, it grows past its bound meanwhile: ")
                                  + QDir::toNativeSeparators(olderPath) + QStringLiteral(": ");
        QCOMPARE(said.size(), 41);
        QCOMPARE(said.filter(notTurned).size(), 1);
        QVERIFY2(said[17].startsWith(notTurned), qPrintable(said[17])); // at the 17th line of 60 bytes
        QCOMPARE(fileTexts(logPath()), said);
        QVERIFY(QFileInfo(logPath()).size() > 2000);

        // Released: the next line past the bound turns the file, unless the retry time is ahead.
        QVERIFY(QDir(olderPath).removeRecursively());
        console::line(QStringLiteral("after the release"));
        QVERIFY(log.flush(kFlushWait));
        if (turnsOnceReleased) {
            QCOMPARE(fileTexts(logPath()), QStringList{"after the release"});
            QCOMPARE(fileTexts(olderPath), said);
        } else {
            QCOMPARE(fileTexts(logPath()), said + QStringList{"after the release"});
            QVERIFY(!QFileInfo::exists(olderPath));
        }
    }

    // A disk that cannot take the lines: each console line still goes out at once, the
    // lines are dropped (never half a line in the file), one console line says so, and once
    // the disk can take them again the file goes on after a note of how many are missing.
    void unwritableDiskDropsLinesAndGoesOn_data()
    {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << Trouble::FullDisk << "No space left on device";
        QTest::newRow("read-only folder") << Trouble::ReadOnlyFolder << "Read-only file system";
        QTest::newRow("a folder in the way") << Trouble::FolderInTheWay << "";
    }

    void unwritableDiskDropsLinesAndGoesOn()
    {
        QFETCH(Trouble, trouble);
        QFETCH(QString, reason);
        std::unique_ptr<testing::ScratchMount> disk;
        QString path = logPath();
        if (trouble != Trouble::FolderInTheWay) {
            disk = std::make_unique<testing::ScratchMount>();
            if (!disk->ok())
                QSKIP(qPrintable(disk->problem()));
            path = disk->filePath(QStringLiteral("dellivorn-bench.log"));
        }
        if (trouble == Trouble::ReadOnlyFolder)
            QCOMPARE(disk->setReadOnly(true), QString());
        if (trouble == Trouble::FolderInTheWay)
            QVERIFY(QDir().mkpath(path));

        auto log = std::make_unique<console::LogFile>(path, limits());
        const QString failure = QStringLiteral("Log file not written: ") + QDir::toNativeSeparators(path) + u':';
        const auto failures = [&failure] {
            QStringList found;
            for (const QString &line : testing::consoleLines())
                if (line.startsWith(failure))
                    found << line;
            return found;
        };
        QStringList kept; // the lines the file has before the trouble
        if (trouble == Trouble::FullDisk) {
            console::line(QStringLiteral("before"));
            QVERIFY(log->flush(kFlushWait));
            kept << QStringLiteral("before");
            QVERIFY(disk->fill());
        }
        // A full disk may still take what fits in the file's last block: lines go on
        // until one is refused, and a few more after it.
        const auto troubled = [](int i) { return QStringLiteral("while in trouble %1 ").arg(i) + QString(40, u'.'); };
        int said = 0;
        for (int extra = 0; extra < 5 && said < 2000; ++said) {
            console::line(troubled(said));
            QVERIFY(log->flush(kFlushWait));
            if (!failures().isEmpty())
                ++extra;
        }
        QCOMPARE(failures().size(), 1);
        if (!reason.isEmpty())
            QCOMPARE(failures().first(), failure + u' ' + reason);
        QCOMPARE(testing::consoleLines().size(), said + kept.size() + 1);

        const QStringList before = trouble == Trouble::FolderInTheWay ? QStringList() : fileTexts(path);
        QCOMPARE(before.mid(0, kept.size()), kept);
        int written = 0;
        while (written < before.size() - kept.size() && before[kept.size() + written] == troubled(written))
            ++written;
        QCOMPARE(before.size(), kept.size() + written);
        QVERIFY(written < said);

        switch (trouble) {
        case Trouble::FullDisk: disk->freeSpace(); break;
        case Trouble::ReadOnlyFolder: QCOMPARE(disk->setReadOnly(false), QString()); break;
        case Trouble::FolderInTheWay: QVERIFY(QDir(path).removeRecursively()); break;
        }
        console::line(QStringLiteral("after"));
        QVERIFY(log->flush(kFlushWait));
        log.reset();

        // Missing: the lines not written, and the console line that said so.
        const QStringList lines = fileTexts(path);
        QCOMPARE(lines.size(), kept.size() + written + 2);
        QCOMPARE(lines.mid(lines.size() - 2), (QStringList{missingNote(said - written + 1), "after"}));
        QCOMPARE(failures().size(), 1);
    }

    // Someone removed the file: the lines go to a new one under the name.
    void removedFileIsMadeAgain()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows does not remove a file the bench holds open");
#endif
        console::LogFile log(logPath(), limits());
        console::line(QStringLiteral("one"));
        QVERIFY(log.flush(kFlushWait));
        QVERIFY(QFile::remove(logPath()));
        console::line(QStringLiteral("two"));
        QVERIFY(log.flush(kFlushWait));
        QCOMPARE(fileTexts(logPath()), QStringList{"two"});
    }

    // A disk slower than the lines: the lines waiting for it are bounded; those past the
    // bound are dropped, never lines in between, and the file says how many and where.
    // (A pipe nobody reads stands in for the slow disk.)
    void slowDiskKeepsABoundedQueue()
    {
#ifndef Q_OS_LINUX
        QSKIP("The stand-in for a slow disk is a Linux pipe");
#else
        const QString path = m_dir->filePath(QStringLiteral("slow.log"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        console::LogFile::Limits small = limits();
        small.queuedBytes = 4096;
        auto log = std::make_unique<console::LogFile>(path, small);
        constexpr int kLines = 6000; // 100 bytes each: far more than the pipe and the queue hold
        const QString padding(40, u'.');
        for (int i = 0; i < kLines; ++i)
            console::line(QStringLiteral("line %1 ").arg(i, 4, 10, QLatin1Char('0')) + padding);
        QCOMPARE(testing::consoleLines().size(), kLines);

        // Read until the writer has nothing left and the file is closed.
        QByteArray content;
        std::atomic<bool> closed = false;
        std::thread closer([&log, &closed] {
            log.reset();
            closed = true;
        });
        QElapsedTimer reading;
        reading.start();
        for (;;) {
            char buffer[65536];
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0) {
                content.append(buffer, n);
                continue;
            }
            if (n == 0 && closed)
                break;
            if (reading.elapsed() > 60000)
                break;
            QTest::qSleep(5);
        }
        closer.join();
        ::close(reader);

        // Every line is there in order, or counted by the note where it is missing.
        bool whole = false;
        const QStringList lines = texts(logLines(content, &whole));
        QVERIFY(whole);
        const QString notePrefix = missingNote(0).chopped(1);
        int next = 0;
        int kept = 0;
        for (const QString &line : lines) {
            if (line.startsWith(notePrefix)) {
                next += line.mid(notePrefix.size()).toInt();
                continue;
            }
            QCOMPARE(line, QStringLiteral("line %1 ").arg(next, 4, 10, QLatin1Char('0')) + padding);
            ++next;
            ++kept;
        }
        QCOMPARE(next, kLines);
        QVERIFY(lines.last().startsWith(notePrefix));
        // What was kept is about the pipe's buffer, a write under way and the queue's bound.
        QVERIFY2(qint64(kept) * 100 <= 256 * 1024, qPrintable(QString::number(kept)));
#endif
    }

    // Closing the log writes every line still waiting; later lines reach the console only.
    void closingWritesWhatWaits()
    {
        {
            console::LogFile log(logPath(), limits());
            for (int i = 0; i < 3000; ++i)
                console::line(QStringLiteral("waiting ") + QString::number(i));
        }
        console::line(QStringLiteral("after the log closed"));
        QCOMPARE(fileTexts(logPath()), numbered(QStringLiteral("waiting "), 0, 3000));
        QCOMPARE(testing::consoleLines().size(), 3001);
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
