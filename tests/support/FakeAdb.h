// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "TestPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

// The fake adb every test runs instead of the real one, and the process checks around it.
// Needs Qt Core only, so a test that starts the application itself can use it too.
namespace adbtest {

// One scenario folder for the fake adb, with the fake first on the search path.
class FakeAdb {
public:
    // recordArgv: go through the recorder that keeps argument boundaries (argv.log).
    explicit FakeAdb(bool recordArgv = false)
        : m_savedPath(qgetenv("PATH"))
    {
        // Shell scripts here, Windows programs (adb.exe) in the Windows test build.
        const QString folder = recordArgv ? testpaths::fakeAdbArgvDir() : testpaths::fakeAdbDir();
        qputenv("PATH", (QDir::toNativeSeparators(folder) + QDir::listSeparator()).toUtf8() + m_savedPath);
        qputenv("FAKE_ADB_SCENARIO", m_dir.path().toUtf8());
    }
    ~FakeAdb()
    {
        qputenv("PATH", m_savedPath);
        qunsetenv("FAKE_ADB_SCENARIO");
    }
    FakeAdb(const FakeAdb &) = delete;
    FakeAdb &operator=(const FakeAdb &) = delete;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Replaces the file in one step: the fake polls its scenario files, and a file caught
    // between truncation and writing would read as "no device" and end its followers.
    void write(const QString &name, const QByteArray &content) const
    {
        QDir(m_dir.path()).mkpath(QFileInfo(path(name)).path());
        QSaveFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
            throw std::runtime_error("cannot write scenario file");
    }

    // One shell.tsv answer; the texts are escaped for the fake's printf %b.
    void answer(const QString &serial, const QString &command, int exitCode,
                const QString &out = QString(), const QString &err = QString())
    {
        m_shell += serial + u'\t' + command + u'\t' + QString::number(exitCode) + u'\t'
            + escaped(out) + u'\t' + escaped(err) + u'\n';
        write(QStringLiteral("shell.tsv"), m_shell.toUtf8());
    }

    // The companion app is installed on every phone and starts when asked.
    void appInstalledAndStarts()
    {
        answer(QStringLiteral("*"), QStringLiteral("pm list packages com.orbelquantex.dellivorn"), 0,
               QStringLiteral("package:com.orbelquantex.dellivorn\n"));
        answer(QStringLiteral("*"),
               QStringLiteral("am start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest"),
               0, QStringLiteral("Starting: Intent"));
    }

    // Forgets every shell.tsv answer given so far (a phone that answers otherwise from now on).
    void clearAnswers()
    {
        m_shell.clear();
        write(QStringLiteral("shell.tsv"), QByteArray());
    }

    QStringList logLines(const QString &name) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    // A command that never answers, until the bench ends it.
    void hang(const QString &serial, const QString &command)
    {
        m_shell += serial + u'\t' + command + QStringLiteral("\thang\t\n");
        write(QStringLiteral("shell.tsv"), m_shell.toUtf8());
    }
    // Phones on which every command hangs (adbd wedged); an empty list heals them all.
    void wedge(const QStringList &serials) const
    {
        write(QStringLiteral("wedged.txt"), serials.isEmpty() ? QByteArray() : (serials.join(u'\n') + u'\n').toUtf8());
    }

    QStringList invocations() const { return logLines(QStringLiteral("invocations.log")); }
    QStringList argv() const { return logLines(QStringLiteral("argv.log")); }
    // The process id and arguments of every invocation, in order.
    QList<QPair<qint64, QString>> processes() const
    {
        QList<QPair<qint64, QString>> found;
        for (const QString &line : logLines(QStringLiteral("pids.log"))) {
            const qsizetype tab = line.indexOf(u'\t');
            found.append({line.left(tab).toLongLong(), line.mid(tab + 1)});
        }
        return found;
    }
    // The process id of every invocation whose arguments start with prefix ("" for all).
    QList<qint64> pids(const QString &prefix = QString()) const
    {
        QList<qint64> found;
        for (const auto &[pid, arguments] : processes())
            if (arguments.startsWith(prefix))
                found.append(pid);
        return found;
    }

private:
    static QString escaped(QString text)
    {
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'\n', QStringLiteral("\\n"));
        text.replace(u'\r', QStringLiteral("\\r"));
        text.replace(u'\t', QStringLiteral("\\t"));
        return text;
    }

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    QString m_shell;
};

// Whether a process has ended (and, on Linux, been reaped).
inline bool processGone(qint64 pid)
{
#ifdef Q_OS_WIN
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
#endif
}

// The search path holds no adb at all while this lives.
class NoAdbOnPath {
public:
    NoAdbOnPath() : m_savedPath(qgetenv("PATH")) { qputenv("PATH", m_empty.path().toUtf8()); }
    ~NoAdbOnPath() { qputenv("PATH", m_savedPath); }

private:
    QTemporaryDir m_empty;
    QByteArray m_savedPath;
};

} // namespace adbtest
