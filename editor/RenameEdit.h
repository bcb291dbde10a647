#pragma once

#include <cstdint>
#include <string>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CRect.h"

namespace VSTGUI {
class CFontDesc;
class CTextEdit;
class ITextEditListener;
}  // namespace VSTGUI

namespace skinthunder {

// The text field of a rename (a strip's name, the preset's name) at `where` in frame
// coordinates: dark back, white frame, `text` to edit. Its commit goes to `listener` when it
// loses the focus; it reports to no control listener, so a commit is no parameter edit.
VSTGUI::CTextEdit* makeRenameEdit(const VSTGUI::CRect& where, int32_t tag, const std::string& text,
                                  VSTGUI::CFontDesc* font, const VSTGUI::CColor& fontColour,
                                  VSTGUI::ITextEditListener* listener);

}  // namespace skinthunder
