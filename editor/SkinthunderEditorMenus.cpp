// The two right-click menus (a strip's, and the global one of the left panel), MIDI learn, the
// colour editors, the colour clipboard and its swatch.

#include <string>

#include "controls/ColorEdit.h"
#include "controls/MyMenuItem.h"
#include "controls/WaitView.h"
#include "editor/SkinthunderEditor.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COffscreenContext.h"
#include "platform/vstgui/COptionMenu.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// Both context menus carry this tag; valueChanged tells them apart by pointer, not by the tag.
constexpr int32_t kContextMenuTag = 0x8000;
constexpr int32_t kContextMenuStyle = 72;  // draws nothing itself; checks its current entry
constexpr const char* kMenuLogo = "LOGO.MF.41x41.orange.png";
constexpr CRect kColorEditorRect(300, 180, 600, 380);
constexpr CCoord kWaitWidth = 160;
constexpr CCoord kWaitHeight = 40;

// The strip menu's entries: a base plus the strip.
enum StripMenuTag : int32_t {
    // Each range is [base, base + kStripCount), and the bases lie 16 or 32 apart, so with 16
    // strips no two ranges overlap. For example, strip 3's Load Sample entry has tag 32881 + 3 =
    // 32884, which only in(kLoadSample) accepts, and subtracting the base gives strip 3 back.
    kSetStripColor = 32769,
    kCopyStripColor = 32785,
    kPasteStripColor = 32801,
    kResetStripColor = 32817,
    kSetRandomFolder = 32849,
    kAssignMidiNote = 32865,
    kLoadSample = 32881,
    kPasteColorToAll = 32913,
    kRandomSample = 32929,
    kRemoveSample = 32945,
    kRemoveMidiNotes = 32961,
};

// Each entry has one fixed tag, and every tag lies above all the strip ranges, so the two menus'
// tags never collide.
enum GlobalMenuTag : int32_t {
    kAutoNameStrips = 65537,
    kResetStripNames = 65538,
    kSetLeftColor = 65539,
    kCopyLeftColor = 65540,
    kPasteLeftColor = 65541,
    kResetLeftColor = 65542,
    kPasteLeftColorToAll = 65543,
    kAllToTrigger = 65544,
    kAllToGate = 65545,
};

// The menu, made once per window in the main container: no size, nothing drawn, no clicks of
// its own; it only pops up.
COptionMenu* contextMenu(COptionMenu*& slot, CViewContainer* main, IControlListener* listener) {
    // The menu is built only on the first call that has a main container. Later calls return the
    // same menu, and a null main with an empty slot returns null.
    if (!slot && main) {
        SharedPointer<CBitmap> logo(new CBitmap(kMenuLogo), true);
        slot = new COptionMenu(CRect(0, 0, 0, 0), listener, kContextMenuTag, logo.get(), logo.get(), kContextMenuStyle);
        slot->setTransparency(true);
        slot->setMouseEnabled(false);
        main->addView(slot);
    }
    return slot;
}

// The added entry is returned so a caller can change it further, as showStripMenu does for its
// title.
CMenuItem* addItem(COptionMenu& menu, const std::string& title, int32_t tag, CBitmap* icon = nullptr) {
    auto* item = new MyMenuItem(title, tag);
    if (icon)
        item->setIcon(icon);
    return menu.addEntry(item);
}

// The separator goes only between names: {"C1", "D1"} with " | " gives "C1 | D1", and no names
// give an empty text.
std::string joined(const std::vector<std::string>& names, const char* separator) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : separator) + name;
    return text;
}

}  // namespace

//--- The strip menu ----------------------------------------------------------------------------

