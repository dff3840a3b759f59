// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LogFile.h"

#include "CheckedWrite.h"
#include "Console.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace console {

struct LogFile::Shared {
    QString path;
    QString olderPath;
    Limits limits;

    std::mutex mutex;
    std::condition_variable wake;    // lines queued, or the log is closing
    std::condition_variable settled; // the writer went idle, or ended
    std::vector<QByteArray> queue;
    qint64 queuedBytes = 0;
    // Once a line is dropped every later one is, until the writer takes the queue: the
    // lines missing are then exactly those after the ones it took.
    qint64 droppedWhileFull = 0;
    bool busy = false;           // the writer holds lines it took
    // Syncs asked for (flushToDisk) and done; each is done once the queue before it is written.
    quint64 syncsWanted = 0;
    quint64 syncsDone = 0;
    bool closing = false;
    bool ended = false;
};

namespace {

// "2024-05-02 10:11:12.345 +02:00 ", the local time with its offset from UTC, so lines
// around a change to or from summer time still read in order.
QString timestamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offsetMinutes = now.offsetFromUtc() / 60;
    const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz "))
           + QLatin1Char(offsetMinutes < 0 ? '-' : '+')
           + QStringLiteral("%1:%2 ").arg(absolute / 60, 2, 10, QLatin1Char('0')).arg(absolute % 60, 2, 10, QLatin1Char('0'));
}

QByteArray stampedLine(const QString &line)
{
    return (timestamp() + line + QLatin1Char('\n')).toUtf8();
}

// The file's side, used by the writer thread alone.
class Writer {
public:
    explicit Writer(const LogFile::Shared &shared)
        : m_path(shared.path), m_olderPath(shared.olderPath), m_fileBytes(shared.limits.fileBytes),
          m_rotationRetry(shared.limits.rotationRetry)
    {
    }

    // Writes the lines in order, after a note of the lines lost before them, if any; the
    // lines dropped after them are noted before the next ones. Lines that cannot be written
    // are counted and dropped.
    void write(std::vector<QByteArray> lines, qint64 droppedAfter)
    {
        writeLines(std::move(lines));
        m_lost += droppedAfter;
    }

    // What was written reaches the disk. A failure here is said as any other; the lines
    // stay in the system's cache, which may still write them.
    void sync()
    {
        QString error;
        if (m_file.isOpen() && !checkedwrite::syncToDisk(m_file, error))
            fail(error);
    }

    // The last lines may have been lost: that is noted at the end.
    void close()
    {
        if (m_lost > 0)
            writeLines({});
        m_file.close();
    }

private:
    void writeLines(std::vector<QByteArray> lines)
    {
        if (!ensureOpen()) {
            m_lost += qint64(lines.size());
            return;
        }
        const bool withNote = m_lost > 0;
        if (withNote) {
            lines.insert(lines.begin(),
                         stampedLine(QStringLiteral("Lines missing from the log file here: ") + QString::number(m_lost)));
        }
        size_t next = 0;
        while (next < lines.size()) {
            // Past the bound with the older file not replaceable, the file grows on until the
            // next try.
            bool growing = false;
            if (m_size > 0 && m_size + lines[next].size() > m_fileBytes) {
                const Turn turn = rotationDue() ? startNewFile() : Turn::NotNow;
                if (turn == Turn::Failed) {
                    lose(lines.size() - next, withNote && next == 0);
                    return;
                }
                growing = turn == Turn::NotNow;
            }
            // As many lines as the file takes before its bound, in one write.
            QByteArray chunk = std::exchange(m_brokenLine, false) ? QByteArray("\n") : QByteArray();
            size_t end = next;
            do {
                chunk += lines[end];
                ++end;
            } while (end < lines.size() && (growing || m_size + chunk.size() + lines[end].size() <= m_fileBytes));
            if (!writeChunk(chunk)) {
                lose(lines.size() - next, withNote && next == 0);
                return;
            }
            if (withNote && next == 0)
                m_lost = 0;
            next = end;
        }
        m_failing = false;
    }

    void lose(size_t count, bool noteAmongThem)
    {
        m_lost += qint64(count) - (noteAmongThem ? 1 : 0);
    }

