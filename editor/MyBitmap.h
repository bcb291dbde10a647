#pragma once

#include <string>

#include "platform/vstgui/CBitmap.h"

// A bitmap of the editor made from a resource name, to which higher-resolution images of the
// same picture can be added; drawing then picks the image that fits the frame's scale.
namespace skinthunder {

class MyBitmap : public VSTGUI::CBitmap {
public:
    explicit MyBitmap(const std::string& resourceName) : CBitmap(resourceName) {}

    // Adds the image of another resource as a scaled variant: its scale factor is its width in
    // pixels over this picture's width (a 2x image of a 1x picture gets 2.0). False, and
    // nothing added, when either image is missing.
    bool addScaledImage(const std::string& resourceName);

protected:
    ~MyBitmap() override = default;
};

// A new bitmap (one reference, the caller's) of the resource, looked up in the embedded images
// and then in the resource folder; empty (0 x 0) when not found.
MyBitmap* loadBitmap(const std::string& resourceName);

// The window's images that every window shows: the background and the preset bar's icons, each
// with its 1.5x and 2x images. Decoding them takes far longer than building the window (the
// three backgrounds are 15 MB of pixels), so they are loaded once, on the first call, and
// shared by every editor of the module. Main thread only.
struct WindowImages {
    VSTGUI::SharedPointer<MyBitmap> background;
    VSTGUI::SharedPointer<MyBitmap> loadIcon;
    VSTGUI::SharedPointer<MyBitmap> saveIcon;

    static const WindowImages& get();
};

}  // namespace skinthunder
