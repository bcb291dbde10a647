// The message protocol on its own: text records read by position and bounded by the
// payload, preset names, and the helpers that create, send and read messages.

#include "plugin/core/MessageProtocol.h"
#include "tests/plugin/PluginTestHost.h"
#include "tools/vst3host/HostContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;

// Copies each char of the string as one byte, so payloads built with an explicit length keep their
// embedded zero bytes; a string made from a bare char pointer would end at the first zero.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The encoded record is the strip, then the flag, each as four bytes with the low byte first, then
// the text bytes and one zero byte: strip 7, flag 1 and a 14-char path give 8 + 14 + 1 = 23 bytes.
TEST(StripTextRecordTest, EncodesStripFlagTextAndTerminator) {
    const StripTextRecord record{7, 1, "/kits/kick.wav"};
    const std::vector<uint8_t> bytes = record.encode();
    ASSERT_EQ(bytes.size(), 8u + 14u + 1u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<uint8_t>{7, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.end() - 1), "/kits/kick.wav");
    EXPECT_EQ(bytes.back(), 0);

    // Negative fields are stored in two's complement: -1 becomes FF FF FF FF and -2 becomes FE FF
    // FF FF, low byte first.
    StripTextRecord negative{-1, -2, ""};
    const std::vector<uint8_t> header = negative.encode();
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 8),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}));
}

