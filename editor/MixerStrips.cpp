#include "editor/MixerStrips.h"

#include <iterator>
#include <string>
#include <tuple>

#include "controls/ArrowButton.h"
#include "controls/Button.h"
#include "controls/FolderButton.h"
#include "controls/Knob.h"
#include "controls/MuteButton.h"
#include "controls/Oscilloscope.h"
#include "controls/PadButton.h"
#include "editor/ActionTag.h"
#include "editor/WindowBuild.h"
#include "engine/ParameterIds.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr double kStripHeight = kMixerBottom - kMixerTop;
constexpr CColor kSideLabelColour(172, 172, 172, 220);
constexpr CColor kMuteOffText(155, 155, 155, 255);
constexpr CColor kMuteOnText(255, 0, 0, 255);
constexpr CColor kSoloOnText(0, 255, 0, 255);

struct SideLabel {
    const char* text;
    CRect rect;
};
constexpr SideLabel kSideLabels[] = {
    {"VOL", {0, 250, 30, 270}}, {"TUNE", {0, 292, 30, 312}}, {"PAN", {0, 334, 30, 354}}, {"RND", {0, 372, 30, 392}}};

CTextLabel* addSeparator(CViewContainer& strip, const CRect& rect) {
    auto* line = new CTextLabel(rect);
    line->setBackColor(colours::kGrey);
    // A one-pixel line: its frame would cover it, so it has none.
    line->setStyle(CTextLabel::kNoFrame);
    strip.addView(line);
    return line;
}

Knob* addKnob(WindowBuild& build, CViewContainer& strip, const CRect& rect, int32_t id, bool bipolar) {
    auto* knob = new Knob(rect, build.listener, id);
    knob->setBipolar(bipolar);
    knob->setValue(static_cast<float>(build.readParam(id)));
    strip.addView(knob);
    build.editor.registerControl(knob);
    return knob;
}

MuteButton* addSwitch(WindowBuild& build, CViewContainer& strip, const CRect& rect, int32_t id, const char* text,
                      const CColor& onText, IControlListener* listener, const char* tooltip) {
    auto* button = new MuteButton(rect, listener, id);
    button->setTexts(text, text);
    button->setTextColors(kMuteOffText, onText);
    button->setFont(kNormalFont);
    button->setTooltipText(tooltip);
    button->setValue(static_cast<float>(build.readParam(id)));
    strip.addView(button);
    build.editor.registerControl(button);
    return button;
}

