// Gallery pages of the MIDI note grid: the default table with named, coloured strips and two
// held notes, the octave labels of both "middleC" settings, and the assignment menu open.
#include <cstdio>
#include <string>

#include "controls/MidiAssignator2.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "tests/controls/support/FakeEditor.h"
#include "tools/controls-gallery/GalleryPages.h"

using namespace VSTGUI;

namespace {

const char* const kNames[16] = {"KICK",  "SNARE", "CLAP", "CHH",  "OHH",   "TOM1",  "TOM2", "RIDE",
                                "CRASH", "PERC",  "SHKR", "COWB", "LOOP1", "LOOP2", "FX",   "BREAK"};

// The settings view's MIDI page: the grid at (80, 40) in a 820 x 430 panel.
void renderGrid(const std::string& path, double middleC, bool openMenu) {
    ManualRunLoop runLoop;
    RunLoop::setCurrent(&runLoop);
    skinthunder::test::FakeEditor editor;
    for (int s = 0; s < 16; ++s) {
        editor.names[static_cast<size_t>(s)] = kNames[s];
        editor.colours[static_cast<size_t>(s)] =
            CColor(static_cast<uint8_t>(28 + 12 * s), static_cast<uint8_t>(172 - 6 * s), 245, 255);
    }
    editor.noteTable[60] = 0;  // a second note on the kick
    editor.noteTable[40] = -1;
    editor.recordingPlugin.values[1183] = middleC;
    auto* frame = new CFrame(CRect(0, 0, 820, 430));
    frame->setBackgroundColor(CColor(33, 33, 33, 255));
    frame->open();
    editor.editorFrame = frame;
    auto* grid = new skinthunder::MidiAssignator2(CRect(80, 40, 740, 390), editor);
    frame->addView(grid);
    grid->setNoteLit(36, true);  // held and assigned
    grid->setNoteLit(64, true);  // held, plays no strip
    if (openMenu) {
        const CRect note38 = grid->cellRect(4, 3);
        frame->getOffscreen()->mouseDown(note38.getCenter(), kRButton);
        frame->getOffscreen()->mouseUp(note38.getCenter(), kRButton);
        frame->getOffscreen()->keyDown(VstKeyCode{0, VKEY_DOWN, 0});
        frame->getOffscreen()->keyDown(VstKeyCode{0, VKEY_RIGHT, 0});
        frame->getOffscreen()->keyDown(VstKeyCode{0, VKEY_DOWN, 0});
    }
    frame->getOffscreen()->paintAll();
    std::printf("%s %s\n", frame->writePNG(path) ? "wrote" : "FAILED", path.c_str());
    editor.editorFrame = nullptr;
    frame->close();
    RunLoop::setCurrent(nullptr);
}

}  // namespace

SKINTHUNDER_GALLERY_PAGE(midi_grid) {
    renderGrid(folder + "/midi_grid_held_notes.png", 1.0, false);
    renderGrid(folder + "/midi_grid_middle_c3.png", 0.0, false);
    renderGrid(folder + "/midi_grid_menu.png", 1.0, true);
}
