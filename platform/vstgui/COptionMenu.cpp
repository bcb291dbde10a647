/*
 * COptionMenu owns a reference-counted list of CMenuItem entries and a current index mirrored in
 * the control's normalized value. popup() places a MenuPopupView over the whole frame as a modal
 * view session. The view lays out one panel per open level, handles mouse and keys, and on a
 * choice ends the session before calling chosen(). chosen() records the last menu and index, moves
 * the current entry only for top-level choices, and calls valueChanged(). When the view is
 * removed, it calls popupClosed() to clear the session fields. Removing the menu itself ends any
 * open session.
 */
#include "platform/vstgui/COptionMenu.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

constexpr CCoord kRowHeight = 18;
constexpr CCoord kCheckGutter = 18;
constexpr CCoord kArrowGutter = 16;
constexpr CCoord kPadding = 6;
// Caps rows per column for multiple-check menus, so long ones wrap into more columns.
constexpr int32_t kMaxRowsMultipleCheck = 32;

const CColor kPanelColor(45, 45, 45, 255);
const CColor kPanelFrameColor(100, 100, 100, 255);
const CColor kHighlightColor(28, 172, 245, 255);
const CColor kTextColor(235, 235, 235, 255);
const CColor kDisabledTextColor(130, 130, 130, 255);

}  // namespace

// The open pop-up: a transparent view over the whole frame, drawing one panel per open level
// (the menu, then each open sub-menu) and taking every event while its modal session lasts.
class MenuPopupView : public CView {
public:
    MenuPopupView(const CRect& frameRect, COptionMenu* owner) : CView(frameRect), owner_(owner) {
        setTransparency(true);
        setWantsFocus(true);
    }

    void openLevel(COptionMenu* menu, const CPoint& topLeft, const CRect& avoid);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    bool onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&) override { return true; }
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode&) override { return 1; }
    bool removed(CView* parent) override;
    CView* newCopy() const override { return nullptr; }

    ModalViewSessionID session = 0;

private:
    // One open panel. rows is entries per column, entries fill columns top to bottom, and
    // highlight is -1 when nothing is highlighted.
    struct Level {
        SharedPointer<COptionMenu> menu;
        CRect panel;
        int32_t rows = 1;
        CCoord columnWidth = 0;
        int32_t highlight = -1;
    };
    // Held strongly so the menu outlives the view until removal.
    SharedPointer<COptionMenu> owner_;
    std::vector<Level> levels_;
    // Set by a choice, close() or removal. Every later event is ignored.
    bool done_ = false;

    CRect rowRect(const Level& level, int32_t index) const;
    bool hit(const CPoint& where, size_t* level, int32_t* index) const;
    void highlight(size_t level, int32_t index, bool openSubmenu);
    void truncate(size_t count);
    void choose(size_t level, int32_t index);
    void close();
    void moveHighlight(int direction);
};

