// The MIDI note grid through an offscreen frame: where notes sit and in which colours, the
// held-note outline, the octave labels, which clicks open the assignment menu, and the bytes
// a choice sends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "controls/MidiAssignator2.h"
#include "controls/MyMenuItem.h"
#include "platform/vstgui/COffscreenContext.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/VstKeyCode.h"
#include "tests/controls/support/ControlFrame.h"
#include "tests/controls/support/PixelMatch.h"

using namespace VSTGUI;

namespace skinthunder::test {
namespace {

using Kind = RecordingPlugin::Kind;

// Where the settings view's MIDI page puts the grid: 660 x 350, cells of 660/13 by 350/12.
constexpr double kL = 80, kT = 40, kW = 660, kH = 350;
// 660 / 13 and 350 / 12 are not whole numbers (about 50.77 by 29.17), so cell edges fall between
// pixels; that is why firstPixel and the insets below exist. Column 0 holds octave labels and row
// 0 the note names, leaving 11 rows of 12 notes, 0..131.
constexpr double kCw = kW / 13, kRh = kH / 12;
// Its alpha of 100 makes it translucent, so the grid's empty cells show it blended over the
// frame's black, which is what the tests compare against with over(kGridBackground, kBlackCColor).
constexpr CColor kGridBackground{100, 100, 100, 100};
constexpr CColor kGridLine{127, 127, 127, 255};

// The cell of row r, column c as the grid's geometry defines it.
CRect cell(int r, int c) {
    // For example, cell(4, 1) runs from x 80 + 50.77 = 130.77 to 181.54 and from y 40 + 4 × 29.17
    // = 156.67 to 185.83.
    return CRect(kL + c * kCw, kT + r * kRh, kL + (c + 1) * kCw, kT + (r + 1) * kRh);
}
// The first whole pixel inside a cell edge at `coordinate`.
int firstPixel(double coordinate) {
    // Rounds to the nearest pixel: the left edge 130.77 of cell(4, 1) gives pixel 131.
    return static_cast<int>(std::lround(coordinate));
}

class MidiGridTest : public ControlFrameTest {
protected:
    MidiGridTest() {
        // A 780 × 420 frame leaves a margin around the grid, which ends at x 740 and y 390, so
        // points just past the grid still land inside the frame.
        frameWidth = 780;
        frameHeight = 420;
    }
    void SetUp() override {
        ControlFrameTest::SetUp();
        // Red steps 10, 25, ... 235 while green and blue stay fixed, so each of the 16 strip
        // colours differs and a pixel shows which strip painted it.
        for (int s = 0; s < 16; ++s)
            editor.colours[static_cast<size_t>(s)] = CColor(static_cast<uint8_t>(10 + 15 * s), 200, 60, 255);
        // Set before the grid is added and painted, so the labels drawn in SetUp already use it.
        plugin().values[1183] = 1.0;  // "middleC": note 60 is C4
        // The grid's rectangle matches kL, kT, kW and kH, so cell() gives the same geometry the
        // grid draws with.
        grid = add(new MidiAssignator2(CRect(kL, kT, kL + kW, kT + kH), editor));
        // Every test starts from a fully painted frame; the held-note test relies on this, since
        // it then reads pixels without repainting everything.
        window().paintAll();
    }

    // Coordinates are truncated, so at(box.left + 3, ...) for cell(4, 1) reads pixel column 133.
    CColor at(double x, double y) { return pixel(static_cast<int>(x), static_cast<int>(y)); }

