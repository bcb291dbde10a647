#pragma once

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"

namespace VSTGUI {

// A drawing context over a new, fully transparent bitmap: draw into it, then take the bitmap
// (which outlives the context when remembered). Sizes of 0 or less give a 0 x 0 bitmap whose
// context draws nowhere.
class COffscreenContext : public CDrawContext {
public:
    // Caller owns one reference of the result.
    static COffscreenContext* create(const CPoint& size, double scaleFactor = 1.0);

    CBitmap* getBitmap() const { return bitmap_; }

protected:
    COffscreenContext(CBitmap* bitmap, cairo_surface_t* target, double scaleFactor);
    ~COffscreenContext() override;

private:
    CBitmap* bitmap_;
    cairo_surface_t* target_;
};

}  // namespace VSTGUI
