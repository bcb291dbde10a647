/*
 * Builds the mixer's row labels and its 16 strips from the figures in MixerLayout, then maps frame
 * points and controls back to strip indices. `Views` keeps one array slot per strip, filled by
 * `buildStrip`. Controls are told apart by action tags or parameter ids offset by the strip index.
 * The update methods check the strip index and the stored pointer first, so they do nothing before
 * `build`, after `release` or for an index outside 0 to 15.
 */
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
#include "editor/MixerLayout.h"
#include "editor/TextCuts.h"
#include "editor/ViewHits.h"
#include "editor/WindowBuild.h"
#include "engine/ParameterIds.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CColor kSideLabelColour(172, 172, 172, 220);
constexpr CColor kMuteOffText(155, 155, 155, 255);
constexpr CColor kMuteOnText(255, 0, 0, 255);
constexpr CColor kSoloOnText(0, 255, 0, 255);

CRect rectOf(const mixer::Box& box) {
    return CRect(box.left, box.top, box.right, box.bottom);
}

// Guards every lookup in the per-strip arrays.
bool isStripIndex(int32_t strip) {
    return strip >= 0 && strip < kStripCount;
}

// A label with no text used as a filled line.
CTextLabel* addSeparator(CViewContainer& strip, const CRect& rect) {
    auto* line = new CTextLabel(rect);
    line->setBackColor(colours::kGrey);
    // A one-pixel line: its frame would cover it, so it has none.
    line->setStyle(CTextLabel::kNoFrame);
    strip.addView(line);
    return line;
}

// Tune and pan are bipolar; volume is not.
Knob* addKnob(WindowBuild& build, CViewContainer& strip, const mixer::Box& box, int32_t id, bool bipolar) {
    auto* knob = new Knob(rectOf(box), build.listener, id);
    knob->setBipolar(bipolar);
    knob->setValue(static_cast<float>(build.readParam(id)));
    strip.addView(knob);
    build.editor.registerControl(knob);
    return knob;
}

// The same letter shows in both states; only its colour tells on from off. `listener` may be null.
MuteButton* addSwitch(WindowBuild& build, CViewContainer& strip, const mixer::Box& box, int32_t id, const char* text,
                      const CColor& onText, IControlListener* listener, const char* tooltip) {
    auto* button = new MuteButton(rectOf(box), listener, id);
    button->setTexts(text, text);
    button->setTextColors(kMuteOffText, onText);
    button->setFont(kNormalFont);
    button->setTooltipText(tooltip);
    button->setValue(static_cast<float>(build.readParam(id)));
    strip.addView(button);
    build.editor.registerControl(button);
    return button;
}

