/*
 * Returns the stored pause, then doubles it up to the maximum: 1000, 2000, 4000, 8000, 10000 by
 * default.
 */
#include "TrackingBackoff.h"

#include <algorithm>

int TrackingBackoff::nextDelay(bool runDeliveredOutput)
{
    if (runDeliveredOutput)
        m_next = m_initial;
    const int delay = m_next;
    m_next = std::min(m_next * 2, m_maximum);
    return delay;
}