void SkinthunderEditor::showStripMenu(int32_t strip, const CPoint& where) {
    // The menu is reused, but its entries are rebuilt on each popup, so the title's note names,
    // the swatch and the MIDI-learn entry follow the current state.
    COptionMenu* menu = contextMenu(views_.stripMenu, views_.mainContainer, this);
    if (!menu || strip < 0 || strip >= kStripCount)
        return;
    // A zero-sized rectangle at the click point places the popup there. onStripMenuItem later
    // passes this point's top-left to startMidiLearn, so the wait overlay appears where the click
    // was.
    menu->setViewSize(CRect(where, CPoint(0, 0)));
    menu->removeAllEntries();
    const std::string n = std::to_string(strip + 1);
    // The swatch is painted with the clipboard colour at this moment and shown beside both paste
    // entries.
    const SharedPointer<CBitmap> swatch = colorSwatch();

    // The title: shown as a heading, never chosen.
    addItem(*menu, "STRIP " + n + "  (" + joined(midiNoteName(strip), " | ") + ")", -1)->setIsTitle(true);
    menu->addSeparator();
    addItem(*menu, "Set Folder for Random!", kSetRandomFolder + strip);
    menu->addSeparator();
    addItem(*menu, "Load Sample", kLoadSample + strip);
    addItem(*menu, "Random Sample", kRandomSample + strip);
    addItem(*menu, "Remove Sample", kRemoveSample + strip);
    // Learning a note from the keyboard while the host plays would take a played note.
    if (!hostPlaying_)
        addItem(*menu, "Assign MIDI Note", kAssignMidiNote + strip);
    addItem(*menu, "Remove All MIDI Note Assign", kRemoveMidiNotes + strip);
    menu->addSeparator();
    addItem(*menu, "Set Strip " + n + " Color", kSetStripColor + strip);
    addItem(*menu, "Copy Strip " + n + " Color", kCopyStripColor + strip);
    addItem(*menu, "Paste Color", kPasteStripColor + strip, swatch.get());
    addItem(*menu, "Paste Color To ALL UI", kPasteColorToAll + strip, swatch.get());
    addItem(*menu, "Reset Strip " + n + " to default color", kResetStripColor + strip);
    menu->popup();
}

void SkinthunderEditor::onStripMenuItem() {
    COptionMenu* menu = views_.stripMenu;
    const CMenuItem* item = menu ? menu->getLastItem() : nullptr;
    if (!item)
        return;
    const int32_t tag = item->getTag();
    // in() is true when the tag falls in the strip range that starts at base; the strip is then
    // the tag minus that base.
    const auto in = [tag](int32_t base) { return tag >= base && tag < base + kStripCount; };

    if (in(kSetRandomFolder)) {
        chooseRandomFolder(tag - kSetRandomFolder);
    } else if (in(kLoadSample)) {
        sampleStrip_ = tag - kLoadSample;
        chooseSampleFile(tag - kLoadSample);
    } else if (in(kRandomSample)) {
        link_->sendIntMessage(command::kRandomSample, tag - kRandomSample);
    } else if (in(kRemoveSample)) {
        link_->sendIntMessage(command::kRemoveSample, tag - kRemoveSample);
    } else if (in(kAssignMidiNote)) {
        startMidiLearn(tag - kAssignMidiNote, menu->getViewSize().getTopLeft());
    } else if (in(kRemoveMidiNotes)) {
        const int32_t strip = tag - kRemoveMidiNotes;
        // Every note that noteTable_ maps to this strip gets its own unassign record with strip
        // -1, and afterwards the assignment list is requested again.
        for (int32_t note = 0; note < kNoteCount; ++note) {
            if (noteTable_[static_cast<size_t>(note)] != strip)
                continue;
            const NoteAssignment unassign{note, -1};
            link_->sendBinaryMessage(command::kAssignNote, &unassign, sizeof unassign);
        }
        requestMidiAssign();
    } else if (in(kSetStripColor)) {
        showColorEditor(tag - kSetStripColor, stripColours_[tag - kSetStripColor]);
    } else if (in(kResetStripColor)) {
        setStripColor(defaultStripColour_, tag - kResetStripColor, true);
    } else if (in(kCopyStripColor)) {
        // Copying only fills the clipboard; the paste entries read it, and colorSwatch shows it on
        // the next popup.
        colourClipboard_ = stripColours_[tag - kCopyStripColor];
    } else if (in(kPasteStripColor)) {
        setStripColor(colourClipboard_, tag - kPasteStripColor, true);
    } else if (in(kPasteColorToAll)) {
        pasteColorToAll(colourClipboard_);
    }
}

// MIDI learn: the wait overlay where the menu was, until a note arrives or the next click.
void SkinthunderEditor::startMidiLearn(int32_t strip, const CPoint& where) {
    // The overlay is 160 by 40 with its top-left at where. It is made once, and on later calls it
    // is hidden, moved and shown again.
    const CRect place(where.x, where.y, where.x + kWaitWidth, where.y + kWaitHeight);
    if (!views_.waitView) {
        if (!views_.mainContainer)
            return;
        views_.waitView = new WaitView(place);
        views_.mainContainer->addView(views_.waitView);
    } else {
        views_.waitView->setVisible(false);
        views_.waitView->setViewSize(place);
        views_.waitView->setVisible(true);
    }
    views_.waitView->invalid();
    // The plugin is asked to wait for a note for this strip, while midiLearn_ and learnStrip_ hold
    // the learn state on the editor's side.
    link_->sendIntMessage(command::kWaitForMidi, strip);
    midiLearn_ = true;
    learnStrip_ = strip;
}

//--- The global menu ---------------------------------------------------------------------------

