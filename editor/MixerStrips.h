#pragma once

// The mixer of the editor's window: the four row labels at its left and one strip container
// per strip (name button, volume, tune and pan knobs, RND button, random toggle, scope, output
// menu, pad, load button, previous and next sample arrows, MUTE and SOLO).
namespace skinthunder {

struct WindowBuild;

// Adds the row labels and the mixer (32, 220, 896, 596) to the main container.
void buildMixerStrips(WindowBuild& build);

// The mixer's layout: strip s's container lies at (54 s, 0, 54 s + 54, 376) in the mixer.
inline constexpr double kMixerLeft = 32;
inline constexpr double kMixerTop = 220;
inline constexpr double kMixerRight = 896;
inline constexpr double kMixerBottom = 596;
inline constexpr double kMixerStripWidth = 54;

}  // namespace skinthunder
