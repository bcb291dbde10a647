#pragma once

// A white vertical line over the waveform display at the selected strip's play position
// (0..1 of the view's width; outside that range the line lies outside the view and is not
// seen). It takes no mouse events, so clicks reach the handles and the display beneath.
// Main thread only.

#include "platform/vstgui/CView.h"

namespace skinthunder {

class PlayHead : public VSTGUI::CView {
public:
    // The editor passes the display's rectangle.
    explicit PlayHead(const VSTGUI::CRect& size);

    // Stores the position when it differs from the stored one, answering whether it did, and
    // redraws the old and the new line when the line moves to another pixel column.
    bool setPosition(double position);
    double getPosition() const { return position_; }

    // CView
    void draw(VSTGUI::CDrawContext* context) override;
    CView* newCopy() const override { return new PlayHead(*this); }

protected:
    ~PlayHead() override = default;

private:
    PlayHead(const PlayHead& other) = default;
    // The one-pixel column of the line at `position`: x = L + trunc(round(W x position) - 1),
    // full height; empty when that lies outside the view.
    VSTGUI::CRect lineRect(double position) const;

    double position_ = 0;
};

}  // namespace skinthunder
