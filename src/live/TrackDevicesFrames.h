#pragma once

#include "AdbClient.h"

#include <QByteArray>
#include <QList>

// Cuts the byte stream of "adb track-devices" into its frames. The stream is a run of
// length-prefixed frames, and one read may hold several frames or part of one:
//   "0018R58N12ABCDE\tdevice\n"  -> 4 hex digits giving the body length, then the body
//   "0000"                       -> no device connected
class TrackDevicesFrames {
public:
    // Four hex digits bound a body at 65535 bytes, so the buffer never holds more than
    // one incomplete frame; bytes that are not a header drop the buffer with a console line.

    struct Result {
        // The listings of the frames completed by this read, oldest first.
        QList<QList<ListedDevice>> frames;
        // The stream did not follow the frame form; the buffered bytes were dropped.
        bool malformed = false;
    };

    // Adds one read of the process's standard output.
    Result feed(const QByteArray &chunk);
    // Forgets a partial frame (the process has ended; a new one starts a new stream).
    void reset() { m_buffer.clear(); }
    qsizetype pendingBytes() const { return m_buffer.size(); }

    // One frame body: "serial\tstate\n" lines; a line without a tab is a serial with state "".
    static QList<ListedDevice> parseBody(const QByteArray &body);

private:
    QByteArray m_buffer;
};
