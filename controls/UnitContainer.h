#pragma once

// A framed panel: a dark ground with a rounded box in the fill colour, under its children.

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CViewContainer.h"

namespace skinthunder {

class UnitContainer : public VSTGUI::CViewContainer {
public:
    explicit UnitContainer(const VSTGUI::CRect& size);
    UnitContainer(const UnitContainer& other) = default;

    void setBackColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getBackColor() const { return fillColour_; }

    void drawBackgroundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    VSTGUI::CView* newCopy() const override { return new UnitContainer(*this); }

    static constexpr VSTGUI::CColor kGroundColour{25, 25, 25, 255};

protected:
    ~UnitContainer() override = default;

private:
    VSTGUI::CColor fillColour_{55, 55, 60, 255};
};

}  // namespace skinthunder
