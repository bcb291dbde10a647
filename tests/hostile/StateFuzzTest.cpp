// States a damaged project or a hostile host hands the processor: every kind of truncation,
// byte flips where the chunk's structure lies, hostile values in every field, and streams
// that read short, fail, or lie about their size. A refused state changes nothing; an
// accepted one leaves a plug-in whose state reads back whole and whose audio is numbers.

#include "tests/hostile/HostileSupport.h"

#include "pluginterfaces/base/ibstream.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace skinthunder::hostile {
namespace {

using namespace Steinberg;
using plugintest::PluginHost;

// Where the fields of a chunk lie, found by walking it as its layout is written down.
struct Layout {
    // Offsets of the version at 0 and the parameter count at 8.
    std::vector<size_t> int64s;   // version, count
    std::vector<size_t> doubles;  // parameter values
    std::vector<size_t> int32s;   // frames, channels, rates, text lengths, random flags, note table
    // Every byte offset inside an int64 or int32 field, where flips damage the layout rather than
    // a value.
    std::vector<size_t> structure;

    // The chunk must be well formed, as the fixture's own state is. The parameter count is read
    // from the chunk itself, and the doubles follow from offset 16.
    static Layout of(const std::vector<char>& chunk) {
        Layout layout;
        layout.int64s = {0, 8};
        int64_t count = 0;
        std::memcpy(&count, chunk.data() + 8, 8);
        size_t at = 16;
        for (int64_t id = 0; id < count; ++id, at += 8)
            layout.doubles.push_back(at);
        const auto int32At = [&](size_t where) {
            int32_t value = 0;
            std::memcpy(&value, chunk.data() + where, 4);
            return value;
        };
        // A strip with zero frames has only its frame count. Any other strip adds two int32 fields
        // and frames times channels floats; 100 stereo frames skip 8 + 4 * 100 * 2 = 808 bytes.
        for (int s = 0; s < 16; ++s) {
            const int32_t frames = int32At(at);
            layout.int32s.push_back(at);
            at += 4;
            if (frames == 0)
                continue;
            const int32_t channels = int32At(at);
            layout.int32s.push_back(at);
            layout.int32s.push_back(at + 4);
            at += 8 + 4 * static_cast<size_t>(frames) * static_cast<size_t>(channels);
        }
        // A text is an int32 length followed by that many bytes; only the length is a field to
        // damage.
        const auto text = [&] {
            layout.int32s.push_back(at);
            at += 4 + static_cast<size_t>(int32At(at));
        };
        text();
        for (int k = 0; k < 32; ++k)
            text();  // paths, folders
        // Sixteen int32 flags, one per strip.
        for (int s = 0; s < 16; ++s, at += 4)
            layout.int32s.push_back(at);
        for (int k = 0; k < 33; ++k)
            text();  // names, colours, left colour
        // The note table is read up to 128 entries, stopping where the chunk ends.
        for (int n = 0; n < 128 && at + 4 <= chunk.size(); ++n, at += 4)
            layout.int32s.push_back(at);
        // Each field offset is expanded into its bytes: 8 for an int64, 4 for an int32.
        for (size_t p : layout.int64s)
            for (size_t b = 0; b < 8; ++b)
                layout.structure.push_back(p + b);
        for (size_t p : layout.int32s)
            for (size_t b = 0; b < 4; ++b)
                layout.structure.push_back(p + b);
        return layout;
    }
};

// Copies the bytes into an in-memory stream and hands it to the component's setState, as a host
// restoring a project does.
tresult setStateFrom(PluginHost& host, const std::vector<char>& bytes) {
    MemoryStream stream;
    int32 written = 0;
    stream.write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    return host.instance->component()->setState(&stream);
}

// A plug-in with a stereo sample, a folder, texts and a pattern, so that its state has
// something in every field.
struct StateHost {
    // paths uses host.dataHome, so host must be declared before paths, as it is: members are
    // constructed in declaration order.
    StateHost() : paths(host.dataHome.dataHome() + "/hostile") {
        EXPECT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
        EXPECT_EQ(host.sendText(command::kImportCustomWav, StripTextRecord{2, 1, paths.goodSound()}), kResultOk);
        host.sendText(command::kChangeStripName, StripTextRecord{0, 0, "Kick"});
        host.sendText(command::kChangeStripColor, StripTextRecord{3, 0, "#ff8000ff"});
        host.sendText(command::kChangeLeftColor, StripTextRecord{0, 0, "#203040ff"});
        host.tick();
        // The reference chunk every round of the fuzz test damages a copy of.
        original = host.state();
    }

