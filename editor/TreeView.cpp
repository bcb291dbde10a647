/*
 * Turns the model's list of visible rows into a scrolling tree view; each gesture or key becomes a
 * model call followed by `updateLayout`, which sizes the view to its rows, clamps its top inside
 * the viewport and syncs the scroll bar. Scrolling moves the view's own top edge inside the
 * clipping area, so `top()` is zero or negative and row i sits at top + i * 16. The selection is a
 * raw pointer into the model's tree. Every path that may have removed items calls
 * `forgetRemovedItems`, which checks the model's generation counter before the pointer is trusted
 * again. The press, drag and menu state carry over between mouse-down, mouse-move, the menu
 * callback and the drop handler.
 */
#include "editor/TreeView.h"

#include <algorithm>
#include <cmath>

#include "controls/ControlsToEditor.h"
#include "controls/MyMenuItem.h"
#include "controls/VScrollBar.h"
#include "editor/SampleThumbnailImage.h"
#include "editor/WindowBuild.h"
#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "plugin/core/ParameterTable.h"
#include "platform/os/FileStatus.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CViewContainer.h"
#include "platform/vstgui/DragData.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// Fixed width of the view and of every rectangle it sets; only the top and the height change with
// layout and scrolling.
constexpr double kViewWidth = 390;
constexpr double kIndent = 14;     // per level of depth
constexpr double kLabelLeft = 16;  // from the glyph box's left to the label
constexpr CColor kCursorFrame(127, 127, 127, 255);
constexpr CPoint kDragImageOffset(-36, -32);
// Rows moved by Page Up and Page Down; those moves never send a preview.
constexpr int32_t kPageSteps = 4;

// The menu's entries, by tag.
enum MenuEntry : int32_t {
    kRescanEntry = 0,
    kRemoveEntry = 1,
    kShowEntry = 2,
    kAddFolderEntry = 3,
    kRescanAllEntry = 4,
    kRemoveDeadEntry = 5,
};

// Any modifier key turns a press into a plain select, with no preview, toggle or drag.
bool isLeftAlone(const CButtonState& buttons) {
    return buttons.isLeftButton() && buttons.getModifierState() == 0;
}

// Whether `item` is `wanted` or holds it, comparing addresses only (`wanted` may be gone).
bool holds(const TreeItem& item, const TreeItem* wanted) {
    // Depth-first over the live tree; `wanted` is only compared by address, never read, so a
    // pointer to a freed item can still be tested.
    if (&item == wanted)
        return true;
    for (const auto& child : item.children())
        if (holds(*child, wanted))
            return true;
    return false;
}

}  // namespace

// `seenGeneration_` starts at the model's current generation, so `forgetRemovedItems` does nothing
// until the model changes; the 18-pixel height lasts only until `updateLayout` runs.
TreeView::TreeView(ControlsToEditor& editor, std::unique_ptr<SampleBrowserModel> model, Actions actions)
    : CView(CRect(0, 0, kViewWidth, 18)),
      editor_(editor),
      model_(std::move(model)),
      actions_(std::move(actions)),
      seenGeneration_(model_->generation()) {
    setTransparency(true);
    // The pop-up menu: drawn only when it pops up, never clicked as a view.
    const SharedPointer<CBitmap> logo(new CBitmap("LOGO.MF.41x41.orange.png"), true);
    // Created with one reference that this view keeps and gives back in the destructor; the same
    // bitmap goes to both image arguments.
    contextMenu_ = new COptionMenu(getViewSize(), this, kContextMenuTag, logo.get(), logo.get(),
                                   COptionMenu::kCheckStyle | COptionMenu::kNoDrawStyle);
    contextMenu_->setTransparency(true);
    contextMenu_->setMouseEnabled(false);
}

TreeView::~TreeView() {
    // The scan never outlives the tree it fills.
    model_->stopScan();
    if (contextMenu_) {
        contextMenu_->setListener(nullptr);
        contextMenu_->forget();
    }
}

// The model starts first, then a stale selection is dropped, and only then is the view sized to
// the rows the model already has.
void TreeView::start(const std::vector<std::string>& expandedFolderNames) {
    model_->start(expandedFolderNames);
    forgetRemovedItems();
    updateLayout();
}

