// The layer's text and MIDI helpers: what crosses the interface is bounded and checked.

#include "platform/vst2/HostText.h"
#include "platform/vst2/MidiEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// copyText returns how many characters it wrote, not counting the zero. A 16-character text fits a
// 17-byte buffer, loses its last character in 16 bytes, and a capacity of 1 leaves only the zero.
TEST(HostTextTest, CopiesAtMostCapacityMinusOneCharactersAndAlwaysTerminates) {
    struct Case {
        const char* source;
        size_t capacity;
        std::string expected;
    };
    const Case cases[] = {
        {"Default", 32, "Default"},
        {"Err out of range", 17, "Err out of range"},  // exactly fits with its zero
        {"Err out of range", 16, "Err out of rang"},
        {"abc", 1, ""},
        {"", 8, ""},
        {nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        char buffer[40];
        // The 'Z' fill reveals any byte written past the capacity. Building a std::string from the
        // buffer relies on the zero being written within the capacity.
        std::memset(buffer, 'Z', sizeof buffer);
        const size_t written = vst2::copyText(buffer, c.source, c.capacity);
        EXPECT_EQ(written, c.expected.size());
        EXPECT_EQ(std::string(buffer), c.expected);
        // Nothing past the capacity is touched.
        for (size_t k = c.capacity; k < sizeof buffer; ++k)
            EXPECT_EQ(buffer[k], 'Z') << "byte " << k;
    }
    char untouched = 'Z';
    // A capacity of 0 writes nothing at all, not even the terminating zero.
    EXPECT_EQ(vst2::copyText(&untouched, "abc", 0), 0u);
    EXPECT_EQ(untouched, 'Z');
    EXPECT_EQ(vst2::copyText(nullptr, "abc", 8), 0u);
}

TEST(HostTextTest, BoundedLengthLooksNoFurtherThanItsLimit) {
    // No terminator: the length must stop at the limit of 4 without reading a fifth byte.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(vst2::boundedLength(unterminated, 4), 4u);
    EXPECT_EQ(vst2::boundedLength("ab", 10), 2u);
    EXPECT_EQ(vst2::boundedLength(nullptr, 10), 0u);
}

// Builds a MIDI event as a host fills it. The char casts keep values over 127 as their bit
// patterns, so the out-of-range cases reach the reader unchanged.
VstMidiEvent midiEvent(int delta, int status, int data1, int data2) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = delta;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

TEST(MidiEventsTest, OnlyUsableChannelMessagesAreRead) {
    struct Case {
        const char* what;
        VstMidiEvent event;
        bool usable;
    };
    // Valid note-on bytes under a different event type, so only the type can cause the rejection.
    VstMidiEvent sysex = midiEvent(0, 0x90, 60, 100);
    sysex.type = kVstSysExType;
    const Case cases[] = {
        {"note on", midiEvent(5, 0x90, 60, 100), true},
        {"note off on channel 16", midiEvent(0, 0x8F, 127, 0), true},
        {"pitch bend", midiEvent(0, 0xE0, 0, 64), true},
        {"program change with a stray second byte", midiEvent(0, 0xC3, 5, 0xFF), true},
        {"data byte 1 over 127", midiEvent(0, 0x90, 128, 100), false},
        {"data byte 2 over 127", midiEvent(0, 0x90, 60, 200), false},
        {"running-status data without a status", midiEvent(0, 0x40, 60, 100), false},
        {"system message", midiEvent(0, 0xF8, 0, 0), false},
        {"another event type", sysex, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vst2::MidiMessage message{};
        EXPECT_EQ(vst2::readMidiMessage(reinterpret_cast<const VstEvent*>(&c.event), message), c.usable);
    }
    vst2::MidiMessage message{};
    ASSERT_TRUE(vst2::readMidiMessage(reinterpret_cast<const VstEvent*>(&cases[3].event), message));
    // A program change has one data byte. The reader must zero data2 instead of passing on the
    // 0xFF it was given.
    EXPECT_EQ(message.data2, 0) << "the second byte of a one-byte message is not the sender's";
    EXPECT_FALSE(vst2::readMidiMessage(nullptr, message));
}

// A VstEvents list with room for `count` pointers, as hosts build them.
struct EventList {
    // Allocates sizeof(VstEvents) plus one pointer per entry, so the list's trailing events array
    // can be indexed past its declared length, as hosts lay it out.
    explicit EventList(std::vector<VstEvent*> pointers)
        : storage(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*)) {
        list()->numEvents = static_cast<VstInt32>(pointers.size());
        for (size_t i = 0; i < pointers.size(); ++i)
            list()->events[i] = pointers[i];
    }
    VstEvents* list() { return reinterpret_cast<VstEvents*>(storage.data()); }
    std::vector<uint8_t> storage;
};

TEST(MidiEventsTest, ListsSkipNullEntriesAndNegativeCountsAndKeepTheirOrder) {
    VstMidiEvent first = midiEvent(3, 0x90, 36, 90);
    VstMidiEvent bad = midiEvent(4, 0x90, 200, 90);
    VstMidiEvent last = midiEvent(1, 0x80, 36, 0);
    // A null entry and an event with a data byte over 127 sit between two usable events.
    EventList events({reinterpret_cast<VstEvent*>(&first), nullptr, reinterpret_cast<VstEvent*>(&bad),
                      reinterpret_cast<VstEvent*>(&last)});
    std::vector<vst2::MidiMessage> seen;
    vst2::forEachMidiMessage(events.list(), [&](const vst2::MidiMessage& m) { seen.push_back(m); });
    // Only first and last come through, in list order: last has the smaller delta (1) yet is seen
    // second, so the list is not sorted by frame.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].deltaFrames, 3);
    EXPECT_EQ(seen[0].data1, 36);
    EXPECT_EQ(seen[1].status, 0x80);

    // A negative count must be treated as an empty list, never as a large unsigned one.
    events.list()->numEvents = -4;
    size_t calls = 0;
    vst2::forEachMidiMessage(events.list(), [&](const vst2::MidiMessage&) { ++calls; });
    vst2::forEachMidiMessage(nullptr, [&](const vst2::MidiMessage&) { ++calls; });
    EXPECT_EQ(calls, 0u);
}

}  // namespace
