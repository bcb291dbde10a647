/*
 * Turns zoom factors and resize-grip drags into window sizes, recognises hosts by name and maps
 * the knob-speed setting to a drag range; each function works only on its arguments.
 */
#include "editor/WindowSizeRules.h"

#include <cmath>

#include "platform/os/StringFunctions.h"

namespace skinthunder {

PixelSize zoomedWindowSize(double zoom) {
    // std::lround rounds halves away from zero.
    return {static_cast<int32_t>(std::lround(zoom * kEditorBaseWidth)),
            static_cast<int32_t>(std::lround(zoom * kEditorBaseHeight))};
}

PixelSize constrainedWindowSize(double scaleFactor, double cornerX, double cornerY) {
    // A non-finite scale or corner goes to the minimum size before reaching llround, whose result
    // is unspecified for such input.
    if (!std::isfinite(scaleFactor) || !std::isfinite(cornerX) || !std::isfinite(cornerY))
        return {kEditorMinWidth, kEditorMinHeight};
    auto width = static_cast<int64_t>(std::llround(scaleFactor * cornerX));
    auto height = static_cast<int64_t>(std::llround(scaleFactor * cornerY));
    // The height test keeps the ratio from dividing by zero. For 1000 x 500, 1000 / 500 = 2
    // exceeds the aspect, so width = round(500 x 1.618...) = 809.
    if (height != 0 && static_cast<double>(width) / static_cast<double>(height) > kEditorAspect)
        width = std::llround(static_cast<double>(height) * kEditorAspect);
    else
        height = static_cast<int64_t>(std::ceil(static_cast<double>(width) / kEditorAspect));
    if (width < kEditorMinWidth || height < kEditorMinHeight)
        return {kEditorMinWidth, kEditorMinHeight};
    // A drag never reaches sizes near the int32 range; a window that large is not possible.
    constexpr int64_t kLargest = 1 << 20;
    if (width > kLargest || height > kLargest)
        return {kEditorMinWidth, kEditorMinHeight};
    return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

bool isAbletonHost(std::string_view hostName) {
    return os::containsNoCase(hostName, "ableton");
}

bool isRenoiseHost(std::string_view hostName) {
    return os::containsNoCase(hostName, "renoise") || os::containsNoCase(hostName, "AudioPluginServer64");
}

bool hostSizesByZoom(std::string_view hostName) {
    return isRenoiseHost(hostName) || isAbletonHost(hostName);
}

int32_t knobDragRange(double knobSpeed) {
    double v = std::isnan(knobSpeed) ? 1.0 : knobSpeed;
    v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    // Example: v = 0.5 gives int(0.5 x 384 + 128) = 320 pixels.
    return static_cast<int32_t>((1.0 - v) * 384.0 + 128.0);
}

}  // namespace skinthunder
