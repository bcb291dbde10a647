#pragma once

// The clicks on momentary controls, each latched until an audio block has taken it, so that a
// completed click takes effect exactly once whatever the host's block timing.
//
// Two kinds of momentary control reach the engine in an audio block:
//  * the pads ("PlaySound" on the press, "StopSound" on the release): every press plays its
//    strip once, in the next block that has not played that strip yet, and its release
//    follows it; presses of several pads, or several presses of one pad, before a block are
//    all played (one per strip and block). A pad keeps at most `kMaxWaitingPresses` presses
//    waiting: a burst beyond them (a host or a script firing presses faster than blocks come)
//    plays its latest presses only, and releases beyond the presses played release nothing;
//  * parameters that act on their press, a value above 0 ("RANDOM!", which the RANDOM KIT
//    button edits in random-button mode): a host that delivers a press and its release in
//    one block would hand the engine the release alone. The press is held for the engine
//    for at least one block and released afterwards. A press reaches the latch from the
//    block's own values (any point above 0), from the native VST2 effect's host values as
//    they arrive, or, for the editor's edits that the host may coalesce with their release,
//    from the editor's link before the host gets them ("pressmomentary"). The host's own
//    copy of such a press is no second press: while held, the host's values are kept
//    aside, and the press is released once the host has delivered its values for the
//    click (or, from a host that delivers nothing, after a second of audio). The release
//    hands the engine the host's value only when that is a release: a host value that still
//    presses, or a state saved or restored while the press is held, never makes a second
//    press of one click.
//
// Threads: the presses and releases of the pads and the latched parameter presses come
// from any one thread at a time (the main thread's command handler, the native VST2 host's
// parameter calls) and are lock-free atomics; everything else runs on the audio thread,
// which never waits, allocates or locks here.

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/EngineLimits.h"

namespace skinthunder {

class SkinthunderSynth;

class MomentaryPresses {
public:
    // Whether a parameter acts on its press only.
    static bool isMomentaryParameter(int32_t id);
    // A value that presses such a parameter.
    static bool isPress(double value) { return value > 0.0; }
    // The presses of one pad that wait for blocks at most; more are a burst, not clicks.
    static constexpr uint32_t kMaxWaitingPresses = 4;

    //--- Any thread
    void pressPad(int32_t strip);
    void releasePad(int32_t strip);
    // A press of a momentary parameter known before the block that carries it.
    void latchParameterPress(int32_t id);

    //--- Audio thread, in block order
    // The host's value of a momentary parameter in this block: its last value, and whether
    // any value of the block pressed it.
    void hostValue(SkinthunderSynth& engine, int32_t id, double last, bool pressedInBlock);
    // After the block's host values and notes: the latched parameter presses and their
    // releases, then one press and one release per pad.
    void takeInto(SkinthunderSynth& engine, int32_t blockFrames);

private:
    struct Pad {
        std::atomic<uint32_t> presses{0};
        std::atomic<uint32_t> releases{0};
        // Audio thread: how many of each the blocks have taken (played, released or dropped),
        // and the presses played whose release has not been taken yet.
        uint32_t pressesTaken = 0;
        uint32_t releasesTaken = 0;
        uint32_t unreleased = 0;
    };
    struct Parameter {
        std::atomic<bool> latched{false};
        // Audio thread.
        bool held = false;          // the engine holds the press
        bool hostCaughtUp = false;  // the host has delivered its values since the press
        bool hostSeen = false;      // a host value arrived in this block
        int32_t heldBlocks = 0;
        double heldFrames = 0;
        double hostLast = 0.0;  // the host's last value, the engine's when the press ends on a release
    };
    static constexpr int32_t kParameterCount = 1;
    static int32_t slotOf(int32_t id);

    void takeParameter(SkinthunderSynth& engine, int32_t id, Parameter& p, int32_t blockFrames);
    void takePad(SkinthunderSynth& engine, int32_t strip, Pad& pad);

    std::array<Pad, kStripCount> pads;
    std::array<Parameter, kParameterCount> parameters;
};

}  // namespace skinthunder
