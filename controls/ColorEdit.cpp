/*
 * Builds a colour pop-up: the chooser above, a full-width SET COLOR button along the bottom 20 px
 * and a small X at the top right. The container listens to all three, so each chooser change
 * reaches the editor at once. SET closes with the colour as it stands, and X puts back the colour
 * the pop-up opened with before closing. The index picks the target, a strip from 0 up to
 * kStripCount or -1 for the left panel; any other index applies and closes nothing.
 */
#include "controls/ColorEdit.h"

#include "controls/Button.h"
#include "controls/ControlsToEditor.h"
#include "engine/EngineLimits.h"
#include "platform/vstgui/CBitmap.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// A momentary button in its vector look: its filmstrip names no image.
Button* makeButton(const CRect& size, IControlListener* listener, int32_t tag, const char* text) {
    auto* button = new Button(size, listener, tag);
    // An empty filmstrip makes the button draw its vector look.
    SharedPointer<CBitmap> noImage(new CBitmap("nobitmap"), true);
    button->setFilmstrip(noImage.get(), 2);
    button->setText(text);
    button->setTextColor(kWhiteCColor);
    return button;
}

}  // namespace

ColorEdit::ColorEdit(const CRect& size, ControlsToEditor* editor, int32_t index, const CColor& colour)
    : CViewContainer(size), editor_(editor), index_(index), initial_(colour) {
    const double w = size.getWidth();
    const double h = size.getHeight();
    chooser_ = new CColorChooser(this, colour, CRect(0, 0, w, h - 20));
    addView(chooser_);
    setButton_ = makeButton(CRect(0, h - 20, w, h), this, kSetTag, "SET COLOR");
    addView(setButton_);
    cancelButton_ = makeButton(CRect(w - 16, 6, w - 4, 18), this, kCancelTag, "X");
    cancelButton_->setFrameColor(kTransparentCColor);
    addView(cancelButton_);
}

bool ColorEdit::isStrip() const {
    return index_ >= 0 && index_ < kStripCount;
}

void ColorEdit::apply(const CColor& colour) {
    if (!editor_)
        return;
    if (isStrip())
        editor_->setStripColor(colour, index_, true);
    else if (index_ == -1)
        editor_->setLeftColor(colour);
}

void ColorEdit::close() {
    if (!editor_)
        return;
    // A strip's pop-up closes only while the editor has a window (it always has while the
    // pop-up shows); the left panel's always.
    if ((isStrip() && editor_->frame()) || index_ == -1)
        editor_->closeColorEditor(index_);
}

void ColorEdit::colorChanged(CColorChooser*, const CColor& colour) {
    apply(colour);
}

void ColorEdit::valueChanged(CControl* button) {
    // The press reports 1 and the release 0, so the buttons act on release.
    if (button->getValue() != 0.f)
        return;
    if (button->getTag() == kSetTag) {
        close();
    } else if (button->getTag() == kCancelTag) {
        apply(initial_);
        close();
    }
}

}  // namespace skinthunder
