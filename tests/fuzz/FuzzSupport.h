// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

// Shared by the libFuzzer targets: reads that cut one byte stream at arbitrary places, and a
// loud stop when two ways of feeding the same bytes disagree.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

// libFuzzer keeps the input that reached this, so the same bytes replay the failure.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void require(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

// The input's tail chooses up to 32 cut points (integers are taken from the end), the rest
// is the stream. Seeds taken from real files thus stay mostly whole as the stream.
struct SplitInput {
    QByteArray bytes;
    std::vector<qsizetype> cuts; // ascending, each within 0..bytes.size()
};

inline SplitInput splitInput(FuzzedDataProvider &provider)
{
    const int count = provider.ConsumeIntegralInRange<int>(0, 32);
    std::vector<uint32_t> raw;
    for (int i = 0; i < count; ++i)
        raw.push_back(provider.ConsumeIntegral<uint16_t>());
    SplitInput input;
    const std::vector<uint8_t> rest = provider.ConsumeRemainingBytes<uint8_t>();
    input.bytes = QByteArray(reinterpret_cast<const char *>(rest.data()), qsizetype(rest.size()));
    for (uint32_t r : raw)
        input.cuts.push_back(qsizetype(r % uint32_t(input.bytes.size() + 1)));
    std::sort(input.cuts.begin(), input.cuts.end());
    return input;
}

// The reads between the cuts, in order, empty reads included.
inline std::vector<QByteArrayView> reads(const QByteArray &bytes, const std::vector<qsizetype> &cuts)
{
    std::vector<QByteArrayView> out;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        out.push_back(QByteArrayView(bytes).sliced(from, cut - from));
        from = cut;
    }
    out.push_back(QByteArrayView(bytes).sliced(from));
    return out;
}

// Every cut there is, for inputs small enough to afford one read per byte.
inline std::vector<qsizetype> everyByte(const QByteArray &bytes)
{
    std::vector<qsizetype> cuts;
    for (qsizetype i = 1; i < bytes.size(); ++i)
        cuts.push_back(i);
    return cuts;
}

constexpr qsizetype kByteByByteLimit = 2048;

} // namespace fuzz
