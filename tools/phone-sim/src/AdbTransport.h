// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "AdbMessage.h"
#include "ShellProtocol.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>

namespace phonesim {

class Phone;
class AdbTransport;

// One service stream opened by the host. Sends one WRTE at a time and waits for its OKAY;
// the CLSE goes out only after the last WRTE has been acknowledged.
class DeviceStream : public QObject {
    Q_OBJECT
public:
    DeviceStream(AdbTransport *transport, uint32_t localId, uint32_t remoteId);
    uint32_t localId() const { return m_localId; }

    virtual void start() = 0;
    virtual void hostData(const QByteArray &data) = 0;
    // The host closed the stream, or the transport went away: stop without sending more.
    virtual void abandon() = 0;
    void acknowledged();

protected:
    void send(const QByteArray &bytes);
    void finish();

private:
    void pump();
    AdbTransport *m_transport;
    uint32_t m_localId;
    uint32_t m_remoteId;
    QByteArray m_outgoing;
    bool m_awaitingAck = false;
    bool m_finishing = false;
    bool m_closed = false;
};

// A shell command run by /bin/sh in the phone's state folder.
class ShellStream : public DeviceStream {
    Q_OBJECT
public:
    ShellStream(AdbTransport *transport, uint32_t localId, uint32_t remoteId, ServiceRequest request, Phone *phone);
    ~ShellStream() override;
    void start() override;
    void hostData(const QByteArray &data) override;
    void abandon() override;

private:
    void startProcess();
    void forwardOutput();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    ServiceRequest m_request;
    Phone *m_phone;
    QProcess *m_process = nullptr;
    ShellPacketReader m_packets;
    bool m_following = false;
    bool m_abandoned = false;
};

// "abb_exec:package\0install\0-S\0<size>": exactly <size> APK bytes, then one status line.
class InstallStream : public DeviceStream {
    Q_OBJECT
public:
    InstallStream(AdbTransport *transport, uint32_t localId, uint32_t remoteId, qint64 size, Phone *phone);
    void start() override;
    void hostData(const QByteArray &data) override;
    void abandon() override {}

private:
    void complete();
    qint64 m_size;
    Phone *m_phone;
    QByteArray m_apk;
    bool m_done = false;
};

// The device side of one connection from the adb server.
class AdbTransport : public QObject {
    Q_OBJECT
public:
    AdbTransport(QTcpSocket *socket, Phone *phone);
    ~AdbTransport() override;
    void close();
    uint32_t maxPayload() const { return m_maxPayload; }
    void sendMessage(uint32_t command, uint32_t arg0, uint32_t arg1, const QByteArray &data = {});
    void streamClosed(uint32_t localId);

signals:
    void closed();

private:
    void readIncoming();
    void handle(const AdbMessage &message);
    void open(const AdbMessage &message);
    void sendAuthToken();

    QTcpSocket *m_socket;
    Phone *m_phone;
    AdbMessageReader m_reader;
    QHash<uint32_t, DeviceStream *> m_streams;
    uint32_t m_nextLocalId = 1;
    uint32_t m_maxPayload = kMaxPayload;
    bool m_online = false;
    bool m_closing = false;
};

} // namespace phonesim
