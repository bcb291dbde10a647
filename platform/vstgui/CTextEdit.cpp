/*
 * A single-line text field built on a label: outside an editing session it draws and behaves as
 * the label, and focus starts a session on a copy of the text (edit_). The selection runs between
 * anchor_ and caret_, byte offsets kept on UTF-8 boundaries, and mouse and keys change only the
 * copy. finish ends the session, writes the copy into text_ only when committing and changed, then
 * reports valueChanged and tells the text-edit listener. Return commits, while Escape sets
 * cancelled_ so that losing focus discards the copy.
 */
#include "platform/vstgui/CTextEdit.h"

#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/UTF8.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const std::string& text,
                     CBitmap* background, int32_t style)
    : CTextLabel(size, text, background, style) {
    setListener(listener);
    setTag(tag);
    setWantsFocus(true);
}

void CTextEdit::setText(const std::string& text) {
    CTextLabel::setText(text);
    // During a session the new text replaces the copy and is selected whole, so anything typed so
    // far is dropped.
    if (editing_) {
        edit_ = text_;
        anchor_ = 0;
        caret_ = edit_.size();
    }
}

void CTextEdit::takeFocus() {
    if (editing_)
        return;
    editing_ = true;
    // Clearing cancelled_ keeps an Escape from an earlier session from discarding this one.
    cancelled_ = false;
    edit_ = text_;
    // A session starts with the whole text selected.
    anchor_ = 0;
    caret_ = edit_.size();
    setDirty();
}

void CTextEdit::looseFocus() {
    finish(!cancelled_);
}

void CTextEdit::finish(bool commit) {
    if (!editing_)
        return;
    SharedPointer<CTextEdit> keep(this);  // listeners may remove the edit
    // editing_ is cleared before the callbacks, so a nested finish or looseFocus from them returns
    // at once.
    editing_ = false;
    selecting_ = false;
    const bool changed = commit && edit_ != text_;
    if (changed)
        text_ = edit_;
    edit_.clear();
    invalid();
    if (changed)
        valueChanged();
    if (textEditListener_)
        textEditListener_->onTextEditPlatformControlLostFocus(this);
}

CRect CTextEdit::textRect() const {
    CRect r = getViewSize();
    r.inset(textInset_.x, textInset_.y);
    return r;
}

CCoord CTextEdit::textOriginX(const std::string& text) const {
    const CRect r = textRect();
    const CCoord width = font_->getStringWidth(text);
    switch (align_) {
        case kLeftText:
            return r.left;
        case kRightText:
            return r.right - width;
        default:
            // Centred, and the default for any other alignment: text rect 10..110 and a string 40
            // wide start at 10 + (100 - 40) / 2 = 40.
            return r.left + (r.getWidth() - width) / 2;
    }
}

size_t CTextEdit::indexAt(CCoord x) const {
    const std::string& text = getEditText();
    const CCoord origin = textOriginX(text);
    // The boundary nearest to x.
    size_t best = 0;
    // Finds the character boundary nearest x by measuring each prefix; ties keep the earlier
    // boundary because the test is strict. Example: origin 0, "ab" with each glyph 6 wide, x 8:
    // distances 8, 2 and 4, so 1 is chosen.
    CCoord bestDistance = std::fabs(x - origin);
    for (size_t pos = UTF8::next(text, 0); pos <= text.size() && pos > 0; pos = UTF8::next(text, pos)) {
        const CCoord edge = origin + font_->getStringWidth(text.substr(0, pos));
        const CCoord distance = std::fabs(x - edge);
        if (distance < bestDistance) {
            best = pos;
            bestDistance = distance;
        }
        if (pos == text.size())
            break;
    }
    return best;
}

void CTextEdit::replaceSelection(const std::string& with) {
    const size_t from = getSelectionStart();
    const size_t to = getSelectionEnd();
    edit_.replace(from, to - from, with);
    // The selection collapses to just after the inserted bytes.
    caret_ = anchor_ = from + with.size();
    setDirty();
}

