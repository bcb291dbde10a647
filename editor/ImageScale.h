#pragma once

#include <optional>

namespace skinthunder {

// The scale factor a higher-resolution variant of a picture gets when it is added to
// the picture's bitmap: its width in pixels over the width of the first image in points
// (that image's pixels divided by its own scale). A 2x image of a 1x picture gives 2.0,
// a 1.5x image 1.5. Nothing when either image is missing (zero or negative width) or the
// first image's scale is not positive: the variant is then not added.
std::optional<double> scaledImageFactor(int variantWidthPixels, int firstWidthPixels, double firstScale);

}  // namespace skinthunder
