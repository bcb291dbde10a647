#pragma once

// The small box beside a control being edited that shows its value text (light text on a
// dark rounded box with a grey rim). The editor writes the text, places and shows the box.

#include <string>

#include "platform/vstgui/CView.h"

namespace skinthunder {

class ControlValueDisplay : public VSTGUI::CView {
public:
    explicit ControlValueDisplay(const VSTGUI::CRect& size);
    ControlValueDisplay(const ControlValueDisplay& other) = default;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CView* newCopy() const override { return new ControlValueDisplay(*this); }

protected:
    ~ControlValueDisplay() override = default;

private:
    std::string text_;
};

}  // namespace skinthunder
