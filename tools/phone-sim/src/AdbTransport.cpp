// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbTransport.h"

#include <QTimer>

#include "Phone.h"

#include <QRandomGenerator>

namespace phonesim {

// Answers an adb host over one socket: it handles the connection handshake, then runs shell
// commands and streamed installs as separate streams. Socket bytes pass through the message reader
// to handle(), which finds the stream by the phone's own id and hands it the data or the
// acknowledgement. Output takes the opposite way, through the stream's queue and pump() to
// sendMessage(). A stream is opened only after CNXN has been answered with CNXN, and it leaves the
// stream table either by finishing its queue or by being abandoned.
DeviceStream::DeviceStream(AdbTransport *transport, uint32_t localId, uint32_t remoteId)
    : QObject(transport), m_transport(transport), m_localId(localId), m_remoteId(remoteId)
{
}

void DeviceStream::send(const QByteArray &bytes)
{
    if (m_closed || bytes.isEmpty())
        return;
    m_outgoing.append(bytes);
    pump();
}

void DeviceStream::finish()
{
    // Only marks the end; pump() sends CLSE once the queue is empty and the last WRTE
    // acknowledged.
    m_finishing = true;
    pump();
}

void DeviceStream::acknowledged()
{
    m_awaitingAck = false;
    pump();
}

void DeviceStream::pump()
{
    if (m_closed || m_awaitingAck)
        return;
    if (!m_outgoing.isEmpty()) {
        // With a limit of 4096, 10000 queued bytes go out as 4096, 4096 and 1808, each after the
        // OKAY for the one before.
        const qsizetype n = qMin<qsizetype>(m_outgoing.size(), m_transport->maxPayload());
        m_transport->sendMessage(kCmdWrte, m_localId, m_remoteId, m_outgoing.left(n));
        m_outgoing.remove(0, n);
        m_awaitingAck = true;
    } else if (m_finishing) {
        m_closed = true;
        m_transport->sendMessage(kCmdClse, m_localId, m_remoteId);
        // Only schedules deletion, so this object is still valid when the call returns.
        m_transport->streamClosed(m_localId);
    }
}

ShellStream::ShellStream(AdbTransport *transport, uint32_t localId, uint32_t remoteId, ServiceRequest request,
                         Phone *phone)
    : DeviceStream(transport, localId, remoteId), m_request(std::move(request)), m_phone(phone)
{
}

ShellStream::~ShellStream()
{
    // Does nothing new if the stream was abandoned before, as the process pointer and the
    // following flag are then already cleared.
    abandon();
}

void ShellStream::start()
{
    // A slow adbd: the log service answers only after the phone's delay.
    const int delay = m_phone->logcatDelayMs();
    if (delay > 0 && followsLog(m_request.command)) {
        // With this stream as context the timer dies with it; the flag covers the time between
        // abandon() and the deferred deletion.
        QTimer::singleShot(delay, this, [this] {
            if (!m_abandoned)
                startProcess();
        });
        return;
    }
    startProcess();
}

void ShellStream::startProcess()
{
    m_process = new QProcess(this);
    m_process->setProgram(QStringLiteral("/bin/sh"));
    m_process->setArguments({QStringLiteral("-c"), m_request.command});
    m_process->setWorkingDirectory(m_phone->state().root());
    m_process->setProcessEnvironment(m_phone->state().shellEnvironment());
    // Without shell protocol v2 a phone merges standard error into the stream.
    if (!m_request.shellV2)
        m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ShellStream::forwardOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &ShellStream::forwardOutput);
    connect(m_process, &QProcess::finished, this, &ShellStream::processFinished);
    // QProcess doesn't emit finished() when the program can't start, so the stream is ended from
    // here.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processFinished(127, QProcess::CrashExit);
    });
    // Remembers that the phone was told of a reader, so that each attach is matched by one detach,
    // whichever way the stream ends.
    m_following = followsLog(m_request.command);
    if (m_following) {
        m_phone->logReaderAttached();
        // The log daemon restarted: the reader's stream ends, the connection stays.
        connect(m_phone, &Phone::logStreamsEnding, this, [this] {
            // The kill leads to processFinished(), which flushes the output and closes just this
            // stream.
            if (m_process && m_following)
                m_process->kill();
        });
    }
    m_process->start();
}

