// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>

// A device's progress channel: any number of listeners; a count sent while nobody
// listens is lost; counts reach listeners queued, after the sender's step has finished.
class ProgressBroadcaster : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void send(int count);
    // Ends the stream for every listener (closed() is emitted) and deletes the channel later.
    void close();
    bool isClosed() const { return m_closed; }

signals:
    void count(int value);
    void closed();

private:
    bool m_closed = false;
};
