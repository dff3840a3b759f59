// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "DeviceProperties.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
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
// A double printed with at least one decimal, shortest form otherwise: 0.35, 1.0, 1.05.
QString formatProgress(double progress);
// The figure under the bar: progress * 100 to the nearest whole number, then "/100".
QString progressLabel(double progress);

} // namespace card

// The running state of one phone's card: its log follower subscription, progress and
// completion. It belongs to the device (its "id"), not to a grid position: the home page
// keeps it while the device stays listed and hands it each fresh property map.
class DeviceCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page creates one card state per device")
    Q_PROPERTY(QVariantMap properties READ propertiesMap NOTIFY propertiesChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY propertiesChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY progressChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY propertiesChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY progressChanged)

public:
    explicit DeviceCardState(DeviceProperties properties, QObject *parent = nullptr);

    // The card's initialisation step: starts the follower and subscribes (once).
    void start();
    // The grid hands the card a fresh map for the same device.
    void setProperties(DeviceProperties properties);
    // The card's disposal step: cancels the subscription and stops the progress stream.
    void dispose();

    const DeviceProperties &properties() const { return m_properties; }
    QVariantMap propertiesMap() const { return m_properties.toVariantMap(); }
    QString deviceId() const { return m_properties.value(DeviceProperties::idKey); }
    double progress() const { return m_progress; }
    bool complete() const { return m_progress >= 1.0; }
    // The id whose log this card follows ("" before start() or for a map without id).
    QString followedId() const { return m_startedId; }
    QVariantMap texts() const { return card::cardTexts(m_properties); }
    QString progressLabel() const { return card::progressLabel(m_progress); }

signals:
    void propertiesChanged();
    void progressChanged();
    // The completion steps have run (record stored or kept for later, results file written or failed).
    void completionFinished();

private:
    void onCount(int count);
    QCoro::Task<> runCompletion();

    DeviceProperties m_properties;
    QString m_startedId;
    double m_progress = 0.0;
    QMetaObject::Connection _progressSubscription;
    QMetaObject::Connection m_closedSubscription;
    bool m_started = false;
    bool m_disposed = false;
    bool m_completionStarted = false;
};
