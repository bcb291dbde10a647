#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/reference/ReferenceSession.h"

namespace skinthunder::reference {

// A fixed piece of playing: what the host and the editor do before the first block
// (`setup`) and before each block (`beforeBlock`, given the block's index), for `blocks`
// blocks of Session::kBlockFrames frames. The same scenario gives the same audio from
// the same plug-in binary on every run.
struct Scenario {
    std::string name;
    int blocks = 0;
    std::function<bool(Session&)> setup;
    std::function<void(Session&, int block)> beforeBlock;
};

// The scenarios behind the stored reference figures: the demo beat, 24 voices at several
// pitches read directly and through the resampler, loop and stretch strips, mixing and
// gates, each of the eleven effects with three settings, and every strip with three heavy
// effects.
const std::vector<Scenario>& referenceScenarios();

// Plays a scenario through a fresh instance of the bundle.
bool renderScenario(const std::string& bundle, const Scenario& scenario, RenderedBuses& out, std::string& error);

}  // namespace skinthunder::reference
