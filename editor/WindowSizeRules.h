#pragma once

#include <cstdint>
#include <string_view>

// The editor window's size rules: the base size, zoom, the resize grip's constraint, the host
// names that get special size handling and the knobs' drag range. Plain arithmetic, kept apart
// from the kit so that each rule can be checked on its own.
namespace skinthunder {

inline constexpr int32_t kEditorBaseWidth = 932;
inline constexpr int32_t kEditorBaseHeight = 576;
// Width over height that the resize grip keeps, and the smallest size it gives.
inline constexpr double kEditorAspect = 1.6180555555555556;
inline constexpr int32_t kEditorMinWidth = 699;
inline constexpr int32_t kEditorMinHeight = 432;
// `setZoom` ignores smaller factors; a stored zoom counts only within these bounds.
inline constexpr double kEditorMinZoom = 0.75;
inline constexpr double kEditorMaxZoom = 2.0;

struct PixelSize {
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const PixelSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const PixelSize& other) const { return !(*this == other); }
};

// round(zoom x 932) x round(zoom x 576), halves away from zero; 1.25 gives 1165 x 720.
PixelSize zoomedWindowSize(double zoom);

// The size the resize grip asks for: the proposed corner (frame coordinates) at the frame's
// scale factor, in whole pixels, brought to the aspect 1.6180555555555556 (the width cut when
// the proposal is wider, else the height raised) and to at least 699 x 432 (both sides at
// once). 1000 x 500 gives 809 x 500, 1000 x 700 gives 1000 x 619, 500 x 300 gives 699 x 432.
PixelSize constrainedWindowSize(double scaleFactor, double cornerX, double cornerY);

// Hosts whose name contains "ableton" (any case); hosts whose name contains "renoise" or
// "AudioPluginServer64" (any case). Both size the editor by its zoom: `getSize` answers the
// zoomed size and `onSize` only zooms the frame.
bool isAbletonHost(std::string_view hostName);
bool isRenoiseHost(std::string_view hostName);
bool hostSizesByZoom(std::string_view hostName);

// How many pixels of drag move a knob over its whole range at a "Knob Speed" value v:
// int((1 - v) x 384 + 128), 128 at v = 1 and 512 at v = 0. A value outside 0..1 (or not a
// number) counts as the nearest end (1 for not a number, the parameter's default).
int32_t knobDragRange(double knobSpeed);

}  // namespace skinthunder
