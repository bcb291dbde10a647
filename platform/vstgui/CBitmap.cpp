/*
 * Finds PNG resources first among embedded byte arrays registered by name, then as files in a
 * process-wide folder, and decodes them with cairo into image surfaces the bitmap owns. A bitmap
 * keeps its images sorted by scale: the base image is decoded at construction, while variants
 * added later only have their PNG header checked and are decoded by getSurface the first time it
 * picks them.
 */
#include "platform/vstgui/CBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

namespace VSTGUI {
namespace {

struct EmbeddedResource {
    const unsigned char* data;
    size_t size;
};

// A function-local static is built on its first call, so registrations made while other files are
// being initialized find the map ready.
std::map<std::string, EmbeddedResource>& embedded() {
    static std::map<std::string, EmbeddedResource> resources;
    return resources;
}

std::string& resourceFolder() {
    static std::string folder;
    return folder;
}

struct ReadCursor {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

// The read callback must deliver exactly length bytes or fail; pos never passes size, so the
// subtraction cannot wrap. With 100 bytes at pos 90, a request for 16 is a read error.
cairo_status_t readFromMemory(void* closure, unsigned char* out, unsigned int length) {
    auto* cursor = static_cast<ReadCursor*>(closure);
    if (length > cursor->size - cursor->pos)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, cursor->data + cursor->pos, length);
    cursor->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// A loaded image, or null when cairo could not read one.
cairo_surface_t* keepIfGood(cairo_surface_t* surface) {
    // cairo answers a failed read with an error surface rather than null, so the status is checked
    // and that surface destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(surface) <= 0 ||
        cairo_image_surface_get_height(surface) <= 0) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

bool isPlainName(const std::string& name) {
    // Resource names are file names: no way out of the resource folder.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

void CBitmap::registerEmbeddedResource(const char* name, const unsigned char* data, size_t size) {
    embedded()[name] = {data, size};
}

void CBitmap::setResourceFolder(const std::string& folder) {
    resourceFolder() = folder;
}
const std::string& CBitmap::getResourceFolder() {
    return resourceFolder();
}

cairo_surface_t* CBitmap::load(const std::string& resourceName) {
    if (!isPlainName(resourceName))
        return nullptr;
    const auto it = embedded().find(resourceName);
    if (it != embedded().end()) {
        ReadCursor cursor{it->second.data, it->second.size, 0};
        // An embedded PNG that cairo cannot read falls through to the folder lookup.
        if (cairo_surface_t* surface = keepIfGood(cairo_image_surface_create_from_png_stream(readFromMemory, &cursor)))
            return surface;
    }
    if (!resourceFolder().empty()) {
        const std::string path = resourceFolder() + "/" + resourceName;
        // The caller owns the surface returned, or gets null.
        return keepIfGood(cairo_image_surface_create_from_png(path.c_str()));
    }
    return nullptr;
}

namespace {

// Width and height of a PNG from its first 24 bytes: the signature, then the IHDR chunk
// (length, type, width and height as big-endian 32-bit numbers).
bool pngHeaderSize(const unsigned char* bytes, size_t size, int& width, int& height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [bytes](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               uint32_t(bytes[at + 3]);
    };
    // Width bytes 00 00 01 00 read as 256.
    const uint32_t w = be32(16), h = be32(20);
    // Values above 0x7fffffff are refused so they fit in an int.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

bool CBitmap::resourcePixelSize(const std::string& resourceName, int& width, int& height) {
    if (!isPlainName(resourceName))
        return false;
    const auto it = embedded().find(resourceName);
    // An embedded resource with a bad header still lets a file of that name answer.
    if (it != embedded().end() && pngHeaderSize(it->second.data, it->second.size, width, height))
        return true;
    if (resourceFolder().empty())
        return false;
    std::ifstream file(resourceFolder() + "/" + resourceName, std::ios::binary);
    unsigned char header[24];
    // A file shorter than 24 bytes fails the read and answers false; the outputs are written only
    // by pngHeaderSize on success.
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    return pngHeaderSize(header, sizeof header, width, height);
}

CBitmap::CBitmap(const std::string& resourceName) : name_(resourceName) {
    if (cairo_surface_t* surface = load(resourceName)) {
        // The resource's own image is the 1.0 entry, already decoded, so its empty name is never
        // used to reload it.
        images_.push_back({surface, 1.0, {}});
        size_ = {static_cast<CCoord>(cairo_image_surface_get_width(surface)),
                 static_cast<CCoord>(cairo_image_surface_get_height(surface))};
    }
}

CBitmap::CBitmap(const CPoint& size, double scaleFactor) {
    // !(x > 0) also catches NaN and turns it into 1.
    if (!(scaleFactor > 0))
        scaleFactor = 1;
    // Pixels are rounded up: 100 x 50 at scale 1.5 gives 150 x 75, and 10.2 at scale 1 gives 11.
    const int w = static_cast<int>(std::ceil(size.x * scaleFactor));
    const int h = static_cast<int>(std::ceil(size.y * scaleFactor));
    if (w > 0 && h > 0) {
        images_.push_back({cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), scaleFactor, {}});
        size_ = size;
    }
}

CBitmap::CBitmap(cairo_surface_t* surface, double scaleFactor) {
    if (!(scaleFactor > 0))
        scaleFactor = 1;
    // The added reference is the bitmap's; when keepIfGood rejects the surface it destroys only
    // that reference, leaving the caller's.
    if (surface && (surface = keepIfGood(cairo_surface_reference(surface)))) {
        images_.push_back({surface, scaleFactor, {}});
        // The base size is pixels over scale: 300 x 200 at 2 gives 150 x 100.
        size_ = {cairo_image_surface_get_width(surface) / scaleFactor,
                 cairo_image_surface_get_height(surface) / scaleFactor};
    }
}

CBitmap::~CBitmap() {
    // Variants never decoded hold null and need no release.
    for (const Image& image : images_)
        if (image.surface)
            cairo_surface_destroy(image.surface);
}

bool CBitmap::addScaledImage(const std::string& resourceName, double scaleFactor) {
    int width = 0, height = 0;
    if (!(scaleFactor > 0) || !resourcePixelSize(resourceName, width, height))
        return false;
    // Only a bitmap with no image yet takes its size from the variant, e.g. 300 px wide at 2 gives
    // 150.
    if (images_.empty())
        size_ = {width / scaleFactor, height / scaleFactor};
    images_.push_back({nullptr, scaleFactor, resourceName});
    // stable_sort keeps the earlier of two equal scales first, and getSurface picks that one.
    std::stable_sort(images_.begin(), images_.end(), [](const Image& a, const Image& b) { return a.scale < b.scale; });
    return true;
}

cairo_surface_t* CBitmap::getSurface(double scaleFactor, double* chosenScale) const {
    while (!images_.empty()) {
        auto chosen = images_.end() - 1;
        for (auto it = images_.begin(); it != images_.end(); ++it) {
            // The first entry at or above the request wins, with a small tolerance for rounding:
            // with scales 1, 1.5 and 2, a request of 1.25 gets 1.5, 1 gets 1, and 3 falls back to
            // 2.
            if (it->scale >= scaleFactor - 1e-9) {
                chosen = it;
                break;
            }
        }
        if (!chosen->surface)
            chosen->surface = load(chosen->resourceName);
        if (!chosen->surface) {
            images_.erase(chosen);  // found by its header, but no picture: the next best serves
            // The search reruns over the shortened list; once the list is empty the result is
            // null.
            continue;
        }
        if (chosenScale)
            *chosenScale = chosen->scale;
        return chosen->surface;
    }
    return nullptr;
}

int CBitmap::decodedImageCount() const {
    int count = 0;
    for (const Image& image : images_)
        count += image.surface != nullptr;
    return count;
}

}  // namespace VSTGUI
