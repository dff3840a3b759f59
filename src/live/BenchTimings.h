// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ProcessRunner.h"
#include "RestartBackoff.h"

// The limits and pauses of the home page's adb work, handed to HomePageState when it is
// made. The page the application builds takes these defaults; tests make shorter ones.
struct BenchTimings {
    adb::RunLimits run;
    // Pauses before tracking starts again after it ended or failed to start.
    RestartBackoff restarts;
    // Phones probed at the same time. Each probe is a row of short adb runs that mostly wait
    // on the phone and the adb server, so a few at once serve many phones plugged together
    // sooner, while a bound keeps a crowd of them from starving the rest of the bench.
    int probesAtOnce = 4;
    // Phones not ready (offline, not yet authorised, ...) probed at the same time, besides the
    // probes above. Their commands are refused, or wait on a phone that is still connecting, so
    // they run apart: a ready phone never waits for a slot one of them holds.
    int notReadyProbesAtOnce = 2;
    // A phone's figures (its battery level) older than this are read again at the next
    // report of the tracker, once no phone waits for its probe.
    int figuresAgeMs = 60000;
    // Pauses before a phone's log follower that ended while its run was under way is started
    // again: 0.5 s, doubling while it keeps ending soon after its start, up to 10 s.
    RestartBackoff followerRenewals{500, 10000};
};
