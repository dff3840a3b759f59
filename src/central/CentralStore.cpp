// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CentralStore.h"

#include "CentralPhoneListModel.h"
#include "CentralQueue.h"
#include "CentralRules.h"
#include "Console.h"
#include "Detached.h"
#include "JsonText.h"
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
#include <thread>
#include <type_traits>

namespace {

// Takes completed runs from the bench to a queue file on disk, keeps a sender on its own thread
// moving them to the central store, and reads phones back for the list page. A completion becomes
// a CentralRun in the in-memory list m_unqueued; appendPass writes it to the file on the
// one-thread worker, tries again after 30 seconds when that fails, and wakes the sender once
// something was written. start opens the queue with a back-off and finishAtExit closes everything.
// Members are touched on the store's own thread, so each coroutine checks after a wait that the
// store still exists or uses only locals.
constexpr std::chrono::milliseconds kAppendRetry {30000};

// A run not queued, as one JSON line a person can put in by hand.
QString describe(const CentralRun &run)
{
    return jsontext::textObject({
        {"run_id", run.runId},
        {"bench", run.bench},
        {"device_id", run.deviceId},
        {"manufacturer", run.manufacturer},
        {"model", run.model},
        {"imei", run.imei},
        {"serial", run.serial},
        {"completed_at", run.completedAt.toUTC().toString(Qt::ISODateWithMs)},
        {"results", QString::fromUtf8(run.results)},
    });
}

// How far one batch got: count is the number of its leading runs now in the file, error the reason
// it stopped there. Both can be set: of five runs with the third failing, count is 2.
struct Appended {
    int count = 0;
    QString error;
};

// Runs job on a thread made for it and let go at once: nothing waits for it, at exit either
// (libpq's calls cannot be interrupted, and its cancel request may itself wait on the
// network). The job holds nothing but its own copies; its result or exception comes back
// through the future. Name the future before awaiting it (see onWorker).
template <typename Job, typename T = std::invoke_result_t<Job &>>
QFuture<T> onThreadOfItsOwn(std::shared_ptr<std::atomic_int> underWay, Job job)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    // Counted before the thread exists, so finishAtExit sees a read from the moment it is asked
    // for. The counter is shared, not a member of the store, because the thread may outlive the
    // store.
    ++*underWay;
    std::thread([promise, underWay, job = std::move(job)]() mutable {
        try {
            promise->addResult(job());
        } catch (...) {
            // An exception leaving a std::thread's function would end the process; stored in the
            // promise, it is thrown again where the future is awaited.
            promise->setException(std::current_exception());
        }
        // Lowered before finish, so whoever the result wakes already finds this read gone from the
        // count.
        --*underWay;
        promise->finish();
    }).detach();
    return future;
}

} // namespace

CentralStore::CentralStore(QObject *parent)
    : QObject(parent)
{
    // One thread, first in first out: runs reach the file in the order they completed.
    m_queueWorker.setMaxThreadCount(1);
    // A negative expiry keeps the worker's one thread alive between jobs.
    m_queueWorker.setExpiryTimeout(-1);
    m_appendRetry.setSingleShot(true);
    m_appendRetry.setInterval(kAppendRetry);
    connect(&m_appendRetry, &QTimer::timeout, this, [this] { startDetached(appendPass()); });
    m_openRetry.setSingleShot(true);
    connect(&m_openRetry, &QTimer::timeout, this, [this] { startDetached(open()); });
}

// Does nothing more when aboutToQuit has already run finishAtExit, which works only once.
CentralStore::~CentralStore()
{
    finishAtExit();
}

CentralStore *CentralStore::instance()
{
    // The store is a child of the application and is deleted with it; the QPointer then turns null
    // instead of dangling.
    static QPointer<CentralStore> s_instance;
    if (!s_instance)
        s_instance = new CentralStore(QCoreApplication::instance());
    return s_instance;
}

