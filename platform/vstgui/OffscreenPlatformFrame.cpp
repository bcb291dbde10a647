/*
 * Renders a frame into an ARGB32 cairo image surface instead of a window, and stands in for the
 * window system's input. Invalidations collect as whole pixels in a cairo region. `paintDirty`
 * swaps that region out, asks `planRepaint` for rectangles and calls the callback's
 * `platformDrawRect` once per rectangle, each time with a context clipped to that rectangle. The
 * event methods update the remembered pointer position and held-button word before forwarding to
 * the callback, so `getCurrentMousePosition` and `getCurrentMouseButtons` answer as a live window
 * would. Painted pixels can then be read back un-premultiplied or saved as PNG.
 */
#include "platform/vstgui/OffscreenPlatformFrame.h"

#include "platform/vstgui/RepaintPlan.h"
#include "platform/vstgui/UTF8.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

int wholePixels(CCoord v) {
    return std::max(1, static_cast<int>(std::lround(v)));
}

}  // namespace

OffscreenPlatformFrame::OffscreenPlatformFrame(IPlatformFrameCallback* callback, const CPoint& windowPixels)
    : callback_(callback), dirty_(cairo_region_create()) {
    surface_ =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, wholePixels(windowPixels.x), wholePixels(windowPixels.y));
}

OffscreenPlatformFrame::~OffscreenPlatformFrame() {
    cairo_region_destroy(dirty_);
    cairo_surface_destroy(surface_);
}

CPoint OffscreenPlatformFrame::getSize() const {
    return {static_cast<CCoord>(cairo_image_surface_get_width(surface_)),
            static_cast<CCoord>(cairo_image_surface_get_height(surface_))};
}

bool OffscreenPlatformFrame::setSize(const CPoint& windowPixels) {
    const int w = wholePixels(windowPixels.x);
    const int h = wholePixels(windowPixels.y);
    // An unchanged size keeps the surface and its pending dirty region as they are.
    if (w == cairo_image_surface_get_width(surface_) && h == cairo_image_surface_get_height(surface_))
        return true;
    cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // The old dirty region is dropped because the new surface starts transparent and is
    // invalidated whole just below.
    cairo_region_destroy(dirty_);
    dirty_ = cairo_region_create();
    invalidRect(CRect(0, 0, w, h));
    return true;
}

void OffscreenPlatformFrame::invalidRect(const CRect& windowRect) {
    if (windowRect.isEmpty())
        return;
    // Whole pixels covering the rectangle, kept inside the surface.
    const CPoint size = getSize();
    // Rounds outward so every partly covered pixel is included, then clips to the surface: (10.3,
    // 5.7)–(20.2, 8.1) becomes the rectangle at (10, 5) of 11 by 4 pixels.
    const int left = std::max(0, static_cast<int>(std::floor(windowRect.left)));
    const int top = std::max(0, static_cast<int>(std::floor(windowRect.top)));
    const int right = std::min(static_cast<int>(size.x), static_cast<int>(std::ceil(windowRect.right)));
    const int bottom = std::min(static_cast<int>(size.y), static_cast<int>(std::ceil(windowRect.bottom)));
    // A rectangle lying wholly outside the surface adds nothing.
    if (right <= left || bottom <= top)
        return;
    const cairo_rectangle_int_t r{left, top, right - left, bottom - top};
    cairo_region_union_rectangle(dirty_, &r);
}

bool OffscreenPlatformFrame::hasDirty() const {
    return !cairo_region_is_empty(dirty_);
}

CRect OffscreenPlatformFrame::dirtyBounds() const {
    cairo_rectangle_int_t r;
    cairo_region_get_extents(dirty_, &r);
    return CRect(r.x, r.y, r.x + r.width, r.y + r.height);
}

int OffscreenPlatformFrame::paintDirty() {
    if (cairo_region_is_empty(dirty_))
        return 0;
    // Take the region first: drawing may invalidate again, which then waits for the next paint.
    cairo_region_t* region = dirty_;
    dirty_ = cairo_region_create();
    const std::vector<cairo_rectangle_int_t> plan = planRepaint(region);
    for (const cairo_rectangle_int_t& r : plan) {
        // A fresh context per rectangle keeps each clip separate from the others.
        cairo_t* cr = cairo_create(surface_);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        if (callback_)
            callback_->platformDrawRect(cr, CRect(r.x, r.y, r.x + r.width, r.y + r.height));
        cairo_destroy(cr);
    }
    cairo_region_destroy(region);
    // Flushing makes the drawing visible to direct reads of the image data and to PNG export.
    cairo_surface_flush(surface_);
    return static_cast<int>(plan.size());
}