//--- Build settings ------------------------------------------------------------------------

void TreeView::addContextMenuTo(CViewContainer& container) {
    contextMenu_->remember();  // the container's reference
    container.addView(contextMenu_);
}

void TreeView::setScrollBar(VScrollBar* scrollBar) {
    scrollBar_ = scrollBar;
    syncScrollBar();
}

void TreeView::setViewportHeight(int32_t height) {
    // At least one row, so the division in `syncScrollBar` never meets zero on an empty tree; e.g.
    // a height of 0 becomes 16.
    viewport_ = std::max<int32_t>(height, kRowHeight);
    updateLayout();
}

void TreeView::setTextColor(const CColor& colour) {
    textColour_ = colour;
    invalid();
}

void TreeView::setSelectionColor(const CColor& colour) {
    selectionColour_ = colour;
    invalid();
}

//--- Layout and scrolling --------------------------------------------------------------------

int64_t TreeView::rowAt(double y) const {
    // Uses floor, not truncation, so points above the first row give negative rows; e.g. with top
    // -32, y -40 gives floor(-0.5) = -1, not 0.
    return static_cast<int64_t>(std::floor((y - top()) / kRowHeight));
}

int64_t TreeView::rowOf(const TreeItem* item) const {
    const auto& rows = model_->rows();
    const auto found = std::find(rows.begin(), rows.end(), item);
    // A linear search of the visible rows; -1 when the item is not among them, e.g. inside a
    // collapsed folder.
    return found == rows.end() ? -1 : static_cast<int64_t>(found - rows.begin());
}

void TreeView::updateLayout() {
    const double rowsHeight = static_cast<double>(model_->rows().size() + 1) * kRowHeight;
    // With 30 rows the height is (30 + 1) * 16 = 496, and in a 400-pixel viewport the top is
    // clamped to [-96, 0]. When the rows fit, the height equals the viewport and the top is forced
    // to 0.
    const double height = std::max(rowsHeight, static_cast<double>(viewport_));
    // The tree never leaves a gap below its end nor moves below the area's top.
    const double newTop = std::clamp(top(), viewport_ - height, 0.0);
    const CRect rect(0, newTop, kViewWidth, newTop + height);
    if (rect != getViewSize()) {
        setViewSize(rect);
        setMouseableArea(rect);
    }
    syncScrollBar();
    invalid();
}

// Whatever rectangle is passed in, the clickable area reaches at least down to the last row's
// bottom.
void TreeView::setMouseableArea(const CRect& rect) {
    CRect area = rect;
    const double rowsBottom = area.top + static_cast<double>(model_->rows().size()) * kRowHeight;
    area.bottom = std::max(area.bottom, rowsBottom);
    CView::setMouseableArea(area);
}

// Moves without clamping and without resyncing the scroll bar. Callers either clamp first (the
// scroll bar) or have checked the range already (`scrollOneStep`).
void TreeView::moveTopTo(double newTop) {
    const double height = getViewSize().getHeight();
    const CRect rect(0, newTop, kViewWidth, newTop + height);
    setViewSize(rect);
    setMouseableArea(rect);
}

// Towards the end the view rises 20 pixels. A gap of 1 to 19 pixels below the end is closed
// exactly, and a gap over 19 means the view is already at its end. E.g. viewport 400, height 496,
// top -90: newTop -110, gap 400 - 386 = 14, so the top becomes -96.
bool TreeView::scrollOneStep(bool towardsEnd) {
    const double height = getViewSize().getHeight();
    double newTop = top() + (towardsEnd ? -kWheelStep : kWheelStep);
    if (towardsEnd) {
        const double gap = viewport_ - (newTop + height);
        if (gap >= 0) {
            if (gap > kWheelStep - 1)
                return false;
            newTop += gap;  // the end meets the area's bottom
        }
    } else if (newTop > 0) {
        if (newTop >= kWheelStep)
            return false;
        newTop = 0;
    }
    moveTopTo(newTop);
    syncScrollBar();
    return true;
}

