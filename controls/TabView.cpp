/*
 * Builds a tab container whose headers report to it and whose pages it shows one at a time. addTab
 * places a header from the header count, position and tab size, then adds it and its page as
 * children. A header press reaches valueChanged, which selects the tab and, when there is a
 * parameter tag, sends its index to the plugin as a value from 0 to 1.
 */
#include "controls/TabView.h"

#include "controls/ControlsToEditor.h"
#include "controls/TabButton.h"
#include "plugin/core/EditorToPlugin.h"

using namespace VSTGUI;

namespace skinthunder {

TabView::TabView(const CRect& size, ControlsToEditor* editor, int32_t tag)
    : CViewContainer(size), editor_(editor), tag_(tag) {}

void TabView::addTab(CView* page, const std::string& name) {
    const auto n = static_cast<double>(headers_.size());
    // On top or at the bottom, headers overlap by 2 pixels: with width 80, the third header starts
    // at 156. At the right they stack without overlap.
    const double x = headers_.empty() ? 0 : (tabWidth_ - 2) * n;
    CPoint origin;
    switch (position_) {
        case kTabsOnTop:
            origin = CPoint(x, 0);
            break;
        case kTabsAtBottom:
            origin = CPoint(x, getHeight() - tabHeight_);
            break;
        case kTabsAtRight:
            origin = CPoint(getWidth() - tabWidth_, n * tabHeight_);
            break;
    }
    auto* header =
        new TabButton(CRect(origin, CPoint(tabWidth_, tabHeight_)), this, static_cast<int32_t>(headers_.size()), name);
    header->setFont(font_.get());
    header->setFrameColor(frameColour_);
    header->setTextColor(textColour_);
    header->setDirty();
    addView(header);
    // Pages are added visible; only selectTab hides them.
    addView(page);
    headers_.push_back(header);
    pages_.push_back(page);
}

void TabView::selectTab(int32_t index) {
    if (index >= getTabCount() || index == selected_)
        return;
    for (int32_t j = 0; j < getTabCount(); ++j) {
        headers_[static_cast<size_t>(j)]->setValue(j == index ? 1.f : 0.f);
        pages_[static_cast<size_t>(j)]->setVisible(j == index);
    }
    selected_ = index;
}

TabButton* TabView::getTabButton(int32_t index) const {
    return index >= 0 && index < getTabCount() ? headers_[static_cast<size_t>(index)] : nullptr;
}

CView* TabView::getPage(int32_t index) const {
    return index >= 0 && index < getTabCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

// Only tabs added later take the new size.
void TabView::setTabSize(double width, double height) {
    tabWidth_ = width;
    tabHeight_ = height;
}

void TabView::setTabFont(CFontDesc* font) {
    font_ = SharedPointer<CFontDesc>(font);
    for (TabButton* header : headers_)
        header->setFont(font);
}

void TabView::setTabFrameColor(const CColor& colour) {
    frameColour_ = colour;
    for (TabButton* header : headers_) {
        header->setFrameColor(colour);
        header->invalid();
    }
}

void TabView::valueChanged(CControl* header) {
    if (header->getValue() == 1.f) {
        const int32_t index = header->getTag();
        selectTab(index);
        if (tag_ != -1) {
            const int32_t count = getTabCount();
            if (count < 2)
                return;
            // With three tabs, index 1 sends 0.5 and index 2 sends 1. With fewer than two tabs,
            // the method returns before the redraw.
            const double value = static_cast<double>(index) / (count - 1);
            if (EditorToPlugin* plugin = editor_ ? editor_->plugin() : nullptr) {
                // Begin, perform and end together make one complete edit of the parameter.
                plugin->beginEdit(tag_);
                plugin->performEdit(tag_, value);
                plugin->endEdit(tag_);
            }
        }
    }
    invalid();
}

}  // namespace skinthunder
