// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "AdbClient.h"
#include "BenchTimings.h"
#include "DeviceCardList.h"
#include "LaunchApp.h"
#include "TrackDevicesFrames.h"
#include "TrackingBackoff.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>

namespace adb {
class StreamingProcess;
}

// The home page's state: follows "adb track-devices", refreshes the device list on every
// report, launches the companion app on phones that are ready, and keeps one card per phone.
// Nothing runs until start(): the application's window starts it.
class HomePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DeviceCardList *devices READ devices CONSTANT)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY devicesChanged)

public:
    explicit HomePageState(QObject *parent = nullptr);
    explicit HomePageState(const BenchTimings &timings, QObject *parent = nullptr);
    ~HomePageState() override;

    // Grid columns for a page body W wide: 1 below 600, 2 below 1200, else 3.
    Q_INVOKABLE static int columnsForWidth(double width);

    DeviceCardList *devices() const { return _devices; }
    bool hasDevices() const { return _devices->count() > 0; }
    QSet<QString> launchedDevices() const { return _launchedDevices; }
    // A refresh is running (another may be queued behind it).
    bool refreshRunning() const { return m_refreshRunning; }

    // Starts tracking once; later calls do nothing.
    Q_INVOKABLE void start();
    // Asks for a refresh: starts one, or queues one behind the refresh that is running.
    void requestRefresh();

signals:
    void devicesChanged();
    // A refresh has replaced the device list.
    void refreshFinished();
    // A refresh ended early with an error (written to the console).
    void refreshFailed();
    // The tracking process has started (again).
    void trackingStarted();
    // The tracking process ended or failed to start; another start follows after delayMs.
    void trackingStopped(int delayMs);

private:
    void _startTrackingDevices();
    void onTrackingOutput(const QByteArray &chunk);
    void onTrackingError(const QByteArray &chunk);
    // Returns the pause before the next start.
    int scheduleTrackingRestart();
    QCoro::Task<> runRefreshes();
    QCoro::Task<> _refreshList();

    // Shared with running coroutines, so a refresh or launch in flight never outlives them.
    std::shared_ptr<AdbClient> _adbClient;
    std::shared_ptr<LaunchApp> _launchApp;
    DeviceCardList *_devices;
    QSet<QString> _launchedDevices;

    bool m_started = false;
    adb::StreamingProcess *m_tracking = nullptr;
    TrackDevicesFrames m_frames;
    QStringDecoder m_errorDecoder{QStringDecoder::Utf8};
    bool m_runDeliveredOutput = false;
    TrackingBackoff m_backoff;
    QTimer m_restartTimer;
    bool m_refreshRunning = false;
    bool m_refreshPending = false;
};
