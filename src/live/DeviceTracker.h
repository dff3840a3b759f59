// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "AdbClient.h"
#include "TrackDevicesFrames.h"
#include "RestartBackoff.h"

#include <QList>
#include <QObject>
#include <QStringDecoder>
#include <QTimer>

namespace adb {
class StreamingProcess;
}

// Keeps "adb track-devices" running: cuts its output into reports and hands each on, writes
// its standard error to the console, and starts it again after a pause when it ends or cannot
// be started (the pauses grow while it fails in a row). While the bench stops it does nothing.
class DeviceTracker : public QObject {
    Q_OBJECT

public:
    explicit DeviceTracker(RestartBackoff backoff, QObject *parent = nullptr);

    // Starts the process (again).
    void start();

signals:
    // One report: every phone adb knows, with its state, in adb's order.
    void report(const QList<ListedDevice> &phones);
    // What adb wrote was not a report (the bytes were dropped with a console line).
    void malformed();
    void started();
    // adb could not be started.
    void startFailed();
    // The process ended or failed to start; the next start follows after delayMs.
    void stopped(int delayMs);

private:
    void onOutput(const QByteArray &chunk);
    int scheduleRestart();

    adb::StreamingProcess *m_process = nullptr;
    TrackDevicesFrames m_frames;
    QStringDecoder m_errorDecoder{QStringDecoder::Utf8};
    bool m_runDeliveredOutput = false;
    RestartBackoff m_backoff;
    QTimer m_restartTimer;
};