void TreeView::syncScrollBar() {
    if (!scrollBar_)
        return;
    const double rows = static_cast<double>(model_->rows().size());
    const double viewport = viewport_;
    const double content = rows > 0 ? rows * kRowHeight : viewport;
    // The thumb is the viewport's share of the content, times the viewport, capped at the viewport
    // and at the bar's height. E.g. 50 rows (800 pixels) in a 400-pixel viewport give 200. An
    // empty tree counts as one viewport of content, which gives a full-length thumb.
    double thumb = std::trunc(std::min(viewport / content * viewport, viewport));
    thumb = std::min(thumb, scrollBar_->getHeight());
    CRect rect = scrollBar_->getThumbRect();
    rect.right = rect.left * 2 + scrollBar_->getThumbWidth();
    rect.bottom = rect.top + thumb;
    // The bar is redrawn only for a change: its rectangle reaches below the page, and a
    // redraw there repaints the strips under it for nothing.
    const bool resized = rect != scrollBar_->getThumbRect();
    if (resized)
        scrollBar_->setThumbRect(rect);
    // The scroll position: 0 at the top, 1 with the end at the area's bottom. A tree that
    // fits the area has no position to scroll to.
    const double span = viewport - getViewSize().getHeight();
    // E.g. viewport 400 and height 496 give a span of -96, and a top of -48 gives 48 / 96 = 0.5.
    const auto position = static_cast<float>(span < 0 ? std::clamp(top() / span, 0.0, 1.0) : 0.0);
    // The bar is left alone when neither its rectangle nor its value would change.
    if (resized || position != scrollBar_->getValue())
        scrollBar_->setValue(position);  // also places the thumb
}

void TreeView::forgetRemovedItems() {
    // The generation is the only signal of a change. When it has moved, the selection is kept only
    // if its address is still found in the tree. `cursorRow_` is not reset here.
    if (model_->generation() == seenGeneration_)
        return;
    seenGeneration_ = model_->generation();
    if (selection_ && !holds(model_->root(), selection_))
        selection_ = nullptr;
}

//--- The editor's operations -----------------------------------------------------------------

bool TreeView::addSampleFolder(const std::string& path) {
    // Unlike the rescans and the removal, this path does not call `forgetRemovedItems`; the next
    // mouse press or key checks the generation anyway.
    if (!model_->addFolder(path))
        return false;
    updateLayout();
    return true;
}

bool TreeView::rescanSampleFolder(const std::string& path) {
    if (!model_->rescanFolder(path))
        return false;
    forgetRemovedItems();
    updateLayout();
    return true;
}

bool TreeView::rescanAllSamples() {
    if (!model_->rescanAll())
        return false;
    forgetRemovedItems();
    updateLayout();
    return true;
}

bool TreeView::removeTreeItem(TreeItem* item) {
    if (!model_->removeItem(item))
        return false;
    forgetRemovedItems();
    // After every removal the root is expanded again, before the layout is redone.
    model_->expand(model_->root());
    updateLayout();
    return true;
}

void TreeView::stopScan() {
    // Does nothing at all, not even a relayout, when no scan runs.
    if (!model_->busy())
        return;
    model_->stopScan();
    updateLayout();
}

bool TreeView::pollScan() {
    // When the model reports nothing new there is no relayout and no redraw, so an idle timer tick
    // changes nothing.
    if (!model_->poll())
        return false;
    forgetRemovedItems();
    updateLayout();
    return true;
}

std::string TreeView::scanSuffix() const {
    return " (scanning.." + model_->scanText() + ")";
}

//--- Selection, preview and drags ------------------------------------------------------------

double TreeView::readParam(int32_t id) const {
    // Gives 0 when no plugin is attached, which turns auto-preview off and makes the drag style
    // index 0.
    EditorToPlugin* plugin = editor_.plugin();
    return plugin ? plugin->readParamNormalized(id) : 0.0;
}

void TreeView::select(TreeItem* item) {
    selection_ = item;
    // The drag picture of a file is measured while the button is still down.
    if (item && !item->folder)
        thumbnails_.request(item->path);
}

