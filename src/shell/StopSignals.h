// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

// Makes the operating system's requests to stop quit the application normally, as closing
// the window does, so that everything it started is ended on the way out: SIGTERM (as at
// logout) and SIGINT on Unix. On Windows a GUI program is asked through its window (close,
// log-off, shut-down), which Qt turns into the same quit and aboutToQuit without help.
// Call once, with the application object built.
void quitOnStopRequests();
