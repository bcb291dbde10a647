/*
 * Builds and drives the step sequencer page of the lower area. Each strip gets a row with a colour
 * mark, mute and solo marks, a name label, a knob and a random button, followed by a
 * SequencerStrip, all inside a scroll view; a highlight frame marks the selected strip, and a
 * MIX/SEQ switch sits beside the page. `build` resets `views_` before creating anything, and the
 * other methods use only those stored pointers, checking each for null, so they do nothing before
 * `build`. `showRecord` refreshes names, colours and the highlight from a display record, and
 * `rowAt` maps a frame point to a strip index.
 */
#include "editor/SampleRows.h"

#include "controls/Button.h"
#include "controls/Knob2.h"
#include "controls/PageSwitch.h"
#include "controls/SequencerStrip.h"
#include "engine/DisplayRecords.h"
#include "engine/PatternPlayer.h"
#include "editor/ActionTag.h"
#include "editor/MixerLayout.h"
#include "editor/TextCuts.h"
#include "editor/WindowBuild.h"
#include "platform/vstgui/CScrollView.h"
#include "platform/vstgui/CTextLabel.h"

#include <cmath>

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CColor kMarkBack(60, 60, 60, 255);
constexpr CColor kRowText(200, 200, 200, 255);
constexpr CColor kRowKnob(210, 210, 210, 255);
constexpr CColor kHighlightFrame(200, 200, 200, 255);
constexpr double kRowWidth = 140;
constexpr double kScrollWidth = 790;
constexpr double kScrollHeight = 200;
constexpr double kScrollBarWidth = 10;

// Marks are plain labels; only the random mark gets a button laid over it, at the same rectangle.
CTextLabel* addMark(WindowBuild& build, CViewContainer& row, const CRect& rect, const char* text, const char* tooltip) {
    auto* mark = new CTextLabel(rect, text);
    mark->setFont(build.fonts.sampleRow.get());
    mark->setFrameColor(kBlackCColor);
    mark->setBackColor(kMarkBack);
    mark->setHoriAlign(kCenterText);
    mark->setTooltipText(tooltip);
    row.addView(mark);
    return mark;
}

bool isStripIndex(int32_t strip) {
    return strip >= 0 && strip < kStripCount;
}

void buildRow(WindowBuild& build, SampleRows::Views& views, CViewContainer& rows, int32_t s) {
    // Rows stack downward: strip 3 starts at 3 × kSampleRowHeight.
    const double top = kSampleRowHeight * s;
    auto* row = new CViewContainer(CRect(0, top, kRowWidth, top + kSampleRowHeight));
    row->setBackgroundColor(kBlackCColor);

    // The red starting colour is replaced by the strip's colour in `showRecord`.
    auto* colour = new CTextLabel(CRect(2, 2, 8, 18));
    colour->setBackColor(CColor(255, 0, 0, 255));
    row->addView(colour);
    views.rowColourMarks[s] = colour;

    addMark(build, *row, CRect(10, 2, 30, 18), "M", "MUTE");
    addMark(build, *row, CRect(30, 2, 50, 18), "S", "SOLO");

    // The name takes no mouse input; `showRecord` sets its text from the record.
    auto* name = new CTextLabel(CRect(52, 2, 116, 18));
    name->setFrameColor(kBlackCColor);
    name->setBackColor(kMarkBack);
    name->setFontColor(kRowText);
    name->setFont(build.fonts.sampleRow.get());
    name->setMouseEnabled(false);
    name->setHoriAlign(kLeftText);
    name->setTextInset(CPoint(2, 0));
    row->addView(name);
    views.rowNames[s] = name;

    // The knob has no listener and tag 0, and starts at full value.
    auto* knob = new Knob2(CRect(100, 3, 115, 18), nullptr, 0);
    knob->setArcColor(kRowKnob);
    knob->hideValueText();
    knob->setValue(1.0f);
    row->addView(knob);

    const CRect randomRect(116, 2, 136, 18);
    addMark(build, *row, randomRect, "", "RANDOM");
    // The tag is kRandomSampleAction plus the strip, so the listener can tell the strip from the
    // tag: strip 5 sends kRandomSampleAction + 5.
    auto* random = new Button(randomRect, build.listener, kRandomSampleAction + s);
    // The two-frame filmstrip uses no real bitmap; the button shows only its "R" over the mark
    // beneath.
    random->setFilmstrip(noBitmap().get(), 2);
    random->setText("R");
    random->setTextColor(kWhiteCColor);
    random->setFrameColor(kTransparentCColor);
    row->addView(random);

    rows.addView(row);
}

}  // namespace

