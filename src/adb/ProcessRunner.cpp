// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ProcessRunner.h"

#include "ChildProcesses.h"
#include "Console.h"

#include <QMetaObject>
#include <QStandardPaths>
#include <QTimer>
#include <coroutine>

namespace adb {
namespace {

enum class RunEnd { Ended, FailedToStart, TimedOut };

// Awaits the end of a started child process: it has finished or failed to start, or limit has
// passed (zero: no limit). The waiting coroutine is resumed from the event loop, never from
// inside the process's own signal, so it may destroy the process as soon as it runs again.
// (Connected by hand: awaiting QProcess's private signals through QCoro's signal wrapper
// binds a reference to their null QPrivateSignal tag.)
class ProcessFinished {
public:
    ProcessFinished(QProcess &process, std::chrono::milliseconds limit) : m_process(process), m_limit(limit) {}

    bool await_ready() const noexcept { return m_process.state() == QProcess::NotRunning; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto wait = std::make_shared<Wait>();
        m_wait = wait;
        QProcess *process = &m_process;
        const auto finish = [wait, process, waiting](RunEnd end) {
            if (wait->done)
                return;
            wait->done = true;
            wait->end = end;
            for (const QMetaObject::Connection &connection : std::as_const(wait->connections))
                QObject::disconnect(connection);
            if (wait->timer)
                wait->timer->stop();
            QMetaObject::invokeMethod(process, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        };
        wait->connections.append(QObject::connect(process, &QProcess::finished, process,
                                                  [finish] { finish(RunEnd::Ended); }));
        wait->connections.append(QObject::connect(process, &QProcess::errorOccurred, process,
                                                  [finish](QProcess::ProcessError error) {
                                                      if (error == QProcess::FailedToStart)
                                                          finish(RunEnd::FailedToStart);
                                                  }));
        if (m_limit.count() > 0) {
            // A child of the process, so it goes with it whatever happens to the wait.
            wait->timer = new QTimer(process);
            wait->timer->setSingleShot(true);
            wait->connections.append(QObject::connect(wait->timer, &QTimer::timeout, process,
                                                      [finish] { finish(RunEnd::TimedOut); }));
            wait->timer->start(m_limit);
        }
    }

    RunEnd await_resume() const noexcept
    {
        if (m_wait)
            return m_wait->end;
        return m_process.error() == QProcess::FailedToStart ? RunEnd::FailedToStart : RunEnd::Ended;
    }

private:
    struct Wait {
        bool done = false;
        RunEnd end = RunEnd::Ended;
        QList<QMetaObject::Connection> connections;
        QTimer *timer = nullptr;
    };

    QProcess &m_process;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<Wait> m_wait;
};

// "30", "300", "0.25"
QString secondsText(std::chrono::milliseconds limit)
{
    return QString::number(double(limit.count()) / 1000.0);
}

QString commandText(const QStringList &arguments)
{
    return kAdbProgram + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

// Why adb did not start, naming the program, since the system's own text does not:
// "adb: not found on the search path (execvp: No such file or directory)" when the search
// finds no program of that name to run, otherwise "adb: " and the system's reason.
QString startErrorText(const QProcess &process)
{
    const QString program = process.program();
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return program + QStringLiteral(": not found on the search path (") + process.errorString()
               + QLatin1Char(')');
    }
    return program + QStringLiteral(": ") + process.errorString();
}

} // namespace

QCoro::Task<ProcessResult> runAdb(QStringList arguments, std::chrono::milliseconds limit,
                                  std::chrono::milliseconds afterKill, QStringList *heldLines)
{
    ProcessResult result;
    result.exitCode = -1;
    if (childprocesses::stopping())
        co_return result;

    // Owned here until the run ends; a process that outlives its run goes to ChildProcesses.
    auto owned = std::make_unique<QProcess>();
    QProcess &process = *owned;
    process.setProgram(kAdbProgram);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    childprocesses::add(&process);
    process.start(QIODevice::ReadOnly);

    const RunEnd end = co_await ProcessFinished(process, limit);
    if (end == RunEnd::FailedToStart)
        throw ProcessStartError(startErrorText(process));
    if (end == RunEnd::TimedOut) {
        const QString timedOut = QStringLiteral("ADB command timed out after ") + secondsText(limit)
                + QStringLiteral(" s: ") + commandText(arguments);
        if (heldLines)
            heldLines->append(timedOut);
        else
            console::line(timedOut);
        result.timedOut = true;
        process.kill();
        // Killing is only a request to the system; the process is reaped once it has gone.
        // Whatever it printed before is dropped: the run counts as failed, like any other.
        if (afterKill.count() > 0)
            co_await ProcessFinished(process, afterKill);
        if (process.state() != QProcess::NotRunning)
            childprocesses::adopt(owned.release());
        co_return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    // adb writes what the phone answered as it came, UTF-8, and its own messages in UTF-8 as
    // well, on Windows too; the ANSI code page of a Windows without a UTF-8 one would garble
    // every character outside ASCII.
    result.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    co_return result;
}

StreamingProcess::StreamingProcess(QStringList arguments, QObject *parent)
    : QObject(parent), m_arguments(std::move(arguments))
{
}

StreamingProcess::~StreamingProcess()
{
    // Owners keep this object until its process has finished, and stopping the bench ends
    // every adb process before anything is destroyed.
    if (m_process)
        m_process->disconnect(this);
}

void StreamingProcess::start()
{
    m_started = false;
    if (childprocesses::stopping()) {
        QMetaObject::invokeMethod(
                this, [this] { emit startFailed(QStringLiteral("The bench is stopping")); },
                Qt::QueuedConnection);
        return;
    }
    m_process = std::make_unique<QProcess>();
    QProcess *process = m_process.get();
    process->setProgram(kAdbProgram);
    process->setArguments(m_arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    childprocesses::add(process);

    connect(process, &QProcess::started, this, [this] {
        m_started = true;
        emit started();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || m_started)
            return;
        // Windows reports a program that cannot start from inside QProcess::start(): queued,
        // so the report never reaches the caller while it is still in start().
        QMetaObject::invokeMethod(
                this, [this, message = startErrorText(*process)] { emit startFailed(message); },
                Qt::QueuedConnection);
    });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        const QByteArray chunk = process->readAllStandardOutput();
        if (!chunk.isEmpty())
            emit standardOutputChunk(chunk);
    });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] {
        const QByteArray chunk = process->readAllStandardError();
        if (!chunk.isEmpty())
            emit standardErrorChunk(chunk);
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        // Hand over what is still buffered before reporting the end.
        const QByteArray out = process->readAllStandardOutput();
        if (!out.isEmpty())
            emit standardOutputChunk(out);
        const QByteArray err = process->readAllStandardError();
        if (!err.isEmpty())
            emit standardErrorChunk(err);
        emit finished(status == QProcess::NormalExit ? exitCode : -1);
    });
    process->start(QIODevice::ReadOnly);
}

bool StreamingProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void StreamingProcess::end()
{
    if (isRunning())
        m_process->kill();
}

} // namespace adb
