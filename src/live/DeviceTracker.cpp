// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "DeviceTracker.h"

#include "ChildProcesses.h"
#include "Console.h"
#include "ProbeParsing.h"
#include "ProcessRunner.h"

DeviceTracker::DeviceTracker(RestartBackoff backoff, QObject *parent) : QObject(parent), m_backoff(backoff)
{
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this, &DeviceTracker::start);
}

void DeviceTracker::start()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    m_frames.reset();
    m_errorDecoder.resetState();
    m_runDeliveredOutput = false;

    m_process = new adb::StreamingProcess({QStringLiteral("track-devices")}, this);
    connect(m_process, &adb::StreamingProcess::started, this, &DeviceTracker::started);
    connect(m_process, &adb::StreamingProcess::standardOutputChunk, this, &DeviceTracker::onOutput);
    connect(m_process, &adb::StreamingProcess::standardErrorChunk, this, [this](const QByteArray &chunk) {
        console::line(QStringLiteral("ADB Error: ") + m_errorDecoder.decode(chunk));
    });
    connect(m_process, &adb::StreamingProcess::startFailed, this, [this](const QString &error) {
        if (adb::childprocesses::stopping())
            return;
        console::line(QStringLiteral("Failed to start adb process: ") + error);
        emit startFailed();
        scheduleRestart();
    });
    // adb ends track-devices with exit code 0 when its server goes away; the phones are still
    // there, so tracking starts again. When the bench stops, the bench itself ended it.
    connect(m_process, &adb::StreamingProcess::finished, this, [this](int) {
        if (adb::childprocesses::stopping())
            return;
        const int delay = scheduleRestart();
        console::line(QStringLiteral("ADB tracking ended, restarting in ") + QString::number(delay)
                      + QStringLiteral(" ms"));
    });
    m_process->start();
}

int DeviceTracker::scheduleRestart()
{
    const int delay = m_backoff.nextDelay(m_runDeliveredOutput);
    m_restartTimer.start(delay);
    emit stopped(delay);
    return delay;
}

void DeviceTracker::onOutput(const QByteArray &chunk)
{
    m_runDeliveredOutput = true;
    const TrackDevicesFrames::Result result = m_frames.feed(chunk);
    // Every report in turn, the older ones included: a phone that left and came back within
    // one read is missing from one of them, and is forgotten and served again.
    for (const QByteArray &frame : result.frames)
        emit report(adb::parseTrackedDevices(frame));
    if (result.malformed)
        emit malformed();
}