    bool ensureOpen()
    {
        // Removed or renamed by someone else: the lines go to the name again, not to a file
        // nobody can find.
        if (m_file.isOpen() && !QFileInfo::exists(m_path))
            m_file.close();
        if (m_file.isOpen())
            return true;
        m_file.setFileName(m_path);
        // Unbuffered: a full disk is met by the write that meets it, not later.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            fail(m_file.errorString());
            return false;
        }
        m_size = m_file.size();
        return true;
    }

    enum class Turn { Done, NotNow, Failed };

    bool rotationDue() const
    {
        return !m_rotationFailing || std::chrono::steady_clock::now() >= m_nextRotation;
    }

    // The file becomes the older file, replacing the one before, and a new file starts. When
    // the older file cannot be replaced (another program holds it open without letting it be
    // deleted, as Windows' editors, virus scanners and file syncing do), the file is kept and
    // written on past its bound (NotNow); only a file that cannot be written fails.
    Turn startNewFile()
    {
        m_file.close();
        QFile older(m_olderPath);
        if (older.exists() && !older.remove())
            return notRotated(older.errorString());
        if (QFile::rename(m_path, m_olderPath))
            return rotated();
        // A program that holds the file open may not let it be renamed (Windows does not,
        // unless it shares it for deletion): its content goes to the older file by copy,
        // and the file is emptied in place.
        QFile current(m_path);
        if (!current.copy(m_olderPath))
            return notRotated(current.errorString());
        if (!ensureOpen())
            return Turn::Failed;
        if (!m_file.resize(0)) {
            const QString error = m_file.errorString();
            m_file.close();
            fail(error);
            return Turn::Failed;
        }
        m_size = 0;
        return rotated();
    }

    Turn rotated()
    {
        m_rotationFailing = false;
        return ensureOpen() ? Turn::Done : Turn::Failed;
    }

    // Said once until a turn succeeds; tried again after rotationRetry.
    Turn notRotated(const QString &error)
    {
        m_nextRotation = std::chrono::steady_clock::now() + m_rotationRetry;
        if (!m_rotationFailing) {
            m_rotationFailing = true;
            console::line(QStringLiteral("Log file not rotated, it grows past its bound meanwhile: ")
                          + QDir::toNativeSeparators(m_olderPath) + QStringLiteral(": ") + error);
        }
        return ensureOpen() ? Turn::NotNow : Turn::Failed;
    }

    bool writeChunk(const QByteArray &chunk)
    {
        // A write cut short is followed by one more, which gives the reason (a full disk).
        qint64 written = 0;
        while (written < chunk.size()) {
            const qint64 n = m_file.write(chunk.constData() + written, chunk.size() - written);
            if (n <= 0)
                break;
            written += n;
        }
        if (written == chunk.size()) {
            m_size += written;
            return true;
        }
        const QString error = m_file.errorString();
        // The file keeps whole lines only: what part of the chunk got in is cut off again.
        // Should that fail too, the next line written starts on a line of its own.
        if (!m_file.resize(m_size))
            m_brokenLine = true;
        m_file.close();
        fail(error);
        return false;
    }

    // Said once until the file can be written again. The line goes to the console at once
    // and to the queue like any other, where it is lost while the file cannot take it.
    void fail(const QString &error)
    {
        if (m_failing)
            return;
        m_failing = true;
        console::line(QStringLiteral("Log file not written: ") + QDir::toNativeSeparators(m_path)
                      + QStringLiteral(": ") + error);
    }

    const QString m_path;
    const QString m_olderPath;
    const qint64 m_fileBytes;
    const std::chrono::milliseconds m_rotationRetry;
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_lost = 0;
    bool m_failing = false;
    bool m_brokenLine = false;
    bool m_rotationFailing = false;
    std::chrono::steady_clock::time_point m_nextRotation;
};

void runWriter(const std::shared_ptr<LogFile::Shared> &shared)
{
    Writer writer(*shared);
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] {
            return !shared->queue.empty() || shared->closing || shared->syncsWanted > shared->syncsDone;
        });
        if (shared->queue.empty() && shared->syncsWanted > shared->syncsDone) {
            const quint64 wanted = shared->syncsWanted;
            shared->busy = true;
            lock.unlock();
            writer.sync();
            lock.lock();
            shared->busy = false;
            shared->syncsDone = wanted;
            shared->settled.notify_all();
            continue;
        }
        if (shared->queue.empty())
            break;
        std::vector<QByteArray> lines = std::exchange(shared->queue, {});
        const qint64 dropped = std::exchange(shared->droppedWhileFull, 0);
        shared->queuedBytes = 0;
        shared->busy = true;
        lock.unlock();
        writer.write(std::move(lines), dropped);
        lock.lock();
        shared->busy = false;
        if (shared->queue.empty())
            shared->settled.notify_all();
    }
    writer.close();
    shared->ended = true;
    shared->settled.notify_all();
}

} // namespace

LogFile::LogFile(const QString &path, Limits limits) : m_shared(std::make_shared<Shared>())
{
    m_shared->path = QFileInfo(path).absoluteFilePath();
    m_shared->olderPath = m_shared->path + QStringLiteral(".1");
    m_shared->limits = limits;
    // Qt takes the first thread that uses its objects for the main thread, and the writer's
    // file is one: made first (the application opens its log before anything else), the
    // writer would be taken for it, and the window would get no input. This thread is
    // known to Qt before the writer starts.
    QThread::currentThread();
    m_writer = std::thread(runWriter, m_shared);
    attachLogFile(this);
}

LogFile::~LogFile()
{
    detachLogFile(this);
    std::unique_lock lock(m_shared->mutex);
    m_shared->closing = true;
    m_shared->wake.notify_one();
    const bool ended
        = m_shared->settled.wait_for(lock, m_shared->limits.closingWait, [this] { return m_shared->ended; });
    lock.unlock();
    // A writer stuck on the disk keeps the shared part alive for as long as it runs.
    if (ended)
        m_writer.join();
    else
        m_writer.detach();
}

QString LogFile::path() const
{
    return m_shared->path;
}

QString LogFile::olderPath() const
{
    return m_shared->olderPath;
}

void LogFile::append(const QString &line)
{
    QByteArray bytes = stampedLine(line);
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->droppedWhileFull > 0
        || (m_shared->queuedBytes > 0 && m_shared->queuedBytes + bytes.size() > m_shared->limits.queuedBytes)) {
        ++m_shared->droppedWhileFull;
        return;
    }
    m_shared->queuedBytes += bytes.size();
    m_shared->queue.push_back(std::move(bytes));
    m_shared->wake.notify_one();
}

bool LogFile::flush(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_shared->mutex);
    return m_shared->settled.wait_for(lock, wait, [this] {
        return m_shared->ended || (m_shared->queue.empty() && !m_shared->busy);
    });
}

bool LogFile::flushToDisk(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_shared->mutex);
    const quint64 ticket = ++m_shared->syncsWanted;
    m_shared->wake.notify_one();
    return m_shared->settled.wait_for(lock, wait, [&] { return m_shared->ended || m_shared->syncsDone >= ticket; });
}

} // namespace console
