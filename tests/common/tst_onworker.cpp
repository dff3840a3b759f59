// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "OnWorker.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <stdexcept>

// The worker call every blocking step goes through: its result and its failure must come
// back to the awaiting coroutine, and the job must never run on the awaiting thread.
class TestOnWorker : public QObject {
    Q_OBJECT

private slots:
    void resultComesBackFromAnotherThread()
    {
        QThread *const caller = QThread::currentThread();
        const QString path = QStringLiteral("a name long enough to live on the heap");
        const auto run = [&]() -> QCoro::Task<std::pair<QString, bool>> {
            QFuture<std::pair<QString, bool>> running
                = onWorker([path, caller] { return std::pair {path + u'!', QThread::currentThread() != caller}; });
            co_return co_await running;
        };
        const auto [text, elsewhere] = QCoro::waitFor(run());
        QCOMPARE(text, path + u'!');
        QVERIFY(elsewhere);
    }

    // A job that throws, with or without a result, resumes the caller with that exception
    // instead of leaving it waiting for good.
    void failureComesBackThroughTheAwait()
    {
        const auto run = [](bool withResult) -> QCoro::Task<QString> {
            try {
                if (withResult) {
                    QFuture<int> running = onWorker([]() -> int { throw std::runtime_error("disk full"); });
                    co_await running;
                } else {
                    QFuture<void> running = onWorker([] { throw std::runtime_error("disk full"); });
                    co_await running;
                }
            } catch (const std::runtime_error &error) {
                co_return QString::fromUtf8(error.what());
            }
            co_return QStringLiteral("no failure");
        };
        QCOMPARE(QCoro::waitFor(run(true)), QStringLiteral("disk full"));
        QCOMPARE(QCoro::waitFor(run(false)), QStringLiteral("disk full"));
    }

    // A job given a pool runs on that pool (the database's own worker), not on the global one.
    void jobRunsOnThePoolNamed()
    {
        QThreadPool pool;
        QSemaphore started, release;
        QFuture<void> running = onWorker(pool, [&] {
            started.release();
            release.acquire();
        });
        {
            // Lets the job end, and waits for it, however this check ends: a failed check
            // neither hangs the test nor leaves the job with semaphores that are gone.
            struct Release {
                QSemaphore &semaphore;
                QFuture<void> job;
                ~Release()
                {
                    semaphore.release();
                    job.waitForFinished();
                }
            } releaseJob {release, running};
            QVERIFY(started.tryAcquire(1, 60'000));
            QCOMPARE(pool.activeThreadCount(), 1);
        }
        QVERIFY(pool.waitForDone(60'000));
    }
};

QTEST_GUILESS_MAIN(TestOnWorker)
#include "tst_onworker.moc"
