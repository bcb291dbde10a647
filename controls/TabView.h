#pragma once

// A container of pages with a row of tab headers (`TabButton`) along its bottom (or top)
// edge, or a column at its right edge; one page is shown at a time. Neighbouring headers
// overlap by 2 pixels.
//
// Bound to a parameter (tag not -1), a click on a header writes index / (count - 1) to that
// parameter through the plug-in, as a complete edit (begin, value, end) so that hosts record
// it; a tab view of a single tab writes nothing. Unbound (tag -1), it only switches pages.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CViewContainer.h"
#include "platform/vstgui/IControlListener.h"

namespace skinthunder {

class ControlsToEditor;
class TabButton;

class TabView : public VSTGUI::CViewContainer, public VSTGUI::IControlListener {
public:
    enum TabPosition : int32_t { kTabsOnTop = 0, kTabsAtBottom = 1, kTabsAtRight = 3 };

    TabView(const VSTGUI::CRect& size, ControlsToEditor* editor, int32_t tag);

    int32_t getTag() const { return tag_; }
    void setTag(int32_t tag) { tag_ = tag; }

    // Adds a header for `page` and then the page, both as children.
    void addTab(VSTGUI::CView* page, const std::string& name);
    // Shows page `index` and lights its header; nothing when out of range or already shown.
    void selectTab(int32_t index);
    int32_t getSelectedTab() const { return selected_; }
    int32_t getTabCount() const { return static_cast<int32_t>(headers_.size()); }
    TabButton* getTabButton(int32_t index) const;
    VSTGUI::CView* getPage(int32_t index) const;

    // Settings for headers added later.
    void setTabSize(double width, double height);
    void placeTabsOnTop() { position_ = kTabsOnTop; }
    void setTabPosition(TabPosition position) { position_ = position; }
    void setTabTextColor(const VSTGUI::CColor& colour) { textColour_ = colour; }
    // Settings for present and later headers.
    void setTabFont(VSTGUI::CFontDesc* font);
    void setTabFrameColor(const VSTGUI::CColor& colour);

    // IControlListener: a header was clicked.
    void valueChanged(VSTGUI::CControl* header) override;

protected:
    ~TabView() override = default;

private:
    ControlsToEditor* editor_;
    int32_t tag_;
    double tabWidth_ = 64;
    double tabHeight_ = 20;
    TabPosition position_ = kTabsAtBottom;
    std::vector<TabButton*> headers_;
    std::vector<VSTGUI::CView*> pages_;
    int32_t selected_ = -1;
    VSTGUI::CColor frameColour_{0, 143, 214, 254};
    VSTGUI::CColor textColour_{255, 255, 255, 255};
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font_;
};

}  // namespace skinthunder
