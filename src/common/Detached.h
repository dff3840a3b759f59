// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "Console.h"

#include <QCoroTask>
#include <exception>
#include <utility>

// Starts a coroutine nobody waits for. An error that escapes it ends only that
// asynchronous step and is written to the console, as an unhandled error would be.
namespace detail {
template <typename T>
QCoro::Task<> awaitAndReport(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        console::line(QString::fromUtf8(error.what()));
    } catch (...) {
        console::line(QStringLiteral("Unhandled error"));
    }
}
} // namespace detail

template <typename T>
void startDetached(QCoro::Task<T> &&task)
{
    detail::awaitAndReport(std::move(task));
}
