#pragma once

// The preset bar's text: the preset's name after the folders it lies in below the presets
// folder, read left to right as "outer | inner | name" (each separator a small grey bar).
// The "Presets" folder itself is not shown; a preset outside the settings folder shows its
// name alone.

#include <string>
#include <vector>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CView.h"

namespace skinthunder {

class ControlsToEditor;

// Appends the names of the folders holding `path`, nearest first, going up while the folder
// exists, has a name and is not `settingsFolder` itself.
void collectPresetFolders(const std::string& path, std::vector<std::string>& folders,
                          const std::string& settingsFolder);

class PresetDisplay : public VSTGUI::CView {
public:
    // The editor gives the settings folder, below which the preset tree lies.
    PresetDisplay(const VSTGUI::CRect& size, ControlsToEditor* editor);
    PresetDisplay(const PresetDisplay& other) = default;

    void setPresetName(const std::string& name);
    const std::string& getPresetName() const { return name_; }
    // Stores the path and rebuilds the folder names (only for a path inside the settings
    // folder, compared without regard to case).
    void setPresetPath(const std::string& path);
    const std::string& getPresetPath() const { return path_; }
    // Nearest folder first, the "Presets" folder included.
    const std::vector<std::string>& getFolderNames() const { return folders_; }

    void setTextColor(const VSTGUI::CColor& colour);
    void setFont(VSTGUI::CFontDesc* font);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CView* newCopy() const override { return new PresetDisplay(*this); }

    static constexpr VSTGUI::CColor kBarColour{127, 127, 127, 255};

protected:
    ~PresetDisplay() override = default;

private:
    ControlsToEditor* editor_;
    std::string name_;
    std::string path_;
    std::vector<std::string> folders_;
    VSTGUI::CColor textColour_{255, 255, 255, 255};
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font_;
};

}  // namespace skinthunder