void MenuPopupView::openLevel(COptionMenu* menu, const CPoint& topLeft, const CRect& avoid) {
    Level level;
    level.menu = SharedPointer<COptionMenu>(menu);
    // An empty menu still gets one row, so its panel has height.
    const int32_t n = std::max(1, menu->getNbEntries());
    const CRect& bounds = getViewSize();
    // The frame height minus 4 gives the row room. For example, a 400-pixel frame gives 396 / 18 =
    // 22 rows.
    int32_t maxRows = std::max(1, static_cast<int32_t>((bounds.getHeight() - 4) / kRowHeight));
    if (menu->getMenuStyle() & COptionMenu::kMultipleCheckStyle)
        maxRows = std::min(maxRows, kMaxRowsMultipleCheck);
    level.rows = std::min(n, maxRows);
    // Ceiling division. For example, 50 entries in 22 rows need 3 columns.
    const int32_t columns = (n + level.rows - 1) / level.rows;
    CCoord textWidth = 40;
    bool icons = false;
    for (CMenuItem* item : menu->getItems()) {
        textWidth = std::max(textWidth, kNormalFont->getStringWidth(item->getTitle()));
        if (item->getIcon())
            icons = true;
    }
    const CCoord iconGutter = icons ? kRowHeight : 0;
    // For example, a 100-pixel widest title without icons gives 18 + 0 + 100 + 16 + 6 = 140 per
    // column.
    level.columnWidth = std::ceil(kCheckGutter + iconGutter + textWidth + kArrowGutter + kPadding);
    // The + 2 is the 1-pixel frame on each side.
    const CCoord width = level.columnWidth * columns + 2;
    const CCoord height = level.rows * kRowHeight + 2;
    CRect panel(std::round(topLeft.x), std::round(topLeft.y), std::round(topLeft.x) + width,
                std::round(topLeft.y) + height);
    // Inside the window: a sub-menu that would run off the right edge opens to the left of its
    // parent panel; anything else is pushed back in.
    if (panel.right > bounds.right && !avoid.isEmpty())
        panel.offset(avoid.left - width + 2 - panel.left, 0);
    // The sub-menu case above puts the new panel's right edge 2 pixels past the parent's left
    // edge. Then right, bottom, left and top are clamped in that order, so a panel bigger than the
    // frame keeps its top-left corner visible.
    if (panel.right > bounds.right)
        panel.offset(bounds.right - panel.right, 0);
    if (panel.bottom > bounds.bottom)
        panel.offset(0, bounds.bottom - panel.bottom);
    if (panel.left < bounds.left)
        panel.offset(bounds.left - panel.left, 0);
    if (panel.top < bounds.top)
        panel.offset(0, bounds.top - panel.top);
    level.panel = panel;
    levels_.push_back(std::move(level));
    invalid();
}

// Index 25 with 22 rows lands in column 1, row 3. Rows are offset 1 pixel inside the panel frame.
CRect MenuPopupView::rowRect(const Level& level, int32_t index) const {
    const int32_t column = index / level.rows;
    const int32_t row = index % level.rows;
    const CCoord left = level.panel.left + 1 + column * level.columnWidth;
    const CCoord top = level.panel.top + 1 + row * kRowHeight;
    return CRect(left, top, left + level.columnWidth, top + kRowHeight);
}

bool MenuPopupView::hit(const CPoint& where, size_t* level, int32_t* index) const {
    // Deepest level first, since sub-menu panels may overlap their parents. index stays -1 on the
    // frame or an empty cell.
    for (size_t l = levels_.size(); l-- > 0;) {
        const Level& lv = levels_[l];
        if (!lv.panel.pointInside(where))
            continue;
        *level = l;
        *index = -1;
        // A point on the shared boundary of two rows ends up in the later row.
        for (int32_t i = 0; i < lv.menu->getNbEntries(); ++i)
            if (rowRect(lv, i).pointInside(where))
                *index = i;
        return true;
    }
    return false;
}

// Dropping levels releases their menu references and closes every deeper panel.
void MenuPopupView::truncate(size_t count) {
    if (levels_.size() <= count)
        return;
    levels_.resize(count);
    invalid();
}

void MenuPopupView::highlight(size_t level, int32_t index, bool openSubmenu) {
    // Highlighting at a level always closes the levels below it first.
    truncate(level + 1);
    Level& lv = levels_[level];
    if (lv.highlight != index) {
        lv.highlight = index;
        invalid();
    }
    // getEntry(-1) is null, so a cleared highlight never opens anything.
    CMenuItem* item = lv.menu->getEntry(index);
    // Only enabled entries with a non-empty sub-menu open one. It is placed at the row's right
    // edge, 1 pixel up, so its frame meets the parent's row.
    if (openSubmenu && item && item->isEnabled() && item->getSubmenu() && item->getSubmenu()->getNbEntries() > 0) {
        const CRect row = rowRect(lv, index);
        openLevel(item->getSubmenu(), CPoint(row.right - 2, row.top - 1), lv.panel);
    }
}

