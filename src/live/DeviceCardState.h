#pragma once

#include "DeviceProperties.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class ProgressBroadcaster;

// The running state of one phone's card: its log follower subscription, progress and
// completion. It belongs to the device (its "id"), not to a grid position: the home page
// keeps it while the device stays listed and hands it each fresh property map.
class DeviceCardState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap properties READ propertiesMap NOTIFY propertiesChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY propertiesChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY progressChanged)

public:
    explicit DeviceCardState(DeviceProperties properties, QObject *parent = nullptr);
    ~DeviceCardState() override;

    // The card's initialisation step: starts the follower and subscribes (once).
    void start();
    // The grid hands the card a fresh map for the same device.
    void setProperties(DeviceProperties properties);
    // The card's disposal step: cancels the subscription and stops the progress stream.
    void dispose();

    const DeviceProperties &properties() const { return m_properties; }
    QVariantMap propertiesMap() const { return m_properties.toVariantMap(); }
    QString deviceId() const { return m_properties.value(QStringLiteral("id")); }
    double progress() const { return progress_; }
    bool complete() const { return progress_ >= 1.0; }

signals:
    void propertiesChanged();
    void progressChanged();
    // The completion steps have run (record stored, results file written or failed).
    void completionFinished();

private:
    void onCount(int count);
    QCoro::Task<> runCompletion();

    DeviceProperties m_properties;
    QString m_startedId;
    double progress_ = 0.0;
    QMetaObject::Connection _progressSubscription;
    QMetaObject::Connection m_closedSubscription;
    bool m_started = false;
    bool m_disposed = false;
};