void ShellStream::forwardOutput()
{
    if (!m_process)
        return;
    // Both channels are drained whichever signal came; with merged channels the error part is
    // empty.
    const QByteArray out = m_process->readAllStandardOutput();
    const QByteArray err = m_process->readAllStandardError();
    if (m_request.shellV2) {
        if (!out.isEmpty())
            send(encodeShellPacket(ShellPacketId::Stdout, out));
        if (!err.isEmpty())
            send(encodeShellPacket(ShellPacketId::Stderr, err));
    } else {
        send(out + err);
    }
}

void ShellStream::processFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_process)
        return;
    // Must come before m_process is cleared, or the last output would be lost.
    forwardOutput();
    // Clearing the pointer makes a second call return at once. Deletion is deferred because this
    // runs inside one of the process's own signals.
    QProcess *process = std::exchange(m_process, nullptr);
    process->disconnect(this);
    process->deleteLater();
    if (m_following) {
        m_following = false;
        m_phone->logReaderDetached();
    }
    // A run of the companion app may have been asked for by this command.
    m_phone->checkStartRequests();
    // Queued behind the output, so the host sees the exit code last. An exit with 3 is sent as 3,
    // a crash as 137, the shell's value for SIGKILL.
    if (m_request.shellV2)
        send(encodeExitPacket(status == QProcess::NormalExit ? exitCode : 128 + 9));
    finish();
}

void ShellStream::hostData(const QByteArray &data)
{
    if (!m_process)
        return;
    if (!m_request.shellV2) {
        m_process->write(data);
        return;
    }
    m_packets.feed(data);
    // One WRTE may carry several packets, so they are taken until none is left.
    while (auto packet = m_packets.next()) {
        if (packet->id == ShellPacketId::Stdin)
            m_process->write(packet->data);
        else if (packet->id == ShellPacketId::CloseStdin)
            m_process->closeWriteChannel();
    }
}

void ShellStream::abandon()
{
    // Stops a start that is still waiting for the log delay.
    m_abandoned = true;
    if (m_following) {
        m_following = false;
        m_phone->logReaderDetached();
    }
    if (QProcess *process = std::exchange(m_process, nullptr)) {
        // Disconnected first, so that the kill can't reach processFinished() and send on a stream
        // the host has given up. The wait blocks the event loop for up to two seconds.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(2000);
        delete process;
    }
}

InstallStream::InstallStream(AdbTransport *transport, uint32_t localId, uint32_t remoteId, qint64 size, Phone *phone)
    : DeviceStream(transport, localId, remoteId), m_size(size), m_phone(phone)
{
}

void InstallStream::start()
{
    // No data will follow for an empty package, so hostData() can't be relied on to complete it.
    if (m_size == 0)
        complete();
}

void InstallStream::hostData(const QByteArray &data)
{
    if (m_done)
        return;
    // Takes no more than is missing: with a size of 10 and 8 bytes held, 2 of 5 new bytes are
    // kept.
    m_apk.append(data.left(m_size - m_apk.size()));
    if (m_apk.size() >= m_size)
        complete();
}

void InstallStream::complete()
{
    m_done = true;
    send(m_phone->install(m_apk).toUtf8() + '\n');
    finish();
}

AdbTransport::AdbTransport(QTcpSocket *socket, Phone *phone) : QObject(phone), m_socket(socket), m_phone(phone)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &AdbTransport::readIncoming);
    connect(socket, &QTcpSocket::disconnected, this, &AdbTransport::close);
}

AdbTransport::~AdbTransport()
{
    // The streams are children of this object and are deleted by QObject afterwards; here they
    // only stop their work.
    for (DeviceStream *stream : std::as_const(m_streams))
        stream->abandon();
}

void AdbTransport::close()
{
    if (m_closing)
        return;
    // Set first: from here on sendMessage() drops everything and the loop in readIncoming() ends.
    m_closing = true;
    for (DeviceStream *stream : std::exchange(m_streams, {})) {
        stream->abandon();
        stream->deleteLater();
    }
    // abort() can emit disconnected(), which would otherwise call back into close().
    m_socket->disconnect(this);
    m_socket->abort();
    emit closed();
    deleteLater();
}

void AdbTransport::sendMessage(uint32_t command, uint32_t arg0, uint32_t arg1, const QByteArray &data)
{
    if (m_closing)
        return;
    m_socket->write(encodeMessage({command, arg0, arg1, data}));
}

void AdbTransport::streamClosed(uint32_t localId)
{
    // Called from the stream's own pump(), hence the deferred deletion. Later messages for this id
    // find no stream.
    if (DeviceStream *stream = m_streams.take(localId))
        stream->deleteLater();
}

