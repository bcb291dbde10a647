// The knobs, the slider, the resize grip and the value box at their values.
#include "controls/ControlValueDisplay.h"
#include "controls/Knob.h"
#include "controls/Knob2.h"
#include "controls/MiniSlider.h"
#include "controls/Resizer.h"
#include "tools/controls-gallery/GalleryPages.h"
#include "tools/controls-gallery/GallerySheet.h"

using namespace VSTGUI;
using namespace skinthunder;
using skinthunder::gallery::GallerySheet;

SKINTHUNDER_GALLERY_PAGE(knobs) {
    GallerySheet sheet(folder, "knobs", 520, 380);
    gallery::StillEditor editor;
    // Rows of three controls take every second entry, values[i * 2], which gives 0, 0.5 and 1.
    const float values[] = {0.f, 0.25f, 0.5f, 0.75f, 1.f};

    sheet.caption(CRect(10, 6, 500, 20), "Knob (32 px, mixer): 0, 0.25, 0.5, 0.75, 1");
    // 32 px knobs 44 px apart, so the fifth spans x 186 to 218.
    for (int i = 0; i < 5; ++i)
        sheet.add(new Knob(CRect(10 + i * 44, 24, 42 + i * 44, 56), nullptr, 0))->setValue(values[i]);
    sheet.caption(CRect(10, 64, 500, 78), "Knob bipolar (pitch, pan): 0, 0.25, 0.5, 0.75, 1");
    for (int i = 0; i < 5; ++i) {
        // Uses the same five values as the row above, with setBipolar(true) applied before each
        // value.
        auto* knob = sheet.add(new Knob(CRect(10 + i * 44, 82, 42 + i * 44, 114), nullptr, 16));
        knob->setBipolar(true);
        knob->setValue(values[i]);
    }
    sheet.caption(CRect(10, 122, 500, 136), "Knob (40 px, effect page colour): 0, 0.5, 1");
    for (int i = 0; i < 3; ++i) {
        auto* knob = sheet.add(new Knob(CRect(10 + i * 60, 140, 50 + i * 60, 180), nullptr, 467));
        // Arc and pointer share one blue that differs from the accent used on the other sheets.
        knob->setArcColor(CColor(0, 174, 239, 255));
        knob->setPointerColor(CColor(0, 174, 239, 255));
        knob->setValue(values[i * 2]);
    }

    sheet.caption(CRect(10, 190, 500, 204),
                  "Knob2 with its value text: 0, 0.5, 1; as the master section (36 px, no text)");
    for (int i = 0; i < 3; ++i)
        sheet.add(new Knob2(CRect(10 + i * 70, 208, 70 + i * 70, 268), nullptr, 176))->setValue(values[i * 2]);
    // 36 px Knob2s with the value text hidden, starting at x 230, clear of the 60 px ones, whose
    // last ends at x 210.
    for (int i = 0; i < 3; ++i) {
        auto* knob = sheet.add(new Knob2(CRect(230 + i * 40, 220, 266 + i * 40, 256), nullptr, 176));
        knob->hideValueText();
        knob->setValue(values[i * 2]);
    }
    // A 15 x 15 Knob2 at full value with a light grey arc and no text.
    auto* rowKnob = sheet.add(new Knob2(CRect(370, 230, 385, 245), nullptr, 0));
    rowKnob->hideValueText();
    rowKnob->setArcColor(CColor(210, 210, 210, 255));
    rowKnob->setValue(1.f);

    sheet.caption(CRect(10, 278, 500, 292), "MiniSlider: 0, 0.5, 1; value box; resize grip");
    for (int i = 0; i < 3; ++i)
        sheet.add(new MiniSlider(CRect(10 + i * 110, 298, 110 + i * 110, 310), nullptr, 186))->setValue(values[i * 2]);
    // The value boxes get fixed texts; no control is connected to them.
    auto* box = sheet.add(new ControlValueDisplay(CRect(10, 322, 86, 346)));
    box->setText("-6.02 dB");
    auto* pan = sheet.add(new ControlValueDisplay(CRect(100, 322, 176, 346)));
    pan->setText("L:70 | R:70");
    // The 20 px grip is pinned to the bottom-right corner of the 520 x 380 sheet and is the only
    // control on this page that takes the StillEditor.
    sheet.add(new Resizer(CRect(500, 360, 520, 380), &editor));
}
