// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbMessage.h"

#include <QtEndian>

namespace phonesim {

// Turns ADB messages into wire bytes and back. encodeMessage writes one header and its data, while
// AdbMessageReader gathers arriving bytes in a buffer from which next() cuts one message per call,
// so a caller repeats next() until it returns nothing. The first error text that next() stores is
// final: feed() then drops its input and next() stays empty.
uint32_t dataCheck(const QByteArray &data)
{
    uint32_t sum = 0;
    // The cast makes a byte of 0xff count as 255; where char is signed, -1 would be added instead.
    for (char c : data)
        sum += uint8_t(c);
    return sum;
}

QByteArray encodeMessage(const AdbMessage &message)
{
    QByteArray out(kHeaderSize, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<uint32_t>(message.command, p);
    qToLittleEndian<uint32_t>(message.arg0, p + 4);
    qToLittleEndian<uint32_t>(message.arg1, p + 8);
    qToLittleEndian<uint32_t>(uint32_t(message.data.size()), p + 12);
    qToLittleEndian<uint32_t>(dataCheck(message.data), p + 16);
    // For CNXN, 0x4e584e43, this is 0xb1a7b1bc.
    qToLittleEndian<uint32_t>(message.command ^ 0xffffffffu, p + 20);
    out.append(message.data);
    return out;
}

QString commandName(uint32_t command)
{
    switch (command) {
    case kCmdCnxn: return QStringLiteral("CNXN");
    case kCmdAuth: return QStringLiteral("AUTH");
    case kCmdOpen: return QStringLiteral("OPEN");
    case kCmdOkay: return QStringLiteral("OKAY");
    case kCmdWrte: return QStringLiteral("WRTE");
    case kCmdClse: return QStringLiteral("CLSE");
    default: return QStringLiteral("0x%1").arg(command, 8, 16, QLatin1Char('0'));
    }
}

void AdbMessageReader::feed(const QByteArray &bytes)
{
    if (!failed())
        m_buffer.append(bytes);
}

std::optional<AdbMessage> AdbMessageReader::next()
{
    if (failed() || m_buffer.size() < kHeaderSize)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(m_buffer.constData());
    AdbMessage message;
    message.command = qFromLittleEndian<uint32_t>(p);
    message.arg0 = qFromLittleEndian<uint32_t>(p + 4);
    message.arg1 = qFromLittleEndian<uint32_t>(p + 8);
    const uint32_t length = qFromLittleEndian<uint32_t>(p + 12);
    const uint32_t check = qFromLittleEndian<uint32_t>(p + 16);
    const uint32_t magic = qFromLittleEndian<uint32_t>(p + 20);
    if (magic != (message.command ^ 0xffffffffu)) {
        m_error = QStringLiteral("bad magic for command %1").arg(commandName(message.command));
        return std::nullopt;
    }
    // Tested before waiting for the data, so a huge length can't make the buffer grow towards 4
    // GiB.
    if (length > m_maxPayload) {
        m_error = QStringLiteral("payload of %1 bytes exceeds the limit of %2").arg(length).arg(m_maxPayload);
        return std::nullopt;
    }
    // Nothing has been removed yet, so the header is read again next time: a length of 10 needs 34
    // bytes, and 30 are left waiting.
    if (m_buffer.size() < kHeaderSize + qsizetype(length))
        return std::nullopt;
    message.data = m_buffer.mid(kHeaderSize, length);
    m_buffer.remove(0, kHeaderSize + length);
    // Hosts from version 0x01000001 on send 0 here; anything else must match.
    if (check != 0 && check != dataCheck(message.data)) {
        // The message is already cut out, but a mismatch still ends the reader for good.
        m_error = QStringLiteral("data check mismatch for command %1").arg(commandName(message.command));
        return std::nullopt;
    }
    return message;
}

} // namespace phonesim