CentralStore *CentralStore::create(QQmlEngine *, QJSEngine *)
{
    // Without C++ ownership the QML engine could delete an object that instance() still hands out.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void CentralStore::start(const QString &iniPath, const QString &queuePath, SenderTimings timings)
{
    if (m_started)
        return;
    // Set before the settings are read, so a first call that finds no connection also makes later
    // calls do nothing.
    m_started = true;
    m_settings = CentralSettings::read(iniPath);
    if (!m_settings)
        return;
    console::line(QStringLiteral("Central store: bench ") + m_settings->bench + QStringLiteral(", ")
                  + central::shownConnection(m_settings->connection));
    emit configuredChanged();
    // Connected before the queue file is open: completions that arrive meanwhile collect in
    // m_unqueued, and open writes them once it succeeds.
    connect(&PendingRecords::instance(), &PendingRecords::completionArrived, this,
            [this](const PendingRecord &record, const QString &deviceId, const HardwareCheckList &results) {
                startDetached(queueCompletion(record, deviceId, results));
            });
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { finishAtExit(); });
    m_queuePath = queuePath;
    m_timings = timings;
    m_nextOpen = timings.firstRetry;
    startDetached(open());
}

// Opens the queue file on the worker, then starts the sender; on failure it sets a timer that
// calls it again.
QCoro::Task<> CentralStore::open()
{
    QPointer<CentralStore> self(this);
    std::shared_ptr<CentralQueue> queue;
    QString problem;
    try {
        QFuture<std::shared_ptr<CentralQueue>> opening
            = onWorker(m_queueWorker, [queuePath = m_queuePath] { return std::make_shared<CentralQueue>(queuePath); });
        queue = co_await opening;
    } catch (const std::exception &error) {
        problem = QString::fromUtf8(error.what());
    }
    // The store may have been deleted or closed during the wait, so self is tested before any
    // member is read.
    if (!self || m_closed)
        co_return;
    if (!queue) {
        // Said once per reason, not per try; the completions wait in memory meanwhile.
        if (problem != m_openProblem) {
            m_openProblem = problem;
            console::line(QStringLiteral("Central queue not usable: ") + problem);
        }
        if (m_queueUsable) {
            m_queueUsable = false;
            emit queueUsableChanged();
        }
        // Waits the current delay, then doubles it for the next failure: with the default timings
        // 1, 2, 4, 8, 16, 32 and then 60 seconds.
        m_openRetry.start(m_nextOpen);
        m_nextOpen = std::min(m_nextOpen * 2, m_timings.maxRetry);
        co_return;
    }
    if (!m_openProblem.isEmpty())
        console::line(QStringLiteral("Central queue usable again: ") + m_queuePath);
    if (!m_queueUsable) {
        m_queueUsable = true;
        emit queueUsableChanged();
    }
    // Set before the pass below, since appendPass returns at once while there is no queue.
    m_queue = queue;
    startSender();
    if (!m_unqueued.isEmpty())
        co_await appendPass();
}

void CentralStore::startSender()
{
    m_senderThread = new QThread();
    m_senderThread->setObjectName(QStringLiteral("central sender"));
    m_sender = new CentralSender(m_settings->connection, m_queue, m_timings);
    // Needs a sender without a parent, as Qt does not move a child object to another thread.
    m_sender->moveToThread(m_senderThread);
    // The sender is deleted through its own thread's finish, together with the retry timer it made
    // there.
    connect(m_senderThread, &QThread::finished, m_sender, &QObject::deleteLater);
    // Sender and store live on different threads, so these signals arrive queued and the handlers
    // run on the store's thread. They are connected before the thread starts so that no early
    // signal is missed.
    connect(m_sender, &CentralSender::statusChanged, this, &CentralStore::onSenderStatus);
    connect(m_sender, &CentralSender::waitingChanged, this, [this](qint64 waiting) {
        m_senderWaiting = waiting;
        updateWaiting();
    });
    connect(m_sender, &CentralSender::refusedChanged, this, [this](qint64 refused) {
        if (refused == m_refused)
            return;
        m_refused = refused;
        emit refusedChanged();
    });
    connect(m_sender, &CentralSender::runRefused, this, [](const QString &runId, const QString &reason) {
        console::line(QStringLiteral("Central run refused, kept apart: ") + runId + QStringLiteral(": ") + reason);
    });
    m_senderThread->start();
    // This first wake sends runs already in the file from before, and tries the connection even
    // when the queue is empty.
    wakeSender();
}