void CTextEdit::draw(CDrawContext* context) {
    if (!editing_) {
        CTextLabel::draw(context);
        return;
    }
    // While editing the field is always opaque, so the caret and selection read clearly.
    const CRect& r = getViewSize();
    // A transparent background is replaced by a dark fill, and any other background drawn at full
    // alpha.
    context->setFillColor(backColor_.alpha > 0 ? backColor_.withAlpha(255) : CColor(40, 40, 40, 255));
    context->drawRect(r, kDrawFilled);
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFrameColor(CColor(28, 172, 245, 255));
    context->drawRect(r, kDrawStroked);
    const CRect tr = textRect();
    const CCoord origin = textOriginX(edit_);
    if (getSelectionStart() != getSelectionEnd()) {
        // The highlight spans the widths of the text before the selection start and before its
        // end.
        const CCoord from = origin + font_->getStringWidth(edit_.substr(0, getSelectionStart()));
        const CCoord to = origin + font_->getStringWidth(edit_.substr(0, getSelectionEnd()));
        context->setFillColor(CColor(28, 172, 245, 160));
        context->drawRect(CRect(from, tr.top + 2, to, tr.bottom - 2), kDrawFilled);
    }
    drawText(context, edit_, getViewSize());
    // The caret is rounded to a whole unit so the one-unit aliased line stays sharp.
    const CCoord caretX = std::round(origin + font_->getStringWidth(edit_.substr(0, caret_)));
    context->setFrameColor(fontColor_.withAlpha(255));
    context->drawLine(CPoint(caretX, tr.top + 3), CPoint(caretX, tr.bottom - 3));
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (!editing_) {
        // The first press moves focus through the frame; if that did not start a session, for
        // example with no frame, the session is started directly.
        if (CFrame* frame = getFrame())
            frame->setFocusView(this);
        if (!editing_)
            takeFocus();
    }
    // A double-click selects everything; a shift-press keeps the old anchor and so extends the
    // selection.
    if (buttons.isDoubleClick()) {
        anchor_ = 0;
        caret_ = edit_.size();
    } else {
        caret_ = indexAt(where.x);
        if (!(buttons & kShift))
            anchor_ = caret_;
        selecting_ = true;
    }
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!selecting_ || !editing_ || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const size_t at = indexAt(where.x);
    if (at != caret_) {
        caret_ = at;
        setDirty();
    }
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseUp(CPoint&, const CButtonState&) {
    selecting_ = false;
    return kMouseEventHandled;
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key) {
    // Outside a session keys go unhandled (-1); handled keys answer 1.
    if (!editing_)
        return -1;
    const bool shift = (key.modifier & MODIFIER_SHIFT) != 0;
    const auto moveTo = [&](size_t position) {
        caret_ = position;
        if (!shift)
            anchor_ = caret_;
        setDirty();
        return 1;
    };
    switch (key.virt) {
        case VKEY_RETURN:
        case VKEY_ENTER:
            // When this field holds the frame's focus, focus is cleared through the frame;
            // otherwise the session is committed directly.
            if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this)
                frame->setFocusView(nullptr);
            else
                finish(true);
            return 1;
        case VKEY_ESCAPE:
            // cancelled_ is set first so that looseFocus, which commits only when it is clear,
            // discards the copy.
            cancelled_ = true;
            if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this)
                frame->setFocusView(nullptr);
            else
                finish(false);
            return 1;
        case VKEY_LEFT:
            // With a selection and no Shift, Left and Right collapse to its start or end instead
            // of moving one character.
            if (!shift && anchor_ != caret_)
                return moveTo(getSelectionStart());
            return moveTo(UTF8::previous(edit_, caret_));
        case VKEY_RIGHT:
            if (!shift && anchor_ != caret_)
                return moveTo(getSelectionEnd());
            return moveTo(UTF8::next(edit_, caret_));
        case VKEY_HOME:
        case VKEY_UP:
            return moveTo(0);
        case VKEY_END:
        case VKEY_DOWN:
            return moveTo(edit_.size());
        case VKEY_BACK:
            // With no selection, the anchor moves one character back so the replace deletes that
            // character; Delete does the same forwards.
            if (anchor_ == caret_)
                anchor_ = UTF8::previous(edit_, caret_);
            replaceSelection("");
            return 1;
        case VKEY_DELETE:
            if (anchor_ == caret_)
                anchor_ = UTF8::next(edit_, caret_);
            replaceSelection("");
            return 1;
        case VKEY_TAB:
            // Tab is left unhandled.
            return -1;
        default:
            break;
    }
    // Ctrl or Command with A selects all; every other shortcut is left unhandled.
    if (key.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND)) {
        if (key.character == 'a' || key.character == 'A') {
            anchor_ = 0;
            caret_ = edit_.size();
            setDirty();
            return 1;
        }
        return -1;
    }
    // Printable characters only; control characters are not text.
    const char32_t cp = static_cast<char32_t>(key.character);
    // Accepts code points from space upwards, except DEL, UTF-16 surrogates and values past the
    // Unicode range.
    if (cp >= 0x20 && cp != 0x7F && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        std::string typed;
        UTF8::append(typed, cp);
        replaceSelection(typed);
        return 1;
    }
    // Space arriving only as a virtual key still types a space; every other key is swallowed
    // during a session.
    return key.virt == VKEY_SPACE ? (replaceSelection(" "), 1) : 1;
}

int32_t CTextEdit::onKeyUp(VstKeyCode&) {
    return editing_ ? 1 : -1;
}

}  // namespace VSTGUI
