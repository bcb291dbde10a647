/*
 * Builds one strip's three-slot effect editor and keeps it in step with the plug-in's parameters.
 * For each slot, the constructor creates a type menu, a drop-down arrow, a bypass box and one page
 * per effect type in catalogue order, then adds the slot page to a tab view. Which page shows
 * follows the slot type read from the plug-in. After each type change, updateSlotMenus and
 * registerSlotControls run, so that each menu disables the types held by other slots and the
 * registry holds the controls of the pages in use.
 */
#include "controls/FxView.h"

#include <algorithm>
#include <cmath>

#include "controls/Button.h"
#include "controls/ControlsToEditor.h"
#include "controls/Knob.h"
#include "controls/ParamContainer.h"
#include "controls/TabButton.h"
#include "controls/TabView.h"
#include "engine/EngineLimits.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/COffscreenContext.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"
#include "plugin/core/EditorToPlugin.h"

using namespace VSTGUI;

namespace skinthunder {
namespace {

constexpr CColor kMenuFrame{0, 174, 239, 255};
constexpr CColor kMenuBack{0, 174, 239, 96};
constexpr CColor kCheckMark{0, 0, 255, 255};
constexpr CColor kArrow{180, 180, 180, 255};
// These are the slot backgrounds, darkest first. Each one also frames its slot's tab header.
constexpr CColor kSlotColours[FxView::kSlots] = {{32, 32, 32, 255}, {51, 51, 51, 255}, {60, 60, 60, 255}};
constexpr const char* kTabNames[FxView::kSlots] = {"FX 1", "FX 2", "FX 3"};
constexpr uint8_t kTypeMenuBackAlpha = 96;
constexpr uint8_t kPageMenuBackAlpha = 64;

// The type menus' drop-down mark: a grey triangle pointing down on a clear 20 x 20 bitmap.
SharedPointer<CBitmap> makeArrowBitmap() {
    SharedPointer<COffscreenContext> context(COffscreenContext::create(CPoint(20, 20)), true);
    context->clearRect(CRect(0, 0, 20, 20));
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    context->setFillColor(kArrow);
    // The corners (3,6), (17,6) and (10,14) make a triangle pointing down, centred in the 20-pixel
    // square.
    context->drawPolygon({CPoint(3, 6), CPoint(10, 14), CPoint(17, 6)}, kDrawFilled);
    return SharedPointer<CBitmap>(context->getBitmap());
}

// The bypass boxes' font, one for every effect view.
CFontDesc* bypassFont() {
    static const SharedPointer<CFontDesc> font(new CFontDesc("Tahoma", 13), true);
    return font.get();
}

constexpr const char* kBypassTitle = "bypass";

// (330, 11)-(390, 31), made wider when the title needs it: the box (14 pixels), a gap of 5
// and the text, so that no font clips it.
CRect bypassRect() {
    // Example: a title 40 pixels wide gives 330 + 14 + 5 + 40 + 1 = 390, the default right edge. A
    // wider title moves the edge out, and a narrower one keeps 390.
    const CCoord titleRight = 330 + 14 + 5 + std::ceil(bypassFont()->getStringWidth(kBypassTitle)) + 1;
    return CRect(330, 11, std::max<CCoord>(390, titleRight), 31);
}

int32_t typeOfValue(float value) {
    // Example, with the 11 steps the header gives: value 0.5 gives lround(5.5) = 6, and 1.0 gives
    // 11.
    return static_cast<int32_t>(std::lround(value * kEffectTypeSteps));
}

}  // namespace

FxView::FxView(const CRect& size, ControlsToEditor& editor, int32_t strip)
    : CViewContainer(size), editor_(editor), strip_(strip) {
    setTransparency(true);
    const CCoord width = size.getWidth();
    const CCoord height = size.getHeight();
    IControlListener* listener = editor_.controlListener();
    const SharedPointer<CBitmap> arrow = makeArrowBitmap();

    // The tab view's tag is the selected-tab parameter 451 + strip, and each of the three headers
    // gets a third of the width.
    tabView_ = new TabView(CRect(0, 0, width, height), &editor_, kTabBase + strip_);
    tabView_->setTransparency(true);
    tabView_->setTabSize(width / kSlots, kTabHeight);

    for (int32_t k = 0; k < kSlots; ++k) {
        // The menu reports to this view rather than to the editor, so valueChanged can switch
        // pages. Slot k's menus are 16 tags apart: strip 2, slot 1 is 338 + 16 + 2 = 356.
        auto* menu = new COptionMenu(CRect(116, 12, 316, 32), this, kTypeMenuBase + 16 * k + strip_);
        menu->setFrameColor(kMenuFrame);
        menu->setBackColor(kMenuBack);
        menu->setFrameWidth(1);
        SharedPointer<CFontDesc> menuFont(new CFontDesc("Arial", 9), true);
        menu->setFont(menuFont.get());
        for (const char* name : kEffectNames)
            menu->addEntry(name);
        menu->setValueNormalized(readValue(menu->getTag()));
        editor_.registerControl(menu);
        typeMenus_[static_cast<size_t>(k)] = menu;

        // The arrow covers the menu's left 20 pixels and has the mouse disabled, so clicks reach
        // the menu.
        auto* arrowLabel = new CTextLabel(CRect(116, 12, 136, 32), "", arrow.get());
        arrowLabel->setTransparency(true);
        arrowLabel->setMouseEnabled(false);

        // The bypass box reports straight to the editor's listener and uses the same 16-per-slot
        // tag pattern, starting from 386.
        auto* bypass = new CCheckBox(bypassRect(), listener, kBypassBase + 16 * k + strip_, kBypassTitle);
        bypass->setCheckMarkColor(kCheckMark);
        bypass->setFont(bypassFont());
        bypass->setValueNormalized(readValue(bypass->getTag()));
        editor_.registerControl(bypass);
        bypassBoxes_[static_cast<size_t>(k)] = bypass;

        auto* slotPage = new CViewContainer(CRect(0, 0, width, height - kTabHeight));
        slotPage->setBackgroundColor(kSlotColours[k]);
        slotPage->addView(menu);
        slotPage->addView(arrowLabel);
        slotPage->addView(bypass);
        slotPages_[static_cast<size_t>(k)] = slotPage;

        // All type pages of a slot sit 40 pixels down, below the menu row, and overlap one
        // another; showType makes one of them visible.
        const CRect pageRect(0, 40, width, height - kTabHeight);
        for (EffectType type : EffectControlLayout::pageOrder()) {
            CViewContainer* page;
            if (type == kNoFx) {
                page = new CViewContainer(pageRect);
                page->setBackgroundColor(kTransparentCColor);
                page->setTransparency(true);
            } else {
                auto* params = new ParamContainer(pageRect, editor_, strip_);
                params->setControlKinds(EffectControlLayout::kinds(type));
                for (int32_t id : EffectControlLayout::baseIds(type))
                    if (!EffectControlLayout::optionTexts(id).empty())
                        params->setOptionTexts(id, EffectControlLayout::optionTexts(id));
                params->layoutControls(EffectControlLayout::baseIds(type));
                params->addCaptions(EffectControlLayout::captions(type));
                page = params;
            }
            slotPage->addView(page);
            // Pages are stored by EffectType value. Types that have no catalogue row leave null
            // entries, which the lookups below skip.
            typePages_[static_cast<size_t>(k)][static_cast<size_t>(type)] = page;
        }
        showType(k, slotType(k));

        tabView_->addTab(slotPage, kTabNames[k]);
        tabView_->getTabButton(k)->setFrameColor(kSlotColours[k]);
    }
    // The tab parameter maps 0, 0.5 and 1 to tabs 0, 1 and 2; for example, 0.4 gives lround(0.8) =
    // 1.
    tabView_->selectTab(static_cast<int32_t>(std::lround(readValue(kTabBase + strip_) * (kSlots - 1))));
    addView(tabView_);

    // This runs only once all three slots exist, because each menu's disabled entries depend on
    // the other two slots' types.
    updateSlotMenus();
    registerSlotControls();
}

float FxView::readValue(int32_t id) const {
    const EditorToPlugin* plugin = editor_.plugin();
    return plugin ? static_cast<float>(plugin->readParamNormalized(id)) : 0.f;
}

COptionMenu* FxView::getTypeMenu(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? typeMenus_[static_cast<size_t>(slot)] : nullptr;
}

CCheckBox* FxView::getBypassBox(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? bypassBoxes_[static_cast<size_t>(slot)] : nullptr;
}

CViewContainer* FxView::getSlotPage(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? slotPages_[static_cast<size_t>(slot)] : nullptr;
}

CViewContainer* FxView::getTypePage(int32_t slot, int32_t type) const {
    if (slot < 0 || slot >= kSlots || type < 0 || type >= kEffectTypeCount)
        return nullptr;
    return typePages_[static_cast<size_t>(slot)][static_cast<size_t>(type)];
}

int32_t FxView::getShownType(int32_t slot) const {
    // Returns the type of the first visible page, or -1 when none shows.
    for (int32_t t = 0; t < kEffectTypeCount; ++t)
        if (CViewContainer* page = getTypePage(slot, t); page && page->isVisible())
            return t;
    return -1;
}

int32_t FxView::slotType(int32_t slot) const {
    return typeOfValue(readValue(kTypeMenuBase + 16 * slot + strip_));
}

void FxView::showType(int32_t slot, int32_t type) {
    // Hides every other page of the slot. A type with no page, such as -1, leaves the slot blank.
    for (int32_t t = 0; t < kEffectTypeCount; ++t)
        if (CViewContainer* page = getTypePage(slot, t))
            page->setVisible(t == type);
}

void FxView::updateSlotMenus() {
    std::array<int32_t, kSlots> types{};
    for (int32_t k = 0; k < kSlots; ++k)
        types[static_cast<size_t>(k)] = slotType(k);
    for (int32_t k = 0; k < kSlots; ++k) {
        COptionMenu* menu = typeMenus_[static_cast<size_t>(k)];
        // Re-enabling everything first lets a type that another slot has just freed become
        // selectable again.
        for (int32_t t = 0; t < menu->getNbEntries(); ++t)
            menu->getEntry(t)->setEnabled(true);
        for (int32_t other = 0; other < kSlots; ++other) {
            const int32_t t = types[static_cast<size_t>(other)];
            // NO FX stays enabled because several slots may hold it. Example: with slots on types
            // 3, NO FX and 5, menu 0 disables 5, menu 1 disables 3 and 5, and menu 2 disables 3.
            if (other != k && t != kNoFx)
                if (CMenuItem* item = menu->getEntry(t))
                    item->setEnabled(false);
        }
    }
}

void FxView::registerSlotControls() {
    for (int32_t k = 0; k < kSlots; ++k) {
        // A slot on NO FX has nothing to register. The cast skips any page that is not a
        // ParamContainer.
        const int32_t type = slotType(k);
        if (type == kNoFx)
            continue;
        auto* page = dynamic_cast<ParamContainer*>(getTypePage(k, type));
        if (!page)
            continue;
        for (CControl* control : page->getControls()) {
            const int32_t tag = control->getTag();
            // Only tags inside the parameter range are registered and given the plug-in's value.
            if (tag < 0 || tag >= kParameterIdCount)
                continue;
            editor_.registerControl(control);
            control->setValueNormalized(readValue(tag));
        }
    }
}

void FxView::syncToParameters() {
    for (int32_t k = 0; k < kSlots; ++k)
        showType(k, slotType(k));
    updateSlotMenus();
    registerSlotControls();
    const auto tab = static_cast<int32_t>(std::lround(readValue(kTabBase + strip_) * (kSlots - 1)));
    // The header of the tab about to be selected is invalidated so that it redraws.
    if (TabButton* header = tabView_->getTabButton(tab))
        header->invalid();
    tabView_->selectTab(tab);
}

void FxView::setAccentColor(const CColor& colour) {
    // Page menus get the colour at full alpha for their frame, while knobs, buttons, type menus
    // and tab frames take it as given.
    const CColor opaque = colour.withAlpha(255);
    for (int32_t k = 0; k < kSlots; ++k) {
        for (int32_t t = 0; t < kEffectTypeCount; ++t) {
            auto* page = dynamic_cast<ParamContainer*>(getTypePage(k, t));
            if (!page)
                continue;
            for (CControl* control : page->getControls()) {
                if (auto* knob = dynamic_cast<Knob*>(control)) {
                    knob->setArcColor(colour);
                    knob->setPointerColor(colour);
                } else if (auto* menu = dynamic_cast<COptionMenu*>(control)) {
                    menu->setFrameColor(opaque);
                    menu->setBackColor(colour.withAlpha(kPageMenuBackAlpha));
                } else if (auto* button = dynamic_cast<Button*>(control)) {
                    button->setFrameColor(colour);
                }
                control->invalid();
            }
        }
        COptionMenu* menu = typeMenus_[static_cast<size_t>(k)];
        menu->setFrameColor(colour);
        menu->setBackColor(colour.withAlpha(kTypeMenuBackAlpha));
    }
    tabView_->setTabFrameColor(colour);
}

void FxView::valueChanged(CControl* control) {
    const int32_t tag = control ? control->getTag() : -1;
    // Only tags 338..385, the type menus, are handled here; anything else, including a null
    // control, is ignored.
    if (tag < kTypeMenuBase || tag >= kTypeMenuBase + 16 * kSlots)
        return;
    // Example: tag 356 gives slot (356 - 338) / 16 = 1; the remainder, 2, is the strip.
    const int32_t slot = (tag - kTypeMenuBase) / 16;
    // The editor gets the edit before the page switch and the menu refresh, and the refresh reads
    // the types back from the plug-in.
    if (IControlListener* listener = editor_.controlListener())
        listener->valueChanged(control);
    if (auto* menu = dynamic_cast<COptionMenu*>(control))
        showType(slot, menu->getCurrentIndex());
    updateSlotMenus();
    registerSlotControls();
}

}  // namespace skinthunder