// Adds the runs in the file, as the sender last counted them, to those still only in memory: 3 and
// 2 show as 5.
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
    // Queued, so wake runs on the sender's thread; a call made during a send waits until that send
    // returns to the event loop.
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

QString CentralStore::panelLine(int status, int waiting, const QString &languageCode, int refused,
                                bool queueUsable) const
{
    return central::statusPanelLine(central::Status(status), waiting, languageCode, refused, queueUsable);
}

QString CentralStore::sendRefusedAgainLabel(const QString &languageCode) const
{
    return central::sendRefusedAgainLabel(languageCode);
}

QString CentralStore::readingLabel(const QString &languageCode) const
{
    return central::readingLabel(languageCode);
}

QString CentralStore::readProblemLine(int status, const QString &detail, const QString &languageCode) const
{
    return central::readProblemLine(central::Status(status), detail, languageCode);
}

void CentralStore::sendRefusedAgain()
{
    startDetached(requeueRefused());
}

QCoro::Task<> CentralStore::requeueRefused()
{
    if (!m_queue || m_closed)
        co_return;
    QPointer<CentralStore> self(this);
    // Uses the same single thread as the appends, so moving refused runs back never overlaps with
    // writing new ones.
    QFuture<qint64> moving = onWorker(m_queueWorker, [queue = m_queue] { return queue->requeueRefused(); });
    qint64 moved = 0;
    try {
        moved = co_await moving;
    } catch (const std::exception &error) {
        console::line(QStringLiteral("Central queue not written: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    console::line(QStringLiteral("Central refused runs queued again: ") + QString::number(moved));
    // The wake also makes the sender read both counts again, which brings the waiting and refused
    // numbers up to date.
    wakeSender();
}

QString CentralStore::viewLabel(bool allBenches, const QString &languageCode) const
{
    return central::viewLabel(allBenches, languageCode);
}

// The reference parameters are read in full before the first co_await; after a suspension the
// signal's arguments may no longer exist.
QCoro::Task<> CentralStore::queueCompletion(const PendingRecord &record, const QString &deviceId,
                                             const HardwareCheckList &results)
{
    if (!m_settings)
        co_return;
    CentralRun run;
    // Made once per completion and stored with the run, so a repeated send carries the same id.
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
    // The closing has already listed what was left, so a run arriving later gets its own console
    // line here.
    if (m_closed) {
        console::line(QStringLiteral("Central run not queued at exit: ") + describe(run));
        co_return;
    }
    // Held in memory first: a run leaves this list only after its append succeeded, or at exit.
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
        // The worker gets a copy, because m_unqueued may grow while it writes; the loop comes
        // round again for what was added.
        const QList<CentralRun> batch = m_unqueued;
        // A new counter for each batch, shared with the worker, lets finishAtExit learn how many
        // runs were written before this coroutine resumes.
        m_passAppended = std::make_shared<std::atomic_int>(0);
        QFuture<Appended> appending = onWorker(m_queueWorker, [queue = m_queue, batch, appended = m_passAppended] {
            Appended done;
            try {
                for (const CentralRun &run : batch) {
                    queue->append(run);
                    ++done.count;
                    ++*appended;
                }
            } catch (const std::exception &error) {
                done.error = QString::fromUtf8(error.what());
            }
            return done;
        });
        const Appended done = co_await appending;
        if (!self || m_closed)
            co_return; // at exit the runs appended were taken off by finishAtExit
        // New runs join only at the end, so the written ones are the first in the list. If A, B
        // and C were sent to the worker, D arrived and C failed, count is 2: A and B go, C and D
        // stay.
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
                // m_reported holds the runs already announced, so a file that stays unwritable
                // does not repeat the line for them at each retry.
                if (!m_reported.contains(waitingRun.runId)) {
                    m_reported.insert(waitingRun.runId);
                    console::line(QStringLiteral("Central queue not written: ") + done.error);
                }
            }
            if (!m_closed)
                m_appendRetry.start();
            // Ends the pass rather than trying again at once; the timer starts the next one, or a
            // new completion does so sooner.
            break;
        }
    }
    m_appending = false;
}

