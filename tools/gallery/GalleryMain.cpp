// Renders every kit widget in its states to PNG files, for people to look at:
//   skinthunder_gallery [output folder]   (default: ./gallery)
// Each page is an offscreen frame; the pop-up menu, the text edit and the tooltip are driven
// through synthetic input the way a user would open them.
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CColorChooser.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CGradient.h"
#include "platform/vstgui/CGraphicsPath.h"
#include "platform/vstgui/COffscreenContext.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CScrollView.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/CTextLabel.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

using namespace VSTGUI;

namespace {

// Every page's frame background; kCaption colours the captions and kAccent the frames, marks and
// highlights.
const CColor kPanel(33, 33, 33, 255);
const CColor kCaption(172, 172, 172, 255);
const CColor kAccent(28, 172, 245, 255);

// Builds a transparent, left-aligned small-font label in the caption colour; the frame takes it
// through addView.
CTextLabel* caption(const CRect& r, const std::string& text) {
    auto* label = new CTextLabel(r, text);
    label->setTransparency(true);
    label->setFontColor(kCaption);
    label->setFont(kNormalFontSmaller);
    label->setHoriAlign(kLeftText);
    return label;
}

// Holds one rendered page: the constructor opens a w by h frame, and the destructor paints, writes
// <folder>/<name>.png, prints "wrote" or "FAILED" and closes the frame. Views must be added and
// input sent while the Page lives, and anything they draw from must outlive it.
class Page {
public:
    Page(const std::string& folder, const std::string& name, CCoord w, CCoord h) : path_(folder + "/" + name + ".png") {
        frame = new CFrame(CRect(0, 0, w, h));
        frame->setBackgroundColor(kPanel);
        frame->open();
    }
    ~Page() {
        frame->getOffscreen()->paintDirty();
        const bool ok = frame->writePNG(path_);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", path_.c_str());
        frame->close();
    }
    // The offscreen platform frame; synthetic keys and mouse moves go in through it as a user's
    // would.
    OffscreenPlatformFrame& window() { return *frame->getOffscreen(); }
    CFrame* frame;

private:
    std::string path_;
};

// A view whose draw() calls the stored function with the context and its own rectangle, so raw
// draw-context calls can be put on a page.
class PaintView : public CView {
public:
    PaintView(const CRect& r, std::function<void(CDrawContext*, const CRect&)> paint) : CView(r), paint_(paint) {}
    void draw(CDrawContext* context) override { paint_(context, getViewSize()); }

private:
    std::function<void(CDrawContext*, const CRect&)> paint_;
};

// One row per font, then a row of alignments. A row is max(20, size + 8) high plus a 4 gap: Arial
// 12 takes 24 and Cubano 24 takes 36, and the eight rows move y from 8 to 221, so the alignment
// row sits at 227 to 249 of the 300-high page.
void labels(const std::string& folder) {
    Page page(folder, "labels", 480, 300);
    struct Row {
        const char* face;
        CCoord size;
        int32_t style;
    };
    const Row rows[] = {{"Arial", 12, 0},  {"Arial", 9, 0},   {"Tahoma", 10, 0},         {"Tahoma", 13, 0},
                        {"Impact", 12, 0}, {"Cubano", 24, 0}, {"TAHOMA", 20, kBoldFace}, {"Symbol", 8, 0}};
    CCoord y = 8;
    for (const Row& row : rows) {
        SharedPointer<CFontDesc> font(new CFontDesc(row.face, row.size, row.style), true);
        page.frame->addView(
            caption(CRect(8, y, 110, y + 20), std::string(row.face) + " " + std::to_string(int(row.size))));
        // Fonts of size 20 and up get the shorter text.
        auto* label = new CTextLabel(CRect(110, y, 470, y + std::max<CCoord>(20, row.size + 8)),
                                     row.size >= 20 ? "SKINTHUNDER \xC3\xA9\xE2\x82\xAC"
                                                    : "SKINTHUNDER Kick 01 \xC3\xA9\xC3\xA0\xC3\xBC \xE2\x82\xAC 0123");
        label->setFont(font.get());
        label->setFontColor(CColor(192, 196, 193, 255));
        label->setBackColor(CColor(50, 50, 50, 255));
        label->setFrameColor(CColor(90, 90, 90, 255));
        label->setHoriAlign(kLeftText);
        label->setTextInset(CPoint(4, 0));
        page.frame->addView(label);
        y += std::max<CCoord>(20, row.size + 8) + 4;
    }
    const CHoriTxtAlign aligns[] = {kLeftText, kCenterText, kRightText};
    const char* names[] = {"left", "centre", "right"};
    // Three 148-wide labels, 156 apart at x 8, 164 and 320, each with its own horizontal
    // alignment.
    for (int i = 0; i < 3; ++i) {
        auto* label = new CTextLabel(CRect(8 + i * 156, y + 6, 156 + i * 156, y + 28), names[i]);
        label->setHoriAlign(aligns[i]);
        label->setBackColor(CColor(60, 60, 60, 255));
        label->setFrameColor(kAccent);
        label->setTextInset(CPoint(2, 0));
        page.frame->addView(label);
    }
}

void controls(const std::string& folder) {
    Page page(folder, "checkboxes_and_edits", 480, 220);
    const char* titles[] = {"off", "on (tick)", "on (cross)", "AUTOSET RANDOM FOLDER ON IMPORT SAMPLE"};
    // Four checkboxes 26 apart: the first at value 0, the rest at 1, and only the third with
    // kDrawCrossBox.
    for (int i = 0; i < 4; ++i) {
        auto* box = new CCheckBox(CRect(10, 10 + i * 26, 420, 30 + i * 26), nullptr, -1, titles[i], nullptr,
                                  i == 2 ? CCheckBox::kDrawCrossBox : 0);
        box->setValue(i == 0 ? 0.f : 1.f);
        box->setCheckMarkColor(kAccent);
        box->setFontColor(kCaption);
        page.frame->addView(box);
    }
    page.frame->addView(caption(CRect(10, 120, 120, 140), "text edit"));
    auto* idle = new CTextEdit(CRect(120, 120, 300, 140), nullptr, 1, "Strip name");
    idle->setBackColor(CColor(60, 60, 60, 255));
    idle->setHoriAlign(kLeftText);
    idle->setTextInset(CPoint(3, 0));
    page.frame->addView(idle);
    page.frame->addView(caption(CRect(10, 150, 120, 170), "editing, selection"));
    auto* editing = new CTextEdit(CRect(120, 150, 300, 170), nullptr, 2, "Caj\xC3\xB3n \xF0\x9F\xA5\x81 snare");
    editing->setHoriAlign(kLeftText);
    editing->setTextInset(CPoint(3, 0));
    page.frame->addView(editing);
    // The focus must be set before the keys, since they go to the focused view: Home, then four
    // Shift+Right presses, so the edit is shown in editing with a selection.
    page.frame->setFocusView(editing);
    page.window().keyDown(VstKeyCode{0, VKEY_HOME, 0});
    for (int i = 0; i < 4; ++i)
        page.window().keyDown(VstKeyCode{0, VKEY_RIGHT, MODIFIER_SHIFT});
    page.frame->addView(caption(CRect(10, 180, 120, 200), "not editing, centred"));
    // This edit is never focused, for the idle look with centred text.
    auto* caret = new CTextEdit(CRect(120, 180, 300, 200), nullptr, 3, "Rename me");
    caret->setHoriAlign(kCenterText);
    page.frame->addView(caret);
}

void menus(const std::string& folder) {
    Page page(folder, "option_menu", 480, 320);
    page.frame->setSize(480, 320);
    // The open menu: four entries, a separator, a sub-menu of outputs with OUT2 checked under
    // kMultipleCheckStyle, and a disabled entry; setCurrent(1) marks "WAVO".
    auto* menu = new COptionMenu(CRect(10, 10, 110, 30), nullptr, 1, nullptr, nullptr, COptionMenu::kCheckStyle);
    menu->setBackColor(CColor(0, 174, 239, 96));
    menu->setFrameColor(CColor(0, 174, 239, 255));
    for (const char* t : {"PLAIN", "WAVO", "BSP", "RG3"})
        menu->addEntry(t);
    menu->addSeparator();
    auto* sub = new COptionMenu();
    for (const char* t : {"OUT1", "OUT2", "OUT3"})
        sub->addEntry(t);
    sub->getEntry(1)->setChecked(true);
    sub->setMenuStyle(COptionMenu::kMultipleCheckStyle);
    menu->addEntry(sub, "Outputs");
    // The local reference to the sub-menu is released once it has been handed to addEntry.
    sub->forget();
    menu->addEntry("Disabled entry", -1, CMenuItem::kDisabled);
    menu->setCurrent(1);
    page.frame->addView(menu);
    auto* closed = new COptionMenu(CRect(300, 10, 400, 30), nullptr, 2);
    closed->setFrameColor(kGreyCColor);
    closed->setBackColor(kTransparentCColor);
    closed->setFontColor(kGreyCColor);
    for (int i = 1; i <= 16; ++i)
        closed->addEntry("OUT" + std::to_string(i));
    closed->setValue(0.2f);  // round(0.2 x 15) = 3: OUT4
    page.frame->addView(closed);
    page.frame->addView(caption(CRect(300, 32, 470, 50), "closed menu showing OUT4"));
    // The keys are sent only after popup(), so they reach the open menu; the page captures
    // wherever the five Downs, the Right and the last Down leave it.
    menu->popup();
    for (uint8_t k : {VKEY_DOWN, VKEY_DOWN, VKEY_DOWN, VKEY_DOWN, VKEY_DOWN, VKEY_RIGHT, VKEY_DOWN})
        page.window().keyDown(VstKeyCode{0, k, 0});
}

void chooserAndScroll(const std::string& folder) {
    Page page(folder, "chooser_and_scroll", 480, 240);
    page.frame->addView(new CColorChooser(nullptr, kAccent, CRect(10, 10, 310, 190)));
    // Twenty 20-high rows fill the 400-high content exactly; 130-wide rows plus the 10-wide
    // vertical scrollbar fill the 140-wide view.
    auto* scroll =
        new CScrollView(CRect(330, 10, 470, 190), CRect(0, 0, 130, 400), CScrollView::kVerticalScrollbar, 10);
    scroll->setTransparency(true);
    scroll->getVerticalScrollbar()->setFrameColor(kWhiteCColor);
    scroll->getVerticalScrollbar()->setScrollerColor(kWhiteCColor);
    for (int i = 0; i < 20; ++i) {
        auto* row = new CTextLabel(CRect(0, i * 20, 130, i * 20 + 20), "Row " + std::to_string(i + 1));
        row->setBackColor(i % 2 ? CColor(60, 60, 60, 255) : CColor(50, 50, 50, 255));
        row->setFontColor(CColor(200, 200, 200, 255));
        row->setHoriAlign(kLeftText);
        row->setTextInset(CPoint(4, 0));
        row->setStyle(CTextLabel::kNoFrame);
        scroll->addView(row);
    }
    // Scrolling to 130 puts the 180-high visible window over content 130 to 310, from inside Row 7
    // to inside Row 16.
    scroll->scrollTo(CPoint(0, 130));
    page.frame->addView(scroll);
    page.frame->addView(caption(CRect(10, 200, 470, 220), "colour chooser; scroll view scrolled to 130 of 400"));
}

// Draws the same scene at a given frame zoom. A 20 by 20 offscreen at that zoom first paints a
// filled triangle; its bitmap is held in `arrow` before the context is forgotten, so the bitmap
// outlives the context.
void drawing(const std::string& folder, const std::string& name, double zoom) {
    COffscreenContext* offscreen = COffscreenContext::create(CPoint(20, 20), zoom);
    offscreen->setDrawMode(kAntiAliasing);
    offscreen->setFillColor(CColor(180, 180, 180, 255));
    offscreen->drawPolygon({CPoint(3, 6), CPoint(10, 14), CPoint(17, 6)}, kDrawFilled);
    SharedPointer<CBitmap> arrow(offscreen->getBitmap());
    offscreen->forget();
    Page page(folder, name, 480, 240);  // renders when it goes: after the views, before the bitmap
    page.frame->setZoom(zoom);
    // The lambda captures `arrow` by reference; Page is declared after it, so Page's destructor
    // paints first and the bitmap is still alive then.
    page.frame->addView(new PaintView(CRect(0, 0, 480, 240), [&](CDrawContext* c, const CRect&) {
        c->setFrameColor(kWhiteCColor);
        c->drawLine(CPoint(10, 10), CPoint(110, 10));
        c->drawLine(CPoint(10, 14), CPoint(110, 40));
        c->setFillColor(kAccent);
        c->drawRect(CRect(10, 50, 60, 90), kDrawFilledAndStroked);
        c->setDrawMode(kAntiAliasing);
        c->drawEllipse(CRect(70, 50, 120, 90), kDrawFilled);
        c->setLineWidth(3);
        c->setFrameColor(CColor(0, 255, 0, 255));
        c->drawArc(CRect(130, 20, 210, 100), 135, 405, kDrawStroked);  // a knob's 270-degree arc
        c->setFillColor(CColor(255, 80, 80, 255));
        // A filled quarter: the arc from 0 to 90 degrees.
        c->drawArc(CRect(220, 20, 300, 100), 0, 90, kDrawFilled);
        c->setLineWidth(1);
        // One path serves both the fill and the stroke and is forgotten after both.
        CGraphicsPath* round = c->createRoundRectGraphicsPath(CRect(310, 20, 400, 60), 8);
        c->setFillColor(CColor(60, 60, 60, 255));
        c->drawGraphicsPath(round, CDrawContext::kPathFilled);
        c->setFrameColor(kAccent);
        c->drawGraphicsPath(round, CDrawContext::kPathStroked);
        round->forget();
        // Sixty 1-wide bars standing on y 140, each 40 * |sin(0.2 i)| high: i = 0 gives 0, i = 8
        // gives about 40.
        CGraphicsPath bars;
        for (int i = 0; i < 60; ++i)
            bars.addRect(CRect(310 + i, 140 - 40 * std::abs(std::sin(i * 0.2)), 311 + i, 140));
        CGradient gradient;
        gradient.addColorStop(0.2, CColor(28, 172, 245, 192));
        gradient.addColorStop(0.5, CColor(255, 255, 255, 255));
        gradient.addColorStop(1.0, CColor(28, 172, 245, 192));
        // The gradient runs down from y 100 to 140, so the 0.2 stop is at y 108 and the white 0.5
        // stop at y 120.
        c->fillLinearGradient(&bars, gradient, CPoint(310, 100), CPoint(310, 140));
        c->setFillColor(CColor(255, 200, 0, 255));
        c->drawPolygon({CPoint(20, 110), CPoint(60, 150), CPoint(20, 150)}, kDrawFilled);
        // Half alpha covers only the next rectangle; it is restored at once, so the bitmaps and
        // text draw opaque.
        c->setGlobalAlpha(0.5f);
        c->drawRect(CRect(70, 110, 130, 150), kDrawFilled);
        c->setGlobalAlpha(1.f);
        c->drawBitmap(arrow.get(), CRect(140, 120, 160, 140));
        c->drawBitmap(arrow.get(), CRect(170, 120, 190, 140), CPoint(0, 6));  // source offset
        c->setFont(kNormalFont);
        c->setFontColor(kCaption);
        c->drawString("lines, rect, ellipse, arcs, rounded rect, gradient bars, alpha, bitmaps",
                      CRect(10, 200, 470, 220), kLeftText);
    }));
}

// Tooltips run on timers, so a manual run loop is made current before the page and cleared only
// after the inner scope has rendered and closed it.
void tooltip(const std::string& folder) {
    ManualRunLoop loop;
    RunLoop::setCurrent(&loop);
    {
        Page page(folder, "tooltip", 240, 90);
        page.frame->enableTooltips(true, 1000);
        auto* mute = new CTextLabel(CRect(10, 10, 30, 26), "M");
        mute->setBackColor(CColor(60, 60, 60, 255));
        mute->setTooltipText("MUTE");
        page.frame->addView(mute);
        // The mouse moves over the label, then the loop advances by 1000, the delay given to
        // enableTooltips, before the page renders.
        page.window().mouseMoved(CPoint(15, 15));
        loop.advance(1000);
    }
    RunLoop::setCurrent(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // mkdir's result is not checked, so an existing folder is used as it is; each page then writes
    // its own PNG into it in turn.
    const std::string folder = argc > 1 ? argv[1] : "gallery";
    ::mkdir(folder.c_str(), 0755);
    labels(folder);
    controls(folder);
    menus(folder);
    chooserAndScroll(folder);
    drawing(folder, "drawing", 1.0);
    drawing(folder, "drawing_zoom150", 1.5);
    tooltip(folder);
    return 0;
}
