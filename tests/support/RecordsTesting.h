// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "PendingRecords.h"
#include "SqlHelper.h"

#include <QCoroTask>
#include <chrono>

// What the record tests do to the store and the record queue that the application never does.
class RecordsTesting {
public:
    // Closes the store after the statements already issued; the next one reopens it below
    // the working directory of that moment.
    static QCoro::Task<> closeStore() { return SqlHelper::close(); }
    // The wait between tries of what could not be stored or written.
    static void setRetryInterval(std::chrono::milliseconds interval)
    {
        PendingRecords::instance().m_retryTimer.setInterval(interval);
    }
};
