// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

// Pauses before a long-running adb process is started again: the tracking process after it
// ended or failed to start, a phone's log follower after its stream ended mid-run. The first
// pause after a run that went well is the initial one; every further failure in a row doubles
// it, up to the maximum.
class RestartBackoff {
public:
    RestartBackoff(int initialMs = 1000, int maximumMs = 10000)
        : m_initial(initialMs), m_maximum(maximumMs), m_next(initialMs) {}

    // The pause before the next start; lastRunWentWell tells whether the run that just ended
    // (or failed to start) did its work: the tracker gave output, the follower ran steadily.
    int nextDelay(bool lastRunWentWell);

private:
    int m_initial;
    int m_maximum;
    int m_next;
};
