#pragma once

// The overlay shown while MIDI learn waits for a note: a dark translucent rounded box with
// "WAIT FOR MIDI NOTE.." in its middle.

#include "platform/vstgui/CView.h"

namespace skinthunder {

// The box that WaitView and MessageView share: radius 4, filled twice (a dark veil, then a
// bluish grey) and outlined in black.
void drawOverlayBox(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);

class WaitView : public VSTGUI::CView {
public:
    explicit WaitView(const VSTGUI::CRect& size);
    WaitView(const WaitView& other) = default;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CView* newCopy() const override { return new WaitView(*this); }

    static constexpr const char* kText = "WAIT FOR MIDI NOTE..";

protected:
    ~WaitView() override = default;
};

}  // namespace skinthunder
