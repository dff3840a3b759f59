// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "Console.h"

#include <QMutex>
#include <QString>
#include <QStringList>

// The console lines a test has caused. Lines may come from any thread (the record store
// writes some on its worker), so the list is locked.
namespace testing {

namespace detail {
inline QMutex g_consoleMutex;
inline QStringList g_consoleLines;
} // namespace detail

inline void collectConsoleLine(const QString &line)
{
    QMutexLocker lock(&detail::g_consoleMutex);
    detail::g_consoleLines << line;
}

inline QStringList consoleLines()
{
    QMutexLocker lock(&detail::g_consoleMutex);
    return detail::g_consoleLines;
}

inline void clearConsoleLines()
{
    QMutexLocker lock(&detail::g_consoleMutex);
    detail::g_consoleLines.clear();
}

// From now on the console's lines are collected here (none written before are kept) until
// the test sets the console's sink back with console::setSink(nullptr).
inline void captureConsole()
{
    clearConsoleLines();
    console::setSink(collectConsoleLine);
}

} // namespace testing