void buildStrip(WindowBuild& build, CViewContainer& lanes, MixerStrips::Views& views, int32_t s) {
    using namespace mixer;
    // Strip s lies at 54 s in the mixer container, which itself starts at window x 32. Strip 3,
    // for example, spans 162 to 216 there and 194 to 248 in the window.
    auto* strip = new CViewContainer(CRect(kStripWidth * s, 0, kStripWidth * (s + 1), kStripHeight));
    if (s == build.selectedStrip)
        strip->setBackgroundColor(colours::kSelectedStrip);
    else
        strip->setBackgroundColor(kTransparentCColor);
    views.stripContainers[s] = strip;

    addSeparator(*strip, CRect(0, 0, 1, kStripHeight));
    // Each strip draws its own left line; only the last also closes its right edge.
    if (s == kStripCount - 1)
        addSeparator(*strip, CRect(kStripWidth - 1, 0, kStripWidth, kStripHeight));

    // Tag `kSelectStripAction + s` lets the listener tell which strip's header was clicked.
    auto* header = new Button(rectOf(kHeader), build.listener, kSelectStripAction + s);
    header->setFilmstrip(noBitmap().get(), 2);
    strip->addView(header);

    auto* name = new CTextLabel(rectOf(kHeader));
    name->setTransparency(true);
    // The name lies over the header button but takes no clicks, so they reach the button.
    name->setMouseEnabled(false);
    name->setHoriAlign(kCenterText);
    strip->addView(name);
    views.stripNames[s] = name;

    views.volumeKnobs[s] = addKnob(build, *strip, kVolumeKnob, param::kVolume + s, false);
    // Volume's default is set to 1.0; tune and pan keep the knob's own default.
    views.volumeKnobs[s]->setDefaultValue(1.0f);
    views.tuneKnobs[s] = addKnob(build, *strip, kTuneKnob, param::kPitch + s, true);
    views.panKnobs[s] = addKnob(build, *strip, kPanKnob, param::kPan + s, true);

    auto* rnd = new Button(rectOf(kRndButton), build.listener, kRandomSampleAction + s);
    rnd->setFilmstrip(noBitmap().get(), 2);
    rnd->setText("RND");
    rnd->setTextColor(kSideLabelColour);
    rnd->setFont(build.fonts.mixer.get());
    strip->addView(rnd);
    views.rndButtons[s] = rnd;

    // Tag -1: `randomSwitchStrip` finds its strip by pointer instead.
    auto* toggle = new Button(rectOf(kRandomToggle), build.listener, -1);
    toggle->setFilmstrip(noBitmap("no png").get(), 2);
    toggle->setToggle(true);
    strip->addView(toggle);
    views.randomToggles[s] = toggle;

    auto* flag = new CCheckBox(rectOf(kRandomFlag), build.listener, -1, "", nullptr, CCheckBox::kDrawCrossBox);
    flag->setCheckMarkColor(colours::kAccent);
    // Not added to the strip here; the shared pointer in `Views` holds a reference to it.
    views.randomFlags[s] = SharedPointer<CCheckBox>(flag, true);

    auto* scope = new Oscilloscope(rectOf(kScope));
    scope->setMode(0.0f);
    scope->setTraceColor(colours::kAccent);
    strip->addView(scope);
    views.stripScopes[s] = scope;

    auto* output = new COptionMenu(rectOf(kOutputMenu), build.listener, param::kOutIndex + s);
    // Sixteen entries OUT1 to OUT16; the menu's normalised value picks the entry from the strip's
    // output parameter.
    for (int32_t bus = 1; bus <= 16; ++bus)
        output->addEntry("OUT" + std::to_string(bus));
    output->setFontColor(colours::kGrey);
    output->setBackColor(kTransparentCColor);
    output->setFrameColor(colours::kGrey);
    output->setFrameWidth(1);
    output->setValueNormalized(static_cast<float>(build.readParam(param::kOutIndex + s)));
    strip->addView(output);
    build.editor.registerControl(output);

    auto* pad = new PadButton(rectOf(kPad), build.listener, kPadAction + s);
    pad->setPadColor(colours::kAccent);
    strip->addView(pad);
    views.pads[s] = pad;

    auto* load = new FolderButton(rectOf(kLoadButton), build.listener, kLoadSampleAction + s);
    load->setOffColor(colours::kGrey);
    load->setOnColor(CColor(0, 255, 0, 255));
    strip->addView(load);
    views.loadButtons[s] = load;

    // The sample arrows report to the editor, told apart by tag plus strip.
    auto* previous = new ArrowButton(rectOf(kPreviousSample), &build.editor, kPreviousSampleAction + s);
    previous->setDirection(ArrowButton::kLeft);
    strip->addView(previous);
    auto* next = new ArrowButton(rectOf(kNextSample), &build.editor, kNextSampleAction + s);
    next->setDirection(ArrowButton::kRight);
    strip->addView(next);

    views.muteButtons[s] =
        addSwitch(build, *strip, kMute, param::kMute + s, "M", kMuteOnText, build.listener, "MUTE");
    // The editor's mouse observer takes the solo buttons' clicks (an exclusive solo).
    views.soloButtons[s] = addSwitch(build, *strip, kSolo, param::kSolo + s, "S", kSoloOnText, nullptr, "SOLO");

    // Added to the mixer only once filled.
    lanes.addView(strip);
}

}  // namespace

MixerStrips::MixerStrips() = default;
MixerStrips::~MixerStrips() = default;

void MixerStrips::release() {
    // Drops the pointers, including the shared references to the random flags.
    views_ = Views{};
}

void MixerStrips::build(WindowBuild& build) {
    views_ = Views{};
    CViewContainer& main = build.main;
    // Keeps the layout's label table and the `rowLabels` array the same length.
    static_assert(mixer::kRowLabelCount == std::tuple_size_v<decltype(Views::rowLabels)>);
    for (int i = 0; i < mixer::kRowLabelCount; ++i) {
        // The row labels are placed in the main container, in window coordinates, left of the
        // mixer.
        auto* label = new CTextLabel(rectOf(mixer::kRowLabels[i].box), mixer::kRowLabels[i].text);
        label->setTransparency(true);
        label->setFont(build.fonts.mixer.get());
        label->setFontColor(kSideLabelColour);
        main.addView(label);
        views_.rowLabels[i] = label;
    }

    auto* container = new CViewContainer(CRect(mixer::kLeft, mixer::kTop, mixer::kRight, mixer::kBottom));
    container->setTransparency(true);
    views_.mixer = container;
    for (int32_t s = 0; s < kStripCount; ++s)
        buildStrip(build, *container, views_, s);
    main.addView(container);
}

void MixerStrips::setShown(bool shown) {
    if (views_.mixer)
        views_.mixer->setVisible(shown);
    for (CTextLabel* label : views_.rowLabels)
        if (label)
            label->setVisible(shown);
}

int32_t MixerStrips::stripAt(const CPoint& where) const {
    // The first strip whose shown container contains the point, or -1.
    for (int32_t s = 0; s < kStripCount; ++s)
        if (hitsShown(views_.stripContainers[s], where))
            return s;
    return -1;
}

