#pragma once

// One effect type's page of the effect slot view: its knobs, option menus and toggle buttons
// side by side in 60-pixel columns, with a caption centred under each. Every control reports
// straight to the editor's control listener under the tag base id + strip, and starts at the
// plug-in's value of that parameter. The page itself is transparent.
//
// Column n (counting the controls placed): a knob at (60 + 60n, 20)-(100 + 60n, 60), an
// option menu at (60 + 60n, 30)-(100 + 60n, 50), a toggle button at (70 + 60n, 35)-
// (90 + 60n, 45); caption j at (40 + 60j, 60)-(120 + 60j, 76).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/EffectControlLayout.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CViewContainer.h"

namespace VSTGUI {
class CControl;
}

namespace skinthunder {

class ControlsToEditor;

class ParamContainer : public VSTGUI::CViewContainer {
public:
    ParamContainer(const VSTGUI::CRect& size, ControlsToEditor& editor, int32_t strip);

    int32_t getStrip() const { return strip_; }

    // The kind of each control to come, in order; a control past the list's end takes the
    // kind of the one before it (a knob when there is none).
    void setControlKinds(const std::vector<ControlKind>& kinds);
    // The entries of the option menu of a parameter block; set before `layoutControls`.
    void setOptionTexts(int32_t baseId, const std::vector<std::string>& texts);
    // Creates and adds the controls of these parameter blocks.
    void layoutControls(const std::vector<int32_t>& baseIds);
    // Creates and adds the captions, one under each column.
    void addCaptions(const std::vector<std::string>& captions);

    // The page's controls, in the order placed.
    const std::vector<VSTGUI::CControl*>& getControls() const { return controls_; }

protected:
    ~ParamContainer() override = default;

private:
    ControlsToEditor& editor_;
    int32_t strip_;
    std::vector<ControlKind> kinds_;
    std::map<int32_t, std::vector<std::string>> optionTexts_;
    std::vector<VSTGUI::CControl*> controls_;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> captionFont_;
};

}  // namespace skinthunder
