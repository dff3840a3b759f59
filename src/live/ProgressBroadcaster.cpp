// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ProgressBroadcaster.h"

#include <QMetaMethod>

void ProgressBroadcaster::send(int value)
{
    if (m_closed)
        return;
    // Only those listening now hear it; a count nobody listens to is gone.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ProgressBroadcaster::count)))
        return;
    QMetaObject::invokeMethod(this, [this, value] { emit count(value); }, Qt::QueuedConnection);
}

void ProgressBroadcaster::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Queued behind any counts already sent, so listeners get those first.
    QMetaObject::invokeMethod(
            this,
            [this] {
                emit closed();
                deleteLater();
            },
            Qt::QueuedConnection);
}
