// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Runs job on a thread of pool (the global pool unless one is named) and hands back a future
// for the UI thread to co_await. The job's result, or the exception it throws, comes back
// through the future. Blocking file and database work goes through here, never the UI thread.
//
// Name the future, then await it:
//     QFuture<Data> reading = onWorker([path] { return read(path); });
//     const Data data = co_await reading;
// not `co_await onWorker([path] { ... })`: g++ 12 mishandles a lambda built inside a co_await
// expression and frees the copies it captured while the job still uses them.
template <typename Job, typename T = std::invoke_result_t<Job &>>
QFuture<T> onWorker(QThreadPool &pool, Job job)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool.start([promise, job = std::move(job)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                job();
            } else {
                promise->addResult(job());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

template <typename Job, typename T = std::invoke_result_t<Job &>>
QFuture<T> onWorker(Job job)
{
    return onWorker(*QThreadPool::globalInstance(), std::move(job));
}
