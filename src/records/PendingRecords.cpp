// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "PendingRecords.h"

#include "Console.h"
#include "Detached.h"
#include "JsonText.h"
#include "OnWorker.h"
#include "ResultsFile.h"
#include "SqlHelper.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The record as one compact JSON object, so a lost one can be typed in again by hand.
QString describe(const PendingRecord &record)
{
    return jsontext::textObject({
        {"manufacturer", record.manufacturer},
        {"model", record.model},
        {"iemi", record.iemi},
        {"sno", record.sno},
    });
}

// Ends a pass whichever way its coroutine leaves, an exception of any type included:
// a pass left open would keep every later completion waiting for good.
class PassGuard {
public:
    explicit PassGuard(std::shared_ptr<QPromise<void>> &pass) : m_pass(pass) {}
    ~PassGuard()
    {
        if (const std::shared_ptr<QPromise<void>> pass = std::exchange(m_pass, nullptr))
            pass->finish();
    }
    PassGuard(const PassGuard &) = delete;
    PassGuard &operator=(const PassGuard &) = delete;

private:
    std::shared_ptr<QPromise<void>> &m_pass;
};

// The results not written, in the file's own form, so they can be put in by hand.
QString describe(const PendingResults &results)
{
    const HardwareCheckList none;
    const HardwareCheckList &list = results.results ? *results.results : results.source ? *results.source : none;
    return results.fileName + u' ' + QString::fromUtf8(ResultsFile::merge(std::nullopt, list));
}

QString errorLine(const QString &detail)
{
    return QStringLiteral("Error creating/updating JSON file: ") + detail;
}

} // namespace

QCoro::Task<bool> writeResultsFile(PendingResults &results, bool reportFailure)
{
    if (!results.results) {
        results.results = results.source ? *results.source : HardwareCheckList {};
        results.source.reset();
    }
    QString failure;
    try {
        QFuture<ResultsFile::Update> updating
            = onWorker([path = results.path, list = *results.results] { return ResultsFile::update(path, list); });
        const ResultsFile::Update done = co_await updating;
        if (done.oldFileProblem.isEmpty()) {
            console::line(QStringLiteral("JSON file updated: ") + results.fileName);
        } else {
            console::line(errorLine(results.fileName + QStringLiteral(": existing file: ") + done.oldFileProblem
                                    + QStringLiteral("; new results written to ")
                                    + QFileInfo(done.writtenTo).fileName()));
        }
        co_return true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (reportFailure)
        console::line(errorLine(results.fileName + QStringLiteral(": ") + failure));
    co_return false;
}

PendingRecords &PendingRecords::instance()
{
    // Owned by the application, so it goes with it; the bench has one application object.
    static QPointer<PendingRecords> s_instance;
    if (!s_instance)
        s_instance = new PendingRecords(QCoreApplication::instance());
    return *s_instance;
}

PendingRecords::PendingRecords(QObject *parent)
    : QObject(parent)
{
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryInterval);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        runPass(m_records);
        runPass(m_files);
    });
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { finishAtExit(); });
}

QCoro::Task<> PendingRecords::complete(PendingRecord record, std::optional<PendingResults> results)
{
    if (m_closed) {
        // Too late for anything to be tried: said at once, as at the exit.
        console::line(QStringLiteral("Record not stored at exit: ") + describe(record));
        if (results)
            console::line(QStringLiteral("Results file not written at exit: ") + describe(*results));
        co_return;
    }
    if (results) {
        const HardwareCheckList none;
        emit completionArrived(record, results->deviceId,
                               results->results ? *results->results : results->source ? *results->source : none);
    } else {
        emit completionArrived(record, QString(), HardwareCheckList {});
    }
    auto completion = std::make_shared<Completion>();
    completion->record = std::move(record);
    completion->results = std::move(results);
    m_waiting.append(std::move(completion));
    m_records.arrived = true;
    m_files.arrived = true;
    QFuture<void> recordsTried = runPass(m_records);
    QFuture<void> filesTried = runPass(m_files);
    co_await recordsTried;
    co_await filesTried;
}

QCoro::Task<> PendingRecords::store(PendingRecord record)
{
    return complete(std::move(record), std::nullopt);
}

QList<PendingRecord> PendingRecords::waiting() const
{
    QList<PendingRecord> records;
    for (const auto &completion : m_waiting)
        if (completion->record)
            records.append(*completion->record);
    return records;
}

QStringList PendingRecords::filesWaiting() const
{
    QStringList files;
    for (const auto &completion : m_waiting)
        if (completion->results)
            files.append(completion->results->fileName);
    return files;
}

