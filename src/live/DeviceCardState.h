// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "DeviceProperties.h"
#include "HardwareCheck.h"
#include "LaunchApp.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

class ProgressBroadcaster;

// What the card shows, worked out from the property map. Pure functions, no event loop.
namespace card {

// "N/A" for an absent text (a null QString); the text itself when shorter than the
// limit; otherwise its first characters up to the limit, but never more than 6.
QString safeSubstring(const QString &text, int limit);
// The title: the first six characters of the manufacturer and of the model.
QString cardTitle(const DeviceProperties &properties);
// The probe's battery line looks like: "level: 87". The figure is what follows the
// seven-character label; a value of seven characters or fewer gives "".
QString batteryFigure(const QString &batteryLevel);
// The value of one info row: "N/A" when the map has no such key.
QString infoValue(const DeviceProperties &properties, const QString &key);
// Every text the card draws, by name: title, model, manufacturer, androidVersion,
// serialNumber, imeiOutput, mdmStatus, battery, ram.
QVariantMap cardTexts(const DeviceProperties &properties);
// What a phone in this state of the device listing needs before it can run its tests:
// "device" nothing, "unauthorized" the debugging key accepted on the phone, "offline" a new
// connection, any other state (authorizing, recovery, ...) to become ready.
enum class Need { None, AcceptDebugging, Reconnect, NotReady, InstallFailed, StartFailed, AppFileMissing };
Need needForState(const QString &state);
// What a phone whose launch went so needs (None when it started).
Need needForLaunch(launchapp::Outcome outcome);
// A double printed with at least one decimal, shortest form otherwise: 0.35, 1.0, 1.05.
QString formatProgress(double progress);
// The figure under the bar: progress * 100 to the nearest whole number, then "/100".
QString progressLabel(double progress);

} // namespace card

// The running state of one phone's card: its log follower subscription, progress and
// completion. It belongs to the device (its "id"), not to a grid position: the home page
// keeps it while the device stays listed and hands it each fresh property map. A card counts
// only a run the bench launched for its phone: it follows nothing until start(), and each
// later start() (the phone launched again) counts the new run afresh.
class DeviceCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page creates one card state per device")
    Q_PROPERTY(Need need READ need NOTIFY needChanged)
    Q_PROPERTY(QString needDetail READ needDetail NOTIFY needChanged)
    Q_PROPERTY(QVariantMap properties READ propertiesMap NOTIFY propertiesChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY propertiesChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY progressChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY propertiesChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY progressChanged)
    // The results of the run once complete (a HardwareCheckList, the collector's list as the
    // run completed); an empty list before. The page reads its outcome from them.
    Q_PROPERTY(QVariant runResults READ runResults NOTIFY runResultsChanged)

public:
    // What keeps the card from counting a run, for the card to say instead of a bar that does
    // not move: the phone's state, or a launch that failed (with adb's reason).
    enum Need {
        None = int(card::Need::None),
        AcceptDebugging = int(card::Need::AcceptDebugging),
        Reconnect = int(card::Need::Reconnect),
        NotReady = int(card::Need::NotReady),
        InstallFailed = int(card::Need::InstallFailed),
        StartFailed = int(card::Need::StartFailed),
        AppFileMissing = int(card::Need::AppFileMissing),
    };
    Q_ENUM(Need)

    explicit DeviceCardState(DeviceProperties properties, QObject *parent = nullptr);

    // A run was launched on the phone: starts its follower and subscribes. A run still counted
    // by the card is given up first (its count is not this run's); a completed one keeps its
    // stored record and file.
    void start();
    // The phone can no longer run its tests (it left, went offline): the run under way is given
    // up, and the card counts nothing until the next start().
    void stop();
    // The grid hands the card a fresh map for the same device.
    void setProperties(DeviceProperties properties);
    // The phone's state as the tracker reports it ("device", "unauthorized", "offline", ...).
    void setPhoneState(const QString &state);
    // The launch of the run the card counts failed; start() forgets it.
    void setLaunchProblem(card::Need need, const QString &reason);
    // The card's disposal step: cancels the subscription and stops the progress stream.
    void dispose();

    const DeviceProperties &properties() const { return m_properties; }
    QVariantMap propertiesMap() const { return m_properties.toVariantMap(); }
    QString deviceId() const { return m_properties.value(DeviceProperties::idKey); }
    double progress() const { return m_progress; }
    bool complete() const { return m_progress >= 1.0; }
    // The id whose log this card follows ("" before start() or for a map without id).
    QString followedId() const { return m_startedId; }
    // A run launched for the card is being counted and is not complete yet.
    bool runUnderWay() const { return m_following && !m_completionStarted; }
    QVariantMap texts() const { return card::cardTexts(m_properties); }
    QString progressLabel() const { return card::progressLabel(m_progress); }
    Need need() const;
    QVariant runResults() const { return QVariant::fromValue(m_runResults); }
    // adb's reason for a failed launch (the folders looked in when the app's file is missing),
    // the state's name for NotReady, else "".
    QString needDetail() const;

signals:
    void propertiesChanged();
    void progressChanged();
    void needChanged();
    void runResultsChanged();
    // The completion steps have run (record stored or kept for later, results file written or failed).
    void completionFinished();

private:
    void onCount(int count);
    void unsubscribe();
    // Back to no progress: a run that starts afresh, or none followed.
    void resetProgress();
    QCoro::Task<> runCompletion();

    DeviceProperties m_properties;
    QString m_startedId;
    double m_progress = 0.0;
    // A leading underscore, unlike the other members: the name the rest of the bench's
    // documentation uses.
    QMetaObject::Connection _progressSubscription;
    QMetaObject::Connection m_closedSubscription;
    QString m_phoneState = QStringLiteral("device");
    card::Need m_launchProblem = card::Need::None;
    QString m_launchReason;
    bool m_following = false;
    bool m_disposed = false;
    bool m_completionStarted = false;
    HardwareCheckList m_runResults;
};
