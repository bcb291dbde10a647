// The buttons in their states: off, hovered, pressed or on, with the colours the editor gives.
#include "controls/ArrowButton.h"
#include "controls/BurgerButton.h"
#include "controls/Button.h"
#include "controls/FolderButton.h"
#include "controls/MuteButton.h"
#include "controls/PadButton.h"
#include "controls/PushButton.h"
#include "platform/vstgui/CBitmap.h"
#include "tools/controls-gallery/GalleryPages.h"
#include "tools/controls-gallery/GallerySheet.h"

using namespace VSTGUI;
using namespace skinthunder;
using skinthunder::gallery::GallerySheet;

namespace {

// The same colour StillEditor::stripColor returns for every strip, so the first mixer-strip box
// below shows the default strip look.
constexpr CColor kAccent(28, 172, 245, 255);
const CColor kStripRed(230, 60, 60, 255);

// Puts a control into its held look, as a press that has not been released yet.
void hold(CView* view) {
    // The press lands at the centre of the view's own rect and no onMouseUp follows, so the sheet
    // is painted while the control is still mid-press.
    CPoint centre = view->getViewSize().getCenter();
    view->onMouseDown(centre, kLButton);
}

// Builds a Button with no listener and tag -1, a two-frame filmstrip from a bitmap named
// "nobitmap", the given toggle mode and text, and the grey small-font text every vector button on
// this sheet starts from; callers then override frame and text colours per case.
Button* vectorButton(const CRect& r, const std::string& text, bool toggle) {
    auto* button = new Button(r, nullptr, -1);
    SharedPointer<CBitmap> noImage(new CBitmap("nobitmap"), true);
    button->setFilmstrip(noImage.get(), 2);
    button->setToggle(toggle);
    button->setText(text);
    button->setTextColor(CColor(172, 172, 172, 220));
    button->setFont(kNormalFontSmaller);
    return button;
}

}  // namespace

