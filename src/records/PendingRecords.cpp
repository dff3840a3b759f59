#include "PendingRecords.h"

#include "Console.h"
#include "Detached.h"
#include "SqlHelper.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

// A failure that is not SQLite's own (it has no result code).
constexpr int kOtherFailure = -1;

// The record as one compact JSON object, so a lost one can be typed in again by hand.
QString describe(const PendingRecord &record)
{
    const nlohmann::ordered_json object = {
        {"manufacturer", record.manufacturer.toStdString()},
        {"model", record.model.toStdString()},
        {"iemi", record.iemi.toStdString()},
        {"sno", record.sno.toStdString()},
    };
    return QString::fromStdString(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace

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
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { storeWaiting(); });
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &PendingRecords::reportLost);
}

QCoro::Task<> PendingRecords::store(PendingRecord record)
{
    m_waiting.append(std::move(record));
    QFuture<void> pass = storeWaiting();
    co_await pass;
}

QFuture<void> PendingRecords::storeWaiting()
{
    if (m_pass)
        return m_pass->future();
    m_pass = std::make_shared<QPromise<void>>();
    m_pass->start();
    // Taken before the pass starts: a pass with nothing to do ends (and lets go of its
    // promise) before startDetached returns.
    QFuture<void> pass = m_pass->future();
    startDetached(runPass());
    return pass;
}

QCoro::Task<> PendingRecords::runPass()
{
    m_retryTimer.stop();
    // The first record that fails ends the pass: the ones behind it wait their turn, so
    // records reach the store in the order the phones finished.
    while (!m_waiting.isEmpty() && !m_closed) {
        const PendingRecord next = m_waiting.first();
        bool stored = false;
        try {
            co_await SqlHelper::createItem(next.manufacturer, next.model, next.iemi, next.sno);
            stored = true;
        } catch (const SqlError &error) {
            reportFailure(error.code(), QString::fromUtf8(error.what()));
        } catch (const std::exception &error) {
            reportFailure(kOtherFailure, QString::fromUtf8(error.what()));
        }
        if (!stored)
            break;
        m_waiting.removeFirst();
        if (!m_reportedFailures.isEmpty())
            ++m_storedAfterFailure;
    }
    if (m_waiting.isEmpty() && !m_reportedFailures.isEmpty()) {
        console::line(QStringLiteral("Pending records stored: ") + QString::number(m_storedAfterFailure));
        m_reportedFailures.clear();
        m_storedAfterFailure = 0;
    }
    if (!m_waiting.isEmpty() && !m_closed)
        m_retryTimer.start();
    const std::shared_ptr<QPromise<void>> pass = std::exchange(m_pass, nullptr);
    pass->finish();
}

void PendingRecords::reportFailure(int kind, const QString &error)
{
    if (m_reportedFailures.contains(kind))
        return;
    m_reportedFailures.insert(kind);
    console::line(QStringLiteral("Error creating item: ") + error);
}

void PendingRecords::reportLost()
{
    m_closed = true;
    m_retryTimer.stop();
    // The results files are on disk already; only these records are lost.
    for (const PendingRecord &record : std::as_const(m_waiting))
        console::line(QStringLiteral("Record not stored at exit: ") + describe(record));
}