// Local copies keep both menus alive, because closing may remove the view and release levels_ and
// owner_.
void MenuPopupView::choose(size_t level, int32_t index) {
    if (done_)
        return;
    done_ = true;
    SharedPointer<COptionMenu> menu = levels_[level].menu;
    SharedPointer<COptionMenu> owner = owner_;
    close();
    owner->chosen(menu.get(), index);
}

void MenuPopupView::close() {
    done_ = true;
    // Without a frame there is no session to end, but done_ still blocks further events.
    if (CFrame* frame = getFrame())
        frame->endModalViewSession(session);
}

void MenuPopupView::moveHighlight(int direction) {
    Level& lv = levels_.back();
    const int32_t n = lv.menu->getNbEntries();
    if (n == 0)
        return;
    int32_t index = lv.highlight;
    for (int32_t step = 0; step < n; ++step) {
        // Wraps around. Starting with no highlight, down goes to entry 0 and up goes to n - 1. For
        // example, n = 5 with index 4 moving +1 gives 0. At most n steps run, so a menu with
        // nothing selectable keeps its highlight.
        index = index < 0 ? (direction > 0 ? 0 : n - 1) : (index + direction + n) % n;
        if (lv.menu->getEntry(index)->isSelectable()) {
            // Arrow keys only highlight. A sub-menu opens on right arrow or return.
            highlight(levels_.size() - 1, index, false);
            return;
        }
    }
}

CMouseEventResult MenuPopupView::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (done_)
        return kMouseEventHandled;
    SharedPointer<CView> keep(this);  // closing may release the view
    size_t level;
    int32_t index;
    if (!hit(where, &level, &index)) {
        close();  // a press outside every panel: no choice
        return kMouseEventHandled;
    }
    CMenuItem* item = levels_[level].menu->getEntry(index);
    // A press on a separator, title, disabled row or panel gap, or one that reports no button,
    // leaves the pop-up open.
    if (!item || !item->isSelectable() || !buttons.getButtonState())
        return kMouseEventHandled;
    // An entry with a sub-menu opens its level instead of being chosen.
    if (item->getSubmenu()) {
        highlight(level, index, true);
        return kMouseEventHandled;
    }
    choose(level, index);
    return kMouseEventHandled;
}

CMouseEventResult MenuPopupView::onMouseMoved(CPoint& where, const CButtonState&) {
    if (done_)
        return kMouseEventHandled;
    size_t level;
    int32_t index;
    if (!hit(where, &level, &index))
        return kMouseEventHandled;
    CMenuItem* item = levels_[level].menu->getEntry(index);
    // A non-selectable row clears the highlight, but highlight() still closes deeper levels.
    const int32_t shown = item && item->isSelectable() ? index : -1;
    // Staying on the entry whose sub-menu is open keeps it open.
    if (levels_[level].highlight == shown && levels_.size() > level + 1)
        return kMouseEventHandled;
    highlight(level, shown, true);
    return kMouseEventHandled;
}

int32_t MenuPopupView::onKeyDown(VstKeyCode& key) {
    if (done_ || levels_.empty())
        return 1;
    SharedPointer<CView> keep(this);  // closing may release the view
    Level& lv = levels_.back();
    // Keys act on the deepest level. item is null when nothing is highlighted there.
    CMenuItem* item = lv.menu->getEntry(lv.highlight);
    switch (key.virt) {
        case VKEY_DOWN:
            moveHighlight(+1);
            break;
        case VKEY_UP:
            moveHighlight(-1);
            break;
        case VKEY_RIGHT:
            if (item && item->isSelectable() && item->getSubmenu()) {
                highlight(levels_.size() - 1, lv.highlight, true);
                // A sub-menu opened by key starts on its first selectable entry.
                if (levels_.size() > 1 && levels_.back().highlight < 0)
                    moveHighlight(+1);
            }
            break;
        case VKEY_LEFT:
            // Left closes only the deepest sub-menu and never the top panel.
            if (levels_.size() > 1)
                truncate(levels_.size() - 1);
            break;
        case VKEY_ESCAPE:
            // Escape backs out one level and closes the pop-up only from the top level.
            if (levels_.size() > 1)
                truncate(levels_.size() - 1);
            else
                close();
            break;
        case VKEY_RETURN:
        case VKEY_ENTER:
        case VKEY_SPACE:
            if (item && item->isSelectable()) {
                if (item->getSubmenu()) {
                    highlight(levels_.size() - 1, lv.highlight, true);
                    if (levels_.size() > 1 && levels_.back().highlight < 0)
                        moveHighlight(+1);
                } else {
                    choose(levels_.size() - 1, lv.highlight);
                }
            }
            break;
        default:
            break;
    }
    // Every key is reported as handled while the pop-up is up.
    return 1;
}

