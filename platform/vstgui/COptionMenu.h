#pragma once

#include "platform/vstgui/CMenuItem.h"
#include "platform/vstgui/CTextLabel.h"

#include <vector>

namespace VSTGUI {

class CFrame;

// A menu of entries. As a view it shows its current entry's title (like a label) and pops up
// on a left click; it can also be popped up by code (`popup`) while invisible or of zero size.
//
// The value is the current entry as value = index / (n - 1); setting a value v selects the
// entry round(v x (n - 1)). The pop-up is drawn by us, inside our window, as a modal view of
// the frame: the mouse highlights and chooses entries (moving onto an entry with a sub-menu
// opens it), the keyboard moves with Up/Down, opens and closes sub-menus with Right/Left,
// chooses with Return/Enter/Space and closes with Escape (one level at a time). A press
// outside every open panel closes the pop-up without a choice. Separators, titles and
// disabled entries cannot be chosen.
//
// On a choice the pop-up closes, the menu records the chosen entry's index and the menu it
// came from (this menu or a sub-menu, `getLastItemMenu`), a choice from this menu itself
// becomes the current entry, and then `valueChanged` reports to the listener. Without a
// choice nothing is reported.
class COptionMenu : public CTextLabel {
public:
    enum Style : int32_t {
        kNoTextStyle = 1 << 0,         // the view shows no text
        kNoDrawStyle = 1 << 3,         // the view draws nothing (pop-up only)
        kCheckStyle = 1 << 6,          // the pop-up checks the current entry
        kMultipleCheckStyle = 1 << 9,  // the pop-up shows each entry's own check flag
    };

    COptionMenu();
    COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CBitmap* pressed = nullptr, int32_t style = 0);
    COptionMenu(const COptionMenu& other);

    // Entries (the menu keeps a reference to each).
    CMenuItem* addEntry(CMenuItem* item, int32_t index = -1);
    CMenuItem* addEntry(const std::string& title, int32_t index = -1, int32_t flags = CMenuItem::kNoFlags);
    CMenuItem* addEntry(COptionMenu* submenu, const std::string& title);
    CMenuItem* addSeparator(int32_t index = -1);
    bool removeEntry(int32_t index);
    bool removeAllEntries();
    int32_t getNbEntries() const { return static_cast<int32_t>(items_.size()); }
    CMenuItem* getEntry(int32_t index) const;
    const std::vector<CMenuItem*>& getItems() const { return items_; }
    bool checkEntry(int32_t index, bool state);
    bool checkEntryAlone(int32_t index);

    // Current entry.
    bool setCurrent(int32_t index, bool countSeparator = true);
    int32_t getCurrentIndex(bool countSeparator = true) const;
    CMenuItem* getCurrent() const { return getEntry(currentIndex_); }
    void setValue(float value) override;

    // Result of the last pop-up: the chosen entry's index in the menu it came from, or -1.
    int32_t getLastResult() const { return lastResult_; }
    COptionMenu* getLastItemMenu(int32_t& index) const;
    CMenuItem* getLastItem() const;

    // Pops up at the view (below it, or at its top-left corner when it is invisible or has no
    // height), or at a point in frame coordinates. Answers false without a frame or entries.
    bool popup();
    bool popup(CFrame* frame, const CPoint& frameWhere);
    bool isPopupOpen() const { return popupSession_ != 0; }

    void setPressedBitmap(CBitmap* bitmap);
    CBitmap* getPressedBitmap() const { return pressed_; }
    void setMenuStyle(int32_t style) { menuStyle_ = style; }
    int32_t getMenuStyle() const { return menuStyle_; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    CView* newCopy() const override { return new COptionMenu(*this); }

protected:
    ~COptionMenu() override;

private:
    friend class MenuPopupView;
    std::vector<CMenuItem*> items_;
    int32_t currentIndex_ = -1;
    int32_t lastResult_ = -1;
    COptionMenu* lastMenu_ = nullptr;
    CBitmap* pressed_ = nullptr;
    int32_t menuStyle_ = 0;
    uint32_t popupSession_ = 0;
    CFrame* popupFrame_ = nullptr;

    void chosen(COptionMenu* menu, int32_t index);
    void popupClosed();
};

}  // namespace VSTGUI