void AdbTransport::readIncoming()
{
    m_reader.feed(m_socket->readAll());
    // Checked for each message, since handle() may close the transport while more messages are
    // buffered.
    while (!m_closing) {
        auto message = m_reader.next();
        if (!message)
            break;
        handle(*message);
    }
    if (m_reader.failed() && !m_closing) {
        m_phone->report(QStringLiteral("transport error: %1").arg(m_reader.error()));
        close();
    }
}

void AdbTransport::sendAuthToken()
{
    QByteArray token(20, Qt::Uninitialized);
    for (char &c : token)
        c = char(QRandomGenerator::global()->bounded(256));
    sendMessage(kCmdAuth, kAuthToken, 0, token);
}

void AdbTransport::handle(const AdbMessage &message)
{
    switch (message.command) {
    case kCmdCnxn:
        // "host::features=shell_v2,cmd,..." with version 0x01000001 and a 1 MiB payload.
        if (message.arg1 < kMinHostPayload) {
            m_phone->report(QStringLiteral("transport error: host's maximum payload of %1 bytes is below %2")
                                .arg(message.arg1)
                                .arg(kMinHostPayload));
            close();
            return;
        }
        // A host that announces 4096 gets at most 4096 per message; one that announces 2 MiB gets
        // 1 MiB.
        m_maxPayload = qMin(message.arg1, kMaxPayload);
        if (!m_phone->profile().authorized) {
            sendAuthToken();
            return;
        }
        // Answers with the lower of the two versions, so an older host is not offered a newer one.
        sendMessage(kCmdCnxn, qMin(message.arg0, kAdbVersion), m_maxPayload, deviceBanner(m_phone->profile()));
        m_online = true;
        return;
    case kCmdAuth:
        // A phone that never accepts the key keeps asking; a public key waits for a user
        // who never taps "Allow".
        if (message.arg0 == kAuthSignature)
            sendAuthToken();
        return;
    case kCmdOpen:
        open(message);
        return;
    case kCmdOkay:
        // arg1 holds the receiver's id, here the phone's. An OKAY for a stream already gone is
        // ignored.
        if (DeviceStream *stream = m_streams.value(message.arg1))
            stream->acknowledged();
        return;
    case kCmdWrte:
        // Every WRTE is acknowledged at once; data that arrives before the service is
        // ready stays buffered in the stream.
        if (DeviceStream *stream = m_streams.value(message.arg1)) {
            // The ids swap places, as the phone is now the sender. Sent before hostData(), so it
            // precedes any answer to the data.
            sendMessage(kCmdOkay, message.arg1, message.arg0);
            stream->hostData(message.data);
        }
        return;
    case kCmdClse:
        // Taken out of the table first; no CLSE is sent in return.
        if (DeviceStream *stream = m_streams.take(message.arg1)) {
            stream->abandon();
            stream->deleteLater();
        }
        return;
    default:
        m_phone->report(QStringLiteral("ignored message %1").arg(commandName(message.command)));
    }
}

void AdbTransport::open(const AdbMessage &message)
{
    const uint32_t remoteId = message.arg0;
    if (!m_online) {
        // Local ids start at 1, so 0 tells the host that no stream was opened.
        sendMessage(kCmdClse, 0, remoteId);
        return;
    }
    const ServiceRequest request = parseServiceRequest(message.data);
    const uint32_t localId = m_nextLocalId++;
    DeviceStream *stream = nullptr;
    if (request.kind == ServiceRequest::Kind::Shell) {
        stream = new ShellStream(this, localId, remoteId, request, m_phone);
    } else if (auto size = streamedInstallSize(request)) {
        stream = new InstallStream(this, localId, remoteId, *size, m_phone);
    }
    if (!stream) {
        QByteArray shown = message.data;
        // Service strings separate their parts with NUL, which would garble the report.
        shown.replace('\0', ' ');
        m_phone->report(QStringLiteral("refused service %1").arg(QString::fromUtf8(shown.trimmed())));
        sendMessage(kCmdClse, 0, remoteId);
        return;
    }
    // The stream must be in the table and its OKAY sent before start(), which may send data at
    // once, as an install of size 0 does. The host learns the local id from that OKAY.
    m_streams.insert(localId, stream);
    sendMessage(kCmdOkay, localId, remoteId);
    stream->start();
}

} // namespace phonesim
