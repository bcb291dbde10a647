/*
 * Reads a Standard MIDI File's bytes into channel messages timed in seconds, and writes such
 * messages back out as a one-track file. A bounds-checked Reader walks the header and each chunk,
 * and every MTrk chunk gets its own Reader over just its bytes. parseTrack appends tick-stamped
 * messages and tempo changes to shared lists, numbered by one counter across all tracks. Both
 * lists are then sorted by tick, and one pass turns ticks into seconds, applying each tempo change
 * before any message at or after its tick. makeMidiFile runs the other way at a fixed tick rate.
 */
#include "tools/vst2host/MidiFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace skinthunder::vst2host {
namespace {

constexpr uint32_t kDefaultMicrosecondsPerQuarter = 500000;  // 120 BPM

// A cursor over a byte range: every read checks the range first and returns false instead of
// reading past the end, in which case the output value may be only partly built.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool atEnd() const { return position >= size; }
    size_t remaining() const { return size - position; }
    size_t tell() const { return position; }

    bool byte(uint8_t& value) {
        if (position >= size)
            return false;
        value = data[position++];
        return true;
    }
    bool peek(uint8_t& value) const {
        if (position >= size)
            return false;
        value = data[position];
        return true;
    }
    // Reads `bytes` bytes, most significant first: 0x01 0xE0 gives (1 << 8) | 0xE0 = 480.
    bool bigEndian(int bytes, uint32_t& value) {
        value = 0;
        for (int i = 0; i < bytes; ++i) {
            uint8_t b = 0;
            if (!byte(b))
                return false;
            value = (value << 8) | b;
        }
        return true;
    }
    // A variable-length quantity: at most four bytes.
    bool variable(uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!byte(b))
                return false;
            // Seven bits per byte, and a set high bit means more bytes follow: 0x81 0x00 gives 1,
            // then (1 << 7) | 0 = 128. A fourth byte whose high bit is still set ends the loop and
            // is rejected.
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }
    bool skip(size_t count) {
        if (count > remaining())
            return false;
        position += count;
        return true;
    }
    // Compares four bytes with `expected` and does not move on a mismatch, so the caller can still
    // skip that chunk's id.
    bool tag(const char* expected) {
        if (remaining() < 4 || !std::equal(expected, expected + 4, data + position))
            return false;
        position += 4;
        return true;
    }
    const uint8_t* here() const { return data + position; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// A channel message at its tick; `order` is its place in the file across all tracks, which keeps
// file order among messages on the same tick.
struct TickEvent {
    uint64_t tick;
    size_t order;
    uint8_t bytes[3];
};

struct TempoChange {
    uint64_t tick;
    size_t order;
    uint32_t microsecondsPerQuarter;
};

bool fail(std::string& error, const std::string& reason) {
    error = "MIDI file: " + reason;
    return false;
}

// The Reader is taken by value, so it covers only this chunk's bytes and the caller's position is
// unchanged. `running` holds running status: a data byte where a status is expected reuses the
// previous channel status.
bool parseTrack(Reader track, std::vector<TickEvent>& events, std::vector<TempoChange>& tempos, size_t& order,
                std::string& error) {
    uint64_t tick = 0;
    uint8_t running = 0;
    while (!track.atEnd()) {
        uint32_t delta = 0;
        if (!track.variable(delta))
            return fail(error, "bad delta time");
        tick += delta;
        uint8_t status = 0;
        if (!track.peek(status))
            return fail(error, "event missing");
        // A status byte is consumed; a data byte is left in place to be read as the first data
        // byte of the repeated status.
        if (status & 0x80)
            track.skip(1);
        else if (running)
            status = running;
        else
            return fail(error, "data byte without a status");

        if (status == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            // A meta event is a type, a length, then `length` bytes, all of which must lie inside
            // the chunk.
            if (!track.byte(type) || !track.variable(length) || length > track.remaining())
                return fail(error, "bad meta event");
            // A tempo event (type 0x51) holds three bytes of microseconds per quarter note, read
            // in place before the bytes are skipped.
            if (type == 0x51 && length == 3) {
                const uint8_t* p = track.here();
                const uint32_t tempo = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                if (tempo == 0)
                    return fail(error, "tempo of zero");
                tempos.push_back({tick, order++, tempo});
            }
            track.skip(length);
            // End of track (0x2F) stops this track even when bytes remain after it.
            if (type == 0x2F)
                return true;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!track.variable(length) || !track.skip(length))
                return fail(error, "bad system-exclusive event");
            // System-exclusive data is skipped and cancels running status, so a data byte that
            // follows without a status fails.
            running = 0;
            continue;
        }
        // 0xFF, 0xF0 and 0xF7 are handled above, so this rejects every other system status.
        if (status > 0xF0)
            return fail(error, "system message inside a track");

        running = status;
        const uint8_t kind = status & 0xF0;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the other channel
        // messages carry two, each at most 127.
        const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        TickEvent event{tick, order++, {status, 0, 0}};
        for (int i = 0; i < dataBytes; ++i) {
            uint8_t b = 0;
            if (!track.byte(b) || b > 127)
                return fail(error, "bad data byte");
            event.bytes[1 + i] = b;
        }
        events.push_back(event);
    }
    return true;
}

}  // namespace

