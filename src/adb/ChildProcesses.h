// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>

class QProcess;

// Every adb client process the bench has started, so that stopping the bench can end them:
// the tracker, the log followers and the short runs in flight. The adb server is not one of
// them (adb starts it as a daemon of its own) and keeps running for the next start.
namespace adb::childprocesses {

// Watches process until it is destroyed.
void add(QProcess *process);
// Takes over a watched process whose owner has given up waiting for it: it is destroyed once
// it has finished (or ended by endAll).
void adopt(QProcess *process);
// Once the bench is stopping no new adb process is started: a run gives a failed result
// and a long-running process reports a start failure.
bool stopping();

// Ends every watched process that is still running and waits until each has been reaped,
// for at most budget in total, so that nothing is destroyed while its process runs.
// Gives how many processes were ended. Blocks the calling thread for that time.
int endAll(std::chrono::milliseconds budget);

} // namespace adb::childprocesses
