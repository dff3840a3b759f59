// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The device side of the ADB transport: 24-byte little-endian header (command, arg0,
// arg1, data length, data check, magic = command ^ 0xffffffff) followed by the data.
namespace phonesim {

constexpr uint32_t fourcc(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16
        | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t kCmdCnxn = fourcc('C', 'N', 'X', 'N');
constexpr uint32_t kCmdAuth = fourcc('A', 'U', 'T', 'H');
constexpr uint32_t kCmdOpen = fourcc('O', 'P', 'E', 'N');
constexpr uint32_t kCmdOkay = fourcc('O', 'K', 'A', 'Y');
constexpr uint32_t kCmdWrte = fourcc('W', 'R', 'T', 'E');
constexpr uint32_t kCmdClse = fourcc('C', 'L', 'S', 'E');

constexpr uint32_t kAdbVersion = 0x01000001; // from this version on the data check may be 0
constexpr uint32_t kMaxPayload = 1024 * 1024;
// The least a host must accept in one message: the phone's smallest whole message on a
// stream, a shell protocol exit packet (5-byte header and the code). With less, packets
// would go out in pieces, and with 0 the phone would send empty WRTEs forever. Real hosts
// announce 4096 or more.
constexpr uint32_t kMinHostPayload = 6;
constexpr int kHeaderSize = 24;

// AUTH arg0 values.
constexpr uint32_t kAuthToken = 1;
constexpr uint32_t kAuthSignature = 2;
constexpr uint32_t kAuthRsaPublicKey = 3;

struct AdbMessage {
    uint32_t command = 0;
    uint32_t arg0 = 0;
    uint32_t arg1 = 0;
    QByteArray data;
};

// The sum of the data's bytes, as older peers check it.
uint32_t dataCheck(const QByteArray &data);
QByteArray encodeMessage(const AdbMessage &message);
// "CNXN", "WRTE", ... or the hex value of an unknown command, for log lines.
QString commandName(uint32_t command);

// Cuts a byte stream into messages. A header with a wrong magic or a length above the
// limit makes the stream unusable: failed() is then true and nothing more is returned.
class AdbMessageReader {
public:
    explicit AdbMessageReader(uint32_t maxPayload = kMaxPayload) : m_maxPayload(maxPayload) {}
    void feed(const QByteArray &bytes);
    std::optional<AdbMessage> next();
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QByteArray m_buffer;
    uint32_t m_maxPayload;
    QString m_error;
};

} // namespace phonesim
