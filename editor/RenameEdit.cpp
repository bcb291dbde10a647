/*
 * Creates the text field for a rename: a CTextEdit with the given font when one is passed, a fixed
 * dark back, a white frame, and the caller's listener for its commit.
 */
#include "editor/RenameEdit.h"

#include "platform/vstgui/CTextEdit.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CColor kEditBack(20, 20, 20, 255);

}  // namespace

CTextEdit* makeRenameEdit(const CRect& where, int32_t tag, const std::string& text, CFontDesc* font,
                          const CColor& fontColour, ITextEditListener* listener) {
    auto* edit = new CTextEdit(where, nullptr, tag, text);
    if (font)
        edit->setFont(font);
    edit->setFontColor(fontColour);
    edit->setBackColor(kEditBack);
    edit->setFrameColor(kWhiteCColor);
    edit->setTextEditListener(listener);
    return edit;
}

}  // namespace skinthunder
