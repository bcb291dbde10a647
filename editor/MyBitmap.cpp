#include "editor/MyBitmap.h"

#include <cmath>

#include "editor/ImageScale.h"

namespace skinthunder {

bool MyBitmap::addScaledImage(const std::string& resourceName) {
    // The variant's pixel width comes from its header, so the picture is decoded only once,
    // by the kit when it is added; this bitmap's size is its first image's pixels over that
    // image's scale.
    int variantWidth = 0, variantHeight = 0;
    if (!VSTGUI::CBitmap::resourcePixelSize(resourceName, variantWidth, variantHeight))
        return false;
    const auto factor = scaledImageFactor(variantWidth, static_cast<int>(std::lround(getWidth())), 1.0);
    if (!factor || !isLoaded())
        return false;
    return CBitmap::addScaledImage(resourceName, *factor);
}

MyBitmap* loadBitmap(const std::string& resourceName) {
    return new MyBitmap(resourceName);
}

namespace {

// "<stem>.png" with "<stem>_x1.5.png" and "<stem>_x2.png" added.
VSTGUI::SharedPointer<MyBitmap> withScaledImages(const std::string& stem) {
    VSTGUI::SharedPointer<MyBitmap> bitmap(loadBitmap(stem + ".png"), true);
    bitmap->addScaledImage(stem + "_x1.5.png");
    bitmap->addScaledImage(stem + "_x2.png");
    return bitmap;
}

}  // namespace

const WindowImages& WindowImages::get() {
    static const WindowImages images{withScaledImages("background"), withScaledImages("load_icon"),
                                     withScaledImages("save_icon")};
    return images;
}

}  // namespace skinthunder
