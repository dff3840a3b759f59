// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Cuts the byte stream of "adb track-devices" into its frames. The stream is a run of
// length-prefixed frames, and one read may hold several frames or part of one:
//   "0018R58N12ABCDE\tdevice\n"  -> 4 hex digits giving the body length, then the body
//   "0000"                       -> no device connected
// Only the arrival of a whole frame matters to the home page, which then lists the devices
// itself, so the bodies are handed on as they are.
class TrackDevicesFrames {
public:
    // Four hex digits bound a body at 65535 bytes, so the buffer never holds more than
    // one incomplete frame; bytes that are not a header drop the buffer with a console line.

    struct Result {
        // The bodies of the frames completed by this read, oldest first.
        QByteArrayList frames;
        // The stream did not follow the frame form; the buffered bytes were dropped.
        bool malformed = false;
    };

    // Adds one read of the process's standard output.
    Result feed(const QByteArray &chunk);
    // Forgets a partial frame (the process has ended; a new one starts a new stream).
    void reset() { m_buffer.clear(); }
    qsizetype pendingBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
};
