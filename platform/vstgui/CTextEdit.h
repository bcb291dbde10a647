#pragma once

#include "platform/vstgui/CTextLabel.h"

namespace VSTGUI {

class CTextEdit;

// Told when a text edit stops editing (Return, Escape, a press elsewhere, the window losing
// the keyboard): the edit's text is final by then.
class ITextEditListener {
public:
    virtual void onTextEditPlatformControlLostFocus(CTextEdit* edit) = 0;

protected:
    virtual ~ITextEditListener() = default;
};

// A single-line text field edited in place. Editing starts when it gets the keyboard focus
// (a click, or being shown as a modal view) with the whole text selected; then:
//   characters replace the selection; Backspace/Delete remove the selection or one code point
//   before/after the caret; Left/Right move by code point (Shift extends the selection);
//   Home/End go to the ends; Return or Enter commits; Escape restores the text from before
//   the edit; losing the focus commits.
// A commit sets the text and calls `valueChanged` when it changed. Both ends of an edit let
// go of the focus and tell the ITextEditListener.
class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const std::string& text = "",
              CBitmap* background = nullptr, int32_t style = 0);

    void setTextEditListener(ITextEditListener* listener) { textEditListener_ = listener; }
    ITextEditListener* getTextEditListener() const { return textEditListener_; }

    bool isEditing() const { return editing_; }
    // The text being edited (the label text when not editing), caret and selection (byte
    // offsets, always on code-point boundaries).
    const std::string& getEditText() const { return editing_ ? edit_ : text_; }
    size_t getCaret() const { return caret_; }
    size_t getSelectionStart() const { return std::min(anchor_, caret_); }
    size_t getSelectionEnd() const { return std::max(anchor_, caret_); }

    void setText(const std::string& text) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;
    CView* newCopy() const override { return new CTextEdit(*this); }

protected:
    ~CTextEdit() override = default;

private:
    ITextEditListener* textEditListener_ = nullptr;
    std::string edit_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    bool editing_ = false;
    bool cancelled_ = false;
    bool selecting_ = false;

    void finish(bool commit);
    void replaceSelection(const std::string& with);
    size_t indexAt(CCoord x) const;
    CRect textRect() const;
    CCoord textOriginX(const std::string& text) const;
};

}  // namespace VSTGUI
