/*
 * Provides the shared pieces of the hostile tests: round counts and seeds read from the
 * environment, fixed tables of hostile doubles and integers, a tree of hostile files built on
 * disk, and a health check for the plug-in. rounds() and seed() both read through
 * environmentNumber, so a malformed setting falls back to the default. HostilePaths builds all of
 * its paths in its constructor and owns the pipe traps it makes, so they live as long as the
 * object that reports on them. expectHealthy reads back the component state, renders four blocks
 * when the plug-in is prepared, then ticks the host's timers.
 */
#include "tests/hostile/HostileSupport.h"

#include "engine/EngineLimits.h"
#include "tests/support/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder::hostile {

namespace {

// Unset or empty variables give the fallback, and so does any text strtol does not consume whole
// or any value outside 1..16777215: "3x", "0" and "20000000" all yield the fallback.
int environmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end && *end == '\0' && value > 0 && value < (1L << 24) ? static_cast<int>(value) : fallback;
}

}  // namespace

int rounds(int base) {
    // With SKINTHUNDER_HOSTILE_SCALE=5, a base of 20000 gives 100000 rounds.
    const int scaled = base * environmentNumber("SKINTHUNDER_HOSTILE_SCALE", 1);
#if defined(SKINTHUNDER_SANITIZER_BUILD)
    // A quarter, but never below one: a base of 20000 gives 5000, and a base of 2 gives 2 / 4 = 0
    // and so 1.
    return std::max(1, scaled / 4);
#else
    return scaled;
#endif
}

uint32_t seed() {
    return static_cast<uint32_t>(environmentNumber("SKINTHUNDER_HOSTILE_SEED", 20261214));
}

std::vector<uint8_t> Random::bytes(size_t count) {
    std::vector<uint8_t> out(count);
    // One engine draw per byte, keeping its low 8 bits, so n bytes advance the sequence by n
    // steps.
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(engine());
    return out;
}

const std::vector<double>& hostileDoubles() {
    // Built once on first call; the fixed order keeps the picks of Random::of the same for a given
    // seed.
    static const std::vector<double> values = {
        std::nan(""),
        -std::nan(""),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        3.5e38,
        1e300,
        -1e300,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        -0.0,
        0.0,
        1e-300,
        0.5,
        1.0,
        std::nextafter(1.0, 2.0),
        -std::numeric_limits<double>::epsilon(),
        2.0,
        -1.0,
        255.0,
        1.0 / 11.0,
    };
    return values;
}

const std::vector<int64_t>& hostileIntegers() {
    // Several of these change when narrowed to 32 bits: (1 << 32) | 3 becomes 3, (1 << 32) - 1
    // becomes -1, -(1 << 32) + 5 becomes 5, and the two int64 extremes become 0 and -1.
    static const std::vector<int64_t> values = {
        std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max(),
        std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max(),
        -1,
        0,
        1,
        15,
        16,
        127,
        128,
        (int64_t{1} << 32) | 3,
        (int64_t{1} << 32) - 1,
        -(int64_t{1} << 32) + 5,
    };
    return values;
}

