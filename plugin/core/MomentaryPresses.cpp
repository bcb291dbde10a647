#include "plugin/core/MomentaryPresses.h"

#include "engine/ParameterIds.h"
#include "engine/SkinthunderSynth.h"

namespace skinthunder {

namespace {

constexpr int32_t kMomentaryParameters[] = {param::kRandomKit};

// How long a press waits for the host's own values of the click before it is released
// anyway: a host that never delivers the editor's edits must not keep it pressed.
constexpr double kHostEchoSeconds = 1.0;

bool isStripIndex(int32_t strip) {
    return strip >= 0 && strip < kStripCount;
}

// Whether `a` counts more than `b` (counters that wrap).
bool ahead(uint32_t a, uint32_t b) {
    const uint32_t difference = a - b;
    return difference != 0 && difference < 0x80000000u;
}

}  // namespace

int32_t MomentaryPresses::slotOf(int32_t id) {
    for (int32_t slot = 0; slot < kParameterCount; ++slot)
        if (kMomentaryParameters[slot] == id)
            return slot;
    return -1;
}

bool MomentaryPresses::isMomentaryParameter(int32_t id) {
    return slotOf(id) >= 0;
}

void MomentaryPresses::pressPad(int32_t strip) {
    if (isStripIndex(strip))
        pads[static_cast<size_t>(strip)].presses.fetch_add(1, std::memory_order_release);
}

void MomentaryPresses::releasePad(int32_t strip) {
    if (isStripIndex(strip))
        pads[static_cast<size_t>(strip)].releases.fetch_add(1, std::memory_order_release);
}

void MomentaryPresses::latchParameterPress(int32_t id) {
    const int32_t slot = slotOf(id);
    if (slot >= 0)
        parameters[static_cast<size_t>(slot)].latched.store(true, std::memory_order_release);
}

void MomentaryPresses::hostValue(SkinthunderSynth& engine, int32_t id, double last, bool pressedInBlock) {
    const int32_t slot = slotOf(id);
    if (slot < 0) {
        engine.applyParameter(id, last);
        return;
    }
    Parameter& p = parameters[static_cast<size_t>(slot)];
    p.hostSeen = true;
    p.hostLast = last;
    if (p.held) {
        // The host's values of the click being held: the press ends after this block.
        p.hostCaughtUp = true;
        return;
    }
    if (pressedInBlock && !isPress(last)) {
        // Pressed and released within the block: the engine gets the press now and the
        // release in the next block.
        engine.applyParameter(id, 1.0);
        p.held = true;
        p.hostCaughtUp = true;
        p.heldBlocks = 0;
        p.heldFrames = 0;
        return;
    }
    engine.applyParameter(id, last);
}

void MomentaryPresses::takeInto(SkinthunderSynth& engine, int32_t blockFrames) {
    for (int32_t slot = 0; slot < kParameterCount; ++slot)
        takeParameter(engine, kMomentaryParameters[slot], parameters[static_cast<size_t>(slot)], blockFrames);
    for (int32_t strip = 0; strip < kStripCount; ++strip)
        takePad(engine, strip, pads[static_cast<size_t>(strip)]);
}

void MomentaryPresses::takeParameter(SkinthunderSynth& engine, int32_t id, Parameter& p, int32_t blockFrames) {
    // A press the engine has had for a block ends once the host has caught up with it.
    if (p.held && p.heldBlocks >= 1 && (p.hostCaughtUp || p.heldFrames >= kHostEchoSeconds * engine.sampleRate())) {
        p.held = false;
        engine.applyParameter(id, p.hostLast);
    }
    if (p.latched.exchange(false, std::memory_order_acq_rel)) {
        if (!p.held) {
            engine.applyParameter(id, 1.0);
            p.held = true;
            p.heldBlocks = 0;
            p.heldFrames = 0;
        }
        // Values the host delivered in this very block belong to this click.
        p.hostCaughtUp = p.hostSeen;
    }
    if (p.held) {
        ++p.heldBlocks;
        p.heldFrames += blockFrames > 0 ? blockFrames : 0;
    }
    p.hostSeen = false;
}

void MomentaryPresses::takePad(SkinthunderSynth& engine, int32_t strip, Pad& pad) {
    const uint32_t presses = pad.presses.load(std::memory_order_acquire);
    if (ahead(presses, pad.pressesTaken)) {
        ++pad.pressesTaken;
        engine.triggerPad(strip);
    }
    const uint32_t releases = pad.releases.load(std::memory_order_acquire);
    if (!ahead(releases, pad.releasesTaken))
        return;
    if (ahead(pad.pressesTaken, pad.releasesTaken)) {
        // A release follows its own press, never one still waiting.
        ++pad.releasesTaken;
        engine.releasePad(strip);
    } else if (!ahead(presses, pad.pressesTaken)) {
        // Releases without a press (none of the editor's): nothing to release.
        pad.releasesTaken = releases;
    }
}

}  // namespace skinthunder
