// The waveform group of the strip page (display, loop handles, scroll bar, status bar, play
// head) in each display mode, with the loop off and on, and the sample browser's vertical
// scroll bar. The peaks are those of a synthetic drum hit, written into the editor's block
// the way the processor's answer would fill it.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "controls/LoopView.h"
#include "controls/PlayHead.h"
#include "controls/ScrollBar.h"
#include "controls/StatusBar.h"
#include "controls/VScrollBar.h"
#include "controls/WaveformDisplay.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CTextLabel.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "tests/controls/support/FakeEditor.h"
#include "tools/controls-gallery/GalleryPages.h"

using namespace VSTGUI;
using skinthunder::LoopView;
using skinthunder::PlayHead;
using skinthunder::SampleDisplayBlock;
using skinthunder::ScrollBar;
using skinthunder::StatusBar;
using skinthunder::VScrollBar;
using skinthunder::WaveformDisplay;

namespace {

const CColor kPanel(33, 33, 33, 255);
const CColor kBox(44, 44, 44, 255);
const CColor kAccent(28, 172, 245, 255);
const CColor kCaption(172, 172, 172, 255);

// The editor's strip-page geometry: the display is 376 x 136 with the bars under it.
constexpr CCoord kWidth = 376;
constexpr CCoord kHeight = 136;

// A kick drum: a falling sine under a fast decay, then a softer tail, 0.6 s at 44.1 kHz.
float drumHit(int frame) {
    const double t = frame / 44100.0;
    // The pitch falls from 230 Hz to 50 Hz: the phase is the integral of 50 + 180 e^(-30 t).
    const double phase = 2 * M_PI * (50 * t + 180 * (1 - std::exp(-t * 30)) / 30);
    return static_cast<float>(std::sin(phase) * (0.92 * std::exp(-t * 6) + 0.05 * std::exp(-t * 40)));
}

// Fills the block as the processor answers a peak request: `zoom` frames per column from
// `first`, one minimum and maximum per column.
void fillBlock(SampleDisplayBlock& b, int32_t frames, double zoom, int32_t first, bool loop) {
    b.strip = 0;
    b.frames = frames;
    b.columns = static_cast<int32_t>(kWidth);
    b.step = zoom;
    b.framesPerColumnAtZoom1 = static_cast<double>(frames) / kWidth;
    b.firstFrame = first;
    b.hasSample = 1;
    b.loopShown = loop ? 1 : 0;
    b.start = 1200;
    b.loopStart = 5200;
    b.loopEnd = 16800;
    b.end = 21000;
    for (int i = 0; i < b.columns; ++i) {
        float lo = 0, hi = 0;
        const int from = first + static_cast<int>(i * zoom);
        const int to = std::min(frames, first + static_cast<int>((i + 1) * zoom));
        for (int f = from; f < std::max(to, from + 1) && f < frames; ++f) {
            const float v = drumHit(f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        b.maxima[i] = hi;
        b.minima[i] = lo;
    }
}

CTextLabel* caption(const CRect& r, const std::string& text) {
    auto* label = new CTextLabel(r, text);
    label->setTransparency(true);
    label->setFontColor(kCaption);
    label->setFont(kNormalFontSmaller);
    label->setHoriAlign(kLeftText);
    return label;
}

// One waveform group at (x, y) of the frame; the editor double holds its block.
void addGroup(CFrame* frame, skinthunder::test::FakeEditor& editor, CCoord x, CCoord y, int32_t mode, bool loop,
              double playPosition, const std::string& title) {
    frame->addView(caption(CRect(x, y, x + kWidth, y + 16), title));
    y += 18;
    auto* box = new CViewContainer(CRect(x - 2, y - 2, x + kWidth + 2, y + kHeight + 28));
    box->setBackgroundColor(kBox);
    frame->addView(box);

    constexpr int32_t kFrames = 26460;  // 0.6 s
    fillBlock(*editor.block, kFrames, static_cast<double>(kFrames) / kWidth * 0.8, 600, loop);
    const CRect displayRect(x, y, x + kWidth, y + kHeight);
    auto* display = new WaveformDisplay(displayRect, editor);
    display->setWaveColor(kAccent);
    display->setDisplayMode(mode);
    frame->addView(display);
    frame->addView(new LoopView(displayRect, *display, &editor.listener));
    auto* scroll = new ScrollBar(CRect(x, y + kHeight, x + kWidth, y + kHeight + 5), *display);
    scroll->setThumbColor(kAccent.withAlpha(192));
    frame->addView(scroll);
    auto* status = new StatusBar(CRect(x, y + kHeight + 5, x + kWidth, y + kHeight + 25), *display);
    status->setFillColor(kAccent.withAlpha(64));
    status->setLineColor(kAccent.withAlpha(48));
    frame->addView(status);
    auto* head = new PlayHead(displayRect);
    head->setPosition(playPosition);
    frame->addView(head);
    display->showStrip(0);  // no plug-in: reads back what the block holds
}

class Page {
public:
    Page(const std::string& folder, const std::string& name, CCoord w, CCoord h) : path_(folder + "/" + name + ".png") {
        RunLoop::setCurrent(&runLoop_);
        frame = new CFrame(CRect(0, 0, w, h));
        frame->setBackgroundColor(kPanel);
        frame->open();
    }
    ~Page() {
        frame->getOffscreen()->paintAll();
        const bool ok = frame->writePNG(path_);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", path_.c_str());
        frame->close();
        RunLoop::setCurrent(nullptr);
    }
    CFrame* frame;

private:
    ManualRunLoop runLoop_;
    std::string path_;
};

}  // namespace

SKINTHUNDER_GALLERY_PAGE(waveform) {
    const char* modes[] = {"PLAIN", "WAVO", "BSP", "RG3"};
    // One editor double per group: each group reads its own block. Declared before the page,
    // so the views that refer to them go first.
    std::unique_ptr<skinthunder::test::FakeEditor> editors[8];
    Page page(folder, "waveform", 2 * kWidth + 60, 4 * (kHeight + 60) + 20);
    for (int mode = 0; mode < 4; ++mode) {
        for (int loop = 0; loop < 2; ++loop) {
            auto& editor = editors[mode * 2 + loop];
            editor = std::make_unique<skinthunder::test::FakeEditor>();
            editor->plug = nullptr;
            addGroup(page.frame, *editor, 20 + loop * (kWidth + 20), 10 + mode * (kHeight + 60), mode, loop == 1,
                     0.3 + 0.1 * mode, std::string(modes[mode]) + (loop ? ", loop on" : ", loop off"));
        }
    }
}

// The editor zoomed to 200 %: one group, loop on, for a close look at handles and texts.
SKINTHUNDER_GALLERY_PAGE(waveform_zoom2) {
    skinthunder::test::FakeEditor editor;
    editor.plug = nullptr;
    Page page(folder, "waveform_zoom2", kWidth + 40, kHeight + 70);
    page.frame->setZoom(2);
    addGroup(page.frame, editor, 20, 10, WaveformDisplay::kRg3, true, 0.45, "RG3, loop on, 200 %");
}

SKINTHUNDER_GALLERY_PAGE(waveform_vscrollbar) {
    Page page(folder, "waveform_vscrollbar", 200, 240);
    const double values[] = {0.0, 0.4, 1.0};
    for (int i = 0; i < 3; ++i) {
        const CCoord x = 30 + i * 60;
        page.frame->addView(caption(CRect(x - 10, 4, x + 40, 18), std::to_string(values[i]).substr(0, 3)));
        auto* bar = new VScrollBar(CRect(x, 20, x + 11, 220), nullptr, 0);
        bar->setTransparency(true);
        bar->setFrameColor(kAccent);
        bar->setThumbColor(kAccent);
        bar->setThumbRect(CRect(0, 0, 10, 50));
        bar->setValue(static_cast<float>(values[i]));
        page.frame->addView(bar);
    }
}
