#pragma once

// A switch between pages that share one place of the window: one segment per page, stacked
// from top to bottom, each a rounded box with the page's name, the shown page's segment lit
// in the frame colour, the others faint. Its value is the shown page's index (0 for the
// first segment). A left press on a segment that is not lit shows its page: the value
// changes and the listener is told; a press on the lit segment changes nothing.

#include <string>
#include <vector>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CFontDesc.h"

namespace skinthunder {

class PageSwitch : public VSTGUI::CControl {
public:
    // One segment per name, of equal height, `gap` pixels apart.
    PageSwitch(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
               std::vector<std::string> names, VSTGUI::CCoord gap = 2);
    PageSwitch(const PageSwitch& other) = default;

    int32_t getSegmentCount() const { return static_cast<int32_t>(names_.size()); }
    int32_t getShownSegment() const;
    // The segment's box (parent coordinates).
    VSTGUI::CRect segmentRect(int32_t segment) const;

    void setFont(VSTGUI::CFontDesc* font);
    void setFrameColor(const VSTGUI::CColor& colour);
    void setTextColor(const VSTGUI::CColor& colour);

    // The value of the page at `segment`: segment / (count - 1).
    float valueOfSegment(int32_t segment) const;

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new PageSwitch(*this); }

protected:
    ~PageSwitch() override = default;

private:
    std::vector<std::string> names_;
    VSTGUI::CCoord gap_;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font_;
    VSTGUI::CColor frameColour_{28, 172, 245, 255};
    VSTGUI::CColor textColour_{164, 164, 164, 255};
    VSTGUI::CColor shownTextColour_{255, 255, 255, 255};
};

}  // namespace skinthunder