// Removal can happen without a choice, for example when the session is ended from outside, so the
// view shuts itself down and lets the owner pop up again.
bool MenuPopupView::removed(CView* parent) {
    const bool result = CView::removed(parent);
    done_ = true;
    levels_.clear();
    if (owner_)
        owner_->popupClosed();
    return result;
}

void MenuPopupView::draw(CDrawContext* context) {
    for (const Level& lv : levels_) {
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFillColor(kPanelColor);
        context->setFrameColor(kPanelFrameColor);
        context->drawRect(lv.panel, kDrawFilledAndStroked);
        const int32_t style = lv.menu->getMenuStyle();
        // Plain check style marks the current entry. Multiple-check style shows only each item's
        // own checked flag.
        const bool checkCurrent = (style & COptionMenu::kCheckStyle) && !(style & COptionMenu::kMultipleCheckStyle);
        for (int32_t i = 0; i < lv.menu->getNbEntries(); ++i) {
            CMenuItem* item = lv.menu->getEntry(i);
            const CRect row = rowRect(lv, i);
            if (item->isSeparator()) {
                context->setFrameColor(kPanelFrameColor);
                // The separator line runs through the middle of its row, inset 4 pixels.
                const CCoord y = std::floor(row.top + kRowHeight / 2);
                context->drawLine(CPoint(row.left + 4, y), CPoint(row.right - 4, y));
                continue;
            }
            // A highlight is drawn only for selectable rows.
            if (i == lv.highlight && item->isSelectable()) {
                context->setFillColor(kHighlightColor);
                context->drawRect(row, kDrawFilled);
            }
            const CColor textColor = item->isSelectable() ? kTextColor : kDisabledTextColor;
            CCoord x = row.left + kCheckGutter;
            if (item->isChecked() || (checkCurrent && i == lv.menu->getCurrentIndex())) {
                context->saveGlobalState();
                context->setDrawMode(kAntiAliasing | kNonIntegralMode);
                context->setLineWidth(2);
                context->setFrameColor(textColor);
                const CCoord cx = row.left + 5;
                const CCoord cy = row.top + kRowHeight / 2;
                context->drawPolygon({CPoint(cx, cy), CPoint(cx + 3, cy + 4), CPoint(cx + 9, cy - 4)}, kDrawStroked);
                context->restoreGlobalState();
            }
            // Every row reserves the icon gutter when any item in this menu has an icon, matching
            // the width openLevel computed.
            bool anyIcon = false;
            for (CMenuItem* other : lv.menu->getItems())
                anyIcon = anyIcon || other->getIcon();
            if (anyIcon) {
                if (CBitmap* icon = item->getIcon()) {
                    const CCoord side = kRowHeight - 4;
                    context->drawBitmap(icon, CRect(x, row.top + 2, x + side, row.top + 2 + side));
                }
                x += kRowHeight;
            }
            context->setFont(kNormalFont);
            context->setFontColor(textColor);
            // The title is boxed so it stops before the arrow gutter.
            context->drawString(item->getTitle(), CRect(x, row.top, row.right - kArrowGutter, row.bottom), kLeftText);
            if (item->getSubmenu()) {
                context->saveGlobalState();
                context->setDrawMode(kAntiAliasing | kNonIntegralMode);
                context->setFillColor(textColor);
                // The sub-menu arrow sits 11 pixels from the row's right edge.
                const CCoord ax = row.right - 11;
                const CCoord ay = row.top + kRowHeight / 2;
                context->drawPolygon({CPoint(ax, ay - 4), CPoint(ax + 5, ay), CPoint(ax, ay + 4)}, kDrawFilled);
                context->restoreGlobalState();
            }
        }
    }
}

