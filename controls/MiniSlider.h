#pragma once

// The small horizontal slider of the settings pages: a light track with a 6-pixel handle.
// A press on the track outside the handle centres the handle on the pointer (within the
// track); a drag moves it by the pointer's travel; Ctrl-click resets to the default value.
// value = handle offset / (track width - handle width).
//
// Each gesture (press to release) is one edit for the host: the press opens it, the release
// closes it, and every value between is reported to the listener.

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

namespace skinthunder {

class MiniSlider : public VSTGUI::CControl {
public:
    MiniSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    MiniSlider(const MiniSlider& other) = default;

    const VSTGUI::CRect& getHandle() const { return handle_; }
    void setHandleColor(const VSTGUI::CColor& colour);

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new MiniSlider(*this); }

    static constexpr int32_t kHandleWidth = 6;

protected:
    ~MiniSlider() override = default;

private:
    void placeHandle(double left);
    float valueOfHandle() const;

    VSTGUI::CRect handle_;
    double lastColumn_ = 0;
    VSTGUI::CColor baseColour_{255, 255, 255, 255};
    VSTGUI::CColor trackColour_{241, 241, 241, 255};
    VSTGUI::CColor handleColour_{196, 196, 196, 255};
};

}  // namespace skinthunder
