#pragma once

// One strip's effect editor: three tab pages "FX 1" to "FX 3", one per effect slot, each with
// the slot's type menu, its bypass box and one page of controls per effect type, of which
// only the page of the slot's current type shows. The editor builds one per strip and shows
// the selected strip's.
//
// The page controls and the bypass boxes report straight to the editor. The type menus report
// here: the change goes on to the editor first (the parameter edit), then the slot shows the
// chosen type's page. A type other than "NO FX" can sit in one slot of a strip only, because
// its parameters belong to the strip: the other two menus offer it disabled.
//
// Slot k's parameters: type 338 + 16k + strip (round(value x 11) is the `EffectType`), bypass
// 386 + 16k + strip; the selected tab is parameter 451 + strip. Values are read from the
// plug-in (0 without one: every slot on "NO FX", the first tab).

#include <array>
#include <cstdint>

#include "controls/EffectControlLayout.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CViewContainer.h"
#include "platform/vstgui/IControlListener.h"

namespace VSTGUI {
class CCheckBox;
class COptionMenu;
}  // namespace VSTGUI

namespace skinthunder {

class ControlsToEditor;
class TabView;

class FxView : public VSTGUI::CViewContainer, public VSTGUI::IControlListener {
public:
    static constexpr int32_t kSlots = 3;
    static constexpr int32_t kTypeMenuBase = 338;
    static constexpr int32_t kBypassBase = 386;
    static constexpr int32_t kTabBase = 451;
    static constexpr int32_t kTabHeight = 17;

    FxView(const VSTGUI::CRect& size, ControlsToEditor& editor, int32_t strip);

    int32_t getStrip() const { return strip_; }
    TabView* getTabView() const { return tabView_; }
    VSTGUI::COptionMenu* getTypeMenu(int32_t slot) const;
    VSTGUI::CCheckBox* getBypassBox(int32_t slot) const;
    VSTGUI::CViewContainer* getSlotPage(int32_t slot) const;
    // The page of an effect type in a slot (a `ParamContainer`, or a plain container for
    // "NO FX").
    VSTGUI::CViewContainer* getTypePage(int32_t slot, int32_t type) const;
    // The type whose page shows in a slot.
    int32_t getShownType(int32_t slot) const;
    // The slot's type as the plug-in has it.
    int32_t slotType(int32_t slot) const;

    // Enables every entry of the three type menus, then disables in each the types the other
    // two slots hold (never "NO FX").
    void updateSlotMenus();
    // Enters the controls of the pages that show (slots that hold an effect) into the
    // editor's registry and gives them the plug-in's values.
    void registerSlotControls();
    // What the editor's strip selection does for this view: each slot shows the page of its
    // type, the menus and the registry are brought up to date, and the tab of parameter
    // 451 + strip is selected.
    void syncToParameters();
    // Recolours knobs, option menus, buttons, tab headers and type menus.
    void setAccentColor(const VSTGUI::CColor& colour);

    // IControlListener: a type menu changed.
    void valueChanged(VSTGUI::CControl* control) override;

protected:
    ~FxView() override = default;

private:
    void showType(int32_t slot, int32_t type);
    float readValue(int32_t id) const;

    TabView* tabView_ = nullptr;
    ControlsToEditor& editor_;
    std::array<VSTGUI::COptionMenu*, kSlots> typeMenus_{};
    std::array<VSTGUI::CCheckBox*, kSlots> bypassBoxes_{};
    std::array<VSTGUI::CViewContainer*, kSlots> slotPages_{};
    std::array<std::array<VSTGUI::CViewContainer*, kEffectTypeCount>, kSlots> typePages_{};
    int32_t strip_;
};

}  // namespace skinthunder
