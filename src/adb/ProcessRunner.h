#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// Every adb run of the application goes through here: the plain name "adb" found on
// the search path, arguments as a list, no shell on the PC, nothing on standard input.
namespace adb {

inline const QString kAdbProgram = QStringLiteral("adb");

struct ProcessResult {
    int exitCode = 0;
    QString standardOutput; // decoded with the system code page
    QString standardError;
};

// adb could not be started at all (not on the search path, not executable, ...).
class ProcessStartError : public std::runtime_error {
public:
    explicit ProcessStartError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Runs adb to completion without blocking the UI thread; no time limit.
// Throws ProcessStartError when adb cannot be started.
QCoro::Task<ProcessResult> runAdb(QStringList arguments);

// A long-running adb process (track-devices, logcat) whose output arrives in chunks,
// exactly as the pipe delivers them. Decoding is the reader's business.
class StreamingProcess : public QObject {
    Q_OBJECT
public:
    explicit StreamingProcess(QStringList arguments, QObject *parent = nullptr);
    ~StreamingProcess() override;

    // Emits started() or startFailed() later, never from inside start().
    void start();
    bool isRunning() const;
    QStringList arguments() const { return m_arguments; }

signals:
    void started();
    void startFailed(const QString &error);
    void standardOutputChunk(const QByteArray &chunk);
    void standardErrorChunk(const QByteArray &chunk);
    // The process has ended after a successful start. A crash gives -1.
    void finished(int exitCode);

private:
    QStringList m_arguments;
    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
};

} // namespace adb
