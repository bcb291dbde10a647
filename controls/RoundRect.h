#pragma once

// Rounded rectangles as the controls draw them: filled or stroked in one colour through a
// path of the drawing context. A radius of 0 or less gives a plain rectangle.

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CGraphicsPath.h"

namespace skinthunder {

inline void fillRoundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, VSTGUI::CCoord radius,
                          const VSTGUI::CColor& colour) {
    VSTGUI::SharedPointer<VSTGUI::CGraphicsPath> path(context->createRoundRectGraphicsPath(rect, radius), true);
    context->setFillColor(colour);
    context->drawGraphicsPath(path.get(), VSTGUI::CDrawContext::kPathFilled);
}

inline void strokeRoundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, VSTGUI::CCoord radius,
                            const VSTGUI::CColor& colour, VSTGUI::CCoord lineWidth) {
    VSTGUI::SharedPointer<VSTGUI::CGraphicsPath> path(context->createRoundRectGraphicsPath(rect, radius), true);
    context->setFrameColor(colour);
    context->setLineWidth(lineWidth);
    context->drawGraphicsPath(path.get(), VSTGUI::CDrawContext::kPathStroked);
}

}  // namespace skinthunder