int32_t MixerStrips::soloAt(const CPoint& where) const {
    for (int32_t s = 0; s < kStripCount; ++s)
        if (hitsShown(views_.soloButtons[s], where))
            return s;
    return -1;
}

bool MixerStrips::nearStripTop(int32_t strip, const CPoint& where, double depth) const {
    const CView* container = isStripIndex(strip) ? views_.stripContainers[strip] : nullptr;
    if (!container)
        return false;
    CRect r = container->getViewSize();
    // Converted to frame coordinates, the same space as `where`.
    container->localToFrame(r);
    // Only y is checked, and points above the top count too. With the strip's top at 220 in the
    // frame and a depth of 16, y = 230 gives 10 < 16, so true.
    return where.y - r.top < depth;
}

int32_t MixerStrips::randomSwitchStrip(const CControl* control) const {
    for (int32_t s = 0; s < kStripCount; ++s)
        if (control == views_.randomToggles[s] || control == views_.randomFlags[s].get())
            return s;
    return -1;
}

// Nothing while any flag is missing, as before `build`.
std::optional<std::array<int32_t, kStripCount>> MixerStrips::randomFlagValues() const {
    std::array<int32_t, kStripCount> flags{};
    for (int32_t s = 0; s < kStripCount; ++s) {
        const CCheckBox* flag = views_.randomFlags[s].get();
        if (!flag)
            return std::nullopt;
        // The check box's float value, truncated to an int.
        flags[s] = static_cast<int32_t>(flag->getValue());
    }
    return flags;
}

void MixerStrips::collectKnobs(std::vector<Knob*>& knobs) const {
    // Appends to `knobs`; it does not clear it first.
    for (CViewContainer* strip : views_.stripContainers)
        if (strip)
            strip->getChildViewsOfType<Knob>(knobs, true);
}

void MixerStrips::setPadValue(int32_t strip, float value) {
    if (isStripIndex(strip) && views_.pads[strip])
        views_.pads[strip]->setValue(value);
}

void MixerStrips::addScopeData(int32_t strip, const int8_t* samples, int32_t count) {
    if (isStripIndex(strip) && views_.stripScopes[strip])
        views_.stripScopes[strip]->addScopeData(samples, count);
}

// Walks the strip's direct children; the first cast that matches chooses the branch. Only children
// that were recoloured are invalidated; the scope's trace colour is set without invalidating.
// False before `build` or for a bad index.
bool MixerStrips::setStripColour(int32_t strip, const CColor& colour) {
    if (!isStripIndex(strip) || !views_.stripContainers[strip])
        return false;
    CViewContainer& container = *views_.stripContainers[strip];
    for (uint32_t i = 0; i < container.getNbViews(); ++i) {
        CView* child = container.getView(i);
        if (auto* knob = dynamic_cast<Knob*>(child)) {
            knob->setArcColor(colour);
            knob->setPointerColor(colour);
        } else if (auto* button = dynamic_cast<Button*>(child)) {
            button->setFrameColor(colour);
        } else if (auto* pad = dynamic_cast<PadButton*>(child)) {
            pad->setPadColor(colour);
        } else if (auto* mute = dynamic_cast<MuteButton*>(child)) {
            mute->setFrameColor(colour);
        } else if (auto* box = dynamic_cast<CCheckBox*>(child)) {
            box->setCheckMarkColor(colour);
        } else {
            continue;
        }
        child->invalid();
    }
    if (Oscilloscope* scope = views_.stripScopes[strip])
        scope->setTraceColor(colour);
    return true;
}

void MixerStrips::highlightStrip(int32_t lit) {
    for (int32_t s = 0; s < kStripCount; ++s) {
        if (CViewContainer* strip = views_.stripContainers[s]) {
            // With `lit` = -1 every strip is cleared. This uses the highlight colour, not the
            // selected-strip colour `buildStrip` starts with.
            strip->setBackgroundColor(s == lit ? colours::kHighlightedStrip : kTransparentCColor);
            strip->invalid();
        }
    }
}

void MixerStrips::showRecord(const DisplayRecord& record) {
    for (int32_t i = 0; i < kStripCount; ++i) {
        // Each strip's random state drives both its flag and its toggle, as 1 or 0.
        const float random = record.stripRandom[i] ? 1.f : 0.f;
        if (CCheckBox* flag = views_.randomFlags[i].get())
            flag->setValue(random);
        if (Button* toggle = views_.randomToggles[i]) {
            toggle->setValue(random);
            toggle->invalid();
        }
        if (CTextLabel* name = views_.stripNames[i]) {
            // The record's name passes through `fixedText` before it is shown.
            name->setText(fixedText(record.stripName[i]));
            name->invalid();
        }
    }
}

}  // namespace skinthunder
