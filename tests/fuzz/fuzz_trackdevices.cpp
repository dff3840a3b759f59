// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// The byte stream of "adb track-devices" through the frame splitter. However the same bytes
// are cut into reads, the frames (and the point where the stream turns out malformed) must be
// those of one read of everything.
#include "FuzzSupport.h"
#include "TrackDevicesFrames.h"

namespace {

struct Outcome {
    decltype(TrackDevicesFrames::Result::frames) frames;
    bool malformed = false;
    qsizetype pending = 0;

    bool operator==(const Outcome &) const = default;
};

Outcome track(const QByteArray &bytes, const std::vector<qsizetype> &cuts)
{
    TrackDevicesFrames splitter;
    Outcome outcome;
    for (QByteArrayView read : fuzz::reads(bytes, cuts)) {
        TrackDevicesFrames::Result result = splitter.feed(read.toByteArray());
        outcome.frames << result.frames;
        // The bench drops what it buffered; what follows in later reads is a new guess at
        // the frame form, so the comparison ends here.
        if (result.malformed) {
            outcome.malformed = true;
            break;
        }
        // Four hex digits bound a body: never more than one unfinished frame is kept.
        fuzz::require(splitter.pendingBytes() <= 4 + 0xffff, "more than one frame buffered");
    }
    outcome.pending = splitter.pendingBytes();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const fuzz::SplitInput input = fuzz::splitInput(provider);
    const Outcome whole = track(input.bytes, {});
    fuzz::require(track(input.bytes, input.cuts) == whole, "frames differ when the reads are cut elsewhere");
    if (input.bytes.size() <= fuzz::kByteByByteLimit)
        fuzz::require(track(input.bytes, fuzz::everyByte(input.bytes)) == whole,
                      "frames differ when read one byte at a time");
    return 0;
}
