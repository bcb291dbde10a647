/*
 * Builds one effect page's controls and captions in fixed 60-pixel columns. layoutControls takes
 * each control's kind from kinds_, so setControlKinds must come first. It reads the starting value
 * from the plug-in, creates a knob, option menu or toggle button, and appends it to controls_.
 * Option menus take the entries stored earlier by setOptionTexts. addCaptions places labels by
 * caption index, whatever number of controls were placed, and shrinks the font of captions too
 * wide for a column.
 */
#include "controls/ParamContainer.h"

#include "controls/Button.h"
#include "controls/ControlsToEditor.h"
#include "controls/Knob.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"
#include "plugin/core/EditorToPlugin.h"

using namespace VSTGUI;

namespace skinthunder {
namespace {

constexpr CColor kAccent{0, 174, 239, 255};
constexpr CCoord kColumn = 60;
// Captions keep this much space between them and are never set smaller than this.
constexpr CCoord kCaptionGap = 4;
constexpr CCoord kSmallestCaption = 7;

}  // namespace

ParamContainer::ParamContainer(const CRect& size, ControlsToEditor& editor, int32_t strip)
    : CViewContainer(size), editor_(editor), strip_(strip), captionFont_(new CFontDesc("Tahoma", 10), true) {
    setBackgroundColor(kTransparentCColor);
    setTransparency(true);
}

void ParamContainer::setControlKinds(const std::vector<ControlKind>& kinds) {
    kinds_ = kinds;
}

void ParamContainer::setOptionTexts(int32_t baseId, const std::vector<std::string>& texts) {
    optionTexts_[baseId] = texts;
}

void ParamContainer::layoutControls(const std::vector<int32_t>& baseIds) {
    EditorToPlugin* plugin = editor_.plugin();
    IControlListener* listener = editor_.controlListener();
    int32_t kind = kKnobControl;
    // The column counter starts at the number of controls already placed. A second call therefore
    // continues in the next free column instead of overlapping the first call's controls.
    CCoord n = static_cast<CCoord>(controls_.size());
    for (size_t i = 0; i < baseIds.size(); ++i) {
        if (i < kinds_.size())
            kind = kinds_[i];
        // The tag adds the strip index to the block's base id, so the same page layout yields
        // distinct tags on each strip.
        const int32_t tag = baseIds[i] + strip_;
        // Without a plug-in interface, every control starts at 0.
        const float value = plugin ? static_cast<float>(plugin->readParamNormalized(tag)) : 0.f;
        const CCoord x = kColumn * n;
        CControl* control = nullptr;
        switch (kind) {
            case kKnobControl: {
                auto* knob = new Knob(CRect(60 + x, 20, 100 + x, 60), listener, tag);
                knob->setArcColor(kAccent);
                knob->setPointerColor(kAccent);
                control = knob;
                break;
            }
            case kOptionMenuControl: {
                auto* menu = new COptionMenu(CRect(60 + x, 30, 100 + x, 50), listener, tag);
                menu->setBackColor(kTransparentCColor);
                menu->setFrameColor(kAccent);
                menu->setFrameWidth(1);
                auto texts = optionTexts_.find(baseIds[i]);
                if (texts != optionTexts_.end())
                    for (const std::string& text : texts->second)
                        menu->addEntry(text);
                control = menu;
                break;
            }
            case kToggleButtonControl: {
                auto* button = new Button(CRect(70 + x, 35, 90 + x, 45), listener, tag);
                button->setToggle(true);
                SharedPointer<CBitmap> noImage(new CBitmap("nobitmap"), true);
                button->setFilmstrip(noImage.get(), 2);
                control = button;
                break;
            }
            default:
                continue;  // no control, and the column stays free
        }
        control->setValueNormalized(value);
        addView(control);
        controls_.push_back(control);
        ++n;
    }
}

void ParamContainer::addCaptions(const std::vector<std::string>& captions) {
    for (size_t j = 0; j < captions.size(); ++j) {
        const CCoord x = kColumn * static_cast<CCoord>(j);
        auto* label = new CTextLabel(CRect(40 + x, 60, 120 + x, 76), captions[j]);
        label->setTransparency(true);
        label->setHoriAlign(kCenterText);
        // A caption wider than its column would run into its neighbours' in our fonts: it
        // gets a smaller size of the same face, just as wide as the column allows.
        CCoord size = captionFont_->getSize();
        while (size > kSmallestCaption &&
               captionFont_->getStringWidth(captions[j]) * size / captionFont_->getSize() > kColumn - kCaptionGap)
            size -= 0.5;
        // Only a caption that needed shrinking gets a font of its own; all others share
        // captionFont_.
        if (size < captionFont_->getSize()) {
            SharedPointer<CFontDesc> smaller(new CFontDesc(captionFont_->getName(), size), true);
            label->setFont(smaller.get());
        } else {
            label->setFont(captionFont_.get());
        }
        addView(label);
    }
}

}  // namespace skinthunder