// Registered as "buttons"; the sheet writes buttons.png at 560 x 400 into the given folder.
SKINTHUNDER_GALLERY_PAGE(buttons) {
    // The PNG is painted and written only when sheet is destroyed at the end of this function, so
    // every control below is drawn in whatever hovered, held or on state it was left in.
    GallerySheet sheet(folder, "buttons", 560, 400);
    gallery::StillEditor editor;

    // Arrows: left, right, down; normal, hovered, pressed.
    sheet.caption(CRect(10, 6, 300, 20), "ArrowButton: left, right, down / normal, hover, pressed");
    // Columns step 100 px per direction and 28 px per state, so direction 1 in state 2 sits at x =
    // 10 + 100 + 56 = 166, each arrow 18 px wide.
    for (int direction = 0; direction < 3; ++direction) {
        for (int state = 0; state < 3; ++state) {
            const double x = 10 + direction * 100 + state * 28;
            auto* arrow = sheet.add(new ArrowButton(CRect(x, 24, x + 18, 54), &editor, 0));
            // The loop index is passed straight through as the direction value; the caption names
            // 0, 1 and 2 as left, right and down.
            arrow->setDirection(direction);
            CPoint p = arrow->getViewSize().getCenter();
            // State 0 is left untouched, state 1 gets a mouse-entered at its centre, and state 2
            // is pressed and held.
            if (state == 1)
                arrow->onMouseEntered(p, 0);
            if (state == 2)
                hold(arrow);
        }
    }
    sheet.caption(CRect(320, 6, 420, 20), "BurgerButton");
    sheet.add(new BurgerButton(CRect(330, 24, 356, 50), &editor));

    // General buttons in their vector look.
    sheet.caption(CRect(10, 66, 540, 80),
                  "Button: momentary off / held, toggle off / on, RND, text only (transparent frame) off / on");
    // Momentary buttons are 52 x 16 and toggles 14 x 14; in each pair the second copy is changed,
    // a momentary one by a held press and a toggle by setValue(1).
    sheet.add(vectorButton(CRect(10, 86, 62, 102), "", false));
    hold(sheet.add(vectorButton(CRect(70, 86, 122, 102), "", false)));
    sheet.add(vectorButton(CRect(130, 86, 144, 100), "", true));
    sheet.add(vectorButton(CRect(150, 86, 164, 100), "", true))->setValue(1.f);
    sheet.add(vectorButton(CRect(180, 86, 208, 100), "RND", false));
    hold(sheet.add(vectorButton(CRect(216, 86, 244, 100), "RND", false)));
    // Two text-only buttons, 20 x 18 and 30 px apart from x 260, get a transparent frame, white
    // text and a larger small font; only the second is held.
    for (int on = 0; on < 2; ++on) {
        auto* textOnly = sheet.add(vectorButton(CRect(260 + on * 30, 84, 280 + on * 30, 102), "R", false));
        textOnly->setFrameColor(kTransparentCColor);
        textOnly->setTextColor(kWhiteCColor);
        textOnly->setFont(kNormalFontSmall);
        if (on)
            hold(textOnly);
    }
    // A strip-coloured frame with white text; the label matches the name StillEditor::stripName
    // gives strip index 2.
    auto* redFrame = sheet.add(vectorButton(CRect(330, 86, 382, 102), "STRIP 3", false));
    redFrame->setFrameColor(kStripRed);
    redFrame->setTextColor(kWhiteCColor);

    // Push buttons.
    sheet.caption(CRect(10, 116, 540, 130), "PushButton: off / pressed, frame colour from the left panel");
    // Each push button is 100 x 24, the second shifted 110 px right and held, and each gets its
    // own "nobitmap" bitmap as in vectorButton.
    for (int pressed = 0; pressed < 2; ++pressed) {
        auto* push = sheet.add(new PushButton(CRect(10 + pressed * 110, 136, 110 + pressed * 110, 160), &editor, 191));
        SharedPointer<CBitmap> noImage(new CBitmap("nobitmap"), true);
        push->setBitmap(noImage.get());
        push->setText("RANDOM KIT !");
        push->setTextColor(kWhiteCColor);
        if (pressed)
            hold(push);
    }
    // A 16 x 16 PushButton with tag -1, no bitmap and no text set; only its frame colour is
    // changed.
    auto* undo = sheet.add(new PushButton(CRect(240, 140, 256, 156), &editor, -1));
    undo->setFrameColor(kStripRed);

    // Folder buttons, pads, mute and solo.
    sheet.caption(CRect(10, 176, 540, 190),
                  "FolderButton off / held; PadButton off / on / strip colour; MuteButton M, S off / on");
    // These controls get a null listener instead of the StillEditor; the tags are passed as given.
    sheet.add(new FolderButton(CRect(18, 200, 36, 214), nullptr, 16384));
    hold(sheet.add(new FolderButton(CRect(48, 200, 66, 214), nullptr, 16384)));
    // Pads are 48 x 48: one at value 0, one at 1, and one at 1 with kStripRed as its pad colour.
    sheet.add(new PadButton(CRect(90, 196, 138, 244), nullptr, 16400));
    sheet.add(new PadButton(CRect(146, 196, 194, 244), nullptr, 16400))->setValue(1.f);
    auto* redPad = sheet.add(new PadButton(CRect(202, 196, 250, 244), nullptr, 16400));
    redPad->setPadColor(kStripRed);
    redPad->setValue(1.f);
    // Mute and solo differ only in letter and on colour, red for M and green for S; the grey off
    // text colour is shared.
    const struct {
        const char* text;
        CColor on;
    } switches[] = {{"M", CColor(255, 0, 0, 255)}, {"S", CColor(0, 255, 0, 255)}};
    // x advances 24 px after every button, so M off, M on, S off and S on start at 270, 294, 318
    // and 342, each 16 px wide.
    double x = 270;
    for (const auto& kind : switches) {
        for (int on = 0; on < 2; ++on) {
            auto* button = sheet.add(new MuteButton(CRect(x, 200, x + 16, 216), nullptr, 80));
            button->setTexts(kind.text, kind.text);
            button->setTextColors(CColor(155, 155, 155, 255), kind.on);
            button->setFont(kNormalFont);
            button->setValue(static_cast<float>(on));
            x += 24;
        }
    }

    // A mixer strip's buttons at their places, in the default and a strip colour.
    sheet.caption(CRect(10, 256, 540, 270), "as in a mixer strip: RND, pad, load, arrows, mute and solo");
    // Two 54 x 130 boxes 60 px apart; the first uses kAccent, the second kStripRed, and the child
    // rects below are relative to their box.
    for (int strip = 0; strip < 2; ++strip) {
        const CColor colour = strip == 0 ? kAccent : kStripRed;
        auto* box = sheet.add(new CViewContainer(CRect(10 + strip * 60, 270, 64 + strip * 60, 400)));
        box->setBackgroundColor(CColor(51, 51, 51, 255));
        auto* rnd = vectorButton(CRect(12, 4, 40, 18), "RND", false);
        rnd->setFrameColor(colour);
        box->addView(rnd);
        auto* pad = new PadButton(CRect(2, 24, 50, 72), nullptr, 16400);
        pad->setPadColor(colour);
        box->addView(pad);
        box->addView(new FolderButton(CRect(18, 76, 36, 90), nullptr, 16384));
        // Both arrows span y 68 to 100, overlapping the pad and folder rows, at the box's left and
        // right edges; only the right one has its direction set.
        auto* previous = new ArrowButton(CRect(4, 68, 16, 100), &editor, 16432);
        box->addView(previous);
        auto* next = new ArrowButton(CRect(38, 68, 50, 100), &editor, 16448);
        next->setDirection(ArrowButton::kRight);
        box->addView(next);
        // Only the second box's M button (strip 1, i 0) is switched on, so one box shows every
        // switch off and the other a muted strip.
        for (int i = 0; i < 2; ++i) {
            auto* button = new MuteButton(CRect(8 + i * 20, 98, 24 + i * 20, 114), nullptr, 80);
            button->setTexts(i ? "S" : "M", i ? "S" : "M");
            button->setTextColors(CColor(155, 155, 155, 255), i ? CColor(0, 255, 0, 255) : CColor(255, 0, 0, 255));
            button->setFrameColor(colour);
            button->setValue(strip == 1 && i == 0 ? 1.f : 0.f);
            box->addView(button);
        }
    }
}
