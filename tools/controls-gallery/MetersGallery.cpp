// Gallery pages of the step strips, the oscilloscopes and the level meters, with data: the 16
// sample rows' step strips with patterns and a playing step, the master scope's latest block,
// strip scopes' columns, and meters below, at and above 0 dB.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/Oscilloscope.h"
#include "controls/SequencerStrip.h"
#include "controls/Vumeter.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CTextLabel.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "tools/controls-gallery/GalleryPages.h"

using namespace VSTGUI;

namespace {

const CColor kPanel(33, 33, 33, 255);
const CColor kAccent(28, 172, 245, 255);

// Same lifecycle as GallerySheet, but takes a full file path: the constructor makes its own run
// loop current and opens the frame, and the destructor paints, writes the PNG, reports, closes the
// frame and clears the loop.
class Page {
public:
    Page(const std::string& path, CCoord w, CCoord h) : path_(path) {
        RunLoop::setCurrent(&runLoop_);
        frame = new CFrame(CRect(0, 0, w, h));
        frame->setBackgroundColor(kPanel);
        frame->open();
    }
    ~Page() {
        frame->getOffscreen()->paintAll();
        std::printf("%s %s\n", frame->writePNG(path_) ? "wrote" : "FAILED", path_.c_str());
        frame->close();
        RunLoop::setCurrent(nullptr);
    }
    void caption(const CRect& r, const std::string& text) {
        auto* label = new CTextLabel(r, text);
        label->setTransparency(true);
        label->setFontColor(CColor(172, 172, 172, 255));
        label->setFont(kNormalFontSmaller);
        label->setHoriAlign(kLeftText);
        frame->addView(label);
    }
    CFrame* frame;

private:
    ManualRunLoop runLoop_;
    std::string path_;
};

// A strip colour per row, as users tend to pick them.
CColor rowColour(int s) {
    const CColor colours[4] = {kAccent, CColor(245, 120, 28, 255), CColor(120, 220, 60, 255),
                               CColor(220, 60, 150, 255)};
    // Cycles through four colours, so rows 0, 4, 8 and 12 share kAccent.
    return colours[s % 4];
}

// Scope bytes of a decaying drum hit: a sine of `period` samples under an exponential fall.
std::vector<int8_t> hit(int count, double period, double decay, double amplitude) {
    // Sample i is 127 * amplitude * exp(-i / decay) * sin(2 pi i / period), truncated toward zero,
    // so an amplitude of at most 1 stays within -127..127; with period 60 the first peak is at i
    // 15, where exp(-15 / 300) is about 0.95.
    std::vector<int8_t> bytes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[static_cast<size_t>(i)] =
            static_cast<int8_t>(std::trunc(127 * amplitude * std::exp(-i / decay) * std::sin(2 * M_PI * i / period)));
    return bytes;
}

}  // namespace

SKINTHUNDER_GALLERY_PAGE(step_strips) {
    // The sample rows: 16 step strips of 640 x 20, one pattern each, step 10 playing.
    Page page(folder + "/step_strips.png", 800, 340);
    // Rows are 20 px apart from y 10, so row 15 ends at y 330 inside the 340 px page; captions
    // take x 10 to 130 and strips x 140 to 780.
    for (int s = 0; s < 16; ++s) {
        page.caption(CRect(10, 10 + 20 * s, 130, 30 + 20 * s), "strip " + std::to_string(s + 1));
        auto* strip = new skinthunder::SequencerStrip(CRect(140, 10 + 20 * s, 780, 30 + 20 * s), nullptr, s, 16);
        strip->setOnColor(rowColour(s));
        for (int i = 0; i < 16; ++i)
            strip->setStep(i, (i * (s + 3) + s) % 5 == 0 || (s == 0 && i % 4 == 0));
        strip->setSongPosition(2.5);
        page.frame->addView(strip);
    }
}

SKINTHUNDER_GALLERY_PAGE(step_strip_counts) {
    Page page(folder + "/step_strip_counts.png", 800, 100);
    // Three step counts share the same 640 px width; every third step is on, so the 128-step strip
    // lights steps 0, 3, ... 126.
    const int counts[3] = {32, 12, 128};
    for (int k = 0; k < 3; ++k) {
        page.caption(CRect(10, 10 + 30 * k, 130, 30 + 30 * k), std::to_string(counts[k]) + " steps");
        auto* strip = new skinthunder::SequencerStrip(CRect(140, 10 + 30 * k, 780, 30 + 30 * k), nullptr, 0, counts[k]);
        for (int i = 0; i < counts[k]; i += 3)
            strip->setStep(i, true);
        strip->setSongPosition(1.0);
        page.frame->addView(strip);
    }
}

SKINTHUNDER_GALLERY_PAGE(scopes_and_meters) {
    Page page(folder + "/scopes_and_meters.png", 440, 300);
    // The master section: scope box with the latest block, two meters.
    page.caption(CRect(10, 10, 150, 26), "master scope (latest block)");
    auto* master = new skinthunder::Oscilloscope(CRect(160, 10, 422, 50));
    master->setMode(1.0f);
    master->setTraceColor(kAccent);
    page.frame->addView(master);
    // 441 bytes fed in a single addScopeData call: a 60-sample sine whose level falls by a factor
    // of e every 300 samples, starting at 0.9 of full scale.
    const std::vector<int8_t> block = hit(441, 60, 300, 0.9);
    master->addScopeData(block.data(), static_cast<int32_t>(block.size()));

    page.caption(CRect(10, 60, 150, 76), "strip scopes (columns)");
    const double periods[4] = {80, 25, 10, 140};
    for (int k = 0; k < 4; ++k) {
        auto* scope = new skinthunder::Oscilloscope(CRect(160 + 52 * k, 60, 202 + 52 * k, 88));
        scope->setTraceColor(rowColour(k));
        page.frame->addView(scope);
        // 132 * 44 = 5808 bytes per scope, fed in 441-byte chunks: 13 full chunks and a last one
        // of 5808 - 5733 = 75 bytes, which std::min keeps inside the buffer; scope k decays more
        // slowly (900 + 600k) and starts lower (1 - 0.2k).
        const std::vector<int8_t> bytes = hit(132 * 44, periods[k], 900 + 600 * k, 1.0 - 0.2 * k);
        for (size_t at = 0; at < bytes.size(); at += 441)
            scope->addScopeData(bytes.data() + at, static_cast<int32_t>(std::min<size_t>(441, bytes.size() - at)));
    }

    // The labels treat these as linear gains: 0.5 is about -6 dB, 2 about +6 dB and 0.09 about -21
    // dB.
    const float values[5] = {0.0f, 0.09f, 0.5f, 1.0f, 2.0f};
    const char* labels[5] = {"0 (silence)", "-20 dB", "-6 dB", "0 dB", "+6 dB"};
    for (int k = 0; k < 5; ++k) {
        page.caption(CRect(10, 110 + 30 * k, 150, 126 + 30 * k), std::string("meter ") + labels[k]);
        // Each 410 x 10 meter sits directly under its caption, with rows 30 px apart.
        auto* meter = new skinthunder::Vumeter(CRect(10, 126 + 30 * k, 420, 136 + 30 * k));
        meter->setBarColor(kAccent);
        meter->setValue(values[k]);
        page.frame->addView(meter);
    }
}