    PluginHost host;
    HostilePaths paths;
    std::vector<char> original;
};

TEST(HostileState, DamagedStatesAreRefusedWithoutAChangeOrTakenWhole) {
    SCOPED_TRACE("SKINTHUNDER_HOSTILE_SEED=" + std::to_string(seed()));
    StateHost fixture;
    PluginHost& host = fixture.host;
    const std::vector<char>& original = fixture.original;
    ASSERT_FALSE(original.empty());
    // Computed once from the undamaged chunk; every round's damage aims at these offsets.
    const Layout layout = Layout::of(original);
    Random random(seed());

    int accepted = 0;
    int refused = 0;
    // The state a refusal must leave untouched. After each acceptance it is re-read from the
    // plug-in rather than set to original, so the comparison is against the plug-in's own output.
    std::vector<char> before = original;
    const int total = rounds(400);
    for (int round = 0; round < total; ++round) {
        std::vector<char> bytes = original;
        std::string what;
        switch (random.below(5)) {
            case 0: {  // truncation
                // Always shorter than the whole chunk, down to empty.
                bytes.resize(random.below(bytes.size()));
                what = "cut to " + std::to_string(bytes.size());
                break;
            }
            case 1: {  // flips, mostly where the structure lies
                for (size_t n = 1 + random.below(4); n > 0; --n) {
                    // Each flip toggles a single bit, mostly inside a structure field. Several
                    // flips may hit the same byte and undo each other.
                    const size_t at = random.chance(4) ? random.below(bytes.size()) : random.of(layout.structure);
                    bytes[at] = static_cast<char>(bytes[at] ^ static_cast<char>(1u << random.below(8)));
                }
                what = "flips";
                break;
            }
            case 2: {  // a hostile integer in an integer field
                // A full 64-bit value goes into the version or count; for an int32 field it is
                // truncated to its low 32 bits.
                const int64_t value = random.of(hostileIntegers());
                if (random.chance(4)) {
                    const size_t at = random.of(layout.int64s);
                    std::memcpy(bytes.data() + at, &value, 8);
                    what = "int64 at " + std::to_string(at) + " = " + std::to_string(value);
                } else {
                    const size_t at = random.of(layout.int32s);
                    const auto narrow = static_cast<int32_t>(value);
                    std::memcpy(bytes.data() + at, &narrow, 4);
                    what = "int32 at " + std::to_string(at) + " = " + std::to_string(narrow);
                }
                break;
            }
            case 3: {  // hostile parameter values
                for (size_t n = 1 + random.below(8); n > 0; --n) {
                    const double value = random.of(hostileDoubles());
                    // Several values may land on the same parameter, the last one winning.
                    std::memcpy(bytes.data() + random.of(layout.doubles), &value, 8);
                }
                what = "parameter values";
                break;
            }
            default: {  // garbage after a whole chunk, or garbage alone
                // One to 4096 random bytes, either after the whole chunk or as the whole input.
                const std::vector<uint8_t> garbage = random.bytes(1 + random.below(4096));
                if (random.chance(2))
                    bytes.clear();
                bytes.insert(bytes.end(), garbage.begin(), garbage.end());
                what = "garbage";
                break;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": " + what);
        // Either way in: the host's state call, or the editor's preset load.
        const bool viaHost = random.chance(2);
        const tresult result =
            viaHost ? setStateFrom(host, bytes) : host.sendBinary(command::kLoadPreset, bytes.data(), bytes.size());
        // A refused state must leave the plug-in's state byte for byte as it was.
        if (result != kResultOk) {
            ++refused;
            ASSERT_EQ(host.state(), before) << "a refused state changed something";
            continue;
        }
        ++accepted;
        ASSERT_TRUE(expectHealthy(host, what));
        // Reloading the original resets every accepted round, so the next round's damage starts
        // from the same plug-in.
        ASSERT_EQ(setStateFrom(host, original), kResultOk);
        before = host.state();
    }
    // Both outcomes must occur, so the test exercises both the refusal path and the acceptance
    // path.
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
    RecordProperty("accepted", accepted);
    RecordProperty("refused", refused);
    EXPECT_FALSE(fixture.paths.aReaderWasHeld());
}

// A stream a host implements badly: it reads a few bytes at a time, fails part-way, reads
// nothing while answering success, reports more than it read, or cannot tell its size.
class HostileStream final : public IBStream {
public:
    // Each kind is one way a host's stream misbehaves; read and seek check it on every call.
    enum class Kind {
        ShortReads,
        FailsAfter,
        ReadsNothing,
        ReadsTooMuch,
        SizeUnknown,
        SizeHuge,
        SizeNegative,
        NoRewind
    };

    HostileStream(std::vector<char> data, Kind behaviour) : bytes(std::move(data)), kind(behaviour) {}

    // n is bounded by the bytes left and never negative. ShortReads caps it at 7. FailsAfter
    // returns kResultFalse once a read would pass half the data; for 100 bytes, a read that would
    // go beyond byte 50 fails. ReadsNothing copies nothing yet answers success.
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        int32 n = std::max(0, std::min<int32>(numBytes, static_cast<int32>(bytes.size()) - position));
        if (kind == Kind::ShortReads)
            n = std::min(n, 7);
        if (kind == Kind::FailsAfter && position + n > static_cast<int32>(bytes.size() / 2))
            return kResultFalse;
        if (kind == Kind::ReadsNothing)
            n = 0;
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
        position += n;
        // ReadsTooMuch copies n bytes but reports n + 1000.
        if (numBytesRead)
            *numBytesRead = kind == Kind::ReadsTooMuch ? n + 1000 : n;
        return kResultOk;
    }
    // Refuses every write, so getState has nowhere to put its bytes.
    tresult PLUGIN_API write(void*, int32, int32* numBytesWritten) override {
        if (numBytesWritten)
            *numBytesWritten = 0;
        return kResultFalse;
    }
    // The real position is clamped to the data, but result reports the unclamped target. With
    // SizeHuge, a seek to the end lands at the data's end while claiming INT64_MAX.
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override {
        int64 target = mode == kIBSeekSet ? pos : mode == kIBSeekCur ? position + pos : int64(bytes.size()) + pos;
        if (mode == kIBSeekEnd) {
            if (kind == Kind::SizeUnknown)
                return kResultFalse;
            if (kind == Kind::SizeHuge)
                target = std::numeric_limits<int64>::max();
            if (kind == Kind::SizeNegative)
                target = -100;
        }
        // NoRewind answers a seek back to the start with success and its current position, but
        // does not move.
        if (mode == kIBSeekSet && kind == Kind::NoRewind && pos == 0 && position != 0) {
            if (result)
                *result = position;
            return kResultOk;  // claims success, stays where it was
        }
        position = static_cast<int32>(std::clamp<int64>(target, 0, static_cast<int64>(bytes.size())));
        if (result)
            *result = target;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override {
        if (pos)
            *pos = position;
        return kResultOk;
    }
    // Offers no interfaces. addRef and release count nothing, as every stream here lives on the
    // stack.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<char> bytes;
    Kind kind;
    int32 position = 0;
};

TEST(HostileState, StreamsThatReadShortFailOrLieNeverHarmThePlugin) {
    StateHost fixture;
    PluginHost& host = fixture.host;
    std::vector<char> changed = fixture.original;
    const double volume = 0.375;
    // Offset 16 holds the first parameter's double, the first value Layout records. The fixture
    // leaves that parameter at 1.0.
    std::memcpy(changed.data() + 16, &volume, 8);

    using Kind = HostileStream::Kind;
    struct Case {
        const char* name;
        Kind kind;
        bool accepted;
    };
    // Only ShortReads delivers every byte, just in small pieces; every other kind must be refused.
    const Case cases[] = {
        {"a few bytes per read", Kind::ShortReads, true},
        {"fails half-way", Kind::FailsAfter, false},
        {"reads nothing and answers success", Kind::ReadsNothing, false},
        {"reports more than it read", Kind::ReadsTooMuch, false},
        {"cannot tell its size", Kind::SizeUnknown, false},
        {"claims the largest size there is", Kind::SizeHuge, false},
        {"claims a negative size", Kind::SizeNegative, false},
        {"cannot go back to its start", Kind::NoRewind, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the original, so an accepted case cannot carry its volume into the
        // next.
        ASSERT_EQ(setStateFrom(host, fixture.original), kResultOk);
        HostileStream stream(changed, c.kind);
        EXPECT_EQ(host.instance->component()->setState(&stream) == kResultOk, c.accepted);
        // A refused stream must leave parameter 0 at the original's 1.0.
        EXPECT_EQ(PluginHost::parameterInState(host.state(), 0), c.accepted ? volume : 1.0);
        ASSERT_TRUE(expectHealthy(host, c.name));
    }
    // A stream that takes nothing: the state is not saved, and nothing else happens.
    HostileStream full({}, Kind::ShortReads);
    EXPECT_NE(host.instance->component()->getState(&full), kResultOk);
    ASSERT_TRUE(expectHealthy(host, "a full stream"));
}

}  // namespace
}  // namespace skinthunder::hostile
