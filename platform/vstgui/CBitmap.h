#pragma once

#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/CPoint.h"

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

namespace VSTGUI {

// An image of the kit, made from a resource name. The name is looked up, in this order:
//   1. a PNG compiled into the binary (skinthunder_embed_png_resources in CMake: every PNG
//      file of a resources folder, registered under its file name);
//   2. the file of that name in the resource folder the binding or editor set with
//      `setResourceFolder` (a bundle's Contents/Resources).
// A bitmap not found, or not a readable PNG, has size 0 x 0 and draws nothing.
//
// A bitmap can hold scaled variants of the same picture (x1.5, x2): its size stays that of the
// base image, and drawing picks the variant that best fits the frame's scale factor. A variant
// is only checked (its PNG header read) when it is added, and decoded when it is first picked:
// a window at zoom 1 never decodes its 1.5x and 2x images. A variant that then cannot be
// decoded is dropped, and the next best one is picked.
class CBitmap : public CBaseObject {
public:
    explicit CBitmap(const std::string& resourceName);
    // An empty (fully transparent) bitmap of that size in base coordinates, with pixels for
    // `scaleFactor` (used by offscreen contexts).
    CBitmap(const CPoint& size, double scaleFactor = 1.0);
    // Takes one reference of an image surface (of ARGB32 format) drawn at `scaleFactor`.
    CBitmap(cairo_surface_t* surface, double scaleFactor);

    CCoord getWidth() const { return size_.x; }
    CCoord getHeight() const { return size_.y; }
    CPoint getSize() const { return size_; }
    bool isLoaded() const { return !images_.empty(); }
    const std::string& getResourceName() const { return name_; }

    // Adds a variant of the picture for `scaleFactor` (1.5 for "_x1.5" images, 2 for "_x2"),
    // to be decoded when first picked. Answers false (and adds nothing) when the name is not
    // found or is no PNG.
    bool addScaledImage(const std::string& resourceName, double scaleFactor);
    // The image best fitting `scaleFactor`: the smallest variant at least that fine, else the
    // finest (decoding it now if it is the first time). Null for a 0 x 0 bitmap. `chosenScale`
    // receives the variant's scale.
    cairo_surface_t* getSurface(double scaleFactor = 1.0, double* chosenScale = nullptr) const;
    // How many of the bitmap's images are decoded so far.
    int decodedImageCount() const;

    // Process-wide: the folder searched after the embedded resources ("" = none).
    static void setResourceFolder(const std::string& folder);
    static const std::string& getResourceFolder();

    // The pixel size of a resource as its PNG header gives it, looked up like the constructor
    // does but without decoding the picture (so a caller can tell a variant's scale first).
    // False, leaving the outputs alone, when the name is not found or is no PNG.
    static bool resourcePixelSize(const std::string& resourceName, int& width, int& height);

    // Registers an embedded PNG under a name (the generated resource sources call this).
    static void registerEmbeddedResource(const char* name, const unsigned char* data, size_t size);

protected:
    ~CBitmap() override;

private:
    struct Image {
        cairo_surface_t* surface;  // null until decoded
        double scale;
        std::string resourceName;  // where to decode it from (variants added by name)
    };
    std::string name_;
    CPoint size_;
    mutable std::vector<Image> images_;  // by scale; variants decode on first use

    static cairo_surface_t* load(const std::string& resourceName);
};

}  // namespace VSTGUI