void SkinthunderEditor::showGlobalMenu(const CPoint& where) {
    COptionMenu* menu = contextMenu(views_.globalMenu, views_.mainContainer, this);
    if (!menu)
        return;
    menu->setViewSize(CRect(where, CPoint(0, 0)));
    menu->removeAllEntries();
    const SharedPointer<CBitmap> swatch = colorSwatch();
    addItem(*menu, "Auto Name All Strips", kAutoNameStrips);
    addItem(*menu, "Reset All Strip Names", kResetStripNames);
    addItem(*menu, "Set All Sample on TRIG", kAllToTrigger);
    addItem(*menu, "Set All Sample on GATE", kAllToGate);
    menu->addSeparator();
    addItem(*menu, "Set Color", kSetLeftColor);
    addItem(*menu, "Copy Color", kCopyLeftColor);
    addItem(*menu, "Paste Color", kPasteLeftColor, swatch.get());
    addItem(*menu, "Paste Color to ALL UI", kPasteLeftColorToAll, swatch.get());
    addItem(*menu, "Reset Color", kResetLeftColor);
    menu->popup();
}

void SkinthunderEditor::onGlobalMenuItem() {
    COptionMenu* menu = views_.globalMenu;
    const CMenuItem* item = menu ? menu->getLastItem() : nullptr;
    if (!item)
        return;
    // Any tag without a case falls to default and does nothing.
    switch (item->getTag()) {
        case kAutoNameStrips:
            link_->sendIntMessage(command::kAutoNameStrip, 1);
            break;
        case kResetStripNames:
            link_->sendIntMessage(command::kResetNameStrip, 1);
            break;
        case kAllToTrigger:
            // Mode 1 writes 0.5 to every play-mode parameter, and mode 0 writes 0.0.
            setAllTriggerModes(1);
            break;
        case kAllToGate:
            setAllTriggerModes(0);
            break;
        case kSetLeftColor:
            // Index -1 selects the left panel's colour editor slot rather than the strips' slot.
            showColorEditor(-1, leftColour_);
            break;
        case kCopyLeftColor:
            colourClipboard_ = leftColour_;
            break;
        case kPasteLeftColor:
            setLeftColor(colourClipboard_);
            break;
        case kPasteLeftColorToAll:
            pasteColorToAll(colourClipboard_);
            break;
        case kResetLeftColor:
            setLeftColor(defaultStripColour_);
            break;
        default:
            break;
    }
}

//--- Colours -----------------------------------------------------------------------------------

void SkinthunderEditor::pasteColorToAll(const CColor& colour) {
    // Every strip is set first, then the left panel, all with the same colour.
    for (int32_t s = 0; s < kStripCount; ++s)
        setStripColor(colour, s, true);
    setLeftColor(colour);
}

SharedPointer<CBitmap> SkinthunderEditor::colorSwatch() const {
    // The swatch is a 16 by 16 square filled with the clipboard colour. If no offscreen context
    // can be made, the returned pointer is empty, and addItem then adds the entry without an icon.
    SharedPointer<COffscreenContext> context(COffscreenContext::create(CPoint(16, 16)), true);
    if (!context)
        return {};
    context->setFillColor(colourClipboard_);
    context->drawRect(CRect(0, 0, 16, 16), kDrawFilled);
    return SharedPointer<CBitmap>(context->getBitmap());
}

// A colour editor (strip 0..15, or the left panel at -1) as the frame's modal view; every
// change in it applies at once, and it ends itself through closeColorEditor.
void SkinthunderEditor::showColorEditor(int32_t index, const CColor& colour) {
    CFrame* current = getFrame();
    if (!current)
        return;
    // The left panel has one slot and all strips share the other, so while any strip's editor is
    // open, a request for any strip is ignored.
    ModalView<ColorEdit>& slot = index < 0 ? views_.leftColorEdit : views_.stripColorEdit;
    if (slot.view)
        return;
    auto* editor = new ColorEdit(kColorEditorRect, this, index, colour);
    // If the frame starts no modal session, the slot is cleared so a later call can try again.
    slot = {editor, current->beginModalViewSession(editor)};
    if (!slot.session)
        slot = {};
}

void SkinthunderEditor::closeColorEditor(int32_t index) {
    ModalView<ColorEdit>& slot = index < 0 ? views_.leftColorEdit : views_.stripColorEdit;
    if (!slot.view)
        return;
    // The session is ended only when a frame is present, but the slot is cleared either way, so
    // showColorEditor can open a new editor afterwards.
    if (CFrame* current = getFrame())
        current->endModalViewSession(slot.session);
    slot = {};
}

}  // namespace skinthunder
