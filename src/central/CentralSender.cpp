// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralSender.h"

#include "CentralQueue.h"

#include <QStringList>
#include <algorithm>
#include <libpq-fe.h>
#include <utility>

CentralSender::CentralSender(QString connection, std::shared_ptr<CentralQueue> queue, SenderTimings timings)
    : m_connectionText(std::move(connection))
    , m_queue(std::move(queue))
    , m_timings(timings)
    , m_nextRetry(timings.firstRetry)
{
}

CentralSender::~CentralSender() = default;

void CentralSender::setStatus(central::Status status, const QString &detail)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(int(status), detail);
}

void CentralSender::retryLater()
{
    if (!m_retry) {
        // Made here, on the sender's own thread, so its time-outs arrive there.
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &CentralSender::wake);
    }
    m_retry->start(m_nextRetry);
    m_nextRetry = std::min(m_nextRetry * 2, m_timings.maxRetry);
}

void CentralSender::failed(const centraldb::Error &error)
{
    // A lost connection or a refused statement: a fresh connection for the next try.
    m_connection.reset();
    setStatus(error.status(), error.message());
    retryLater();
}

bool CentralSender::sendOneByOne(const std::vector<CentralRun> &batch)
{
    for (const CentralRun &run : batch) {
        if (m_stopping)
            return false;
        try {
            if (!m_connection)
                m_connection = centraldb::connect(m_connectionText);
            centraldb::send(m_connection.get(), m_connectionText, {run});
            m_queue->remove({run.runId});
        } catch (const centraldb::Error &error) {
            if (error.status() != central::Status::Failing || !central::refusedForItsData(error.sqlState())) {
                failed(error);
                return false;
            }
            try {
                if (m_queue->setApart(run.runId, error.message()))
                    emit runRefused(run.runId, error.message());
            } catch (const std::exception &queueError) {
                setStatus(central::Status::Failing, QStringLiteral("queue file: ") + QString::fromUtf8(queueError.what()));
                retryLater();
                return false;
            }
        } catch (const std::exception &queueError) {
            setStatus(central::Status::Failing, QStringLiteral("queue file: ") + QString::fromUtf8(queueError.what()));
            retryLater();
            return false;
        }
    }
    return true;
}

void CentralSender::wake()
{
    if (m_retry)
        m_retry->stop();
    while (!m_stopping) {
        std::vector<CentralRun> batch;
        qint64 waiting = 0;
        qint64 refused = 0;
        try {
            batch = m_queue->head(kBatch);
            waiting = m_queue->count();
            refused = m_queue->refusedCount();
        } catch (const std::exception &error) {
            setStatus(central::Status::Failing, QStringLiteral("queue file: ") + QString::fromUtf8(error.what()));
            retryLater();
            return;
        }
        // Said at every wake, not only on a change: a wake follows every addition, so the
        // last count the bench hears is always the file's.
        emit waitingChanged(waiting);
        emit refusedChanged(refused);
        try {
            if (!m_connection)
                m_connection = centraldb::connect(m_connectionText);
            // Connected is said once the store took something, or had nothing to take: a
            // store that connects and then refuses every send stays "failing", one line.
            if (batch.empty()) {
                setStatus(central::Status::Connected, central::shownConnection(m_connectionText));
                m_nextRetry = m_timings.firstRetry;
                return;
            }
            centraldb::send(m_connection.get(), m_connectionText, batch);
        } catch (const centraldb::Error &error) {
            // The server answered and refused the batch: one of its runs may be the cause.
            // (The connection is still good: send rolled back.)
            if (error.status() != central::Status::Failing || !m_connection
                || PQstatus(m_connection.get()) != CONNECTION_OK) {
                failed(error);
                return;
            }
            if (!sendOneByOne(batch))
                return;
            continue;
        }
        // Committed: off the queue. (Should that fail, the runs are sent again later, which
        // the store takes as the same runs.)
        QStringList ids;
        for (const CentralRun &run : batch)
            ids << run.runId;
        try {
            m_queue->remove(ids);
        } catch (const std::exception &error) {
            setStatus(central::Status::Failing, QStringLiteral("queue file: ") + QString::fromUtf8(error.what()));
            retryLater();
            return;
        }
        setStatus(central::Status::Connected, central::shownConnection(m_connectionText));
        m_nextRetry = m_timings.firstRetry;
    }
}
