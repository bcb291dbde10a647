// The host's MIDI file reader: times through the tempo map, the file's forms, and every way a
// file can be broken.

#include "tools/vst2host/MidiFile.h"
#include "tools/vst2host/Render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace skinthunder::vst2host;

using Bytes = std::vector<uint8_t>;

// An MThd chunk of 14 bytes: length 6, then format, track count and division, each as 16 bits
// big-endian.
Bytes header(uint16_t format, uint16_t tracks, uint16_t division) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            static_cast<uint8_t>(format >> 8),
            static_cast<uint8_t>(format),
            static_cast<uint8_t>(tracks >> 8),
            static_cast<uint8_t>(tracks),
            static_cast<uint8_t>(division >> 8),
            static_cast<uint8_t>(division)};
}

// An MTrk chunk whose 32-bit big-endian length counts the raw event bytes; delta times must
// already be in events, and no end-of-track is added.
Bytes track(const Bytes& events) {
    const auto n = static_cast<uint32_t>(events.size());
    Bytes result{'M',
                 'T',
                 'r',
                 'k',
                 static_cast<uint8_t>(n >> 24),
                 static_cast<uint8_t>(n >> 16),
                 static_cast<uint8_t>(n >> 8),
                 static_cast<uint8_t>(n)};
    result.insert(result.end(), events.begin(), events.end());
    return result;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes result;
    for (const Bytes& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

TEST(MidiFileTest, WrittenEventsReadBackAtTheirTimes) {
    // Two events share 0.5 s and must come back in written order; only the first two bytes are
    // compared, since the program change 0xC2 has a single data byte.
    const std::vector<MidiFileEvent> written{{0.0, {0x90, 36, 100}},
                                             {0.5, {0x80, 36, 0}},
                                             {0.5, {0x91, 38, 90}},
                                             {1.25, {0xC2, 5, 0}},
                                             {3.0, {0x81, 38, 0}}};
    std::vector<MidiFileEvent> read;
    std::string error;
    ASSERT_TRUE(parseMidiFile(makeMidiFile(written), read, error)) << error;
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(read[i].seconds, written[i].seconds);
        EXPECT_EQ(read[i].bytes[0], written[i].bytes[0]);
        EXPECT_EQ(read[i].bytes[1], written[i].bytes[1]);
    }
    // At 44100 Hz the frames are the seconds times the rate.
    const std::vector<TimedMidi> frames = toFrames(read, 44100.0);
    EXPECT_EQ(frames[1].frame, 22050);
    EXPECT_EQ(frames[3].frame, 55125);
}

// Format 1: the tempo track changes 120 to 60 BPM at beat 2; events of the second track, with
// running status, fall before and after the change; a system-exclusive message and an unknown
// meta event are skipped.
TEST(MidiFileTest, TheTempoMapOfTheFirstTrackTimesEveryTrack) {
    // The delta 0x83 0x00 is a variable-length number: 3·128 + 0 = 384 ticks, two quarters at 192
    // per quarter, so the tempo change lands at 1 s.
    const Bytes tempoTrack = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 500000 us per quarter
                              0x83, 0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // after 384 ticks: 1000000 us
                              0x00, 0xFF, 0x2F, 0x00};
    // 0x81 0x40 = 128 + 64 = 192 ticks, 0.5 s at 120 BPM; the later 0x83 0x00 reaches tick 576,
    // where 384 ticks at 120 BPM take 1 s and 192 ticks at 60 BPM take another 1 s.
    const Bytes notes = {0x00, 0x90, 60,   100,              // tick 0
                         0x81, 0x40, 62,   100,              // tick 192, running status
                         0x00, 0xF0, 0x02, 0x7E, 0xF7,       // sysex, skipped
                         0x00, 0xFF, 0x01, 0x02, 'h',  'i',  // text, skipped
                         0x83, 0x00, 0x90, 64,   100,        // tick 576: 1 s + 192 ticks at 60 BPM
                         0x00, 0xFF, 0x2F, 0x00};
    std::vector<MidiFileEvent> events;
    std::string error;
    ASSERT_TRUE(parseMidiFile(join({header(1, 2, 192), track(tempoTrack), track(notes)}), events, error)) << error;
    // Only the three note events are returned; the tempo, end-of-track, system-exclusive and text
    // events are not.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_DOUBLE_EQ(events[0].seconds, 0.0);
    EXPECT_DOUBLE_EQ(events[1].seconds, 0.5);
    EXPECT_EQ(events[1].bytes[1], 62);
    EXPECT_DOUBLE_EQ(events[2].seconds, 2.0);
}

TEST(MidiFileTest, SmpteDivisionsCountTicksInFrames) {
    // 25 frames per second, 40 ticks per frame: 1000 ticks per second.
    const uint16_t division = static_cast<uint16_t>((static_cast<uint8_t>(-25) << 8) | 40);
    // 0x87 0x68 = 7·128 + 104 = 1000 ticks, one second.
    const Bytes notes = {0x87, 0x68, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};  // tick 1000
    std::vector<MidiFileEvent> events;
    std::string error;
    ASSERT_TRUE(parseMidiFile(join({header(0, 1, division), track(notes)}), events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].seconds, 1.0);
}

TEST(MidiFileTest, BrokenFilesAreRefusedWithAReason) {
    const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
    // Each case breaks one rule; the five-byte delta has the continuation bit set on four bytes,
    // more than the four bytes a MIDI variable-length number may use.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"no header", track(end)},
        {"format 2", join({header(2, 1, 96), track(end)})},
        {"zero division", join({header(0, 1, 0), track(end)})},
        {"missing track", header(0, 2, 96)},
        {"track longer than the file",
         [] {
             Bytes file = join({header(0, 1, 96), track({0x00, 0x90, 60, 100})});
             // The byte at header size plus 7 is the low byte of the track length, after the
             // 4-byte tag and bytes 4 to 6 of the length; setting it to 0x40 claims 64 bytes where
             // only 4 follow.
             file[header(0, 1, 96).size() + 7] = 0x40;
             return file;
         }()},
        {"delta time of five bytes", join({header(0, 1, 96), track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1})})},
        {"data without a status", join({header(0, 1, 96), track({0x00, 60, 100})})},
        {"data byte over 127", join({header(0, 1, 96), track({0x00, 0x90, 0x80, 100})})},
        {"message cut short", join({header(0, 1, 96), track({0x00, 0x90, 60})})},
        {"meta event past the end", join({header(0, 1, 96), track({0x00, 0xFF, 0x01, 0x10, 'a'})})},
        {"tempo of zero", join({header(0, 1, 96), track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MidiFileEvent> events;
        std::string error;
        EXPECT_FALSE(parseMidiFile(c.file, events, error));
        // Every refusal must also give a reason.
        EXPECT_FALSE(error.empty());
    }
    std::vector<MidiFileEvent> events;
    std::string error;
    // readMidiFile fails as well when the file cannot be opened.
    EXPECT_FALSE(readMidiFile("/nonexistent/file.mid", events, error));
}

}  // namespace
