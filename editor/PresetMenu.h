#pragma once

#include <string>

#include "controls/MyMenuItem.h"
#include "editor/PresetTree.h"

namespace VSTGUI {
class COptionMenu;
}

// The preset menu's entries: one per preset file, titled with the file's name without its
// extension and carrying its path, and one sub-menu per folder that holds presets at any
// depth, titled with the folder's name. Within every menu the sub-menus come first, then the
// presets, in the order of the preset list.
namespace skinthunder {

class PresetMenuItem : public MyMenuItem {
public:
    explicit PresetMenuItem(const std::string& path);
    const std::string& getPath() const { return path_; }

protected:
    ~PresetMenuItem() override = default;

private:
    std::string path_;
};

// Menus of presets show each entry's own check mark and at most 32 entries per column.
inline constexpr int32_t kPresetSubmenuStyle = 512;
inline constexpr int32_t kPresetMenuStyle = 577;

// Adds the tree's folders (as sub-menus) and presets to `menu`.
void fillPresetMenu(VSTGUI::COptionMenu& menu, const PresetFolder& tree);

// Checks the entry of `path`, byte for byte, in whichever sub-menu it lies (and makes it its
// menu's current entry), and unchecks every other entry of the tree, so one check mark at
// most shows. False when no entry has that path.
bool markCurrentPreset(VSTGUI::COptionMenu& menu, const std::string& path);

}  // namespace skinthunder
