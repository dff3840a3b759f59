// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing {

// A small tmpfs of a test's own, to make the disk full or read-only on demand. Mounting needs
// root (CI runs as root); when the system refuses, ok() is false and problem() says why, so
// the test can skip with that reason. Unmounted (lazily, in case something still has it open)
// when it goes; leave it as working directory before that.
class ScratchMount {
public:
    explicit ScratchMount(const QString &size = QStringLiteral("2m"))
    {
        if (!m_dir.isValid()) {
            m_problem = QStringLiteral("no temporary folder");
            return;
        }
        m_problem = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                  QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_dir.path()});
        m_mounted = m_problem.isEmpty();
    }
    ~ScratchMount()
    {
        if (m_mounted) {
            run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,rw"), m_dir.path()});
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
        }
    }
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool ok() const { return m_mounted; }
    QString problem() const { return QStringLiteral("cannot mount a tmpfs here (needs root): ") + m_problem; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // "" on success, otherwise what mount said. A file open for writing keeps it from
    // becoming read-only.
    QString setReadOnly(bool readOnly)
    {
        return run(QStringLiteral("mount"),
                   {QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                    m_dir.path()});
    }

    // Fills what is left of the disk with one file; true once a write was refused.
    bool fill()
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        for (int i = 0; i < 1 << 20; ++i) {
            if (filler.write(block) != block.size())
                return true;
        }
        return false;
    }
    void freeSpace() { QFile::remove(filePath(QStringLiteral(".filler"))); }

    // Runs a system tool; "" when it succeeded, otherwise its output.
    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return program + QStringLiteral(" did not finish: ") + process.errorString();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
            return said.isEmpty() ? program + QStringLiteral(" failed") : said;
        }
        return QString();
    }

private:
    QTemporaryDir m_dir;
    QString m_problem;
    bool m_mounted = false;
};

} // namespace testing