    // Whether the inside of a cell shows exactly `text` centred over the grid's background
    // (and over `fill`, when given, in the cell shrunk by 1): the frame's pixels are compared
    // with a drawing of just that, made apart from the grid.
    bool cellShows(int r, int c, const std::string& text, const CColor* fill = nullptr) {
        // Repainting first lets the frame pick up changes made through invalid(), such as a new
        // "middleC" value.
        window().paintAll();
        SharedPointer<COffscreenContext> reference(COffscreenContext::create(CPoint(frameWidth, frameHeight)), true);
        COffscreenContext* ctx = reference.get();
        ctx->setDrawMode(kAntiAliasing);
        ctx->setFillColor(kBlackCColor);
        // Black first and then the translucent background reproduces the frame's own blend under
        // the grid.
        ctx->drawRect(CRect(0, 0, frameWidth, frameHeight), kDrawFilled);
        ctx->setFillColor(kGridBackground);
        ctx->drawRect(CRect(kL, kT, kL + kW, kT + kH), kDrawFilled);
        CRect box = cell(r, c);
        if (fill) {
            // Shrinking by 1 leaves the cell's grid-line pixels out of the fill, as in the grid's
            // drawing.
            box.inset(1, 1);
            ctx->setFillColor(*fill);
            ctx->drawRect(box, kDrawFilled);
        }
        ctx->setFont(kNormalFont);
        ctx->setFontColor(kWhiteCColor);
        ctx->drawString(text, box, kCenterText);
        // Only the cell shrunk by 3 is compared, which keeps grid lines and fractional edges out;
        // for cell(4, 1) that means columns 134..177.
        const CRect inside = CRect(cell(r, c)).inset(3, 3);
        for (int y = firstPixel(inside.top); y < static_cast<int>(inside.bottom); ++y)
            for (int x = firstPixel(inside.left); x < static_cast<int>(inside.right); ++x)
                if (!near(window().pixel(x, y), bitmapPixel(ctx->getBitmap(), x, y), 1))
                    return false;
        return true;
    }

    // Sends a virtual key with no character and no modifier, which is how these tests steer the
    // open menu.
    void key(uint8_t virt) { window().keyDown(VstKeyCode{0, virt, 0}); }
    void rightClick(double x, double y) { click(x, y, kRButton); }
    COptionMenu* openMenu() {
        // Null both when no menu has been made yet and when the reused menu exists but is closed.
        return grid->getPopupMenu() && grid->getPopupMenu()->isPopupOpen() ? grid->getPopupMenu() : nullptr;
    }

