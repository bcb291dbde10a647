/*
 * A variant's scale is its pixel width over the first image's width in points: 300 px over 100 px
 * at 1x gives 3.0.
 */
#include "editor/ImageScale.h"

#include <cmath>

namespace skinthunder {

std::optional<double> scaledImageFactor(int variantWidthPixels, int firstWidthPixels, double firstScale) {
    if (variantWidthPixels <= 0 || firstWidthPixels <= 0 || !(firstScale > 0.0) || !std::isfinite(firstScale))
        return std::nullopt;
    return variantWidthPixels / (firstWidthPixels / firstScale);
}

}  // namespace skinthunder
