// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ChildProcesses.h"

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSet>

namespace adb::childprocesses {
namespace {
// Only touched on the UI thread, like every adb process of the bench.
QSet<QProcess *> g_watched;
bool g_stopping = false;
} // namespace

void add(QProcess *process)
{
    g_watched.insert(process);
    QObject::connect(process, &QObject::destroyed, [process] { g_watched.remove(process); });
}

void adopt(QProcess *process)
{
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // A process that never started has nothing to wait for either.
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
}

// Declared for the tests only (tests/support/ChildProcessesTesting.h): nothing in the
// application needs to know how many there are.
int count()
{
    return int(g_watched.size());
}

bool stopping()
{
    return g_stopping;
}

int endAll(std::chrono::milliseconds budget)
{
    g_stopping = true;
    const QDeadlineTimer deadline(budget);

    // Waiting emits the processes' own signals, whose handlers may delete other processes.
    QList<QPointer<QProcess>> running;
    for (QProcess *process : std::as_const(g_watched)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            running.append(process);
        }
    }
    for (const QPointer<QProcess> &process : std::as_const(running)) {
        if (process && process->state() != QProcess::NotRunning)
            process->waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 0)));
    }
    return int(running.size());
}

} // namespace adb::childprocesses
