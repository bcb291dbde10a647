/*
 * Creates a new bitmap and a cairo context over its surface. The context holds its own surface
 * reference, or a throwaway 1 x 1 surface when the bitmap has none. The destructor flushes pending
 * drawing, destroys the context and surface, and drops the context's bitmap reference.
 */
#include "platform/vstgui/COffscreenContext.h"

namespace VSTGUI {
namespace {

cairo_t* createOn(cairo_surface_t* surface) {
    return cairo_create(surface);
}

// Where a 0 x 0 bitmap's context draws: a 1 x 1 surface nobody sees.
cairo_surface_t* targetFor(CBitmap* bitmap, double scaleFactor) {
    cairo_surface_t* surface = bitmap->getSurface(scaleFactor);
    // Either branch yields one reference owned by target_, which the destructor releases.
    return surface ? cairo_surface_reference(surface) : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
}

CRect deviceRect(cairo_surface_t* surface) {
    return CRect(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
}

}  // namespace

COffscreenContext* COffscreenContext::create(const CPoint& size, double scaleFactor) {
    // !(x > 0) also catches NaN, so any non-positive or NaN scale becomes 1.
    if (!(scaleFactor > 0))
        scaleFactor = 1;
    auto* bitmap = new CBitmap(size, scaleFactor);
    cairo_surface_t* target = targetFor(bitmap, scaleFactor);
    return new COffscreenContext(bitmap, target, scaleFactor);
}

COffscreenContext::COffscreenContext(CBitmap* bitmap, cairo_surface_t* target, double scaleFactor)
    : CDrawContext(createOn(target), deviceRect(target), scaleFactor), bitmap_(bitmap), target_(target) {}

COffscreenContext::~COffscreenContext() {
    cairo_t* cr = getCairo();
    cairo_surface_flush(target_);
    cairo_destroy(cr);
    cairo_surface_destroy(target_);
    // A bitmap the caller remembered survives this. Otherwise it is released here with the
    // context.
    bitmap_->forget();
}

}  // namespace VSTGUI
