#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"

namespace VSTGUI {

class CColorChooser;

// Told of every change the user makes in a colour chooser.
class IColorChooserDelegate {
public:
    virtual void colorChanged(CColorChooser* chooser, const CColor& color) = 0;

protected:
    virtual ~IColorChooserDelegate() = default;
};

// Picks a colour with four sliders (red, green, blue, alpha; each 0..255, with its value)
// above a swatch of the colour. Dragging or clicking a slider changes its channel; the wheel
// over a slider steps it by 1. Every change tells the delegate; `setColor` does not.
class CColorChooser : public CView {
public:
    CColorChooser(IColorChooserDelegate* delegate = nullptr, const CColor& initial = kBlackCColor,
                  const CRect& size = CRect(0, 0, 300, 180));

    void setColor(const CColor& color);
    const CColor& getColor() const { return color_; }
    void setDelegate(IColorChooserDelegate* delegate) { delegate_ = delegate; }

    // The track of channel 0..3 (red, green, blue, alpha), in the view's parent coordinates.
    CRect getSliderRect(int channel) const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    CView* newCopy() const override { return new CColorChooser(*this); }

protected:
    ~CColorChooser() override = default;

private:
    IColorChooserDelegate* delegate_;
    CColor color_;
    int dragging_ = -1;
    void setChannel(int channel, int value);
    int channelAt(const CPoint& where) const;
};

}  // namespace VSTGUI