void TreeView::sendPreview(const TreeItem& item) {
    EditorToPlugin* plugin = editor_.plugin();
    // Only regular files below `kMaxThumbnailFileBytes` are sent; folders, missing paths and
    // larger files send nothing. The message carries exactly the path's bytes, with no terminator.
    if (!plugin || item.folder)
        return;
    const os::FileStatus status = os::fileStatus(item.path);
    if (status.kind != os::FileKind::regular || status.size >= kMaxThumbnailFileBytes)
        return;
    plugin->sendBinaryMessage(command::kSamplePreview, item.path.data(), static_cast<uint32_t>(item.path.size()));
}

void TreeView::startDrag() {
    CFrame* frame = getFrame();
    if (!frame || !selection_)
        return;
    DataPackage data;
    data.addFilePath(selection_->path);
    // The display parameter (0..1) becomes an index from 0 to 3 by rounding; e.g. 0.5 gives
    // lround(1.5) = 2.
    const auto style = static_cast<int32_t>(std::lround(3.0 * readParam(param::kWavDisplay)));
    // Folders get no thumbnail, and a file's result may be null as well; the pointer is handed on
    // as it is.
    const std::shared_ptr<const SampleThumbnail> thumbnail =
        selection_->folder ? nullptr : thumbnails_.result(selection_->path);
    const SharedPointer<CBitmap> image(renderSampleThumbnail(thumbnail.get(), style, colours::kAccent), true);
    // The mark and path are set before `doDrag`, so `takeOwnDrag` can match them if the drop is
    // handled during that call. A drag the frame refuses clears the mark.
    ownDrag_ = true;
    dragPath_ = selection_->path;
    if (!frame->doDrag(data, kDragImageOffset, image.get()))
        ownDrag_ = false;
}

bool TreeView::takeOwnDrag(const DataPackage* data) {
    // Matches only a package of exactly one file path equal to the dragged path. A null package,
    // several items or another path count as foreign, and because the mark is cleared either way,
    // a second call answers false.
    const bool own = ownDrag_ && data && data->getCount() == 1 &&
                     data->getItem(0)->type == DataPackage::Type::FilePath && data->getItem(0)->data == dragPath_;
    ownDrag_ = false;
    return own;
}

bool TreeView::endOwnDrag() {
    const bool own = ownDrag_;
    ownDrag_ = false;
    return own;
}

void TreeView::toggle(TreeItem& folder) {
    // The root is never collapsed: toggling it always expands it.
    if (folder.expanded && &folder != &model_->root())
        model_->collapse(folder);
    else
        model_->expand(folder);
    updateLayout();
}

void TreeView::moveSelectionUp(bool preview, int32_t steps) {
    TreeItem* before = selection_;
    // Starts from the selection's row. When nothing is selected, or the selection is hidden in a
    // collapsed folder, it starts from the hover row instead. E.g. with no selection and cursor
    // -1, one step gives max(0, -2) = 0.
    int64_t cursor = selection_ ? rowOf(selection_) : cursorRow_;
    if (selection_ && cursor < 0)
        cursor = cursorRow_;
    cursor = std::max<int64_t>(0, cursor - steps);
    cursorRow_ = cursor;
    // When `rowItem` gives null, the cursor still moves but the selection stays.
    if (TreeItem* item = model_->rowItem(cursor)) {
        select(item);
        // A row above the page's top edge (the area's first row lies above the page, behind
        // the hidden root) takes one wheel notch per step moved.
        if (top() + static_cast<double>(cursor) * kRowHeight < kRowHeight) {
            // E.g. with top -16 and cursor 1, -16 + 16 = 0 is below 16, so each step moved scrolls
            // one notch.
            for (int32_t i = 0; i < steps; ++i)
                scrollOneStep(false);
        }
    }
    invalid();
    if (preview && selection_ && selection_ != before)
        sendPreview(*selection_);
}

