// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "BoundedJson.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

using TestResult = nlohmann::ordered_json;
using TestResultList = std::vector<TestResult>;

// What one read of a phone's log changed.
struct LogReadOutcome {
    // The count after each result found in the read, in log order: each is sent on the
    // device's progress channel.
    std::vector<int> sentCounts;
    // Console lines about lines that could not be used (overlong, bad result text).
    QStringList problems;
    // A result was added or a reset marker seen: the result list or the count changed.
    bool changed = false;
};

// The pure part of a log follower: raw logcat bytes in, counts and results out.
// Bytes are cut into lines, an unfinished line is carried over to the next read, and
// every line is handled in order. Only lines holding the result tag or the reset marker
// are ever decoded; everything else is skipped with a plain byte search.
class LogLines {
public:
    // The companion app's result line, e.g.
    //   "12-01 10:00:01.123  4242  4242 I Dellivorn: 0472540764@dellivorn: {\"wifi\":1}"
    static constexpr QByteArrayView kResultTag = "0472540764@dellivorn: ";
    // Logged by the companion app when a test run starts over.
    static constexpr QByteArrayView kResetMarker = "dado_hojo";
    // The longest unfinished line kept between reads; the rest of such a line is dropped.
    static constexpr qsizetype kMaxCarriedLineBytes = 1024 * 1024;
    // Deeper result objects are refused rather than parsed.
    static constexpr int kMaxJsonDepth = boundedjson::kMaxCheckDepth;
    static constexpr int kPointsPerResult = 5;

    explicit LogLines(QString deviceId = {});

    // Handles one read of the pipe: any number of lines, possibly cut anywhere.
    LogReadOutcome handleRead(QByteArrayView bytes);
    // Handles the line still carried over when the log ends without a final line end.
    LogReadOutcome finish();

    int count() const { return m_count; }
    const std::shared_ptr<TestResultList> &results() const { return m_results; }
    qsizetype carriedBytes() const { return m_carry.size(); }

private:
    void handleLine(QByteArrayView line, LogReadOutcome &outcome);
    void handleSegment(QByteArrayView segment, LogReadOutcome &outcome);
    void handleResult(QByteArrayView afterTag, LogReadOutcome &outcome);
    void handleRegion(QByteArrayView region, LogReadOutcome &outcome);
    void carry(QByteArrayView bytes, LogReadOutcome &outcome);

    QString m_deviceId;
    int m_count = 0;
    std::shared_ptr<TestResultList> m_results = std::make_shared<TestResultList>();
    QByteArray m_carry;
    bool m_carryOverflowed = false;
};
