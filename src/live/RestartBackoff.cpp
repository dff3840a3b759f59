// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "RestartBackoff.h"

#include <algorithm>

int RestartBackoff::nextDelay(bool lastRunWentWell)
{
    if (lastRunWentWell)
        m_next = m_initial;
    const int delay = m_next;
    m_next = std::min(m_next * 2, m_maximum);
    return delay;
}
