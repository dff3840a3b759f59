// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

// Restart pauses of the tracking process: the first pause after a run that delivered output
// is the initial one; every further failure in a row doubles it, up to the maximum.
class TrackingBackoff {
public:
    TrackingBackoff(int initialMs = 1000, int maximumMs = 10000)
        : m_initial(initialMs), m_maximum(maximumMs), m_next(initialMs) {}

    // The pause before the next start; runDeliveredOutput tells whether the run that just
    // ended (or failed to start) gave any output.
    int nextDelay(bool runDeliveredOutput);

private:
    int m_initial;
    int m_maximum;
    int m_next;
};