void CentralStore::finishAtExit(std::chrono::milliseconds wait)
{
    if (m_closed)
        return;
    // Set first, so coroutines that resume from here on see it and leave the lists alone.
    m_closed = true;
    m_appendRetry.stop();
    // One deadline covers both waits: with 5 seconds given and 2 spent on appends, the sender's
    // thread gets 3.
    const QDeadlineTimer deadline(wait);
    // Appends under way end first (they are quick); then nothing new reaches the sender.
    m_openRetry.stop();
    m_queueWorker.waitForDone(int(std::max<qint64>(0, deadline.remainingTime())));
    // The pass under way may have put runs in the file without having resumed to say so.
    if (m_appending && m_passAppended) {
        // Takes off the runs the worker wrote, so they are not listed below as lost: with five in
        // the list and a counter of 3, the last two remain.
        for (int i = m_passAppended->load(); i > 0 && !m_unqueued.isEmpty(); --i)
            m_unqueued.removeFirst();
    }
    for (const CentralRun &run : std::as_const(m_unqueued))
        console::line(QStringLiteral("Central run not queued at exit: ") + describe(run));
    m_unqueued.clear();
    if (m_sender)
        m_sender->stop();
    if (m_senderThread) {
        m_senderThread->quit();
        if (m_senderThread->wait(QDeadlineTimer(std::max<qint64>(0, deadline.remainingTime())))) {
            // Deleted only once finished, because Qt aborts the program when a running QThread is
            // destroyed.
            delete m_senderThread;
        } else {
            // A send still waiting on the network: its runs stay queued, and the thread is left
            // to end with the process rather than be destroyed while it runs.
            console::line(QStringLiteral("Central store: a send still under way at exit; its runs stay queued"));
        }
        m_senderThread = nullptr;
        m_sender = nullptr;
    }
    if (*m_readsUnderWay > 0)
        console::line(QStringLiteral("Central store: a read still under way at exit is left to end with the bench"));
}

QCoro::Task<std::vector<centraldb::Phone>> CentralStore::listPhones()
{
    const QString connection = m_settings ? m_settings->connection : QString();
    // Read and made ready for the search on the worker; handed over whole, not copied.
    using Phones = std::shared_ptr<std::vector<centraldb::Phone>>;
    // Each read opens a connection of its own, since a libpq connection must not be used by two
    // threads at once and the sender has its own in use.
    QFuture<Phones> reading = onThreadOfItsOwn(m_readsUnderWay, [connection, limit = m_timings.readLimit] {
        const centraldb::Connection open = centraldb::connect(connection);
        centraldb::limitStatements(open.get(), connection, limit);
        auto phones = std::make_shared<std::vector<centraldb::Phone>>(centraldb::listPhones(open.get(), connection));
        for (centraldb::Phone &phone : *phones)
            phone.searchKey = CentralPhoneListModel::searchKey(phone);
        return phones;
    });
    // A failed read throws here, to the caller. Nothing after the wait touches the store, so no
    // check of self is needed.
    const Phones phones = co_await reading;
    co_return std::move(*phones);
}

// The key is taken by value so that the coroutine owns it for its whole run.
QCoro::Task<HardwareCheckList> CentralStore::phoneResults(QString phoneKey)
{
    const QString connection = m_settings ? m_settings->connection : QString();
    QFuture<HardwareCheckList> reading = onThreadOfItsOwn(m_readsUnderWay, [connection, phoneKey,
                                                                           limit = m_timings.readLimit] {
        const centraldb::Connection open = centraldb::connect(connection);
        // Set before the query, so the server applies the time limit to it.
        centraldb::limitStatements(open.get(), connection, limit);
        return centraldb::phoneResults(open.get(), connection, phoneKey);
    });
    co_return co_await reading;
}
