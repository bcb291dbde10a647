#pragma once

// The mixer's geometry, in the window's base coordinates (932 x 576): where the 16 strips lie
// and where each strip's controls lie in it. Plain numbers and no GUI type, so that the editor,
// which places the controls, and the artwork generator, which paints the wells and windows
// behind them into the background, read the same figures.
namespace skinthunder::mixer {

// A rectangle: left, top, right, bottom.
struct Box {
    double left, top, right, bottom;

    constexpr double width() const {
        return right - left;
    }
    constexpr double height() const {
        return bottom - top;
    }
    constexpr double centreX() const {
        return (left + right) / 2;
    }
    constexpr double centreY() const {
        return (top + bottom) / 2;
    }
    // The box grown by `by` on every side.
    constexpr Box grown(double by) const {
        return {left - by, top - by, right + by, bottom + by};
    }
};

// The mixer: 16 strips side by side; strip s lies at (kStripWidth s, 0, kStripWidth (s + 1),
// height) in it. It runs below the window's bottom edge.
inline constexpr int kStrips = 16;
inline constexpr double kLeft = 32;
inline constexpr double kTop = 220;
inline constexpr double kRight = 896;
inline constexpr double kBottom = 596;
inline constexpr double kStripWidth = 54;
inline constexpr double kStripHeight = kBottom - kTop;
static_assert(kLeft + kStrips * kStripWidth == kRight, "the strips fill the mixer");

// In a strip's coordinates.
inline constexpr Box kHeader{2, 0, 54, 16};  // the name, a button that selects the strip
inline constexpr double kHeaderBandHeight = 16;
inline constexpr Box kVolumeKnob{10, 24, 42, 56};
inline constexpr Box kTuneKnob{10, 66, 42, 98};
inline constexpr Box kPanKnob{10, 110, 42, 142};
inline constexpr Box kRndButton{12, 154, 40, 168};
inline constexpr Box kRandomToggle{20, 174, 34, 188};
inline constexpr Box kRandomFlag{21, 174, 35, 188};
inline constexpr Box kScope{6, 200, 48, 228};
inline constexpr Box kOutputMenu{2, 232, 50, 250};
inline constexpr Box kPad{2, 254, 50, 302};
inline constexpr Box kLoadButton{18, 306, 36, 320};
inline constexpr Box kPreviousSample{4, 298, 16, 330};
inline constexpr Box kNextSample{38, 298, 50, 330};
inline constexpr Box kMute{8, 328, 24, 344};
inline constexpr Box kSolo{28, 328, 44, 344};

// The labels of the rows of volume, tune, pan and RND, left of the mixer, in window
// coordinates.
struct RowLabel {
    const char* text;
    Box box;
};
inline constexpr RowLabel kRowLabels[] = {{"VOL", {0, 250, 30, 270}},
                                          {"TUNE", {0, 292, 30, 312}},
                                          {"PAN", {0, 334, 30, 354}},
                                          {"RND", {0, 372, 30, 392}}};
inline constexpr int kRowLabelCount = sizeof(kRowLabels) / sizeof(kRowLabels[0]);

}  // namespace skinthunder::mixer
