// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "BenchStop.h"
#include "CentralStore.h"

#include "ChildProcesses.h"
#include "Console.h"
#include "LogFile.h"
#include "PendingRecords.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <chrono>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {
// Ending the adb clients takes milliseconds; this bounds a stuck one.
constexpr std::chrono::seconds kEndClientsWait{1};
// The log's last lines to the disk; a disk that takes longer keeps them in the system's cache.
constexpr std::chrono::seconds kLogSyncWait{2};
} // namespace

void BenchStop::noteReason(const QString &why)
{
    if (m_reason.isEmpty())
        m_reason = why;
}

void BenchStop::run(const QString &why)
{
    if (m_done)
        return;
    m_done = true;
    noteReason(why);
    adb::childprocesses::endAll(kEndClientsWait);
    // The runs just ended resume their callers from the event loop, which has stopped (or is
    // inside a message Windows sent): deliver those resumptions now, so no flow is left waiting
    // on a process that is gone.
    QCoreApplication::sendPostedEvents();
    PendingRecords::instance().finishAtExit(PendingRecords::kExitWait);
    // The central store's queue takes the completions just stored before the stop line, so its
    // lines are in the log too (a log-off never reaches the application's own quit).
    CentralStore::instance()->finishAtExit();
    console::line(QStringLiteral("Dellivorn Bench stopped: ")
                  + (m_reason.isEmpty() ? QStringLiteral("the application quit") : m_reason));
    m_log.flushToDisk(kLogSyncWait);
}

QString BenchStop::startLine()
{
    QString line = QStringLiteral("Dellivorn Bench " BENCH_VERSION " started: ") + QSysInfo::prettyProductName()
                   + QStringLiteral(" (") + QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()
                   + QStringLiteral("), ") + QSysInfo::currentCpuArchitecture() + QStringLiteral(", Qt ")
                   + QString::fromLatin1(qVersion());
#ifdef Q_OS_WIN
    line += QStringLiteral(", code page ") + QString::number(GetACP());
#endif
    return line;
}