    MidiAssignator2* grid = nullptr;
};

TEST_F(MidiGridTest, AssignedNotesSitInTheirCellsInTheirStripsColours) {
    // note = 12 r + c - 13; notes 36..51 play strips 0..15 in the default table.
    struct Case {
        int note, row, column, strip;
    };
    // Using note = 12 r + c - 13: 47 is 48 + 12 - 13 in row 4, column 12, and 48 wraps to row 5,
    // column 1.
    const Case cases[] = {{36, 4, 1, 0}, {47, 4, 12, 11}, {48, 5, 1, 12}, {51, 5, 4, 15}};
    for (const Case& c : cases) {
        const CRect box = cell(c.row, c.column);
        const CColor colour = editor.colours[static_cast<size_t>(c.strip)];
        // Both opposite corners are sampled 3 pixels in, so the whole cell is filled and not just
        // the area around the text.
        EXPECT_EQ(at(box.left + 3, box.top + 3), colour) << "note " << c.note;
        EXPECT_EQ(at(box.right - 3, box.bottom - 3), colour) << "note " << c.note;
        // The grid line stays grey around it.
        EXPECT_TRUE(near(at(box.left, box.top + 5), kGridLine)) << "note " << c.note;
    }
    // An unassigned note shows the background; notes 128..131 are shaded darker.
    const CColor background = over(kGridBackground, kBlackCColor);
    // Row 6, column 1 is note 60, which is outside 36..51 and so has no colour.
    EXPECT_TRUE(near(at(cell(6, 1).left + 3, cell(6, 1).top + 3), background));
    const CColor shaded = over(CColor(10, 10, 10, 60), background);
    // Row 11, columns 9..12 are 132 + c - 13 = notes 128..131, which are past the MIDI range.
    for (int column = 9; column <= 12; ++column)
        EXPECT_TRUE(near(at(cell(11, column).left + 3, cell(11, column).top + 3), shaded))
            << show(at(cell(11, column).left + 3, cell(11, column).top + 3));
    // Row 11, column 8 is 132 + 8 - 13 = 127, the last real note, drawn unshaded.
    EXPECT_TRUE(near(at(cell(11, 8).left + 3, cell(11, 8).top + 3), background));  // note 127 exists
}

TEST_F(MidiGridTest, CellsShowStripNamesNoteNamesAndOctaveLabels) {
    const CColor strip0 = editor.colours[0];
    EXPECT_TRUE(cellShows(4, 1, "S1", &strip0));
    // A failing wrong-text case shows that cellShows really tells drawings apart rather than
    // passing on any cell.
    EXPECT_FALSE(cellShows(4, 1, "S2", &strip0));  // the comparison tells texts apart
    EXPECT_TRUE(cellShows(0, 0, "oct"));
    EXPECT_TRUE(cellShows(0, 2, "C#"));
    EXPECT_TRUE(cellShows(0, 12, "B"));

    // "middleC" at 1: row 1 is octave -1, row 6 (notes 60..71) octave 4.
    EXPECT_TRUE(cellShows(1, 0, "-1"));
    // Row r is labelled r - 2 at this setting: row 6 holds notes 60..71 and reads 4; row 11 holds
    // 120..131 and reads 9.
    EXPECT_TRUE(cellShows(6, 0, "4"));
    EXPECT_TRUE(cellShows(11, 0, "9"));
    // At 0 every label moves one octave down.
    plugin().values[1183] = 0.0;
    // Only marks the grid dirty; cellShows repaints before comparing.
    grid->invalid();
    EXPECT_TRUE(cellShows(1, 0, "-2"));
    EXPECT_TRUE(cellShows(6, 0, "3"));
    // Without a plug-in the parameter reads 0.
    editor.plug = nullptr;
    // The value is set back to 1, yet the label stays at -2, because with no plug-in the grid
    // never reads it.
    plugin().values[1183] = 1.0;
    grid->invalid();
    EXPECT_TRUE(cellShows(1, 0, "-2"));
}

TEST_F(MidiGridTest, AHeldNoteIsOutlinedInWhiteTwoPixelsWideUntilItsNoteOff) {
    // Note 60 loses its strip (-1, the same value a removal sends), so the second case outlines an
    // unassigned cell.
    editor.noteTable[60] = -1;
    struct Case {
        int note, row, column;
        bool assigned;
    };
    for (const Case& c : {Case{36, 4, 1, true}, Case{60, 6, 1, false}}) {
        const CRect box = cell(c.row, c.column);
        // x is the first pixel column inside the left grid line; a 2-pixel outline covers x and x
        // + 1 and leaves x + 2 with the cell's colour.
        const int x = firstPixel(box.left);
        const double y = box.top + 8;
        const CColor inner = c.assigned ? editor.colours[0] : over(kGridBackground, kBlackCColor);
        EXPECT_TRUE(near(at(x + 1, y), inner)) << c.note;

        grid->setNoteLit(c.note, true);
        EXPECT_TRUE(grid->isNoteLit(c.note));
        // Only what is dirty is painted: the outline shows without a full repaint.
        EXPECT_EQ(at(x, y), kWhiteCColor) << c.note;
        EXPECT_EQ(at(x + 1, y), kWhiteCColor) << c.note;
        EXPECT_TRUE(near(at(x + 2, y), inner)) << c.note;

        grid->setNoteLit(c.note, false);
        // After the note-off, column x returns to the grid line and x + 1 to the cell's colour.
        EXPECT_TRUE(near(at(x, y), kGridLine)) << c.note;
        EXPECT_TRUE(near(at(x + 1, y), inner)) << c.note;
    }
}

TEST_F(MidiGridTest, LitFlagsOutsideTheNoteRangeAreIgnored) {
    // -1 and 128..131 have cells or neighbours in the grid but are not MIDI notes; the large
    // values check that no index wraps into range.
    for (int note : {-1, 128, 131, 100000, -100000}) {
        grid->setNoteLit(note, true);
        EXPECT_FALSE(grid->isNoteLit(note)) << note;
    }
    window().paintAll();  // draws without reading outside the flags (sanitizer builds)
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE(grid->isNoteLit(note)) << note;
}

TEST_F(MidiGridTest, PointsMapToCellsAndEdgesToTheLastColumnAndRow) {
    struct Case {
        double x, y;
        int row, column;
    };
    // The first two cases sit on the two ends of cell(0, 0); the last three show that points on or
    // past the edges clamp to the nearest row and column.
    const Case cases[] = {
        {kL, kT, 0, 0},
        {kL + kCw - 0.01, kT + kRh - 0.01, 0, 0},
        {kL + kCw + 0.5, kT + 4 * kRh + 0.5, 4, 1},
        {kL + kW - 0.01, kT + kH - 0.01, 11, 12},
        {kL + kW, kT + kH, 11, 12},            // the right and bottom edges themselves
        {kL + kW + 30, kT + kH + 30, 11, 12},  // a captured pointer beyond them
        {kL - 5, kT - 5, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 catches a cellAt call that leaves its outputs unwritten.
        int row = -1, column = -1;
        grid->cellAt(CPoint(c.x, c.y), row, column);
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    }
}

TEST_F(MidiGridTest, OnlyARightClickOnAnExistingNoteOpensTheMenu) {
    struct Case {
        const char* what;
        int row, column, buttons;
    };
    const Case nothing[] = {
        {"header row", 0, 3, kRButton},
        {"octave column", 5, 0, kRButton},
        {"corner", 0, 0, kRButton},
        {"note 128", 11, 9, kRButton},
        {"note 131", 11, 12, kRButton},
        {"left click on note 36", 4, 1, kLButton},
        {"shift+left on note 36", 4, 1, 0x12},
        {"middle click on note 36", 4, 1, kMButton},
    };
    for (const Case& c : nothing) {
        const CPoint p = cell(c.row, c.column).getCenter();
        click(p.x, p.y, c.buttons);
        EXPECT_EQ(openMenu(), nullptr) << c.what;
        EXPECT_EQ(frame->getModalView(), nullptr) << c.what;
    }
    // None of these clicks may send anything to the plug-in.
    EXPECT_TRUE(plugin().log.empty());

    const CPoint p = cell(4, 1).getCenter();
    rightClick(p.x, p.y);
    ASSERT_NE(openMenu(), nullptr);
    // The menu's tag carries the clicked note, which is how the later choice knows to send note
    // 36.
    EXPECT_EQ(openMenu()->getTag(), 36);
}

TEST_F(MidiGridTest, TheMenuOffersEveryStripAndRemovalOnlyForAnAssignedNote) {
    editor.noteTable[60] = -1;
    editor.names[3] = "SNARE";
    struct Case {
        int row, column, note;
        const char* title;
        bool removable;
    };
    // Titles name the note counting octaves from -1: note 36 is 36 / 12 - 1 = octave 2, so C2.
    const Case cases[] = {{4, 1, 36, "Assign STRIP to note C2", true},
                          {6, 1, 60, "Assign STRIP to note C4", false},
                          {1, 1, 0, "Assign STRIP to note C-1", false},
                          {11, 8, 127, "Assign STRIP to note G9", false}};
    COptionMenu* first = nullptr;
    for (const Case& c : cases) {
        const CPoint p = cell(c.row, c.column).getCenter();
        rightClick(p.x, p.y);
        COptionMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr) << c.note;
        if (!first)
            first = menu;
        EXPECT_EQ(menu, first) << "the menu is made once and reused";
        EXPECT_EQ(menu->getTag(), c.note);
        // The second entry, removal, exists only while the note has a strip.
        ASSERT_EQ(menu->getNbEntries(), c.removable ? 2 : 1) << c.note;
        EXPECT_EQ(menu->getEntry(0)->getTitle(), c.title);
        COptionMenu* strips = menu->getEntry(0)->getSubmenu();
        ASSERT_NE(strips, nullptr);
        ASSERT_EQ(strips->getNbEntries(), 16);
        for (int s = 0; s < 16; ++s) {
            EXPECT_NE(dynamic_cast<MyMenuItem*>(strips->getEntry(s)), nullptr);
            EXPECT_EQ(strips->getEntry(s)->getTag(), s);
            EXPECT_EQ(strips->getEntry(s)->getTitle(), editor.names[static_cast<size_t>(s)]);
        }
        if (c.removable) {
            EXPECT_NE(dynamic_cast<MyMenuItem*>(menu->getEntry(1)), nullptr);
            EXPECT_EQ(menu->getEntry(1)->getTitle(), "Remove STRIP");
            EXPECT_EQ(menu->getEntry(1)->getTag(), -1);
        }
        // Escape closes the menu without a choice.
        key(VKEY_ESCAPE);
        EXPECT_EQ(openMenu(), nullptr);
    }
    EXPECT_TRUE(plugin().log.empty()) << "closing without a choice sends nothing";
}

TEST_F(MidiGridTest, AChoiceSendsTheAssignmentThenAsksForTheTable) {
    struct Case {
        const char* what;
        std::vector<uint8_t> keys;
        int32_t strip;
    };
    const Case cases[] = {
        {"fourth strip", {VKEY_DOWN, VKEY_RIGHT, VKEY_DOWN, VKEY_DOWN, VKEY_DOWN, VKEY_RETURN}, 3},
        {"first strip", {VKEY_DOWN, VKEY_RIGHT, VKEY_RETURN}, 0},
        {"remove", {VKEY_DOWN, VKEY_DOWN, VKEY_RETURN}, -1},
    };
    for (const Case& c : cases) {
        plugin().clear();
        const CPoint p = cell(4, 1).getCenter();
        rightClick(p.x, p.y);
        for (uint8_t k : c.keys)
            key(k);
        EXPECT_EQ(openMenu(), nullptr) << c.what;
        ASSERT_EQ(plugin().log.size(), 2u) << c.what;
        const auto& assign = plugin().log[0];
        EXPECT_EQ(assign.kind, Kind::Binary);
        EXPECT_EQ(assign.command, "assignatormidi");
        // The payload is two native-order int32 values, note then strip; memcpy reads them without
        // assuming any alignment.
        ASSERT_EQ(assign.bytes.size(), 8u);
        int32_t note = 0, strip = 0;
        std::memcpy(&note, assign.bytes.data(), 4);
        std::memcpy(&strip, assign.bytes.data() + 4, 4);
        EXPECT_EQ(note, 36) << c.what;
        EXPECT_EQ(strip, c.strip) << c.what;
        EXPECT_EQ(plugin().log[1].kind, Kind::Int);
        EXPECT_EQ(plugin().log[1].command, "getmidiassign");
        // The follow-up request for the table carries the value 1.
        EXPECT_EQ(plugin().log[1].value, 1.0);
    }
}

TEST_F(MidiGridTest, TheMenuPopsUpAtThePointerInFrameCoordinatesAndLeavesWithTheGrid) {
    // The grid inside a panel that does not start at the frame's corner.
    auto* panel = add(new CViewContainer(CRect(20, 30, 20 + kW, 30 + kH)));
    auto* inner = new MidiAssignator2(CRect(0, 0, kW, kH), editor);
    panel->addView(inner);
    // 1.5 cells across and 4.5 rows down is the centre of row 4, column 1, which is note 36.
    const CPoint local(kCw * 1.5, kRh * 4.5);  // note 36
    click(20 + local.x, 30 + local.y, kRButton);
    COptionMenu* menu = inner->getPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isPopupOpen());
    // The panel's offset of (20, 30) is added, so the menu opens at the pointer in frame
    // coordinates rather than in the grid's own coordinates.
    EXPECT_EQ(menu->getViewSize().getTopLeft(), CPoint(20 + local.x, 30 + local.y));
    // The menu is a child of the frame, not of the panel, which is why removing the grid must take
    // it out of the frame.
    EXPECT_EQ(menu->getParentView(), frame);
    key(VKEY_ESCAPE);

