#pragma once

// The hostile-host harness: the real Skinthunder bundle driven the way a careless host, a
// damaged project and a careless user would drive it. This header holds what its tests share:
// how long a run is and which random sequence it follows, the values and paths a hostile
// caller passes, and the health check every test runs after its hostile steps.
//
// A run's length and sequence come from the environment, so the same program serves the
// bounded run of the normal test command and the long run of scripts/hostile-long.sh:
//   SKINTHUNDER_HOSTILE_SCALE  multiplies every round count (default 1);
//   SKINTHUNDER_HOSTILE_SEED   the random sequence (default fixed; each test prints it, so a
//                              failure replays with the same value).

#include "tests/plugin/PluginTestHost.h"
#include "tests/support/PipeTrap.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace skinthunder::hostile {

// `base` rounds times the scale (sanitizer builds run a quarter of them, at least one).
int rounds(int base);
uint32_t seed();

// A seeded generator with the picks the tests need.
class Random {
public:
    explicit Random(uint32_t seed) : engine(seed) {}

    uint32_t next() { return static_cast<uint32_t>(engine()); }
    // 0 .. n-1 (n > 0).
    size_t below(size_t n) { return static_cast<size_t>(engine() % n); }
    int32_t between(int32_t low, int32_t high) {
        return low + static_cast<int32_t>(below(static_cast<size_t>(int64_t{high} - low + 1)));
    }
    bool chance(int oneIn) { return below(static_cast<size_t>(oneIn)) == 0; }
    double unit() { return static_cast<double>(engine()) / 4294967296.0; }
    template <class T>
    const T& of(const std::vector<T>& values) {
        return values[below(values.size())];
    }
    std::vector<uint8_t> bytes(size_t count);

private:
    std::mt19937 engine;
};

// Numbers a hostile host passes where a normalised value belongs: not-a-number, infinities,
// the extremes of double, denormals, values just outside 0..1 and a few ordinary ones.
const std::vector<double>& hostileDoubles();
// Integers a hostile caller passes where a strip, a note or an index belongs.
const std::vector<int64_t>& hostileIntegers();

// Paths that must never hold, crash or exhaust the plug-in, made under a folder of their
// own: a named pipe (and a link to it), a folder, devices, a link loop, a dangling link, an
// empty file, a truncated and a lying sound file, a sound file with a huge sparse tail, a
// sparse one holding more values than any sound may, an over-long path, a path that is
// not UTF-8, a relative path and the empty path; and a folder that holds one good sound
// beside special entries named "*.wav".
class HostilePaths {
public:
    explicit HostilePaths(const std::string& root);

    const std::vector<std::string>& all() const { return paths; }
    const std::string& goodSound() const { return good; }
    const std::string& specialFolder() const { return folder; }
    // True when a reader waited on one of the pipes (the trap then released it).
    bool aReaderWasHeld() const;

private:
    std::vector<std::string> paths;
    std::string good;
    std::string folder;
    std::vector<std::unique_ptr<test::PipeTrap>> pipes;
};

// The plug-in after hostile steps: its state reads back whole, with every parameter a
// number in 0..1; a few blocks with notes on every strip render only numbers; and timer
// ticks run. Records failures (naming `after`) and answers whether all of it held.
bool expectHealthy(plugintest::PluginHost& host, const std::string& after);

}  // namespace skinthunder::hostile