void buildStrip(WindowBuild& build, CViewContainer& mixer, int32_t s) {
    EditorViews& views = build.views;
    auto* strip = new CViewContainer(CRect(kMixerStripWidth * s, 0, kMixerStripWidth * (s + 1), kStripHeight));
    if (s == build.selectedStrip)
        strip->setBackgroundColor(colours::kSelectedStrip);
    else
        strip->setBackgroundColor(kTransparentCColor);
    views.stripContainers[s] = strip;

    addSeparator(*strip, CRect(0, 0, 1, kStripHeight));
    if (s == kStripCount - 1)
        addSeparator(*strip, CRect(53, 0, 54, kStripHeight));

    auto* header = new Button(CRect(2, 0, 54, 16), build.listener, kSelectStripAction + s);
    header->setFilmstrip(noBitmap().get(), 2);
    strip->addView(header);

    auto* name = new CTextLabel(CRect(2, 0, 54, 16));
    name->setTransparency(true);
    name->setMouseEnabled(false);
    name->setHoriAlign(kCenterText);
    strip->addView(name);
    views.stripNames[s] = name;

    views.volumeKnobs[s] = addKnob(build, *strip, CRect(10, 24, 42, 56), param::kVolume + s, false);
    views.volumeKnobs[s]->setDefaultValue(1.0f);
    views.tuneKnobs[s] = addKnob(build, *strip, CRect(10, 66, 42, 98), param::kPitch + s, true);
    views.panKnobs[s] = addKnob(build, *strip, CRect(10, 110, 42, 142), param::kPan + s, true);

    auto* rnd = new Button(CRect(12, 154, 40, 168), build.listener, kRandomSampleAction + s);
    rnd->setFilmstrip(noBitmap().get(), 2);
    rnd->setText("RND");
    rnd->setTextColor(kSideLabelColour);
    rnd->setFont(build.fonts.mixer.get());
    strip->addView(rnd);
    views.rndButtons[s] = rnd;

    auto* toggle = new Button(CRect(20, 174, 34, 188), build.listener, -1);
    toggle->setFilmstrip(noBitmap("no png").get(), 2);
    toggle->setToggle(true);
    strip->addView(toggle);
    views.randomToggles[s] = toggle;

    // Holds the strip's random flag; in no container, so the editor owns it.
    auto* flag = new CCheckBox(CRect(21, 174, 35, 188), build.listener, -1, "", nullptr, CCheckBox::kDrawCrossBox);
    flag->setCheckMarkColor(colours::kAccent);
    views.randomFlags[s] = SharedPointer<CCheckBox>(flag, true);

    auto* scope = new Oscilloscope(CRect(6, 200, 48, 228));
    scope->setMode(0.0f);
    scope->setTraceColor(colours::kAccent);
    strip->addView(scope);
    views.stripScopes[s] = scope;

    auto* output = new COptionMenu(CRect(2, 232, 50, 250), build.listener, param::kOutIndex + s);
    for (int32_t bus = 1; bus <= 16; ++bus)
        output->addEntry("OUT" + std::to_string(bus));
    output->setFontColor(colours::kGrey);
    output->setBackColor(kTransparentCColor);
    output->setFrameColor(colours::kGrey);
    output->setFrameWidth(1);
    output->setValueNormalized(static_cast<float>(build.readParam(param::kOutIndex + s)));
    strip->addView(output);
    build.editor.registerControl(output);

    auto* pad = new PadButton(CRect(2, 254, 50, 302), build.listener, kPadAction + s);
    pad->setPadColor(colours::kAccent);
    strip->addView(pad);
    views.pads[s] = pad;

    auto* load = new FolderButton(CRect(18, 306, 36, 320), build.listener, kLoadSampleAction + s);
    load->setOffColor(colours::kGrey);
    load->setOnColor(CColor(0, 255, 0, 255));
    strip->addView(load);
    views.loadButtons[s] = load;

    auto* previous = new ArrowButton(CRect(4, 298, 16, 330), &build.editor, kPreviousSampleAction + s);
    previous->setDirection(ArrowButton::kLeft);
    strip->addView(previous);
    auto* next = new ArrowButton(CRect(38, 298, 50, 330), &build.editor, kNextSampleAction + s);
    next->setDirection(ArrowButton::kRight);
    strip->addView(next);

    views.muteButtons[s] =
        addSwitch(build, *strip, CRect(8, 328, 24, 344), param::kMute + s, "M", kMuteOnText, build.listener, "MUTE");
    // The editor's mouse observer takes the solo buttons' clicks (an exclusive solo).
    views.soloButtons[s] =
        addSwitch(build, *strip, CRect(28, 328, 44, 344), param::kSolo + s, "S", kSoloOnText, nullptr, "SOLO");

    mixer.addView(strip);
}

}  // namespace

void buildMixerStrips(WindowBuild& build) {
    CViewContainer& main = *build.views.mainContainer;
    static_assert(std::size(kSideLabels) == std::tuple_size_v<decltype(EditorViews::mixerRowLabels)>);
    for (size_t i = 0; i < std::size(kSideLabels); ++i) {
        auto* label = new CTextLabel(kSideLabels[i].rect, kSideLabels[i].text);
        label->setTransparency(true);
        label->setFont(build.fonts.mixer.get());
        label->setFontColor(kSideLabelColour);
        main.addView(label);
        build.views.mixerRowLabels[i] = label;
    }

    auto* mixer = new CViewContainer(CRect(kMixerLeft, kMixerTop, kMixerRight, kMixerBottom));
    mixer->setTransparency(true);
    build.views.mixer = mixer;
    for (int32_t s = 0; s < kStripCount; ++s)
        buildStrip(build, *mixer, s);
    main.addView(mixer);
}

}  // namespace skinthunder
