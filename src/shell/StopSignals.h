// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <functional>

// Turns the operating system's requests to stop into the bench's one stop sequence:
// - SIGTERM (as at logout) and SIGINT on Unix: `quitting` hears which, then the application
//   quits normally (and its aboutToQuit runs the sequence);
// - log-off and shut-down on Windows (WM_ENDSESSION): Windows ends the process as soon as the
//   message has been handled, so `endingNow` must run the whole sequence before it returns.
//   A GUI program has no console, so console control events never reach it; Windows asks
//   through its windows instead. Closing the window quits as anywhere else.
// Call once, with the application object built.
struct StopRequests {
    std::function<void(const QString &why)> quitting;
    std::function<void(const QString &why)> endingNow;
};
void quitOnStopRequests(StopRequests requests);
