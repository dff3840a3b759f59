// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "AdbClient.h"
#include "DeviceProperties.h"
#include "LaunchApp.h"
#include "RestartBackoff.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DeviceCardList;
class DeviceCardState;
class LogFollower;

// One presence of a phone: everything the bench does for it between the tracker report that
// names it (new, or in another state) and the report that no longer does. It holds the
// presence's probe slot, runs its probe and launch, and owns the follower of the run it
// launched (a LogFollower, which the card reaches through LogCat and which follows the run
// again when its stream ends before the run is complete). Deleting the session ends all of it:
// its follower and that follower's adb process, its probe slot, and the phone's entries in
// LogCat's maps (a completion already begun has taken what it stores). Work in flight that
// resumes after the session is gone does nothing.
class PhoneSession : public QObject {
    Q_OBJECT

public:
    // What the home page lends its sessions.
    struct Services {
        std::shared_ptr<AdbClient> adb;
        std::shared_ptr<LaunchApp> launcher;
        DeviceCardList *cards = nullptr;
        // Shows the probed phone's card (where the tracker lists it) and returns it.
        std::function<DeviceCardState *(const DeviceProperties &)> show;
        // Pauses before the follower of a run under way whose stream ended reads it again.
        RestartBackoff renewals{500, 10000};
    };

    PhoneSession(QString serial, QString state, Services services, QObject *parent = nullptr);
    ~PhoneSession() override;
    PhoneSession(const PhoneSession &) = delete;
    PhoneSession &operator=(const PhoneSession &) = delete;

    const QString &serial() const { return m_serial; }
    const QString &state() const { return m_state; }
    // Only a phone in this state answers commands; it is launched once probed.
    bool ready() const;
    bool probed() const { return m_probed; }
    bool launched() const { return m_launched; }
    // A probe or figures reading of this presence runs and holds one of the page's slots.
    bool holdsSlot() const { return m_holdsSlot; }
    void setHoldsSlot(bool holds) { m_holdsSlot = holds; }
    bool figuresOlderThan(int ageMs) const { return m_probed && m_figuresRead.hasExpired(ageMs); }

    // The phone's probe: its card shows when it ends, and a ready phone is launched then.
    // Throws when adb cannot be started.
    QCoro::Task<> probe();
    // Reads the battery figure again for the card.
    QCoro::Task<> refreshFigures();

    // A launch that could not start adb (reading the phone's clock) is tried again; the
    // home page asks at every report of the tracker, as it probes again a phone whose probe
    // could not start adb. Nothing happens for any other session.
    void launchAgainIfAdbFailed();

signals:
    // The probe has ended and the card shows what it found.
    void shown();

private:
    QCoro::Task<> launch();
    QCoro::Task<> launchAndReport();
    DeviceCardState *card() const;

    QString m_serial;
    QString m_state;
    Services m_services;
    bool m_probed = false;
    bool m_launched = false;
    bool m_holdsSlot = false;
    // The launch stopped before anything was launched: adb could not be started.
    bool m_launchUnstarted = false;
    QElapsedTimer m_figuresRead;
    // The follower of the run launched last; a child of the session.
    LogFollower *m_follower = nullptr;
};
