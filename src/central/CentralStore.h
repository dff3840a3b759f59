// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CentralDatabase.h"
#include "CentralRun.h"
#include "CentralSender.h"
#include "CentralSettings.h"
#include "HardwareCheck.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QThread>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class CentralQueue;
class QJSEngine;
class QQmlEngine;
struct PendingRecord;
struct PendingResults;

// The bench's side of the optional central store, on the UI thread: reads the settings once,
// queues every completion (on a worker of its own, in the order the phones finished) and wakes
// the sender, which runs on a thread of its own; says the store's status to the pages. With no
// central store configured it does nothing at all.
class CentralStore : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Central)
    QML_SINGLETON
    Q_PROPERTY(bool configured READ configured NOTIFY configuredChanged)
    Q_PROPERTY(int status READ status NOTIFY statusChanged)
    Q_PROPERTY(int waiting READ waiting NOTIFY waitingChanged)
    Q_PROPERTY(int refused READ refused NOTIFY refusedChanged)
    Q_PROPERTY(bool queueUsable READ queueUsable NOTIFY queueUsableChanged)

public:
    explicit CentralStore(QObject *parent);
    ~CentralStore() override;

    static CentralStore *instance();
    static CentralStore *create(QQmlEngine *, QJSEngine *);

    // Reads the settings at iniPath; when they name a connection, opens the queue file at
    // queuePath (on the worker), starts the sender's thread and takes every completion from
    // PendingRecords from then on. Writes "Central store: bench <name>, <connection>" (the
    // connection without its password). Does nothing when called again. A queue file that
    // cannot be opened is tried again after the sender's back-off ("Central queue not usable: "
    // once per reason); completions wait in memory meanwhile and go into it once it opens.
    void start(const QString &iniPath, const QString &queuePath, SenderTimings timings = {});
    // The bench is stopping: no new send starts, the one under way gets up to wait to end.
    // What was queued stays in the queue file for the next start; the runs not in it are named
    // ("Central run not queued at exit: "). A list read still waiting on the network is left
    // to end with the process, never waited for.
    void finishAtExit(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

    bool configured() const { return m_settings.has_value(); }
    int status() const { return int(m_status); }
    // Runs waiting to be sent (see updateWaiting), and runs the store refused, set apart in
    // the queue file until sent again: as QML's int holds them (at most its largest).
    int waiting() const { return int(std::min<qint64>(m_waiting, std::numeric_limits<int>::max())); }
    int refused() const { return int(std::min<qint64>(m_refused, std::numeric_limits<int>::max())); }
    bool queueUsable() const { return m_queueUsable; }
    QString bench() const { return m_settings ? m_settings->bench : QString(); }
    QString connection() const { return m_settings ? m_settings->connection : QString(); }

    // The side panel's line for status and waiting (and the runs set apart, and whether the
    // queue file is open) in the page's language.
    Q_INVOKABLE QString panelLine(int status, int waiting, const QString &languageCode, int refused = 0,
                                  bool queueUsable = true) const;
    // The list page's switch: "This bench" / "All benches" ("Este banco" / "Todos los bancos").
    Q_INVOKABLE QString viewLabel(bool allBenches, const QString &languageCode) const;
    Q_INVOKABLE QString sendRefusedAgainLabel(const QString &languageCode) const;
    Q_INVOKABLE QString readingLabel(const QString &languageCode) const;
    Q_INVOKABLE QString readProblemLine(int status, const QString &detail, const QString &languageCode) const;

    // The runs the store refused go back to the end of the queue, to be sent again
    // ("Central refused runs queued again: <n>").
    Q_INVOKABLE void sendRefusedAgain();
    QCoro::Task<> requeueRefused();

    // One completion (normally through PendingRecords' signal): made a run with its id and
    // time now, queued after every one before it (runQueued once it is in the queue file; a
    // run the file would not take is kept in memory and tried again every 30 s and with the
    // next completion, its "Central queue not written: " line written once).
    QCoro::Task<> queueCompletion(const PendingRecord &record, const QString &deviceId, const HardwareCheckList &results);
    // A run as it is (its id and time already made).
    QCoro::Task<> queueRun(CentralRun run);

    // "All benches" and the report from the central results, each on a thread of its own (made
    // for it, never waited for: one still waiting on the network at exit ends with the process)
    // over a connection of its own whose statements end after the timings' readLimit. Throw
    // centraldb::Error (or ResultsFile::Error for the results).
    QCoro::Task<std::vector<centraldb::Phone>> listPhones();
    QCoro::Task<HardwareCheckList> phoneResults(QString phoneKey);

signals:
    void configuredChanged();
    void statusChanged();
    void waitingChanged();
    void refusedChanged();
    void queueUsableChanged();
    // A run is in the queue file (tests and benchmarks wait on it).
    void runQueued(const QString &runId);

private:
    void onSenderStatus(int status, const QString &detail);
    // Waiting: the queue file's count as the sender last read it, plus the runs not in it yet.
    void updateWaiting();
    void wakeSender();
    QCoro::Task<> open();
    void startSender();
    QCoro::Task<> appendPass();

    std::optional<CentralSettings> m_settings;
    QString m_queuePath;
    SenderTimings m_timings;
    std::shared_ptr<CentralQueue> m_queue;
    // The queue file's next try to open, after the sender's back-off.
    QTimer m_openRetry;
    std::chrono::milliseconds m_nextOpen {0};
    QString m_openProblem; // the last "Central queue not usable: " said
    bool m_queueUsable = true;
    qint64 m_refused = 0;
    // How many runs of the append pass under way are in the file: read at exit, when the pass
    // may not have resumed yet.
    std::shared_ptr<std::atomic_int> m_passAppended;
    // List reads under way on threads of their own.
    std::shared_ptr<std::atomic_int> m_readsUnderWay = std::make_shared<std::atomic_int>(0);
    QThreadPool m_queueWorker;
    QThread *m_senderThread = nullptr;
    CentralSender *m_sender = nullptr;
    // Runs the queue file did not take yet, oldest first.
    QList<CentralRun> m_unqueued;
    QSet<QString> m_reported; // their "Central queue not written: " line is out
    QTimer m_appendRetry;
    bool m_appending = false;
    central::Status m_status = central::Status::Starting;
    qint64 m_waiting = 0;
    qint64 m_senderWaiting = 0;
    bool m_started = false;
    bool m_closed = false;
};