QFuture<void> PendingRecords::runPass(Pass &pass)
{
    if (pass.promise)
        return pass.promise->future();
    pass.promise = std::make_shared<QPromise<void>>();
    pass.promise->start();
    // Taken before the pass starts: a pass with nothing to do ends (and lets go of its
    // promise) before startDetached returns.
    QFuture<void> future = pass.promise->future();
    startDetached(&pass == &m_records ? recordPass() : filePass());
    return future;
}

QCoro::Task<> PendingRecords::recordPass()
{
    const PassGuard guard(m_records.promise);
    m_retryTimer.stop();
    // A completion that arrives while the pass waits on the store is taken in the same pass.
    do {
        m_records.arrived = false;
        co_await storeRecords();
    } while (m_records.arrived && !m_closed);
    passEnded();
}

QCoro::Task<> PendingRecords::filePass()
{
    const PassGuard guard(m_files.promise);
    m_retryTimer.stop();
    do {
        m_files.arrived = false;
        co_await writeFiles();
    } while (m_files.arrived && !m_closed);
    passEnded();
}

void PendingRecords::passEnded()
{
    m_waiting.removeIf([](const auto &completion) { return !completion->record && !completion->results; });
    // The next try comes once neither pass runs (the other one may still be under way).
    if (!m_waiting.isEmpty() && !m_closed)
        m_retryTimer.start();
}

QCoro::Task<> PendingRecords::storeRecords()
{
    // The first record that fails ends this part of the pass: the ones behind it wait their
    // turn, so records reach the store in the order the phones finished.
    // (A copy of the list: the file pass may drop finished completions meanwhile.)
    const QList<std::shared_ptr<Completion>> waiting = m_waiting;
    for (const std::shared_ptr<Completion> &completion : waiting) {
        if (m_closed)
            break;
        if (!completion->record)
            continue;
        const PendingRecord next = *completion->record;
        QString failure;
        try {
            co_await SqlHelper::createItem(next.manufacturer, next.model, next.iemi, next.sno);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
        if (failure.isEmpty()) {
            completion->record.reset();
            if (completion->recordReported)
                ++m_storedAfterWaiting;
            continue;
        }
        // Every completion of this round whose record is not stored now hears it once, the
        // ones waiting behind this record included; a retry adds no line, and one that came
        // in meanwhile gets its own try first. (At the exit the line for a record not stored
        // is "Record not stored at exit: ".)
        for (const auto &other : waiting) {
            if (m_closed)
                break;
            if (other->record && !other->recordReported) {
                other->recordReported = true;
                console::line(QStringLiteral("Error creating item: ") + failure);
            }
        }
        break;
    }
    const bool recordsWait = std::any_of(m_waiting.cbegin(), m_waiting.cend(),
                                         [](const auto &completion) { return bool(completion->record); });
    if (!recordsWait && m_storedAfterWaiting > 0) {
        console::line(QStringLiteral("Pending records stored: ") + QString::number(m_storedAfterWaiting));
        m_storedAfterWaiting = 0;
    }
}

QCoro::Task<> PendingRecords::writeFiles()
{
    // Files of one phone are merged in the order its runs finished: a file waits while an
    // earlier one of the same name does. Other phones' files are not held up.
    QSet<QString> held;
    const QList<std::shared_ptr<Completion>> waiting = m_waiting;
    for (const std::shared_ptr<Completion> &completion : waiting) {
        if (m_closed)
            break;
        if (!completion->results)
            continue;
        const QString path = completion->results->path;
        if (held.contains(path))
            continue;
        const bool written = co_await writeResultsFile(*completion->results, !completion->resultsReported);
        if (written) {
            completion->results.reset();
        } else {
            completion->resultsReported = true;
            held.insert(path);
        }
    }
}

void PendingRecords::finishAtExit(std::chrono::milliseconds wait)
{
    if (m_closed)
        return;
    m_retryTimer.stop();
    // Tries under way finish first (a record on the store's worker, a results file being
    // written); no new try starts.
    // Events are handled here by hand: this runs while the application quits, when a nested
    // event loop of its own returns at once.
    if (passesRunning()) {
        const QDeadlineTimer deadline(wait);
        QTimer wakeUp;
        wakeUp.start(5);
        while (passesRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    m_closed = true;
    if (passesRunning()) {
        // Still under way at the limit: a statement that has not committed is kept from
        // committing, one that has is let finish and heard, so each record is either stored
        // or named below, never both. A results file being written is let finish.
        SqlHelper::refuseUncommittedWrites();
        SqlHelper::waitForWorker(std::chrono::milliseconds(500));
        QThreadPool::globalInstance()->waitForDone(500);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    m_retryTimer.stop();
    for (const auto &completion : std::as_const(m_waiting)) {
        if (completion->record)
            console::line(QStringLiteral("Record not stored at exit: ") + describe(*completion->record));
        if (completion->results)
            console::line(QStringLiteral("Results file not written at exit: ") + describe(*completion->results));
    }
}
