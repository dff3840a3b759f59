#pragma once

#include "AdbClient.h"
#include "DeviceCardState.h"
#include "DeviceProperties.h"
#include "LaunchApp.h"
#include "TrackDevicesFrames.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace adb {
class StreamingProcess;
}

// The cards of the connected phones, one row per device in listing order. A card belongs
// to its device id: a refresh moves and updates rows, it never rebuilds them, so a card's
// follower and progress stay with the phone however the listing reorders.
class DeviceCardList : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { CardStateRole = Qt::UserRole + 1, DeviceIdRole };

    using QAbstractListModel::QAbstractListModel;
    ~DeviceCardList() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_cards.size()); }
    Q_INVOKABLE DeviceCardState *cardAt(int row) const;
    DeviceCardState *cardFor(const QString &id) const;
    QStringList ids() const;

    // Makes the rows follow a completed refresh: known ids keep their card and get the fresh
    // map, new ids get a new card (started once), ids no longer listed lose theirs.
    void update(const QList<DeviceProperties> &devices);

signals:
    void countChanged();

private:
    static bool hasLostItsFollower(const DeviceCardState *card);
    void renewRow(int row, const DeviceProperties &device);
    void removeRow(int row);

    QList<DeviceCardState *> m_cards;
};

// Restart pauses of the tracking process: the first pause after a run that delivered output
// is the initial one; every further failure in a row doubles it, up to the maximum.
class TrackingBackoff {
public:
    TrackingBackoff(int initialMs = 1000, int maximumMs = 10000)
        : m_initial(initialMs), m_maximum(maximumMs), m_next(initialMs) {}

    // The pause before the next start; runDeliveredOutput tells whether the run that just
    // ended (or failed to start) gave any output.
    int nextDelay(bool runDeliveredOutput);

private:
    int m_initial;
    int m_maximum;
    int m_next;
};

// The home page's state: follows "adb track-devices", refreshes the device list on every
// report, launches the companion app on phones that are ready, and keeps one card per phone.
class HomePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // False builds the page without starting adb (the page tests use it).
    Q_PROPERTY(bool autoStart READ autoStart WRITE setAutoStart NOTIFY autoStartChanged)
    Q_PROPERTY(DeviceCardList *devices READ devices CONSTANT)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY devicesChanged)

public:
    explicit HomePageState(QObject *parent = nullptr);
    ~HomePageState() override;

    // Grid columns for a page body W wide: 1 below 600, 2 below 1200, else 3.
    Q_INVOKABLE static int columnsForWidth(double width);

    bool autoStart() const { return m_autoStart; }
    void setAutoStart(bool autoStart);
    DeviceCardList *devices() const { return _devices; }
    bool hasDevices() const { return _devices->count() > 0; }
    QSet<QString> launchedDevices() const { return _launchedDevices; }
    // A refresh is running (another may be queued behind it).
    bool refreshRunning() const { return m_refreshRunning; }

    // Starts tracking once; later calls do nothing.
    void start();
    // Replaces the tracking restart pauses (tests use short ones).
    void setRestartDelays(int initialMs, int maximumMs);
    // Asks for a refresh: starts one, or queues one behind the refresh that is running.
    void requestRefresh();
    // Shows property maps (each with its "id") as a completed refresh would, without asking
    // adb and without launching anything; the page tests draw the grid with it.
    Q_INVOKABLE void showDevices(const QVariantList &devices);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void autoStartChanged();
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

    bool m_autoStart = true;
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
