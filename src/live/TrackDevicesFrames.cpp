// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "TrackDevicesFrames.h"

#include "Console.h"

namespace {
constexpr qsizetype kHeaderLength = 4;

// "001a" -> 26; -1 when the four bytes are not all hex digits.
qsizetype parseLength(const QByteArray &header)
{
    qsizetype value = 0;
    for (char c : header) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        // Each digit shifts the earlier ones up by one hex place: "001a" goes 0, 0, 1, then 1 * 16
        // + 10 = 26.
        value = value * 16 + digit;
    }
    return value;
}
} // namespace

TrackDevicesFrames::Result TrackDevicesFrames::feed(const QByteArray &chunk)
{
    Result result;
    m_buffer.append(chunk);
    qsizetype position = 0;
    while (m_buffer.size() - position >= kHeaderLength) {
        const qsizetype length = parseLength(m_buffer.mid(position, kHeaderLength));
        // Without a length the start of the next frame is unknown, so the whole buffer goes.
        // Frames already cut during this call are still returned.
        if (length < 0) {
            console::line(QStringLiteral("Malformed adb tracking output dropped: ")
                          + QString::fromUtf8(m_buffer.mid(position, 32)));
            m_buffer.clear();
            result.malformed = true;
            return result;
        }
        // The body is not complete yet, so its header stays buffered and is parsed again on the
        // next feed: "0005abc" has 3 of 5 bytes. A "0000" header passes and yields an empty body.
        if (m_buffer.size() - position - kHeaderLength < length)
            break;
        result.frames.append(m_buffer.mid(position + kHeaderLength, length));
        position += kHeaderLength + length;
    }
    // Consumed bytes are removed once, after the loop; position marks them until then.
    m_buffer.remove(0, position);
    return result;
}
