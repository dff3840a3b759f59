// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CentralDatabase.h"
#include "CentralRules.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>

class CentralQueue;

// How long the sender waits after a failure before it tries again: first, doubled after each
// failure in a row, at most max (the queue file's opening tries again the same way). Reads for
// the list page end with an error after readLimit on the server.
struct SenderTimings {
    std::chrono::milliseconds firstRetry {1000};
    std::chrono::milliseconds maxRetry {60000};
    std::chrono::milliseconds readLimit {60000};
};

// Sends the queue's runs to the central store, oldest first, a batch per transaction; lives on
// a thread of its own (all its blocking calls are there). After a failure the runs stay queued
// and the next try comes after the back-off, or at once when a new completion wakes it.
// It says what it finds through statusChanged only when the status changes, never per retry.
// A batch the server refuses is sent again one run at a time: a run refused alone for its own
// data (central::refusedForItsData) is set apart in the queue file (runRefused) and the runs
// behind it go on; any other failure stops the sending, the queue kept in order.
class CentralSender : public QObject {
    Q_OBJECT

public:
    // Runs a transaction holds at most.
    static constexpr int kBatch = 200;

    CentralSender(QString connection, std::shared_ptr<CentralQueue> queue, SenderTimings timings = {});
    ~CentralSender() override;

    // Thread-safe: no further try starts after it (one under way runs to its end).
    void stop() { m_stopping = true; }

public slots:
    // Sends what is queued (called through a queued connection from any thread).
    void wake();

signals:
    // A change of status: detail is the console's detail (already free of secrets).
    void statusChanged(int status, const QString &detail);
    void waitingChanged(qint64 waiting);
    void refusedChanged(qint64 refused);
    // A run set apart, with the server's reason (free of secrets).
    void runRefused(const QString &runId, const QString &reason);

private:
    void setStatus(central::Status status, const QString &detail);
    void retryLater();
    // After a refused batch: its runs one at a time. False when the sending is to stop (the
    // failure said and the retry set).
    bool sendOneByOne(const std::vector<CentralRun> &batch);
    void failed(const centraldb::Error &error);

    QString m_connectionText;
    std::shared_ptr<CentralQueue> m_queue;
    SenderTimings m_timings;
    centraldb::Connection m_connection;
    QTimer *m_retry = nullptr;
    std::chrono::milliseconds m_nextRetry;
    central::Status m_status = central::Status::Starting;
    std::atomic_bool m_stopping {false};
};
