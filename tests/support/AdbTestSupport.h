// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ConsoleCapture.h"
#include "FakeAdb.h"
#include "ProcessRunner.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

// Helpers shared by the tests that run the product's adb code against the fake adb
// (FakeAdb.h): a way to wait for a coroutine that lets its errors through, and short limits.
namespace adbtest {

// Waits for a task in a nested event loop and rethrows what escapes it. The guard only
// keeps a broken run from hanging the suite; no result depends on it.
template <typename T>
T runSync(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> result;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = runner();
    if (!done) {
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("task did not finish");
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

// Short run limits, so a test waits a fraction of a second for a run that never answers;
// the suspect and after-kill limits keep their defaults.
inline adb::RunLimits shortLimits(std::chrono::milliseconds command, std::chrono::milliseconds install)
{
    adb::RunLimits limits;
    limits.command = command;
    limits.install = install;
    return limits;
}

} // namespace adbtest
