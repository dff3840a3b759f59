// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

// Runs a task to its end in a nested event loop and gives its value, or throws what it
// threw. (QCoro::waitFor never returns when the task throws.)
namespace testing {

namespace detail {
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &error, bool &done,
                    QEventLoop &loop)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            value = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

template <typename T>
T wait(QCoro::Task<T> &&task)
{
    using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
    QEventLoop loop;
    std::optional<Slot> value;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        std::optional<bool> unused;
        auto wrap = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
            co_await std::move(inner);
            co_return true;
        };
        auto runner = detail::drive<bool>(wrap(std::move(task)), unused, error, done, loop);
        if (!done)
            loop.exec();
    } else {
        auto runner = detail::drive<T>(std::move(task), value, error, done, loop);
        if (!done)
            loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

} // namespace testing
