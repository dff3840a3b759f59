#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

// The four texts of one phone's record, as the card hands them to the store.
struct PendingRecord {
    QString manufacturer;
    QString model;
    QString iemi;
    QString sno;
};

// The way every finished phone's record goes into the store. A record the store cannot
// take (disk full, a folder that cannot be made, a locked file) is kept here, not on the
// card, and tried again every retry interval and at every later completion until it is
// stored; records are stored in the order the phones finished. One console line per kind
// of failure, not per try. Lives on the UI thread as long as the application.
class PendingRecords : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRetryInterval {30000};

    static PendingRecords &instance();

    // Completes once the record is stored, or has been tried (after every record kept
    // before it) and is kept for the next try. Never throws.
    QCoro::Task<> store(PendingRecord record);
    // Records not stored yet, oldest first.
    const QList<PendingRecord> &waiting() const { return m_waiting; }
    // Tests shorten the wait between tries.
    void setRetryInterval(std::chrono::milliseconds interval) { m_retryTimer.setInterval(interval); }

private:
    explicit PendingRecords(QObject *parent);

    // One pass over the waiting records; the pass already running when one is.
    QFuture<void> storeWaiting();
    QCoro::Task<> runPass();
    void reportFailure(int kind, const QString &error);
    // The application is quitting: whatever still waits will never be stored.
    void reportLost();

    QList<PendingRecord> m_waiting;
    std::shared_ptr<QPromise<void>> m_pass;
    QTimer m_retryTimer;
    // Failure kinds already reported since the store last took every record.
    QSet<int> m_reportedFailures;
    int m_storedAfterFailure = 0;
    bool m_closed = false;
};