// ---- COptionMenu -----------------------------------------------------------------------

COptionMenu::COptionMenu() : COptionMenu(CRect(0, 0, 0, 0), nullptr, -1, nullptr, nullptr, kNoDrawStyle) {}

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                         CBitmap* pressed, int32_t style)
    : CTextLabel(size, "", background), menuStyle_(style) {
    setListener(listener);
    setTag(tag);
    setPressedBitmap(pressed);
}

// The copy shares the same items, each remembered once more, rather than cloning them.
COptionMenu::COptionMenu(const COptionMenu& other)
    : CTextLabel(other), currentIndex_(other.currentIndex_), menuStyle_(other.menuStyle_) {
    for (CMenuItem* item : other.items_) {
        item->remember();
        items_.push_back(item);
    }
    setPressedBitmap(other.pressed_);
}

// Releases every item and the pressed bitmap reference.
COptionMenu::~COptionMenu() {
    removeAllEntries();
    setPressedBitmap(nullptr);
}

// The same pointer returns early, so a bitmap is never forgotten down to zero and then reused. The
// new one is remembered before the old one is forgotten.
void COptionMenu::setPressedBitmap(CBitmap* bitmap) {
    if (bitmap == pressed_)
        return;
    if (bitmap)
        bitmap->remember();
    if (pressed_)
        pressed_->forget();
    pressed_ = bitmap;
}

// Takes over the caller's reference without remembering it. An out-of-range index such as -1
// appends.
CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32_t index) {
    if (!item)
        return nullptr;
    if (index < 0 || index > getNbEntries())
        items_.push_back(item);
    else
        items_.insert(items_.begin() + index, item);
    setDirty();
    return item;
}

CMenuItem* COptionMenu::addEntry(const std::string& title, int32_t index, int32_t flags) {
    // A "-" title becomes a separator and ignores flags.
    if (title == "-")
        return addSeparator(index);
    return addEntry(new CMenuItem(title, "", 0, nullptr, flags), index);
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const std::string& title) {
    return addEntry(new CMenuItem(title, submenu));
}

CMenuItem* COptionMenu::addSeparator(int32_t index) {
    return addEntry(new CMenuItemSeparator(), index);
}

bool COptionMenu::removeEntry(int32_t index) {
    if (index < 0 || index >= getNbEntries())
        return false;
    CMenuItem* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    item->forget();
    // The current index is not shifted when earlier entries go; it is only clamped into range, and
    // emptying the menu gives -1.
    if (currentIndex_ >= getNbEntries())
        currentIndex_ = getNbEntries() - 1;
    setDirty();
    return true;
}

