// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// A phone's log through the follower's line handling. However the same bytes are cut into
// reads, the results, counts and console lines must be those of one read of everything.
#include "FuzzSupport.h"
#include "LogLines.h"

namespace {

struct Outcome {
    std::vector<int> sentCounts;
    QStringList problems;
    TestResultList results;
    int count = 0;
    qsizetype carriedBeforeFinish = 0;

    bool operator==(const Outcome &) const = default;
};

Outcome follow(const QByteArray &bytes, const std::vector<qsizetype> &cuts)
{
    LogLines lines(QStringLiteral("fuzz-device"));
    Outcome outcome;
    const auto take = [&](const LogReadOutcome &read) {
        outcome.sentCounts.insert(outcome.sentCounts.end(), read.sentCounts.begin(), read.sentCounts.end());
        outcome.problems << read.problems;
    };
    for (QByteArrayView read : fuzz::reads(bytes, cuts))
        take(lines.handleRead(read));
    outcome.carriedBeforeFinish = lines.carriedBytes();
    take(lines.finish());
    outcome.count = lines.count();
    outcome.results = *lines.results();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const fuzz::SplitInput input = fuzz::splitInput(provider);
    // A line longer than the carry limit is cut short only when it spans reads: above the
    // limit, the way the bytes are cut matters by design.
    if (input.bytes.size() > LogLines::kMaxCarriedLineBytes)
        return 0;

    const Outcome whole = follow(input.bytes, {});
    fuzz::require(follow(input.bytes, input.cuts) == whole, "log lines differ when the reads are cut elsewhere");
    if (input.bytes.size() <= fuzz::kByteByByteLimit)
        fuzz::require(follow(input.bytes, fuzz::everyByte(input.bytes)) == whole,
                      "log lines differ when read one byte at a time");

    // Every result found is an object, and each one is worth the same points.
    for (const TestResult &result : whole.results)
        fuzz::require(result.is_object(), "a stored result is not an object");
    fuzz::require(whole.sentCounts.size() <= whole.results.size(), "more counts sent than results found");
    for (int count : whole.sentCounts)
        fuzz::require(count > 0 && count % LogLines::kPointsPerResult == 0, "a count is not a whole number of results");
    return 0;
}
