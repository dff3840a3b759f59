// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralStore.h"

#include "CentralPhoneListModel.h"
#include "CentralQueue.h"
#include "CentralRules.h"
#include "Console.h"
#include "Detached.h"
#include "OnWorker.h"
#include "PendingRecords.h"
#include "ResultsFile.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QJSEngine>
#include <QPointer>
#include <QUuid>
#include <exception>
#include <nlohmann/json.hpp>

namespace {

constexpr std::chrono::milliseconds kAppendRetry {30000};

// A run not queued, as one JSON line a person can put in by hand.
QString describe(const CentralRun &run)
{
    const nlohmann::ordered_json object = {
        {"run_id", run.runId.toStdString()},
        {"bench", run.bench.toStdString()},
        {"device_id", run.deviceId.toStdString()},
        {"manufacturer", run.manufacturer.toStdString()},
        {"model", run.model.toStdString()},
        {"imei", run.imei.toStdString()},
        {"serial", run.serial.toStdString()},
        {"completed_at", run.completedAt.toUTC().toString(Qt::ISODateWithMs).toStdString()},
        {"results", run.results.toStdString()},
    };
    return QString::fromStdString(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

struct Appended {
    int count = 0;
    QString error;
};

} // namespace

CentralStore::CentralStore(QObject *parent)
    : QObject(parent)
{
    // One thread, first in first out: runs reach the file in the order they completed.
    m_queueWorker.setMaxThreadCount(1);
    m_queueWorker.setExpiryTimeout(-1);
    m_appendRetry.setSingleShot(true);
    m_appendRetry.setInterval(kAppendRetry);
    connect(&m_appendRetry, &QTimer::timeout, this, [this] { startDetached(appendPass()); });
}

CentralStore::~CentralStore()
{
    finishAtExit();
}

CentralStore *CentralStore::instance()
{
    static QPointer<CentralStore> s_instance;
    if (!s_instance)
        s_instance = new CentralStore(QCoreApplication::instance());
    return s_instance;
}

CentralStore *CentralStore::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void CentralStore::start(const QString &iniPath, const QString &queuePath, SenderTimings timings)
{
    if (m_started)
        return;
    m_started = true;
    m_settings = CentralSettings::read(iniPath);
    if (!m_settings)
        return;
    console::line(QStringLiteral("Central store: bench ") + m_settings->bench + QStringLiteral(", ")
                  + central::shownConnection(m_settings->connection));
    emit configuredChanged();
    connect(&PendingRecords::instance(), &PendingRecords::completionArrived, this,
            [this](const PendingRecord &record, const QString &deviceId, const HardwareCheckList &results) {
                startDetached(queueCompletion(record, deviceId, results));
            });
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { finishAtExit(); });
    startDetached(open(queuePath, timings));
}

QCoro::Task<> CentralStore::open(QString queuePath, SenderTimings timings)
{
    QPointer<CentralStore> self(this);
    std::shared_ptr<CentralQueue> queue;
    try {
        QFuture<std::shared_ptr<CentralQueue>> opening
            = onWorker(m_queueWorker, [queuePath] { return std::make_shared<CentralQueue>(queuePath); });
        queue = co_await opening;
    } catch (const std::exception &error) {
        console::line(QStringLiteral("Central queue not usable: ") + QString::fromUtf8(error.what()));
    }
    if (!self || m_closed || !queue)
        co_return;
    m_queue = queue;
    m_senderThread = new QThread();
    m_senderThread->setObjectName(QStringLiteral("central sender"));
    m_sender = new CentralSender(m_settings->connection, m_queue, timings);
    m_sender->moveToThread(m_senderThread);
    connect(m_senderThread, &QThread::finished, m_sender, &QObject::deleteLater);
    connect(m_sender, &CentralSender::statusChanged, this, &CentralStore::onSenderStatus);
    connect(m_sender, &CentralSender::waitingChanged, this, [this](qint64 waiting) {
        m_senderWaiting = waiting;
        updateWaiting();
    });
    m_senderThread->start();
    wakeSender();
    if (!m_unqueued.isEmpty())
        co_await appendPass();
}

void CentralStore::updateWaiting()
{
    const qint64 waiting = m_senderWaiting + m_unqueued.size();
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    emit waitingChanged();
}

void CentralStore::wakeSender()
{
    if (m_sender && !m_closed)
        QMetaObject::invokeMethod(m_sender, &CentralSender::wake, Qt::QueuedConnection);
}

void CentralStore::onSenderStatus(int status, const QString &detail)
{
    m_status = central::Status(status);
    const QString line = central::statusConsoleLine(m_status, detail);
    if (!line.isEmpty())
        console::line(line);
    emit statusChanged();
}

QString CentralStore::panelLine(int status, int waiting, const QString &languageCode) const
{
    return central::statusPanelLine(central::Status(status), waiting, languageCode);
}

QString CentralStore::viewLabel(bool allBenches, const QString &languageCode) const
{
    return central::viewLabel(allBenches, languageCode);
}

QCoro::Task<> CentralStore::queueCompletion(const PendingRecord &record, const QString &deviceId,
                                             const HardwareCheckList &results)
{
    if (!m_settings)
        co_return;
    CentralRun run;
    run.runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    run.bench = central::storableText(m_settings->bench);
    run.deviceId = central::storableText(deviceId);
    run.manufacturer = central::storableText(record.manufacturer);
    run.model = central::storableText(record.model);
    run.imei = central::storableText(record.iemi);
    run.serial = central::storableText(record.sno);
    run.completedAt = QDateTime::currentDateTimeUtc();
    run.results = ResultsFile::merge(std::nullopt, central::storableResults(results));
    co_await queueRun(std::move(run));
}

QCoro::Task<> CentralStore::queueRun(CentralRun run)
{
    if (!m_settings)
        co_return;
    if (m_closed) {
        console::line(QStringLiteral("Central run not queued at exit: ") + describe(run));
        co_return;
    }
    m_unqueued.append(std::move(run));
    updateWaiting();
    co_await appendPass();
}

QCoro::Task<> CentralStore::appendPass()
{
    // One pass at a time; a run that arrives meanwhile is taken by the pass under way.
    if (m_appending || !m_queue)
        co_return;
    m_appending = true;
    m_appendRetry.stop();
    QPointer<CentralStore> self(this);
    while (!m_unqueued.isEmpty() && !m_closed) {
        const QList<CentralRun> batch = m_unqueued;
        QFuture<Appended> appending = onWorker(m_queueWorker, [queue = m_queue, batch] {
            Appended done;
            try {
                for (const CentralRun &run : batch) {
                    queue->append(run);
                    ++done.count;
                }
            } catch (const std::exception &error) {
                done.error = QString::fromUtf8(error.what());
            }
            return done;
        });
        const Appended done = co_await appending;
        if (!self)
            co_return;
        for (int i = 0; i < done.count && !m_unqueued.isEmpty(); ++i) {
            const CentralRun queued = m_unqueued.takeFirst();
            m_reported.remove(queued.runId);
            emit runQueued(queued.runId);
        }
        if (done.count > 0) {
            updateWaiting();
            wakeSender();
        }
        if (!done.error.isEmpty()) {
            for (const CentralRun &waitingRun : std::as_const(m_unqueued)) {
                if (!m_reported.contains(waitingRun.runId)) {
                    m_reported.insert(waitingRun.runId);
                    console::line(QStringLiteral("Central queue not written: ") + done.error);
                }
            }
            if (!m_closed)
                m_appendRetry.start();
            break;
        }
    }
    m_appending = false;
}

void CentralStore::finishAtExit(std::chrono::milliseconds wait)
{
    if (m_closed)
        return;
    m_closed = true;
    m_appendRetry.stop();
    const QDeadlineTimer deadline(wait);
    // Appends under way end first (they are quick); then nothing new reaches the sender.
    m_queueWorker.waitForDone(int(std::max<qint64>(0, deadline.remainingTime())));
    for (const CentralRun &run : std::as_const(m_unqueued))
        console::line(QStringLiteral("Central run not queued at exit: ") + describe(run));
    m_unqueued.clear();
    if (m_sender)
        m_sender->stop();
    if (m_senderThread) {
        m_senderThread->quit();
        if (m_senderThread->wait(QDeadlineTimer(std::max<qint64>(0, deadline.remainingTime())))) {
            delete m_senderThread;
        } else {
            // A send still waiting on the network: its runs stay queued, and the thread is left
            // to end with the process rather than be destroyed while it runs.
            console::line(QStringLiteral("Central store: a send still under way at exit; its runs stay queued"));
        }
        m_senderThread = nullptr;
        m_sender = nullptr;
    }
}

QCoro::Task<std::vector<centraldb::Phone>> CentralStore::listPhones()
{
    const QString connection = m_settings ? m_settings->connection : QString();
    // Read and made ready for the search on the worker; handed over whole, not copied.
    using Phones = std::shared_ptr<std::vector<centraldb::Phone>>;
    QFuture<Phones> reading = onWorker([connection] {
        const centraldb::Connection open = centraldb::connect(connection);
        auto phones = std::make_shared<std::vector<centraldb::Phone>>(centraldb::listPhones(open.get(), connection));
        for (centraldb::Phone &phone : *phones)
            phone.searchKey = CentralPhoneListModel::searchKey(phone);
        return phones;
    });
    const Phones phones = co_await reading;
    co_return std::move(*phones);
}

QCoro::Task<HardwareCheckList> CentralStore::phoneResults(QString phoneKey)
{
    const QString connection = m_settings ? m_settings->connection : QString();
    QFuture<HardwareCheckList> reading = onWorker([connection, phoneKey] {
        const centraldb::Connection open = centraldb::connect(connection);
        return centraldb::phoneResults(open.get(), connection, phoneKey);
    });
    co_return co_await reading;
}