void TreeView::moveSelectionDown(bool preview, int32_t steps) {
    TreeItem* before = selection_;
    int64_t cursor = selection_ ? rowOf(selection_) : cursorRow_;
    if (selection_ && cursor < 0)
        cursor = cursorRow_;
    // With no rows, last is -1 and the cursor becomes -1, which is no row.
    const auto last = static_cast<int64_t>(model_->rows().size()) - 1;
    cursor = std::min(cursor + steps, last);
    cursorRow_ = cursor;
    if (TreeItem* item = model_->rowItem(cursor)) {
        select(item);
        // A row that leaves the area's bottom takes one wheel notch per step moved.
        if (top() + static_cast<double>(cursor + 1) * kRowHeight > viewport_) {
            // E.g. viewport 400 and top 0: cursor 24 ends at 400 and does not scroll, while cursor
            // 25 ends at 416 and scrolls.
            for (int32_t i = 0; i < steps; ++i)
                scrollOneStep(true);
        }
    }
    invalid();
    // A preview is sent only when the selection really changed, so holding a key at the first or
    // last row does not resend the same sample.
    if (preview && selection_ && selection_ != before)
        sendPreview(*selection_);
}

//--- The context menu ------------------------------------------------------------------------

void TreeView::showBrowserMenu(const TreeItem* item) {
    // Rebuilt from empty on each pop-up. Only the item's path is kept, by value, for
    // `onBrowserMenuItem`. Folders get Rescan and Remove, any item gets Show and a separator, and
    // the last three entries are always present.
    contextMenu_->removeAllEntries();
    menuPath_ = item ? item->path : std::string();
    if (item && item->folder) {
        contextMenu_->addEntry(new MyMenuItem("Rescan " + item->name, kRescanEntry));
        contextMenu_->addEntry(new MyMenuItem("Remove " + item->name, kRemoveEntry));
    }
    if (item) {
        contextMenu_->addEntry(new MyMenuItem("Show In Explorer", kShowEntry));
        contextMenu_->addSeparator();
    }
    contextMenu_->addEntry(new MyMenuItem("Add Folder", kAddFolderEntry));
    contextMenu_->addEntry(new CMenuItem("Remove Dead Samples", kRemoveDeadEntry));
    contextMenu_->addEntry(new CMenuItem("Rescan All", kRescanAllEntry));
}

void TreeView::onBrowserMenuItem() {
    const CMenuItem* entry = contextMenu_->getCurrent();
    if (!entry)
        return;
    const std::string path = menuPath_;
    switch (entry->getTag()) {
        case kRescanEntry:
            // The path cannot be empty here, since this entry is added only for a folder.
            rescanSampleFolder(path);
            break;
        case kRemoveEntry:
            // The folder is looked up again by path in the current tree; if it is gone by now,
            // nothing is removed.
            if (!path.empty())
                if (TreeItem* folder = findFolderByPath(model_->root(), path))
                    removeTreeItem(folder);
            break;
        case kShowEntry:
            if (!path.empty() && actions_.showInExplorer)
                actions_.showInExplorer(path);
            break;
        case kAddFolderEntry:
            if (actions_.addFolder)
                actions_.addFolder();
            break;
        case kRescanAllEntry:
            rescanAllSamples();
            break;
        default:  // "Remove Dead Samples" does nothing
            break;
    }
    invalid();
}

void TreeView::valueChanged(CControl* control) {
    if (control == contextMenu_) {
        onBrowserMenuItem();
        return;
    }
    if (scrollBar_ && control == scrollBar_) {
        const double span = viewport_ - getViewSize().getHeight();
        // The bar's 0..1 value maps back onto the top, truncated toward zero: e.g. span -96 and
        // value 0.5 give -48. When the tree fits (span of 0 or more), the bar is ignored.
        const double newTop = std::trunc(span * static_cast<double>(control->getValue()));
        if (newTop != top() && span < 0)
            moveTopTo(std::clamp(newTop, span, 0.0));
    }
}

//--- Drawing ---------------------------------------------------------------------------------

