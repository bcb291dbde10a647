#pragma once

// The MIDI note grid of the settings view: the note table (which strip each of the 128 MIDI
// notes plays) as 12 rows of octaves by 13 columns (octave labels, then the notes C to B).
// An assigned note's cell shows its strip's colour and name; a held note's cell is outlined
// in white. A right click on a note opens a menu that assigns the note to a strip or removes
// its assignment; the choice goes to the processor as "assignatormidi", followed by
// "getmidiassign" so that the editor's copy of the table comes back up to date.
//
// Cell (r, c) of an L, T, W, H view spans (L + c W/13, T + r H/12) to the next cell's corner;
// row 0 holds the note names, column 0 the octave labels, and the cell in row r >= 1, column
// c >= 1 stands for note 12 r + c - 13 (notes 128..131 of the last row are shaded).
//
// The grid keeps no copy of the table, colours or names: each draw reads the editor's. The
// octave labels follow the "middleC" parameter (1: note 60 in octave 4, 0: in octave 3).

#include <array>
#include <cstdint>
#include <string>

#include "platform/vstgui/CView.h"
#include "platform/vstgui/IControlListener.h"

namespace VSTGUI {
class COptionMenu;
}

namespace skinthunder {

class ControlsToEditor;

class MidiAssignator2 : public VSTGUI::CView, public VSTGUI::IControlListener {
public:
    static constexpr int32_t kColumns = 13;
    static constexpr int32_t kRows = 12;
    static constexpr int32_t kNotes = 128;
    // The tag of the pop-up menu until it is first popped up for a note.
    static constexpr int32_t kMenuTag = 32768;

    MidiAssignator2(const VSTGUI::CRect& size, ControlsToEditor& editor);

    // The held-note outline: on at a note-on, off at its note-off. Notes outside 0..127 are
    // ignored. Redraws the note's cell when its flag changes.
    void setNoteLit(int32_t note, bool lit);
    bool isNoteLit(int32_t note) const;

    // The grid cell under a point (parent coordinates), clamped to the grid; and the
    // rectangle of a cell (parent coordinates).
    void cellAt(const VSTGUI::CPoint& where, int32_t& row, int32_t& column) const;
    VSTGUI::CRect cellRect(int32_t row, int32_t column) const;

    // The pop-up menu (null until the first right click on a note).
    VSTGUI::COptionMenu* getPopupMenu() const { return menu_; }

    // "C-1" for note 0, "C4" for note 60: the menu's name of a note, whatever "middleC" says.
    static std::string noteName(int32_t note);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    // IControlListener: a choice from the pop-up menu.
    void valueChanged(VSTGUI::CControl* control) override;

protected:
    ~MidiAssignator2() override;

private:
    void popupFor(int32_t note, const VSTGUI::CPoint& where);

    ControlsToEditor& editor_;
    std::array<uint8_t, kNotes> lit_{};
    // The menu lives in the editor's frame; the grid keeps a reference of its own so that the
    // pointer stays valid whatever the frame does with its views, and takes the menu out of
    // the frame when it goes.
    VSTGUI::COptionMenu* menu_ = nullptr;
};

}  // namespace skinthunder
