// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ShellProtocol.h"

#include <QRegularExpression>
#include <QtEndian>

namespace phonesim {

// Translates between the raw bytes of shell packets and service names and the values the phone
// works with. Encoders put a five-byte header before the data, and the reader buffers fed bytes
// and gives back one whole packet per call. parseServiceRequest sorts a service name into a
// ServiceRequest, which streamedInstallSize then searches for a size, while followsLog works on
// command text alone.
QByteArray encodeShellPacket(ShellPacketId id, const QByteArray &data)
{
    QByteArray out(5, Qt::Uninitialized);
    out[0] = char(id);
    qToLittleEndian<uint32_t>(uint32_t(data.size()), reinterpret_cast<uchar *>(out.data()) + 1);
    out.append(data);
    return out;
}

QByteArray encodeExitPacket(int exitCode)
{
    // The exit code keeps its low eight bits: 255 goes out as ff, and 256 would go out as 0.
    return encodeShellPacket(ShellPacketId::Exit, QByteArray(1, char(uint8_t(exitCode))));
}

std::optional<ShellPacket> ShellPacketReader::next()
{
    if (m_buffer.size() < 5)
        return std::nullopt;
    const uint32_t length = qFromLittleEndian<uint32_t>(reinterpret_cast<const uchar *>(m_buffer.constData()) + 1);
    // An incomplete packet stays in the buffer untouched, so the caller can feed more bytes and
    // ask again.
    if (m_buffer.size() < 5 + qsizetype(length))
        return std::nullopt;
    ShellPacket packet{ShellPacketId(uint8_t(m_buffer[0])), m_buffer.mid(5, length)};
    m_buffer.remove(0, 5 + length);
    return packet;
}

ServiceRequest parseServiceRequest(const QByteArray &payload)
{
    ServiceRequest request;
    QByteArray text = payload;
    // The host ends the service name with a NUL.
    while (text.endsWith('\0'))
        text.chop(1);

    if (text.startsWith("abb_exec:")) {
        request.kind = ServiceRequest::Kind::AbbExec;
        for (const QByteArray &part : text.mid(9).split('\0'))
            request.arguments << QString::fromUtf8(part);
        return request;
    }
    // "shell:cmd", "shell,v2:cmd", "shell,v2,TERM=xterm-256color,raw:cmd"
    if (text.startsWith("shell:") || text.startsWith("shell,")) {
        // Only the first colon ends the options; "shell:echo a:b" keeps "echo a:b" as its command.
        const qsizetype colon = text.indexOf(':');
        request.kind = ServiceRequest::Kind::Shell;
        const QByteArray head = text.left(colon);
        const QList<QByteArray> parts = head.split(',');
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (!parts[i].isEmpty())
                request.options << QString::fromUtf8(parts[i]);
        request.shellV2 = request.options.contains(QStringLiteral("v2"));
        request.command = QString::fromUtf8(text.mid(colon + 1));
    }
    return request;
}

std::optional<qint64> streamedInstallSize(const ServiceRequest &request)
{
    if (request.kind != ServiceRequest::Kind::AbbExec || request.arguments.size() < 2
        || request.arguments[0] != QLatin1String("package") || request.arguments[1] != QLatin1String("install"))
        return std::nullopt;
    const qsizetype flag = request.arguments.indexOf(QStringLiteral("-S"));
    if (flag < 0 || flag + 1 >= request.arguments.size())
        return std::nullopt;
    bool ok = false;
    const qint64 size = request.arguments[flag + 1].toLongLong(&ok);
    if (!ok || size < 0)
        return std::nullopt;
    return size;
}

bool followsLog(const QString &command)
{
    // logcat must be the last command: its arguments, captured as group 3, may not run past a ;, &
    // or |.
    static const QRegularExpression logcatCall(QStringLiteral("(^|[;&|\\s])(exec\\s+)?logcat(\\s+[^;&|]*)?\\s*$"));
    const auto match = logcatCall.match(command.trimmed());
    if (!match.hasMatch())
        return false;
    // Looks for d, c or g in a dash option: " -d" matches and gives false, " -v brief" doesn't and
    // gives true.
    static const QRegularExpression dumpOrClear(QStringLiteral("(^|\\s)-[a-zA-Z]*[dcg]"));
    return !dumpOrClear.match(match.captured(3)).hasMatch();
}

} // namespace phonesim
