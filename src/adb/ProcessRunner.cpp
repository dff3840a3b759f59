#include "ProcessRunner.h"

#include <QCoroProcess>
#include <QCoroSignal>

namespace adb {

QCoro::Task<ProcessResult> runAdb(QStringList arguments)
{
    QProcess process;
    process.setProgram(kAdbProgram);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());

    // Waiting on stateChanged rather than on started(): a program that cannot be started
    // never emits started(), and waiting for it would stall until a timeout.
    process.start(QIODevice::ReadOnly);
    while (process.state() == QProcess::Starting)
        co_await qCoro(&process, &QProcess::stateChanged);
    if (process.error() == QProcess::FailedToStart)
        throw ProcessStartError(process.errorString());
    if (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::finished);

    ProcessResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    co_return result;
}

StreamingProcess::StreamingProcess(QStringList arguments, QObject *parent)
    : QObject(parent), m_arguments(std::move(arguments))
{
}

StreamingProcess::~StreamingProcess()
{
    // Owners keep this object until its process has finished or the application exits,
    // so the process is only ever ended here when the whole bench shuts down.
    if (m_process)
        m_process->disconnect(this);
}

void StreamingProcess::start()
{
    m_started = false;
    m_process = std::make_unique<QProcess>();
    QProcess *process = m_process.get();
    process->setProgram(kAdbProgram);
    process->setArguments(m_arguments);
    process->setStandardInputFile(QProcess::nullDevice());

    connect(process, &QProcess::started, this, [this] {
        m_started = true;
        emit started();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && !m_started)
            emit startFailed(process->errorString());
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

} // namespace adb