void TreeView::draw(CDrawContext* context) {
    // Row i is drawn at view.top + i * 16 and indented 14 pixels per level of depth. The glyph box
    // is 10 by 12 pixels at the indent.
    const auto& rows = model_->rows();
    const CRect& view = getViewSize();
    const double left = view.left;
    const double width = view.getWidth();
    const std::string suffix = model_->busy() ? scanSuffix() : std::string();

    context->setDrawMode(kAntiAliasing);
    context->setFont(kNormalFont);
    context->setFontColor(textColour_);
    context->setLineWidth(1);

    // Only the rows inside the clip are drawn: a long tree costs no more than a short one.
    const CRect clip = context->getClipRect();
    const int64_t count = static_cast<int64_t>(rows.size());
    // E.g. a top of -96 and a clip from 0 to 400 give rows 6 through 31, capped at the row count.
    const int64_t first = std::max<int64_t>(0, rowAt(clip.top));
    const int64_t end = std::min<int64_t>(count, rowAt(clip.bottom) + 1);
    for (int64_t i = first; i < end; ++i) {
        const TreeItem& item = *rows[static_cast<size_t>(i)];
        const double y = view.top + static_cast<double>(i) * kRowHeight;
        const double indent = left + kIndent * item.depth;
        const CRect row(indent + kLabelLeft, y, left + width - 1, y + kRowHeight);
        const CRect glyph(indent, y + 2, indent + 10, y + 14);
        if (item.folder) {
            context->setFrameColor(textColour_);
            context->drawRect(glyph, kDrawStroked);
            // A folder with no children shows "-" as if open, so "+" marks only a closed folder
            // with contents.
            const bool open = item.expanded || item.childCount() == 0;
            context->drawString(open ? "-" : "+", glyph, kCenterText);
        } else {
            context->setFillColor(textColour_);
            // A right-pointing triangle inset one pixel inside the glyph box; middle is the
            // vertical centre of that inset.
            const double middle = (glyph.top + 1 + glyph.bottom - 1) / 2;
            context->drawPolygon({CPoint(glyph.left + 1, glyph.top + 1), CPoint(glyph.left + 1, glyph.bottom - 1),
                                  CPoint(glyph.right - 1, middle)},
                                 kDrawFilled);
        }
        // Fill first, then the grey cursor frame, then the label, so the text stays on top and a
        // selected row under the pointer still shows its frame.
        if (&item == selection_) {
            context->setFillColor(selectionColour_);
            context->setFrameColor(textColour_);
            context->drawRect(row, kDrawFilledAndStroked);
        }
        if (i == cursorRow_) {
            context->setFrameColor(kCursorFrame);
            context->drawRect(row, kDrawStroked);
        }
        std::string label = item.name;
        // The suffix is empty unless the model is busy, so only rows marked as scanning during a
        // running scan get it.
        if (item.scanning)
            label += suffix;
        context->drawString(label, row, kLeftText);
    }
    // The root's row lies above the page; while it is scanned, what the scan adds shows
    // at the top of the page all the same.
    if (model_->root().scanning && !suffix.empty())
        context->drawString(suffix, CPoint(0, 30));
    setDirty(false);
}

//--- Mouse, wheel and keys -------------------------------------------------------------------

CMouseEventResult TreeView::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // A new gesture: any drag of ours has ended.
    ownDrag_ = false;
    // Cleared at every press, so only a plain left press on a row, set below, can lead to a drag.
    pressed_ = false;
    forgetRemovedItems();
    TreeItem* item = model_->rowItem(rowAt(where.y));

    // A plain right click opens the menu even over empty space; the item is then null and the menu
    // holds only its three global entries. The popup position is converted to frame coordinates.
    if (buttons.isRightButton() && buttons.getModifierState() == 0 && !buttons.isDoubleClick()) {
        invalid();
        CFrame* frame = getFrame();
        if (frame) {
            CPoint at = where;
            localToFrame(at);
            showBrowserMenu(item);
            contextMenu_->popup(frame, at);
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // A left click below the last row changes nothing and keeps the current selection.
    if (!item)
        return kMouseEventNotHandled;
    select(item);
    invalid();

    const double x = where.x - getViewSize().left;
    if (!buttons.isDoubleClick()) {
        if (!isLeftAlone(buttons))
            return kMouseEventHandled;
        pressed_ = true;
        pressPoint_ = where;
        // A file press plays the file only left of (2 + depth) * 12 pixels, e.g. x below 36 at
        // depth 1. It never toggles, and the press is kept for a possible drag.
        if (!item->folder) {
            // The triangle's column plays the file.
            if (x < (2.0 + item->depth) * 12)
                sendPreview(*item);
            return kMouseEventHandled;
        }
        // A folder press toggles only left of the box's right edge, depth * 14 + 10; e.g. at depth
        // 2, x below 38.
        if (x >= item->depth * kIndent + 10)
            return kMouseEventHandled;  // right of the box: selected only
    } else if (!item->folder) {
        return kMouseEventHandled;
    }
    toggle(*item);
    return kMouseEventHandled;
}

CMouseEventResult TreeView::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/) {
    pressed_ = false;
    return kMouseEventHandled;
}