HostilePaths::HostilePaths(const std::string& root) {
    namespace fs = std::filesystem;
    fs::create_directories(root);
    good = root + "/good.wav";
    // The good sound: 300 mono frames that cycle through 0, 0.25, 0.5 and 0.75.
    EXPECT_TRUE(test::writeMonoWav(good, 44100, 300, [](int i) { return 0.25f * static_cast<float>(i % 4); }));

    const auto pipe = [&](const std::string& path) {
        // Each trap is owned by pipes, so aReaderWasHeld can still ask it later; the lambda
        // returns the path so the call can feed paths.push_back.
        pipes.push_back(std::make_unique<test::PipeTrap>(path));
        EXPECT_TRUE(pipes.back()->ok()) << path;
        return path;
    };
    const auto link = [](const std::string& target, const std::string& path) {
        // symlink does not need its target to exist, which makes the loops and the dangling link
        // below possible.
        EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
        return path;
    };

    paths.push_back(pipe(root + "/pipe.wav"));
    paths.push_back(link(root + "/pipe.wav", root + "/pipelink.wav"));
    fs::create_directories(root + "/folder.wav");
    paths.push_back(root + "/folder.wav");
    paths.push_back("/dev/zero");
    paths.push_back("/dev/null");
    paths.push_back("/dev/urandom");
    // loop-a points to loop-b and loop-b back to loop-a; only loop-b is listed, and resolving it
    // never reaches a file.
    link(root + "/loop-b.wav", root + "/loop-a.wav");
    paths.push_back(link(root + "/loop-a.wav", root + "/loop-b.wav"));
    // nowhere.wav is never created, so this link dangles.
    paths.push_back(link(root + "/nowhere.wav", root + "/dangling.wav"));

    paths.push_back(root + "/empty.wav");
    EXPECT_TRUE(test::writeBytes(paths.back(), ""));
    paths.push_back(root + "/truncated.wav");
    EXPECT_TRUE(test::writeBytes(paths.back(), "RIFF\x24\x00\x00\x00WAVEfmt "));

    // A header that claims two billion bytes of data the file does not hold.
    std::string lying;
    {
        std::string header = "RIFF";
        // Appends the value's bytes in host order, which matches WAV's little-endian fields on
        // little-endian hosts.
        const auto put32 = [&](uint32_t v) { header.append(reinterpret_cast<const char*>(&v), 4); };
        const auto put16 = [&](uint16_t v) { header.append(reinterpret_cast<const char*>(&v), 2); };
        put32(0x7FFFFFF0u);
        header += "WAVEfmt ";
        put32(16);
        put16(1);  // PCM
        // Two channels of 16 bits: a byte rate of 44100 × 4 = 176400 and a block align of 4.
        put16(2);
        put32(44100);
        put32(44100 * 4);
        put16(4);
        put16(16);
        header += "data";
        // Declares 0x7FFFFFC0 = 2147483584 data bytes, while only 64 bytes follow.
        put32(0x7FFFFFC0u);
        header += std::string(64, '\x11');
        lying = header;
    }
    paths.push_back(root + "/lying.wav");
    EXPECT_TRUE(test::writeBytes(paths.back(), lying));

    // A sound file whose sparse tail makes it larger than any sound: three gigabytes that
    // take no room on the disk.
    paths.push_back(root + "/huge.wav");
    EXPECT_TRUE(test::writeMonoWav(paths.back(), 44100, 100, [](int) { return 0.5f; }));
    // Extends the 100-frame file to 3 << 30 = 3221225472 bytes; the added length reads as zeros
    // and takes no disk room where holes are supported.
    EXPECT_EQ(::truncate(paths.back().c_str(), static_cast<off_t>(3) << 30), 0);

    // A sound file small enough to be read whose silent, sparse data holds one value more
    // than any sound may: refused before a buffer is made for it.
    paths.push_back(root + "/many.wav");
    {
        // Mono and 16-bit, so each value takes two bytes: one value past kMaxSampleValues needs 2
        // × (kMaxSampleValues + 1) bytes.
        const uint32_t dataBytes = static_cast<uint32_t>(2 * (kMaxSampleValues + 1));
        std::string header = "RIFF";
        const auto put32 = [&](uint32_t v) { header.append(reinterpret_cast<const char*>(&v), 4); };
        const auto put16 = [&](uint16_t v) { header.append(reinterpret_cast<const char*>(&v), 2); };
        // The RIFF size counts everything after it: "WAVE" (4) plus the fmt chunk (8 + 16) plus
        // the data chunk header (8) makes 36, plus the data.
        put32(36 + dataBytes);
        header += "WAVEfmt ";
        put32(16);
        put16(1);  // PCM
        put16(1);
        put32(44100);
        put32(44100 * 2);
        put16(2);
        put16(16);
        header += "data";
        put32(dataBytes);
        EXPECT_TRUE(test::writeBytes(paths.back(), header));
        // The header is 44 bytes long; truncate extends the file with zeros to exactly the size
        // the header declares.
        EXPECT_EQ(::truncate(paths.back().c_str(), static_cast<off_t>(header.size() + dataBytes)), 0);
    }

    // A final component of 5004 characters that is never created.
    paths.push_back(root + "/" + std::string(5000, 'a') + ".wav");
    // Unlike the long name, this non-UTF-8 name is created, holding text that is not a sound.
    paths.push_back(root + "/\xff\xfe\x80 not utf-8.wav");
    EXPECT_TRUE(test::writeBytes(paths.back(), "not a sound"));
    paths.push_back("relative.wav");
    paths.push_back("");

    // A folder whose one good sound sits beside special entries named like sounds.
    folder = root + "/kit";
    // A folder named sub.wav; among the entries made here, one.wav is the only sound file of
    // normal size.
    fs::create_directories(folder + "/sub.wav");
    EXPECT_TRUE(test::writeMonoWav(folder + "/one.wav", 44100, 200, [](int i) { return 0.1f * (i % 3); }));
    pipe(folder + "/pipe.wav");
    link("/dev/zero", folder + "/zero.wav");
    link(folder + "/loop2.wav", folder + "/loop1.wav");
    link(folder + "/loop1.wav", folder + "/loop2.wav");
    EXPECT_TRUE(test::writeMonoWav(folder + "/huge.wav", 44100, 100, [](int) { return 0.5f; }));
    EXPECT_EQ(::truncate((folder + "/huge.wav").c_str(), static_cast<off_t>(3) << 30), 0);
    paths.push_back(folder);
}