bool COptionMenu::removeAllEntries() {
    std::vector<CMenuItem*> items;
    // items_ is already empty before any item is released.
    items.swap(items_);
    for (CMenuItem* item : items)
        item->forget();
    currentIndex_ = -1;
    lastResult_ = -1;
    lastMenu_ = nullptr;
    setDirty();
    return true;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const {
    return index >= 0 && index < getNbEntries() ? items_[static_cast<size_t>(index)] : nullptr;
}

bool COptionMenu::checkEntry(int32_t index, bool state) {
    CMenuItem* item = getEntry(index);
    if (!item || item->isSeparator())
        return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(int32_t index) {
    // An out-of-range index unchecks every entry and still answers true.
    for (int32_t i = 0; i < getNbEntries(); ++i)
        items_[static_cast<size_t>(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator) {
    if (!countSeparator) {
        // Index among the entries that are not separators.
        int32_t seen = -1;
        for (int32_t i = 0; i < getNbEntries(); ++i) {
            // With entries A, -, B, separator-free index 1 maps to position 2.
            if (!items_[static_cast<size_t>(i)]->isSeparator() && ++seen == index) {
                index = i;
                break;
            }
        }
    }
    if (index < 0 || index >= getNbEntries())
        return false;
    currentIndex_ = index;
    const int32_t n = getNbEntries();
    // The value is index / (n - 1). For example, index 2 of 5 gives 0.5, and a single entry gives
    // 0.
    CControl::setValue(n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.f);
    setDirty();
    return true;
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const {
    if (countSeparator || currentIndex_ < 0)
        return currentIndex_;
    // Counts non-separators before the current entry. With A, -, B and current 2, this gives 1.
    int32_t result = 0;
    for (int32_t i = 0; i < currentIndex_; ++i)
        if (!items_[static_cast<size_t>(i)]->isSeparator())
            ++result;
    return result;
}

void COptionMenu::setValue(float value) {
    CControl::setValue(value);
    const int32_t n = getNbEntries();
    // The inverse of setCurrent: 0.5 with 5 entries gives lround(2.0) = 2. With no entries, the
    // index is left alone.
    if (n > 0)
        currentIndex_ = static_cast<int32_t>(std::lround(getValueNormalized() * static_cast<float>(n - 1)));
    setDirty();
}

COptionMenu* COptionMenu::getLastItemMenu(int32_t& index) const {
    index = lastResult_;
    return lastMenu_;
}

CMenuItem* COptionMenu::getLastItem() const {
    return lastMenu_ ? lastMenu_->getEntry(lastResult_) : nullptr;
}

bool COptionMenu::popup() {
    CFrame* frame = getFrame();
    if (!frame)
        return false;
    CRect r = getViewSize();
    localToFrame(r);
    // A hidden, disabled, zero-height or undrawn control opens at its top-left. Otherwise the menu
    // opens below it.
    const bool atCorner = !isVisible() || !getMouseEnabled() || r.getHeight() <= 0 || (menuStyle_ & kNoDrawStyle);
    return popup(frame, atCorner ? r.getTopLeft() : CPoint(r.left, r.bottom));
}

bool COptionMenu::popup(CFrame* frame, const CPoint& frameWhere) {
    // Only one pop-up session per menu at a time.
    if (!frame || !frame->isOpen() || items_.empty() || popupSession_)
        return false;
    lastResult_ = -1;
    lastMenu_ = nullptr;
    auto* view = new MenuPopupView(frame->getViewSize(), this);
    // The first level opens at the requested point with no parent panel to avoid.
    view->openLevel(this, frameWhere, CRect());
    const ModalViewSessionID session = frame->beginModalViewSession(view);
    // Session 0 means the frame refused. The view is released, and no session fields are set.
    if (!session) {
        view->forget();
        return false;
    }
    view->session = session;
    popupSession_ = session;
    popupFrame_ = frame;
    return true;
}

void COptionMenu::popupClosed() {
    popupSession_ = 0;
    popupFrame_ = nullptr;
    setDirty();
}

void COptionMenu::chosen(COptionMenu* menu, int32_t index) {
    lastResult_ = index;
    lastMenu_ = menu;
    // A choice from a sub-menu leaves the current entry alone. Listeners read it through
    // getLastItemMenu().
    if (menu == this)
        setCurrent(index);
    valueChanged();
}

bool COptionMenu::removed(CView* parent) {
    // The menu leaving its window closes its pop-up.
    if (popupSession_ && popupFrame_)
        popupFrame_->endModalViewSession(popupSession_);
    // The base class handles the rest of removal after the session is ended.
    return CTextLabel::removed(parent);
}

void COptionMenu::draw(CDrawContext* context) {
    if (menuStyle_ & kNoDrawStyle)
        return;
    drawBack(context);
    // The pressed bitmap is drawn only while this menu's pop-up is open.
    if (popupSession_ && pressed_)
        context->drawBitmap(pressed_, getViewSize());
    if (!(menuStyle_ & kNoTextStyle))
        if (CMenuItem* item = getCurrent())
            drawText(context, item->getTitle(), getViewSize());
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    popup();
    // The pop-up session takes over events, so the frame is told not to send moved or up events to
    // this control.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

}  // namespace VSTGUI
