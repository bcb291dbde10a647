/*
 * Draws the note-to-strip table as a labelled grid and edits it through a right-click menu. Each
 * draw reads the table, strip colours and names from the editor, while the grid itself keeps only
 * the held-note flags and the menu. A right click on a note cell rebuilds the menu in the editor's
 * frame, with the note stored as the menu's tag. When a choice is made, valueChanged pairs that
 * tag with the chosen item's tag, sends both to the plug-in and asks for the table again. The
 * destructor detaches the menu from its listener and its frame before releasing it.
 */
#include "controls/MidiAssignator2.h"

#include <algorithm>
#include <cmath>

#include "controls/ControlsToEditor.h"
#include "controls/MyMenuItem.h"
#include "engine/EngineLimits.h"
#include "engine/ParameterIds.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CMenuItem.h"
#include "platform/vstgui/COptionMenu.h"
#include "plugin/core/EditorToPlugin.h"

using namespace VSTGUI;

namespace skinthunder {
namespace {

// Column 0 heads the octave labels, and columns 1 to 12 head the notes C to B.
constexpr const char* kHeaders[MidiAssignator2::kColumns] = {"oct", "C", "C#", "D", "D#", "E", "F",
                                                             "F#",  "G", "G#", "A", "A#", "B"};
// Indexed by note % 12 in noteName.
constexpr const char* kNoteLetters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// Octave labels of rows 1..11 with "middleC" at 1 (note 60 is C4) and at 0 (note 60 is C3).
constexpr const char* kOctavesMiddleC4[11] = {"-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr const char* kOctavesMiddleC3[11] = {"-2", "-1", "0", "1", "2", "3", "4", "5", "6", "7", "8"};

// The background is half transparent, and kNoSuchNote darkens the cells past note 127.
constexpr CColor kBackground{100, 100, 100, 100};
constexpr CColor kGrid{127, 127, 127, 255};
constexpr CColor kText{255, 255, 255, 255};
constexpr CColor kHeld{255, 255, 255, 255};
constexpr CColor kNoSuchNote{10, 10, 10, 60};

// Row 1 column 1 gives note 0, row 6 column 1 gives 60, and row 11 column 12 gives 131, which lies
// past the last MIDI note.
constexpr int32_t noteOf(int32_t row, int32_t column) {
    return 12 * row + column - 13;
}

}  // namespace

MidiAssignator2::MidiAssignator2(const CRect& size, ControlsToEditor& editor) : CView(size), editor_(editor) {}

MidiAssignator2::~MidiAssignator2() {
    // The menu exists only after a first right click on a note.
    if (menu_) {
        // Cleared first so that a menu still held by the frame never calls back into a destroyed
        // grid.
        menu_->setListener(nullptr);
        if (CViewContainer* parent = menu_->getParentView())
            parent->removeView(menu_, true);
        // removeView with forget has dropped the frame's reference, and this drops the grid's own
        // reference from creation.
        menu_->forget();
        menu_ = nullptr;
    }
}

void MidiAssignator2::setNoteLit(int32_t note, bool lit) {
    // Notes outside 0..127 have no flag and no cell.
    if (note < 0 || note >= kNotes)
        return;
    const uint8_t flag = lit ? 1 : 0;
    // An unchanged flag needs no redraw.
    if (lit_[static_cast<size_t>(note)] == flag)
        return;
    lit_[static_cast<size_t>(note)] = flag;
    // Finds the note's cell: note 60 gives row 73 / 12 = 6 and column 73 - 72 = 1.
    const int32_t row = (note + 13) / 12;
    invalidRect(cellRect(row, note + 13 - 12 * row));
}

bool MidiAssignator2::isNoteLit(int32_t note) const {
    return note >= 0 && note < kNotes && lit_[static_cast<size_t>(note)] != 0;
}

CRect MidiAssignator2::cellRect(int32_t row, int32_t column) const {
    const CRect& r = getViewSize();
    // Every cell is an equal share of the view, in the same coordinates as getViewSize.
    const double cw = r.getWidth() / kColumns;
    const double rh = r.getHeight() / kRows;
    return CRect(r.left + column * cw, r.top + row * rh, r.left + (column + 1) * cw, r.top + (row + 1) * rh);
}

void MidiAssignator2::cellAt(const CPoint& where, int32_t& row, int32_t& column) const {
    const CRect& r = getViewSize();
    const double cw = r.getWidth() / kColumns;
    const double rh = r.getHeight() / kRows;
    // The offset is truncated, then divided by the cell size: for width 260, cw is 20, so a point
    // 45 pixels in falls in column 2. A zero-size view maps to cell 0, 0.
    const double c = cw > 0 ? std::trunc(std::trunc(where.x - r.left) / cw) : 0;
    const double rr = rh > 0 ? std::trunc(std::trunc(where.y - r.top) / rh) : 0;
    // A point on the right or bottom edge belongs to the last column or row.
    column = static_cast<int32_t>(std::clamp(c, 0.0, double(kColumns - 1)));
    row = static_cast<int32_t>(std::clamp(rr, 0.0, double(kRows - 1)));
}

std::string MidiAssignator2::noteName(int32_t note) {
    if (note < 0)
        return std::string();
    // note / 12 - 1 numbers octaves from -1: note 0 is "C-1", note 60 "C4" and note 127 "G9".
    return std::string(kNoteLetters[note % 12]) + std::to_string(note / 12 - 1);
}

void MidiAssignator2::draw(CDrawContext* context) {
    EditorToPlugin* plugin = editor_.plugin();
    // The normalized value is truncated, so only an exact 1.0 selects octave-4 labels; without a
    // plug-in the value counts as 0.
    const double middleC = plugin ? std::trunc(plugin->readParamNormalized(param::kMiddleC)) : 0.0;
    // A value that truncates to neither 0 nor 1 leaves octaves null, and column 0 stays
    // unlabelled.
    const char* const* octaves = middleC == 1.0 ? kOctavesMiddleC4 : middleC == 0.0 ? kOctavesMiddleC3 : nullptr;

    context->setDrawMode(kAntiAliasing);
    context->setFont(kNormalFont);
    context->setFillColor(kBackground);
    // The background is filled first, and the cells are stroked over it.
    context->drawRect(getViewSize(), kDrawFilled);
    context->setFrameColor(kGrid);
    context->setFontColor(kText);
    context->setLineWidth(1);

    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = 0; c < kColumns; ++c) {
            const CRect cell = cellRect(r, c);
            context->drawRect(cell, kDrawStroked);
            // Row 0 carries only the headings.
            if (r == 0) {
                context->drawString(kHeaders[c], cell, kCenterText);
                continue;
            }
            if (c == 0)
                continue;
            const int32_t n = noteOf(r, c);
            // Cells past note 127 are shaded, since lit_ and the table have no entry for them.
            if (n > kNotes - 1) {
                context->setFillColor(kNoSuchNote);
                context->drawRect(cell, kDrawFilled);
                continue;
            }
            // An entry of -1, or any index outside the strips, leaves the cell unfilled.
            const int32_t strip = editor_.noteTableEntry(n);
            if (strip >= 0 && strip < kStripCount) {
                CRect inner = cell;
                // The inset keeps the grid line visible around the strip's fill.
                inner.inset(1, 1);
                context->setFillColor(editor_.stripColor(strip));
                context->drawRect(inner, kDrawFilled);
                context->drawString(editor_.stripName(strip), inner, kCenterText);
            }
            // The frame colour and line width are restored afterwards, so later cells keep the
            // 1-pixel grid.
            if (lit_[static_cast<size_t>(n)]) {
                context->setFrameColor(kHeld);
                context->setLineWidth(2);
                context->drawRect(cell, kDrawStroked);
                context->setLineWidth(1);
                context->setFrameColor(kGrid);
            }
        }
        // Row r + 1's label is drawn while row r is finished; that row's column-0 cell is only
        // stroked, so the text stays. Row 1 gets "-1" or "-2".
        if (octaves && r < kRows - 1)
            context->drawString(octaves[r], cellRect(r + 1, 0), kCenterText);
    }
    setDirty(false);
}