bool parseMidiFile(const std::vector<uint8_t>& bytes, std::vector<MidiFileEvent>& events, std::string& error) {
    events.clear();
    Reader file(bytes.data(), bytes.size());
    uint32_t headerLength = 0, format = 0, trackCount = 0, division = 0;
    // The header must be at least six bytes long; any extra header bytes are skipped.
    if (!file.tag("MThd") || !file.bigEndian(4, headerLength) || headerLength < 6 || !file.bigEndian(2, format) ||
        !file.bigEndian(2, trackCount) || !file.bigEndian(2, division) || !file.skip(headerLength - 6))
        return fail(error, "no MThd header");
    if (format > 1)
        return fail(error, "only formats 0 and 1 are played");
    if (division == 0)
        return fail(error, "zero time division");

    std::vector<TickEvent> tickEvents;
    std::vector<TempoChange> tempos;
    size_t order = 0;
    uint32_t tracksRead = 0;
    // Stops after the header's track count, so data beyond that many tracks is never read.
    while (tracksRead < trackCount && !file.atEnd()) {
        uint32_t length = 0;
        const bool isTrack = file.tag("MTrk");
        // A chunk of another kind: the failed tag left its id unread, so the id is skipped here
        // and its length is read as for a track.
        if (!isTrack && !file.skip(4))
            return fail(error, "truncated chunk");
        if (!file.bigEndian(4, length) || length > file.remaining())
            return fail(error, "chunk longer than the file");
        if (isTrack) {
            if (!parseTrack(Reader(file.here(), length), tickEvents, tempos, order, error))
                return false;
            ++tracksRead;
        }
        // parseTrack worked on a copy, so the file cursor still sits at the chunk's data and moves
        // past it here.
        file.skip(length);
    }
    if (tracksRead < trackCount)
        return fail(error, "fewer tracks than the header says");

    // Tracks were appended one after another, so sorting by tick with file order breaking ties
    // merges them: on equal ticks, track 0's messages come before track 1's.
    std::stable_sort(tickEvents.begin(), tickEvents.end(), [](const TickEvent& a, const TickEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::stable_sort(tempos.begin(), tempos.end(), [](const TempoChange& a, const TempoChange& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    // Seconds per tick: fixed for SMPTE divisions, otherwise from the tempo in force.
    const bool smpte = (division & 0x8000) != 0;
    double smpteSecondsPerTick = 0.0;
    if (smpte) {
        // The high byte is a negative frame rate in two's complement and the low byte is ticks per
        // frame. For division 0xE728 the high byte 0xE7 is -25, giving 25 frames of 40 ticks, so
        // one tick is 1/1000 s.
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if (framesPerSecond <= 0 || ticksPerFrame <= 0)
            return fail(error, "bad SMPTE division");
        smpteSecondsPerTick = 1.0 / (framesPerSecond * ticksPerFrame);
    }
    double seconds = 0.0;
    uint64_t lastTick = 0;
    uint32_t tempo = kDefaultMicrosecondsPerQuarter;
    size_t nextTempo = 0;
    // Adds the ticks since the last point at the current rate: with 500000 microseconds per
    // quarter and division 480, 960 ticks add 1 second.
    const auto advanceTo = [&](uint64_t tick) {
        const double perTick = smpte ? smpteSecondsPerTick : tempo * 1e-6 / division;
        seconds += static_cast<double>(tick - lastTick) * perTick;
        lastTick = tick;
    };
    events.reserve(tickEvents.size());
    for (const TickEvent& event : tickEvents) {
        // Each tempo change at or before the message's tick is applied only after advancing to its
        // own tick, so earlier ticks keep the old rate. At division 480, a change to 250000 at
        // tick 480 puts a message at tick 960 at 0.5 + 0.25 = 0.75 s.
        while (nextTempo < tempos.size() && tempos[nextTempo].tick <= event.tick) {
            advanceTo(tempos[nextTempo].tick);
            tempo = tempos[nextTempo].microsecondsPerQuarter;
            ++nextTempo;
        }
        advanceTo(event.tick);
        events.push_back({seconds, {event.bytes[0], event.bytes[1], event.bytes[2]}});
    }
    return true;
}

bool readMidiFile(const std::string& path, std::vector<MidiFileEvent>& events, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(error, "cannot open " + path);
    // Reads the whole file into memory; the extra parentheses make this line a variable definition
    // rather than a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseMidiFile(bytes, events, error);
}

std::vector<uint8_t> makeMidiFile(const std::vector<MidiFileEvent>& events) {
    constexpr uint32_t kTicksPerQuarter = 960;
    // At 960 ticks per quarter and 120 quarters per minute, one second is 1920 ticks, so an event
    // at 0.5 s lands on tick 960.
    constexpr double kTicksPerSecond = kTicksPerQuarter * 2.0;  // 120 BPM
    std::vector<uint8_t> track;
    // Writes a variable-length quantity most significant group first, with the high bit set on all
    // but the last byte: 200 becomes groups 0x48 and 0x01, written as 0x81 0x48.
    const auto variable = [&](uint32_t value) {
        uint8_t groups[4];
        int count = 0;
        do {
            groups[count++] = value & 0x7F;
            value >>= 7;
        } while (value && count < 4);
        for (int i = count - 1; i >= 0; --i)
            track.push_back(static_cast<uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
    };
    uint64_t lastTick = 0;
    for (const MidiFileEvent& event : events) {
        // Negative times count as zero. An event earlier than the one before it gets delta 0, and
        // lastTick keeps the larger value, so the written times never go backwards.
        const auto tick = static_cast<uint64_t>(std::llround(std::max(0.0, event.seconds) * kTicksPerSecond));
        variable(static_cast<uint32_t>(tick > lastTick ? tick - lastTick : 0));
        lastTick = std::max(lastTick, tick);
        const uint8_t kind = event.bytes[0] & 0xF0;
        const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        // Writes the status plus one or two data bytes, chosen by the same rule the reader uses.
        for (int i = 0; i <= dataBytes; ++i)
            track.push_back(event.bytes[i]);
    }
    // Delta 0, then the end-of-track meta event with no data.
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    // Header of length 6, format 0, one track, then 960 ticks per quarter as two big-endian bytes
    // (0x03, 0xC0).
    std::vector<uint8_t> file{
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kTicksPerQuarter >> 8, kTicksPerQuarter & 0xFF};
    const auto length = static_cast<uint32_t>(track.size());
    // The track chunk's length as four big-endian bytes.
    file.insert(file.end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                             static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace skinthunder::vst2host