    // Removing the grid takes its menu out of the frame.
    panel->removeView(inner);
    std::vector<COptionMenu*> menus;
    // The search is recursive, so a menu left anywhere in the frame's tree would be found.
    frame->getChildViewsOfType<COptionMenu>(menus, true);
    EXPECT_TRUE(menus.empty());
}

TEST_F(MidiGridTest, WithoutAPlugInAChoiceSendsNothing) {
    editor.plug = nullptr;
    const CPoint p = cell(4, 1).getCenter();
    rightClick(p.x, p.y);
    ASSERT_NE(openMenu(), nullptr);
    for (uint8_t k : {VKEY_DOWN, VKEY_RIGHT, VKEY_RETURN})
        key(k);
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_TRUE(plugin().log.empty());
}

TEST(MidiGridNames, NoteNamesCountOctavesFromMinusOne) {
    // Octave is note / 12 - 1 and the name is note % 12: 127 gives 10 - 1 = 9 and index 7, G, so
    // G9.
    const std::pair<int, const char*> cases[] = {{0, "C-1"}, {1, "C#-1"}, {11, "B-1"}, {12, "C0"},
                                                 {36, "C2"}, {60, "C4"},  {61, "C#4"}, {127, "G9"}};
    for (const auto& [note, name] : cases)
        EXPECT_EQ(MidiAssignator2::noteName(note), name);
}

}  // namespace
}  // namespace skinthunder::test
