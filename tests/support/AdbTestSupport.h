// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ConsoleCapture.h"
#include "FakeAdb.h"
#include "ProcessRunner.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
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

// What one run of the fake adb costs on this machine, from start to exit: a few
// milliseconds for the shell script on Linux, a good part of a second for a Windows program
// under Wine on a busy machine. Measured once per test program, the slowest of three runs.
inline std::chrono::milliseconds runCost()
{
    static const std::chrono::milliseconds cost = [] {
        FakeAdb fake;
        fake.answer(QStringLiteral("COST"), QStringLiteral("echo"), 0, QStringLiteral("ok\n"));
        std::chrono::milliseconds slowest{0};
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            runSync(adb::runAdb({QStringLiteral("-s"), QStringLiteral("COST"), QStringLiteral("shell"),
                                 QStringLiteral("echo")},
                                std::chrono::seconds(60)));
            slowest = std::max(slowest, std::chrono::milliseconds(timer.elapsed()));
        }
        return slowest;
    }();
    return cost;
}

// A run limit for a test: `nominal` where a run costs nothing, widened by four times what a
// run costs here, so a phone that answers at once is always within it however slowly
// processes start, while a run that never answers still ends soon. Whole tenths of a second,
// as the time-out line names them.
inline std::chrono::milliseconds limit(std::chrono::milliseconds nominal)
{
    const auto widened = nominal + 4 * runCost();
    return std::chrono::milliseconds((widened.count() + 99) / 100 * 100);
}

// The limit as the time-out line names it: "ADB command timed out after 0.3 s: ...".
inline QString secondsText(std::chrono::milliseconds limit)
{
    return QString::number(double(limit.count()) / 1000.0);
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