void OffscreenPlatformFrame::paintAll() {
    const CPoint size = getSize();
    invalidRect(CRect(0, 0, size.x, size.y));
    paintDirty();
}

CColor OffscreenPlatformFrame::pixel(int x, int y) const {
    const int w = cairo_image_surface_get_width(surface_);
    const int h = cairo_image_surface_get_height(surface_);
    if (x < 0 || y < 0 || x >= w || y >= h)
        return CColor(0, 0, 0, 0);
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    uint32_t argb;
    // Cairo's ARGB32 keeps each pixel as one native-endian 32-bit word of premultiplied colour, so
    // these four bytes form the word whose top byte is alpha.
    std::copy_n(data + y * stride + x * 4, 4, reinterpret_cast<unsigned char*>(&argb));
    const uint8_t a = argb >> 24;
    if (a == 0)
        return CColor(0, 0, 0, 0);
    // Divides out alpha with rounding: alpha 128 and a stored channel of 64 give (64·255 + 64) /
    // 128 = 128.
    const auto unpremultiply = [a](uint32_t c) { return static_cast<uint8_t>((c * 255 + a / 2) / a); };
    return CColor(unpremultiply((argb >> 16) & 0xff), unpremultiply((argb >> 8) & 0xff), unpremultiply(argb & 0xff), a);
}

bool OffscreenPlatformFrame::writePNG(const std::string& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool OffscreenPlatformFrame::getCurrentMousePosition(CPoint& where) const {
    if (!mouseKnown_)
        return false;
    where = mouse_;
    return true;
}

bool OffscreenPlatformFrame::getCurrentMouseButtons(CButtonState& buttons) const {
    buttons = heldButtons_;
    return true;
}

bool OffscreenPlatformFrame::startDrag(const DataPackage&, const CPoint&, cairo_surface_t*) {
    ++dragRequests_;
    return acceptsDrags_;
}

CMouseEventResult OffscreenPlatformFrame::mouseDown(const CPoint& where, CButtonState buttons) {
    mouse_ = where;
    mouseKnown_ = true;
    // Pressed buttons join the held word and stay there until `mouseUp` clears them, so moves in
    // between report them even when called with no buttons.
    heldButtons_ |= buttons.getButtonState();
    return callback_->platformOnMouseDown(where, buttons);
}

CMouseEventResult OffscreenPlatformFrame::mouseMoved(const CPoint& where, CButtonState buttons) {
    mouse_ = where;
    mouseKnown_ = true;
    return callback_->platformOnMouseMoved(where, CButtonState(buttons | heldButtons_));
}

CMouseEventResult OffscreenPlatformFrame::mouseUp(const CPoint& where, CButtonState buttons) {
    mouse_ = where;
    mouseKnown_ = true;
    // Only the released bits are cleared; other held buttons stay down.
    heldButtons_ &= ~buttons.getButtonState();
    return callback_->platformOnMouseUp(where, buttons);
}

CMouseEventResult OffscreenPlatformFrame::mouseExited() {
    // Afterwards `getCurrentMousePosition` answers false, while the exit event still carries the
    // last known position.
    mouseKnown_ = false;
    return callback_->platformOnMouseExited(mouse_, heldButtons_);
}

bool OffscreenPlatformFrame::wheel(const CPoint& where, float distance, CButtonState buttons, CMouseWheelAxis axis) {
    mouse_ = where;
    mouseKnown_ = true;
    return callback_->platformOnMouseWheel(where, axis, distance, buttons);
}

bool OffscreenPlatformFrame::keyDown(const VstKeyCode& key) {
    return callback_->platformOnKeyDown(key);
}
bool OffscreenPlatformFrame::keyUp(const VstKeyCode& key) {
    return callback_->platformOnKeyUp(key);
}

void OffscreenPlatformFrame::typeText(const std::string& utf8) {
    // Each step advances by at least one byte, and an ill-formed byte arrives as U+FFFD; only the
    // key's character is set before the down/up pair.
    for (size_t pos = 0; pos < utf8.size();) {
        size_t length;
        VstKeyCode key;
        key.character = static_cast<int32_t>(UTF8::decode(utf8, pos, &length));
        pos += length;
        keyDown(key);
        keyUp(key);
    }
}

}  // namespace VSTGUI