// Decoding needs the whole 8-byte header; the text then runs to the first zero byte, or to the
// payload's end if there is none, and any bytes after that zero are dropped.
TEST(StripTextRecordTest, DecodesTextUpToItsZeroByteOrThePayloadEnd) {
    struct Case {
        const char* name;
        std::string payload;
        bool accepted;
        int32_t strip;
        std::string text;
    };
    // Strip 3 and flag 1, low byte first; the explicit length keeps the zero bytes that a plain
    // string literal would stop at.
    const std::string header("\x03\x00\x00\x00\x01\x00\x00\x00", 8);
    // A header with nothing after it is accepted with empty text, so the text part is optional;
    // seven bytes fall one short of the header and are refused.
    const Case cases[] = {
        {"terminated", header + std::string("snare\0", 6), true, 3, "snare"},
        {"no terminator", header + "snare", true, 3, "snare"},
        {"bytes after the terminator", header + std::string("ab\0cd", 5), true, 3, "ab"},
        {"empty text", header + std::string("\0", 1), true, 3, ""},
        {"header only", header, true, 3, ""},
        {"seven bytes", header.substr(0, 7), false, 0, ""},
        {"nothing", "", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The out record starts with marker values so a refused decode can be shown to leave it
        // untouched.
        StripTextRecord out{99, 99, "untouched"};
        const std::vector<uint8_t> bytes = bytesOf(c.payload);
        EXPECT_EQ(StripTextRecord::decode(bytes.data(), bytes.size(), out), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(out.strip, c.strip);
            EXPECT_EQ(out.flag, 1);
            EXPECT_EQ(out.text, c.text);
        } else {
            EXPECT_EQ(out.strip, 99);
            EXPECT_EQ(out.text, "untouched");
        }
    }
    StripTextRecord out;
    // A null pointer is refused even though the stated size of 12 would cover the header.
    EXPECT_FALSE(StripTextRecord::decode(nullptr, 12, out));
}

// decodeText reads at most the given size, stops early at a zero byte and gives an empty string
// for null. A terminated text is its chars plus one zero: 16 + 1 = 17. A preset name is a fixed
// 24-byte field: shorter names are zero-padded, so bytes 5 and 23 of "Dusty" are zero; exactly 24
// chars fill it with no terminator; 26 chars are cut to the first 24.
TEST(TextPayloadTest, TextsAndPresetNamesAreBoundedByTheirPayload) {
    EXPECT_EQ(decodeText("abc", 3), "abc");
    EXPECT_EQ(decodeText("abc", 2), "ab") << "never reads beyond the payload";
    EXPECT_EQ(decodeText(std::string("a\0b", 3).data(), 3), "a");
    EXPECT_EQ(decodeText("", 0), "");
    EXPECT_EQ(decodeText(nullptr, 5), "");

    const std::vector<uint8_t> terminated = encodeTerminatedText("preset.vstpreset");
    EXPECT_EQ(terminated.size(), 17u);
    EXPECT_EQ(terminated.back(), 0);

    const auto shortName = encodePresetName("Dusty");
    EXPECT_EQ(decodeText(shortName.data(), shortName.size()), "Dusty");
    EXPECT_EQ(shortName[5], 0);
    EXPECT_EQ(shortName[23], 0);
    const auto full = encodePresetName("ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(std::string(full.begin(), full.end()), "ABCDEFGHIJKLMNOPQRSTUVWX") << "24 bytes, no terminator";
    const auto cut = encodePresetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(decodeText(cut.data(), cut.size()), "ABCDEFGHIJKLMNOPQRSTUVWX");
}

// readExact copies only when the payload size equals the record's size, which is 8 because the
// read succeeds there; 7 and 9 bytes and a null pointer are all refused, and out keeps -7 until
// the exact read.
TEST(BinaryPayloadTest, ReadsARecordOnlyAtItsExactSize) {
    const NoteAssignment sent{60, 3};
    uint8_t bytes[9] = {};
    // Copies the struct's raw bytes, so the payload has the same memory layout that readExact
    // copies back.
    std::memcpy(bytes, &sent, sizeof sent);
    NoteAssignment out{-7, -7};
    EXPECT_FALSE((BinaryPayload{bytes, 7}.readExact(out)));
    EXPECT_FALSE((BinaryPayload{bytes, 9}.readExact(out)));
    EXPECT_FALSE((BinaryPayload{nullptr, 8}.readExact(out)));
    EXPECT_EQ(out.note, -7);
    EXPECT_TRUE((BinaryPayload{bytes, 8}.readExact(out)));
    EXPECT_EQ(out.note, 60);
    EXPECT_EQ(out.strip, 3);
}

// Each helper creates a message through the host context, puts the value under the command's name,
// tags it with its own carrier id (binary, int or float) and returns the peer's answer.
TEST(MessageHelpersTest, SendCopiesThePayloadAndAnswersThePeersResult) {
    vst3host::HostContext context;
    MessageSpy peer;

    std::vector<uint8_t> payload{1, 2, 3, 4};
    EXPECT_EQ(sendBinaryMessage(&peer, context.unknown(), command::kAudioData, payload.data(), 4), kResultOk);
    payload.assign(4, 9);  // the message kept its own copy
    ASSERT_EQ(peer.messages.size(), 1u);
    EXPECT_EQ(peer.messages[0].id, carrier::kBinary);
    EXPECT_EQ(peer.messages[0].bytes, (std::vector<uint8_t>{1, 2, 3, 4}));

    // A null pointer with size 0 is accepted as an empty payload, unlike a null pointer with a
    // nonzero size, which the next test refuses.
    EXPECT_EQ(sendBinaryMessage(&peer, context.unknown(), command::kAudioData, nullptr, 0), kResultOk)
        << "an empty payload is a payload";
    EXPECT_TRUE(peer.messages.back().bytes.empty());

    EXPECT_EQ(sendIntMessage(&peer, context.unknown(), command::kHostPlaying, -5), kResultOk);
    EXPECT_EQ(peer.messages.back().id, carrier::kInt);
    EXPECT_EQ(peer.messages.back().intValue, -5);
    EXPECT_EQ(sendFloatMessage(&peer, context.unknown(), command::kPlayHead, 0.25), kResultOk);
    EXPECT_EQ(peer.messages.back().id, carrier::kFloat);
    EXPECT_EQ(peer.messages.back().floatValue, 0.25);

    // The processor answers kResultFalse to a command it does not know.
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    // The real processor answers an unknown command with kResultFalse and a known one with
    // kResultOk; the one-byte payload here is a 9, left from the overwrite above.
    EXPECT_EQ(sendIntMessage(host.processorConnection(), host.context.unknown(), "nosuchcommand", 1), kResultFalse);
    EXPECT_EQ(sendBinaryMessage(host.processorConnection(), host.context.unknown(), command::kNeedUpdateDisplay,
                                payload.data(), 1),
              kResultOk);
}

// Without a peer or a host context the helpers return kResultFalse, and a null pointer with a
// nonzero size returns kInvalidArgument; in every case nothing reaches the peer.
TEST(MessageHelpersTest, NothingIsSentWithoutPeerOrMessageFactory) {
    vst3host::HostContext context;
    MessageSpy peer;
    const uint8_t byte = 0;
    EXPECT_EQ(sendBinaryMessage(nullptr, context.unknown(), command::kAudioData, &byte, 1), kResultFalse);
    EXPECT_EQ(sendIntMessage(&peer, nullptr, command::kHostPlaying, 1), kResultFalse);
    EXPECT_EQ(sendFloatMessage(&peer, nullptr, command::kPlayHead, 1.0), kResultFalse);
    EXPECT_EQ(sendBinaryMessage(&peer, context.unknown(), command::kAudioData, nullptr, 3), kInvalidArgument);
    EXPECT_TRUE(peer.messages.empty());
    EXPECT_EQ(createMessage(nullptr, carrier::kInt), nullptr);
}

// The readers check both the attribute's name and its type: an int is not read as a float or as
// binary, a missing name fails, and a null message fails.
TEST(MessageHelpersTest, ReadsOnlyAttributesOfTheRightNameAndType) {
    vst3host::HostContext context;
    auto message = context.createMessage(carrier::kInt);
    // Bit 32 is set above a low word of all ones, so lowInt32 keeps only 0xFFFFFFFF, which as a
    // signed 32-bit value is -1, and the high bit is lost.
    message->getAttributes()->setInt(command::kPlaySound, (int64_t(1) << 32) | 0xFFFFFFFF);
    message->getAttributes()->setFloat(command::kPlayHead, 0.5);

    EXPECT_TRUE(isCarrier(message, carrier::kInt));
    EXPECT_FALSE(isCarrier(message, carrier::kBinary));
    EXPECT_FALSE(isCarrier(nullptr, carrier::kInt));

    int64_t value = 0;
    ASSERT_TRUE(readInt(message, command::kPlaySound, value));
    EXPECT_EQ(lowInt32(value), -1) << "strips travel in the low 32 bits";
    EXPECT_FALSE(readInt(message, command::kStopSound, value));
    double number = 0.0;
    EXPECT_FALSE(readFloat(message, command::kPlaySound, number)) << "an int is no float";
    EXPECT_TRUE(readFloat(message, command::kPlayHead, number));
    BinaryPayload payload;
    EXPECT_FALSE(readBinary(message, command::kPlaySound, payload));
    EXPECT_FALSE(readBinary(nullptr, command::kPlaySound, payload));
}

}  // namespace
}  // namespace skinthunder::plugintest
