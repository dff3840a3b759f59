// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <chrono>

// Every status and failure the bench reports goes to standard error as one line:
// a fixed text followed by a detail, with nothing prepended.
namespace console {

void line(const QString &text);
// A line about one phone: the console shows the text as line() does; the log file has the
// phone's id before it ("[R58N12ABCDE] my debug 0.35"), so a day's log can be read phone by phone.
void phoneLine(const QString &phoneId, const QString &text);

// Lets a test read what was written instead of (or as well as) standard error.
// The sink is called on the thread that writes; pass nullptr to remove it.
using Sink = void (*)(const QString &line);
void setSink(Sink sink);

// Has the log file, if one is attached, write and sync what waits (see LogFile::flushToDisk):
// for the last words before the process goes. True when done in time or when there is no log.
bool flushLogFile(std::chrono::milliseconds wait);

} // namespace console