CMouseEventResult TreeView::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    // Moves reach views only while no drag is under way.
    ownDrag_ = false;
    // A drag starts once the pointer, with only the left button held since a press on a row, moves
    // more than 16 whole pixels on either axis. A move of 16.9 truncates to 16 and starts none.
    if (pressed_ && selection_ && isLeftAlone(buttons) &&
        (std::abs(std::trunc(where.x - pressPoint_.x)) > kDragDistance ||
         std::abs(std::trunc(where.y - pressPoint_.y)) > kDragDistance)) {
        pressed_ = false;
        startDrag();
        return kMouseEventHandled;
    }
    // Outside the view the hover row is left as it is; `onMouseExited` clears it.
    if (!getViewSize().pointInside(where))
        return kMouseEventNotHandled;
    const int64_t row = rowAt(where.y);
    if (row != cursorRow_) {
        cursorRow_ = row;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult TreeView::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/) {
    cursorRow_ = -1;
    invalid();
    return kMouseEventHandled;
}

bool TreeView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& /*buttons*/) {
    // Only vertical movement counts, and a negative distance scrolls towards the end. One event
    // moves one 20-pixel notch, whatever its size.
    if (axis != kMouseWheelAxisY || distance == 0.f)
        return false;
    // When the tree cannot move, the event goes back unhandled.
    if (!scrollOneStep(distance < 0))
        return false;
    // The rows have moved under a pointer that stayed still, so the hover row is computed again.
    if (getViewSize().pointInside(where))
        cursorRow_ = rowAt(where.y);
    invalid();
    return true;
}

int32_t TreeView::onKeyDown(VSTGUI::VstKeyCode& key) {
    return onBrowserKey(key);
}

int32_t TreeView::onBrowserKey(const VSTGUI::VstKeyCode& key) {
    forgetRemovedItems();
    // Ctrl forces a preview on the arrow keys; otherwise the auto-play parameter decides.
    const bool preview = key.modifier == MODIFIER_CONTROL || readParam(param::kAutoPlayPreview) >= 0.5;
    switch (key.virt) {
        case VKEY_LEFT:
            // Left collapses only an open folder other than the root, and Right opens only a
            // closed one. Either key is taken even when nothing changes.
            if (selection_ && selection_->folder && selection_->expanded && selection_ != &model_->root())
                toggle(*selection_);
            invalid();
            return 1;
        case VKEY_RIGHT:
            if (selection_ && selection_->folder && !selection_->expanded && selection_ != &model_->root())
                toggle(*selection_);
            invalid();
            return 1;
        case VKEY_UP:
            moveSelectionUp(preview, 1);
            return 1;
        case VKEY_DOWN:
            moveSelectionDown(preview, 1);
            return 1;
        case VKEY_PAGEUP:
            moveSelectionUp(false, kPageSteps);
            return 1;
        case VKEY_PAGEDOWN:
            moveSelectionDown(false, kPageSteps);
            return 1;
        // Return and Enter are taken without any action.
        case VKEY_RETURN:
        case VKEY_ENTER:
            return 1;
        case VKEY_DELETE:
            // Deletes the selection, which the generation check inside `removeTreeItem` clears
            // once it has left the tree; the key still goes on.
            if (selection_)
                removeTreeItem(selection_);
            return -1;
        default:
            break;
    }
    // A plain "r" with no virtual key passes the selection's path, file or folder alike.
    if (key.virt == 0 && key.character == 'r' && selection_)
        rescanSampleFolder(selection_->path);
    return -1;
}

}  // namespace skinthunder
