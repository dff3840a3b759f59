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
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>

namespace adb {
class StreamingProcess;
}

// The home page's state: follows "adb track-devices", whose every report names each device
// with its state, and keeps its picture of the phones from those reports alone. A phone that is
// new, or whose state changed, is probed (a few phones at a time, none waiting for another
// phone's probe), gets its card as soon as its own probe has ended, and is launched when it is
// ready; a phone missing from a report, or no longer ready, is forgotten at once, so its next
// return is probed and launched again however short the absence was.
// Nothing runs until start(): the application's window starts it.
class HomePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DeviceCardList *devices READ devices CONSTANT)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY devicesChanged)
    // adb could not be started (last time it was tried): not on the search path, most likely.
    Q_PROPERTY(bool adbMissing READ adbMissing NOTIFY adbMissingChanged)

public:
    explicit HomePageState(QObject *parent = nullptr);
    explicit HomePageState(const BenchTimings &timings, QObject *parent = nullptr);
    ~HomePageState() override;

    // Grid columns for a page body W wide: 1 below 600, 2 below 1200, else 3.
    Q_INVOKABLE static int columnsForWidth(double width);

    DeviceCardList *devices() const { return _devices; }
    bool hasDevices() const { return _devices->count() > 0; }
    bool adbMissing() const { return m_adbMissing; }
    // The phones a run has been launched on since they were last reported ready.
    QSet<QString> launchedDevices() const;
    // No probe, figures reading or listing runs or waits.
    bool idle() const;

    // Starts tracking once; later calls do nothing.
    Q_INVOKABLE void start();

signals:
    void devicesChanged();
    void adbMissingChanged();
    // A report of the tracker has been taken in (phones forgotten, probes asked for).
    void reportHandled();
    // A phone's probe has ended and its card shows what was found.
    void deviceProbed(const QString &serial);
    // A probe or a listing ended early with an error (written to the console).
    void probeFailed();
    // The tracking process has started (again).
    void trackingStarted();
    // The tracking process ended or failed to start; another start follows after delayMs.
    void trackingStopped(int delayMs);

private:
    // What the bench knows of one phone the tracker reports.
    struct Phone {
        QString state;
        // Changes whenever the phone is reported anew (back after an absence, another state):
        // work begun for an earlier presence is not applied to this one.
        quint64 presence = 0;
        bool probed = false;   // its probe for this presence has ended
        bool launched = false; // its run for this presence has been launched
        QElapsedTimer figuresRead;
    };
    enum class Work { Probe, Figures };
    struct Queued {
        QString serial;
        quint64 presence;
        Work work;
    };

    void _startTrackingDevices();
    void onTrackingOutput(const QByteArray &chunk);
    void onTrackingError(const QByteArray &chunk);
    // Returns the pause before the next start.
    int scheduleTrackingRestart();
    void setAdbMissing(bool missing);

    void applyReport(const QList<ListedDevice> &reported);
    void forget(const QString &serial);
    void queue(const QString &serial, Work work);
    bool isQueued(const QString &serial, Work work) const;
    bool isCurrent(const QString &serial, quint64 presence) const;
    void runQueued();
    QCoro::Task<> runWork(Queued work);
    QCoro::Task<> probe(QString serial, quint64 presence);
    QCoro::Task<> refreshFigures(QString serial, quint64 presence);
    QCoro::Task<> launch(QString serial, quint64 presence);
    QCoro::Task<> launchAndReport(QString serial, quint64 presence);
    QCoro::Task<> listInstead();

    // Shared with running coroutines, so a probe or launch in flight never outlives them.
    std::shared_ptr<AdbClient> _adbClient;
    std::shared_ptr<LaunchApp> _launchApp;
    DeviceCardList *_devices;
    BenchTimings m_timings;

    QHash<QString, Phone> m_phones;
    // The ids of the last report, in its order: the order of the cards.
    QStringList m_order;
    quint64 m_lastPresence = 0;
    // Probes first, in the order the phones came; figures readings only once no probe waits.
    QList<Queued> m_queue;
    // Phones whose probe or figures reading runs (one at a time per phone).
    QSet<QString> m_busy;
    bool m_listing = false;

    bool m_started = false;
    bool m_adbMissing = false;
    adb::StreamingProcess *m_tracking = nullptr;
    TrackDevicesFrames m_frames;
    QStringDecoder m_errorDecoder{QStringDecoder::Utf8};
    bool m_runDeliveredOutput = false;
    TrackingBackoff m_backoff;
    QTimer m_restartTimer;
};