bool HostilePaths::aReaderWasHeld() const {
    // True as soon as any trap reports that it released a reader.
    for (const auto& pipe : pipes)
        if (pipe->releasedAReader())
            return true;
    return false;
}

bool expectHealthy(plugintest::PluginHost& host, const std::string& after) {
    SCOPED_TRACE("after " + after);
    bool healthy = true;

    // Failing to get or parse the state ends the check at once, with no rendering and no timer
    // ticks.
    std::vector<char> state;
    if (!host.instance->getComponentState(state)) {
        ADD_FAILURE() << "no state";
        return false;
    }
    plugintest::StateView view;
    if (!plugintest::parseState(std::vector<uint8_t>(state.begin(), state.end()), view)) {
        ADD_FAILURE() << "the state does not read back";
        return false;
    }
    for (size_t id = 0; id < view.parameters.size(); ++id) {
        const double value = view.parameters[id];
        // Written negated, so that NaN, for which both comparisons are false, is reported too.
        if (!(value >= 0.0 && value <= 1.0)) {
            ADD_FAILURE() << "parameter " << id << " holds " << value;
            healthy = false;
        }
    }

    if (host.instance->isPrepared()) {
        auto& instance = *host.instance;
        const int32_t frames = std::min<int32_t>(instance.config().maxBlockSize, 256);
        // Sixteen note-ons, 36 to 51, at frame 0 with full velocity, queued before the first
        // block.
        for (int16_t note = 36; note < 52; ++note)
            instance.inputEvents().addNoteOn(0, note, 1.0f);
        // Four blocks, with the note-offs queued into the fourth; a non-finite sample stops the
        // blocks that remain.
        for (int block = 0; block < 4 && healthy; ++block) {
            if (block == 3)
                for (int16_t note = 36; note < 52; ++note)
                    instance.inputEvents().addNoteOff(0, note);
            if (instance.process(frames) != Steinberg::kResultOk) {
                ADD_FAILURE() << "a block was refused";
                return false;
            }
            for (int32_t bus = 0; bus < instance.outputBusCount() && healthy; ++bus)
                for (int32_t c = 0; c < instance.outputBus(bus).numChannels && healthy; ++c) {
                    const float* samples = instance.outputChannel(bus, c);
                    for (int32_t k = 0; k < frames; ++k)
                        if (!std::isfinite(samples[k])) {
                            ADD_FAILURE()
                                << "bus " << bus << " channel " << c << " frame " << k << " is " << samples[k];
                            healthy = false;
                            break;
                        }
                }
        }
    }
    // Ticks run after any rendering, whether or not the plug-in was prepared.
    host.tick(2);
    return healthy;
}

}  // namespace skinthunder::hostile
