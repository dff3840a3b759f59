// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Shell protocol v2 packets: 1 byte id, 4-byte little-endian length, then the data.
namespace phonesim {

enum class ShellPacketId : quint8 {
    Stdin = 0,
    Stdout = 1,
    Stderr = 2,
    Exit = 3,       // one byte: the exit code
    CloseStdin = 4,
    WindowSizeChange = 5,
};

struct ShellPacket {
    ShellPacketId id = ShellPacketId::Stdout;
    QByteArray data;
};

QByteArray encodeShellPacket(ShellPacketId id, const QByteArray &data);
QByteArray encodeExitPacket(int exitCode);

// Packets arrive split across and joined within WRTE messages: buffer until whole.
class ShellPacketReader {
public:
    void feed(const QByteArray &bytes) { m_buffer.append(bytes); }
    std::optional<ShellPacket> next();

private:
    QByteArray m_buffer;
};

// What an OPEN message asks for.
struct ServiceRequest {
    enum class Kind { Unknown, Shell, AbbExec };
    Kind kind = Kind::Unknown;
    // Shell: "shell,v2,TERM=xterm,raw:getprop ro.product.model" gives options
    // {"v2", "TERM=xterm", "raw"} and the command text after the first colon.
    QStringList options;
    QString command;
    bool shellV2 = false;
    // AbbExec: "abb_exec:package\0install\0-S\0<size>" gives the NUL-separated arguments.
    QStringList arguments;
};

ServiceRequest parseServiceRequest(const QByteArray &payload);

// Size of an abb_exec "package install -S <size>" request, or nothing for any other one.
std::optional<qint64> streamedInstallSize(const ServiceRequest &request);

// Whether a shell command text keeps following the log ("exec logcat", "logcat -v brief")
// rather than dumping or clearing it ("logcat -d", "logcat -c").
bool followsLog(const QString &command);

} // namespace phonesim
