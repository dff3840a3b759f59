// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ProcessRunner.h"
#include "TrackingBackoff.h"

// The limits and pauses of the home page's adb work, handed to HomePageState when it is
// made. The page the application builds takes these defaults; tests make shorter ones.
struct BenchTimings {
    adb::RunLimits run;
    // Pauses before tracking starts again after it ended or failed to start.
    TrackingBackoff restarts;
};
