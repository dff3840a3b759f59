// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LogLines.h"

#include <algorithm>
#include <cstring>

namespace {

// The follower sees every byte of a phone's log, so the searches use the C library's
// tuned routines (memchr, memmem) rather than per-character loops.
qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from)
{
    if (from >= haystack.size())
        return -1;
#if defined(__GLIBC__)
    const void *hit = ::memmem(haystack.data() + from, size_t(haystack.size() - from),
                               needle.data(), size_t(needle.size()));
    return hit ? static_cast<const char *>(hit) - haystack.data() : -1;
#else
    return haystack.indexOf(needle, from);
#endif
}

qsizetype findByte(QByteArrayView haystack, char byte, qsizetype from = 0)
{
    if (from >= haystack.size())
        return -1;
    const void *hit = std::memchr(haystack.data() + from, byte, size_t(haystack.size() - from));
    return hit ? static_cast<const char *>(hit) - haystack.data() : -1;
}

qsizetype findLastByte(QByteArrayView haystack, char byte)
{
#if defined(__GLIBC__)
    const void *hit = ::memrchr(haystack.data(), byte, size_t(haystack.size()));
    return hit ? static_cast<const char *>(hit) - haystack.data() : -1;
#else
    return haystack.lastIndexOf(byte);
#endif
}

} // namespace

LogLines::LogLines(QString deviceId) : m_deviceId(std::move(deviceId)) {}

LogReadOutcome LogLines::handleRead(QByteArrayView bytes)
{
    LogReadOutcome outcome;
    const qsizetype firstEnd = findByte(bytes, '\n');
    if (firstEnd < 0) {
        carry(bytes, outcome);
        return outcome;
    }

    QByteArrayView rest = bytes;
    if (!m_carry.isEmpty() || m_carryOverflowed) {
        // The first line of this read finishes the one carried over from the last.
        carry(bytes.first(firstEnd), outcome);
        handleLine(m_carry, outcome);
        m_carry.truncate(0);
        m_carryOverflowed = false;
        rest = bytes.sliced(firstEnd + 1);
    }

    const qsizetype lastEnd = findLastByte(rest, '\n');
    if (lastEnd >= 0) {
        handleRegion(rest.first(lastEnd + 1), outcome);
        rest = rest.sliced(lastEnd + 1);
    }
    if (!rest.isEmpty())
        carry(rest, outcome);
    return outcome;
}

LogReadOutcome LogLines::finish()
{
    LogReadOutcome outcome;
    if (!m_carry.isEmpty())
        handleLine(m_carry, outcome);
    m_carry.truncate(0);
    m_carryOverflowed = false;
    return outcome;
}

// `region` holds whole lines only. Almost none of them matter, so rather than walking
// line by line we jump from one tag or marker hit to the next and cut out just that line.
void LogLines::handleRegion(QByteArrayView region, LogReadOutcome &outcome)
{
    qsizetype pos = 0;
    qsizetype nextTag = findBytes(region, kResultTag, 0);
    qsizetype nextReset = findBytes(region, kResetMarker, 0);
    while (pos < region.size()) {
        if (nextTag >= 0 && nextTag < pos)
            nextTag = findBytes(region, kResultTag, pos);
        if (nextReset >= 0 && nextReset < pos)
            nextReset = findBytes(region, kResetMarker, pos);
        qsizetype hit;
        if (nextTag < 0 && nextReset < 0)
            break;
        else if (nextTag < 0)
            hit = nextReset;
        else if (nextReset < 0)
            hit = nextTag;
        else
            hit = std::min(nextTag, nextReset);

        const qsizetype lineStart = findLastByte(region.sliced(pos, hit - pos), '\n') + pos + 1;
        qsizetype lineEnd = findByte(region, '\n', hit);
        if (lineEnd < 0)
            lineEnd = region.size();
        handleLine(region.sliced(lineStart, lineEnd - lineStart), outcome);
        pos = lineEnd + 1;
    }
}

// A lone "\r" ends a line as well ("\r\n" and "\r\r\n" from older adb leave empty pieces).
void LogLines::handleLine(QByteArrayView line, LogReadOutcome &outcome)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype cr = findByte(line, '\r', start);
        if (cr < 0) {
            handleSegment(line.sliced(start), outcome);
            return;
        }
        handleSegment(line.sliced(start, cr - start), outcome);
        start = cr + 1;
    }
}

void LogLines::handleSegment(QByteArrayView segment, LogReadOutcome &outcome)
{
    if (segment.isEmpty())
        return;
    // A line that holds both is a reset followed by the first result of the new run.
    if (findBytes(segment, kResetMarker, 0) >= 0) {
        m_count = 0;
        outcome.changed = true;
    }

    // The result pattern is: tag, then "{", then everything up to the last "}" of the line.
    // Like a regular expression, it takes the first tag occurrence where that fits.
    qsizetype tag = findBytes(segment, kResultTag, 0);
    while (tag >= 0) {
        const QByteArrayView after = segment.sliced(tag + kResultTag.size());
        if (after.startsWith('{')) {
            const qsizetype close = after.lastIndexOf('}');
            if (close >= 0) {
                handleResult(after.first(close + 1), outcome);
                return;
            }
        }
        tag = findBytes(segment, kResultTag, tag + 1);
    }
}

void LogLines::handleResult(QByteArrayView text, LogReadOutcome &outcome)
{
    const auto skip = [&](const QString &reason) {
        outcome.problems << QStringLiteral("Skipped test result for device ID ") + m_deviceId
                + QStringLiteral(": ") + reason;
    };

    // Broken UTF-8 from the phone becomes U+FFFD instead of failing the whole result.
    QByteArray repaired;
    if (!text.isValidUtf8()) {
        repaired = QString::fromUtf8(text).toUtf8();
        text = repaired;
    }
    boundedjson::Decoded decoded = boundedjson::decode(text, kMaxJsonDepth);
    if (!decoded.ok()) {
        skip(decoded.error);
        return;
    }
    TestResult result = std::move(decoded.value);
    if (!result.is_object()) {
        skip(QStringLiteral("not a JSON object"));
        return;
    }
    m_results->push_back(std::move(result));
    m_count += kPointsPerResult;
    outcome.sentCounts.push_back(m_count);
    outcome.changed = true;
}

void LogLines::carry(QByteArrayView bytes, LogReadOutcome &outcome)
{
    if (m_carryOverflowed || bytes.isEmpty())
        return;
    const qsizetype room = kMaxCarriedLineBytes - m_carry.size();
    if (bytes.size() <= room) {
        m_carry.append(bytes);
        return;
    }
    m_carry.append(bytes.first(room));
    m_carryOverflowed = true;
    outcome.problems << QStringLiteral("Logcat line over %1 bytes cut short for device ID: ")
                            .arg(kMaxCarriedLineBytes)
            + m_deviceId;
}
