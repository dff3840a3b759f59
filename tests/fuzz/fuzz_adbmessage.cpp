// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// What an adb server sends a simulated phone: the message reader must cut any byte stream the
// same way however it arrives, and the services and shell packets inside must parse safely.
#include "FuzzSupport.h"
#include "AdbMessage.h"
#include "ShellProtocol.h"

using namespace phonesim;

namespace {

// What one pass over a stream produced. Two passes agree only if they cut the same messages in the
// same order and ended in the same failure state with the same error text.
struct Outcome {
    std::vector<AdbMessage> messages;
    bool failed = false;
    QString error;

    bool operator==(const Outcome &other) const
    {
        const auto same = [](const AdbMessage &a, const AdbMessage &b) {
            return a.command == b.command && a.arg0 == b.arg0 && a.arg1 == b.arg1 && a.data == b.data;
        };
        // The four-iterator form of std::equal also compares the lengths, so a pass that lost or
        // gained a trailing message counts as different.
        return failed == other.failed && error == other.error
            && std::equal(messages.begin(), messages.end(), other.messages.begin(), other.messages.end(), same);
    }
};

Outcome read(const QByteArray &bytes, const std::vector<qsizetype> &cuts, uint32_t maxPayload)
{
    AdbMessageReader reader(maxPayload);
    Outcome outcome;
    for (QByteArrayView chunk : fuzz::reads(bytes, cuts)) {
        reader.feed(chunk.toByteArray());
        // Drained after each read, because one read can complete several messages or none; a
        // message may also span reads.
        while (auto message = reader.next()) {
            fuzz::require(uint32_t(message->data.size()) <= maxPayload, "a message above the payload limit");
            outcome.messages.push_back(std::move(*message));
        }
    }
    outcome.failed = reader.failed();
    outcome.error = reader.error();
    return outcome;
}

void checkContents(const std::vector<AdbMessage> &messages)
{
    // One reader serves all the write messages, whatever their arg0 and arg1, so a packet may
    // begin in one message and end in a later one.
    ShellPacketReader packets;
    qsizetype fed = 0;
    qsizetype taken = 0;
    for (const AdbMessage &message : messages) {
        if (message.command == kCmdOpen) {
            const ServiceRequest request = parseServiceRequest(message.data);
            if (const auto size = streamedInstallSize(request))
                fuzz::require(*size >= 0, "a negative install size");
            // The answer is dropped: the call is made only to run the parser on arbitrary command
            // text.
            if (request.kind == ServiceRequest::Kind::Shell)
                followsLog(request.command);
        } else if (message.command == kCmdWrte) {
            packets.feed(message.data);
            fed += message.data.size();
            // Each packet counts as its data plus five bytes. After writes of 4 and 6 bytes, a
            // packet with 5 data bytes brings taken to 10 and passes; one with 6 would stop the
            // run.
            while (auto packet = packets.next())
                taken += 5 + packet->data.size();
            fuzz::require(taken <= fed, "shell packets hold more than the stream carried");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    // Small limits as well as the real one, so the limit check is reached.
    const uint32_t maxPayload = provider.ConsumeBool() ? kMaxPayload : provider.ConsumeIntegralInRange<uint32_t>(0, 4096);
    // Must come after the limit is chosen, since it consumes all that is left of the input.
    const fuzz::SplitInput input = fuzz::splitInput(provider);

    const Outcome whole = read(input.bytes, {}, maxPayload);
    fuzz::require(read(input.bytes, input.cuts, maxPayload) == whole, "messages differ when the reads are cut elsewhere");
    // Costs one read per byte, so at most 2048 reads.
    if (input.bytes.size() <= fuzz::kByteByByteLimit)
        fuzz::require(read(input.bytes, fuzz::everyByte(input.bytes), maxPayload) == whole,
                      "messages differ when read one byte at a time");
    checkContents(whole.messages);
    return 0;
}
