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
    // A press the engine has had for a block ends once the host has caught up with it. The
    // engine takes the host's release; while the host still presses, the engine keeps its
    // value (this press, or what a state restored meanwhile set), so that the end of a press
    // is never taken as another one.
    if (p.held && p.heldBlocks >= 1 && (p.hostCaughtUp || p.heldFrames >= kHostEchoSeconds * engine.sampleRate())) {
        p.held = false;
        if (!isPress(p.hostLast))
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
    // The counters only grow, so the differences are what is still to take.
    const uint32_t presses = pad.presses.load(std::memory_order_acquire);
    uint32_t waiting = presses - pad.pressesTaken;
    if (waiting > kMaxWaitingPresses) {
        // A burst: its oldest presses are dropped unheard.
        pad.pressesTaken = presses - kMaxWaitingPresses;
        waiting = kMaxWaitingPresses;
    }
    if (waiting > 0) {
        ++pad.pressesTaken;
        ++pad.unreleased;
        --waiting;
        engine.triggerPad(strip);
    }
    const uint32_t releases = pad.releases.load(std::memory_order_acquire);
    if (releases == pad.releasesTaken)
        return;
    if (pad.unreleased > 0) {
        // A release follows a press that has played, never one still waiting.
        ++pad.releasesTaken;
        --pad.unreleased;
        engine.releasePad(strip);
    } else if (waiting == 0) {
        // Releases without a press (none of the editor's, or those of dropped presses):
        // nothing to release.
        pad.releasesTaken = releases;
    }
}

}  // namespace skinthunder