void SampleRows::build(WindowBuild& build) {
    // Views are reset first, so no pointer from an earlier window survives a rebuild.
    views_ = Views{};
    buildPage(build);
    buildSwitch(build);
}

void SampleRows::buildPage(WindowBuild& build) {
    Views& views = views_;
    const CRect pageRect(mixer::kLeft, mixer::kTop, mixer::kRight, mixer::kBottom);
    auto* page = new CViewContainer(pageRect);
    page->setBackgroundColor(kBlackCColor);
    views.sampleRowsPage = page;

    // The rows container is as tall as all strips together, which the scroll view's content size
    // below matches.
    const double rowsHeight = kSampleRowHeight * kStripCount;
    auto* rows = new CViewContainer(CRect(0, 0, kSampleRowsWidth, rowsHeight));
    rows->setBackgroundColor(kBlackCColor);
    views.rowsContainer = rows;

    for (int32_t s = 0; s < kStripCount; ++s) {
        buildRow(build, views, *rows, s);
        const double top = kSampleRowHeight * s;
        auto* sequencer =
            new SequencerStrip(CRect(kRowWidth, top, kSampleRowsWidth, top + kSampleRowHeight), &build.editor, s, 16);
        sequencer->setOnColor(colours::kAccent);
        rows->addView(sequencer);
        views.sequencers[s] = sequencer;
    }

    // The scroll area shows 10 of the 16 rows at a time; its content is as tall as the rows,
    // so that the scroll bar reaches all of them.
    const double pageWidth = pageRect.getWidth();
    auto* scroll =
        new CScrollView(CRect(pageWidth - kScrollWidth, 0, pageWidth, kScrollHeight),
                        CRect(0, 0, kScrollWidth, rowsHeight), CScrollView::kVerticalScrollbar, kScrollBarWidth);
    scroll->setTransparency(true);
    // The vertical scrollbar is styled only when the scroll view has one.
    if (CScrollbar* bar = scroll->getVerticalScrollbar()) {
        bar->setFrameColor(kWhiteCColor);
        bar->setScrollerColor(kWhiteCColor);
        bar->setBackgroundColor(kTransparentCColor);
    }
    scroll->addView(rows);
    page->addView(scroll);

    // The highlight starts at the strip selected when the window is built; `showRecord` moves it
    // later.
    const double highlightTop = kSampleRowHeight * build.selectedStrip;
    auto* highlight = new CTextLabel(CRect(0, highlightTop, kSampleRowsWidth, highlightTop + kSampleRowHeight));
    highlight->setMouseEnabled(false);
    highlight->setBackColor(kTransparentCColor);
    highlight->setFrameColor(kHighlightFrame);
    // Added after the rows and sequencers, so it is drawn over them.
    rows->addView(highlight);
    views.rowHighlight = highlight;

    // The page starts hidden; `setShown` shows it and moves the switch to match.
    page->setVisible(false);
    build.main.addView(page);
}

void SampleRows::buildSwitch(WindowBuild& build) {
    const CRect rect(kLowerPageSwitchLeft, kLowerPageSwitchTop, kLowerPageSwitchRight, kLowerPageSwitchBottom);
    // The switch's value is 0 for MIX and 1 for SEQ, the values `setShown` sets.
    auto* pageSwitch = new PageSwitch(rect, build.listener, kLowerPageAction, {"MIX", "SEQ"});
    pageSwitch->setFont(build.fonts.tab.get());
    pageSwitch->setFrameColor(colours::kAccent);
    pageSwitch->setTooltipText("Mixer or step sequencer");
    build.main.addView(pageSwitch);
    views_.lowerPageSwitch = pageSwitch;
}

