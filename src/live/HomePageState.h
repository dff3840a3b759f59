// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "AdbClient.h"
#include "BenchTimings.h"
#include "DeviceCardList.h"
#include "DeviceTracker.h"
#include "LaunchApp.h"
#include "PhoneSession.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>

// The home page's state: follows "adb track-devices" (DeviceTracker), whose every report names
// each device with its state, and keeps its picture of the phones from those reports alone:
// one PhoneSession per presence of a phone. A phone that is new, or whose state changed, gets a
// new session, is probed (a few phones at a time, none waiting for another phone's probe; a ready
// phone never waiting for the probes of phones that are not), gets its card as soon as its own
// probe has ended, and is launched when it is ready; a phone missing
// from a report, or in another state, has its session deleted at once (with everything it
// started), so its next return is probed and launched again however short the absence was.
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
    enum class Work { Probe, Figures };
    struct Queued {
        QPointer<PhoneSession> session;
        Work work;
    };

    // Starts "adb track-devices"; the tracker keeps it running from then on.
    void _startTrackingDevices();
    void applyReport(const QList<ListedDevice> &reported);
    // Ends the phone's presence: its session with all it started, its queued work, its card.
    void forget(const QString &serial);
    // Ends the presence, keeps the card: the phone is reported in another state.
    void endSession(const QString &serial);
    PhoneSession *newSession(const QString &serial, const QString &state);
    void queue(PhoneSession *session, Work work);
    bool isQueued(const PhoneSession *session, Work work) const;
    void runQueued();
    // Takes the work out of the queue and runs it in a slot of its phone's kind.
    void startWork(QList<Queued>::iterator next);
    // The slots taken by sessions of phones ready (true) or not (false).
    int &slotsTaken(bool ready) { return ready ? m_slotsTaken : m_notReadySlotsTaken; }
    QCoro::Task<> runWork(Queued work);
    QCoro::Task<> listInstead();
    void setAdbMissing(bool missing);

    // Data members take the m_ prefix, functions none. _adbClient, _launchApp, _devices and
    // _startTrackingDevices keep a leading underscore: the names the rest of the bench's
    // documentation uses.

    // Shared with running coroutines, so a probe or launch in flight never outlives them.
    std::shared_ptr<AdbClient> _adbClient;
    std::shared_ptr<LaunchApp> _launchApp;
    DeviceCardList *_devices;
    BenchTimings m_timings;

    // The presence of every phone the last report named.
    QHash<QString, PhoneSession *> m_sessions;
    // The ids of the last report, in its order: the order of the cards.
    QStringList m_order;
    // The work waiting for a slot, in the order it was asked for. Ready phones' probes are
    // started first, then figures readings; probes of phones not ready run in slots of their own.
    QList<Queued> m_queue;
    // Probes and figures readings running for current sessions of ready phones (one at a time
    // per session), and probes running for current sessions of phones not ready.
    int m_slotsTaken = 0;
    int m_notReadySlotsTaken = 0;
    bool m_listing = false;

    bool m_started = false;
    bool m_adbMissing = false;
    DeviceTracker *m_tracker;
};
