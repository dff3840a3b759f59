// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <stdexcept>

// Every adb run of the application goes through here: the plain name "adb" found on
// the search path, arguments as a list, no shell on the PC, nothing on standard input.
namespace adb {

inline const QString kAdbProgram = QStringLiteral("adb");

struct ProcessResult {
    int exitCode = 0;
    // The run was ended because it passed its limit (exitCode is then -1).
    bool timedOut = false;
    QString standardOutput; // decoded as UTF-8
    QString standardError;
};

// adb could not be started at all (not on the search path, not executable, ...). The message
// names the program: "adb: not found on the search path (<the system's reason>)", or
// "adb: <the system's reason>" when there is one on the search path that did not start.
class ProcessStartError : public std::runtime_error {
public:
    explicit ProcessStartError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// How long a run-to-completion adb run may take. A phone that never answers must not hold
// up the probe that waits for it, so a run past its limit is ended and counts as failed.
// The clients that run adb are given these when they are made; the defaults are the bench's.
struct RunLimits {
    // Probes, the listing, the installed check and "am start": each answers in well under a
    // second on a healthy phone, and the slowest honest case, the first command after the adb
    // server has started (it starts the server and connects to every phone first), takes a few
    // seconds. Ten seconds covers that with room, while a wedged phone plugged in first costs
    // the phones listed after it no more than that once.
    std::chrono::milliseconds command{std::chrono::seconds(10)};
    // Pushing and installing the companion APK over a slow USB hub.
    std::chrono::milliseconds install{std::chrono::minutes(5)};
    // A phone that has let a command run out its limit is suspect until it answers again; its
    // commands get this much (or the command limit, if shorter), which a phone that is only
    // slow still meets.
    std::chrono::milliseconds suspect{std::chrono::seconds(2)};
    // How long a run that was ended is waited for before it is left to ChildProcesses (a
    // process the system cannot end at once must not hold up the one waiting for the run).
    std::chrono::milliseconds afterKill{std::chrono::seconds(2)};
};

// Runs adb to completion without blocking the UI thread. A run past limit is ended, written
// to the console and gives exit code -1 with empty outputs and timedOut set; should the
// ended process not be gone within afterKill, it is left to ChildProcesses and the
// run gives its result all the same. A run ended because the bench is stopping gives -1 too,
// and once it is stopping no run starts: each gives -1 at once.
// Throws ProcessStartError when adb cannot be started. With heldLines, the run's console line
// (a time-out) is added there instead, for a caller that writes its lines together.
QCoro::Task<ProcessResult> runAdb(QStringList arguments, std::chrono::milliseconds limit,
                                  std::chrono::milliseconds afterKill = RunLimits().afterKill,
                                  QStringList *heldLines = nullptr);

// A long-running adb process (track-devices, logcat) whose output arrives in chunks,
// exactly as the pipe delivers them. Decoding is the reader's business. It has no time limit;
// it runs until adb ends it or the bench stops (which ends it, see ChildProcesses).
class StreamingProcess : public QObject {
    Q_OBJECT
public:
    explicit StreamingProcess(QStringList arguments, QObject *parent = nullptr);
    ~StreamingProcess() override;

    // Emits started() or startFailed() later, never from inside start(). While the bench is
    // stopping the process is not started and startFailed() follows.
    void start();
    bool isRunning() const;
    // Ends the process (finished() follows); nothing happens when it is not running.
    void end();

signals:
    void started();
    void startFailed(const QString &error); // as ProcessStartError's message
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