void SampleRows::setShown(bool shown) {
    if (views_.sampleRowsPage)
        views_.sampleRowsPage->setVisible(shown);
    if (views_.lowerPageSwitch)
        views_.lowerPageSwitch->setValue(shown ? 1.f : 0.f);
}

bool SampleRows::shown() const {
    return views_.sampleRowsPage && views_.sampleRowsPage->isVisible();
}

int32_t SampleRows::rowAt(const CPoint& where) const {
    const CViewContainer* rows = views_.rowsContainer;
    if (!rows || !rows->isShown())
        return -1;
    // Rows scrolled out of the area are not there: only the scroll area's rectangle counts.
    const CView* area = rows->getParentView() ? rows->getParentView()->getParentView() : nullptr;
    // The area is the rows' grandparent, the scroll view around the rows' container; without it,
    // the rows' own rectangle is used.
    CRect visible = area ? area->getViewSize() : rows->getViewSize();
    if (area)
        area->localToFrame(visible);
    else
        rows->localToFrame(visible);
    if (!visible.pointInside(where))
        return -1;
    CPoint local = where;
    rows->frameToLocal(local);
    // After conversion, the container's own offset is removed so that y is 0 at the top of the
    // first row.
    local.offset(-rows->getViewSize().left, -rows->getViewSize().top);
    if (local.x < 0 || local.x >= rows->getViewSize().getWidth() || local.y < 0)
        return -1;
    // Example: a local y of 2.5 rows' height floors to row 2; a y past the last row gives
    // kStripCount or more, which answers -1.
    const auto row = static_cast<int32_t>(std::floor(local.y / kSampleRowHeight));
    return row < kStripCount ? row : -1;
}

int32_t SampleRows::stepCount(int32_t strip) const {
    // Without a valid strip or its sequencer, the default of 16 steps is answered.
    return isStripIndex(strip) && views_.sequencers[strip] ? views_.sequencers[strip]->getStepCount() : 16;
}

int32_t SampleRows::playStep(int32_t strip) const {
    return isStripIndex(strip) && views_.sequencers[strip] ? views_.sequencers[strip]->getPlayStep() : -1;
}

void SampleRows::setPlayStep(int32_t strip, int32_t step) {
    if (isStripIndex(strip) && views_.sequencers[strip])
        views_.sequencers[strip]->setPlayStep(step);
}

void SampleRows::setSteps(const StepPattern& pattern) {
    // A pattern for a strip out of range, or one with no sequencer yet, is ignored.
    SequencerStrip* sequencer = isStripIndex(pattern.strip) ? views_.sequencers[pattern.strip] : nullptr;
    if (!sequencer)
        return;
    // Every step of the strip is set, so steps beyond the pattern's count are cleared: an 8-step
    // pattern on a 16-step strip leaves steps 8 to 15 off.
    for (int32_t step = 0; step < sequencer->getStepCount(); ++step)
        sequencer->setStep(step, step < pattern.stepCount && pattern.steps[step] != 0);
}

void SampleRows::showRecord(const DisplayRecord& record, const std::array<CColor, kStripCount>& colours,
                            int32_t selected) {
    for (int32_t i = 0; i < kStripCount; ++i) {
        if (CTextLabel* name = views_.rowNames[i]) {
            name->setText(fixedText(record.stripName[i]));
            name->invalid();
        }
        if (CTextLabel* mark = views_.rowColourMarks[i]) {
            mark->setBackColor(colours[i]);
            mark->invalid();
        }
        if (SequencerStrip* sequencer = views_.sequencers[i])
            sequencer->setOnColor(colours[i]);
    }
    if (CTextLabel* highlight = views_.rowHighlight) {
        CRect r = highlight->getViewSize();
        // The frame keeps its height and moves so its top is at `selected` times that height,
        // whatever its earlier position: selected 3 puts it at 3 heights down.
        r.offset(-r.left, selected * r.getHeight() - r.top);
        highlight->setViewSize(r);
        highlight->invalid();
    }
}

}  // namespace skinthunder
