// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace testing {

// Keeps the global thread pool's only thread busy until release(), so a job handed to a
// worker cannot finish before its caller returns: what the caller does at once is then
// known to be done on the calling thread, and everything after it waits for the worker.
class WorkerHold {
public:
    WorkerHold()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->waitForDone();
        m_oldCount = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        pool->start([this] { m_gate.acquire(); });
    }
    ~WorkerHold()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_oldCount);
    }
    void release()
    {
        if (!m_released)
            m_gate.release();
        m_released = true;
    }

private:
    QSemaphore m_gate;
    int m_oldCount = 0;
    bool m_released = false;
};

} // namespace testing
