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

}  // namespace skinthunder