CMouseEventResult MidiAssignator2::onMouseDown(CPoint& where, const CButtonState& buttons) {
    int32_t row = 0;
    int32_t column = 0;
    cellAt(where, row, column);
    // Clicks on headings or octave labels are consumed without action.
    if (row == 0 || column == 0)
        return kMouseEventHandled;
    const int32_t n = noteOf(row, column);
    if (n >= kNotes)
        return kMouseEventHandled;
    // A left click on a note is consumed without action; only a right click opens the menu, and
    // other buttons pass on.
    if (buttons.isLeftButton())
        return kMouseEventHandled;
    if (buttons.isRightButton()) {
        popupFor(n, where);
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

void MidiAssignator2::popupFor(int32_t note, const CPoint& where) {
    // Prefers the editor's frame over the grid's own; with no frame, no menu is shown.
    CFrame* frame = editor_.frame() ? editor_.frame() : getFrame();
    if (!frame)
        return;
    if (!menu_) {
        // Created once with a zero rect and the grid as its listener. It is transparent and
        // ignores the mouse, serving only as the popup's anchor.
        menu_ = new COptionMenu(CRect(0, 0, 0, 0), this, kMenuTag);
        // Adopting the new bitmap drops its creation reference when the pointer goes out of scope;
        // setBackground keeps its own.
        SharedPointer<CBitmap> logo(new CBitmap("LOGO.MF.41x41.orange.png"), true);
        menu_->setBackground(logo.get());
        menu_->setTransparency(true);
        menu_->setMouseEnabled(false);
    }
    if (menu_->getFrame() != frame) {
        // First use, or the editor's window was opened again: the menu joins the frame, which
        // holds a reference of its own besides ours.
        if (CViewContainer* parent = menu_->getParentView())
            parent->removeView(menu_, true);
        menu_->remember();
        frame->addView(menu_);
    }
    CPoint at = where;
    // The menu sits in the frame, so the click point is converted to frame coordinates and the
    // menu is shrunk to that point.
    localToFrame(at);
    menu_->setViewSize(CRect(at.x, at.y, at.x, at.y), false);
    // The tag carries the note to valueChanged.
    menu_->setTag(note);
    // Entries are rebuilt on every popup, so the strip names and the Remove entry match the
    // current table.
    menu_->removeAllEntries();

    auto* strips = new COptionMenu();
    for (int32_t s = 0; s < kStripCount; ++s) {
        // Each strip item's tag is its strip index, which is the strip sent when it is chosen.
        strips->addEntry(new MyMenuItem(editor_.stripName(s), s));
    }
    menu_->addEntry(strips, "Assign STRIP to note " + noteName(note));
    strips->forget();  // the entry holds it now
    // Offered only for an assigned note; its tag is the default -1, which valueChanged sends as
    // "plays no strip".
    if (editor_.noteTableEntry(note) != -1)
        menu_->addEntry(new MyMenuItem("Remove STRIP"));
    menu_->popup(frame, at);
}

void MidiAssignator2::valueChanged(CControl* control) {
    // Only the grid's own menu is handled.
    if (!menu_ || control != menu_)
        return;
    CMenuItem* chosen = menu_->getLastItem();
    if (!chosen)
        return;
    if (EditorToPlugin* plugin = editor_.plugin()) {
        // The "assignatormidi" record: int32 note, int32 strip (-1: the note plays no strip).
        const int32_t assignment[2] = {menu_->getTag(), chosen->getTag()};
        plugin->sendBinaryMessage("assignatormidi", assignment, sizeof(assignment));
        // Asks for the table back, so the editor's copy that draw reads reflects the change.
        plugin->sendIntMessage("getmidiassign", 1);
    }
    // Redraws with whatever table the editor holds now.
    invalid();
}

}  // namespace skinthunder
