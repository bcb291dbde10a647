#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The user's preset files under <settings folder>/Presets: the list that the preset
// arrows step through and the tree that the preset menu shows.
//
// A preset file is a regular file whose name ends with ".vstpreset" (case counts).
// Hidden entries (names starting with "."), "__MACOSX" and "__macosx" folders, and the
// folder "Default" directly under the root (the start-up presets; the same name deeper
// down, or in another case, is an ordinary folder) are left out. Folders are walked
// depth first, each folder's sub-folders before its own files, entries by name
// (see listFolderForWalk); folder links are followed, but a folder reached a second way
// (a link to a folder listed already, or back into one the walk is inside) is left out,
// and the walk goes at most kMaxFolderWalkDepth levels deep (FolderWalk). Nothing but
// folders is opened, so a pipe or device never blocks the walk.
//
// The editor walks the tree on its UI thread (when it is made and when its window opens),
// so one walk reads at most kMaxPresetTreeEntries folder entries, presets, folders and
// other files together: a tree beyond that shows what the walk found before the bound,
// and no tree, however it is linked, holds the editor up for longer than those entries
// take to list.
namespace skinthunder {

inline constexpr std::size_t kMaxPresetTreeEntries = 2048;

// A folder of the tree. Sub-folders that hold no preset file at any depth are left out.
struct PresetFolder {
    std::string name;  // the folder's own name (the root's last path component)
    std::string path;
    std::vector<PresetFolder> folders;
    std::vector<std::string> presets;  // full paths, in order

    bool empty() const { return folders.empty() && presets.empty(); }
};

// <settings folder>/Presets
std::string presetRootFolder(const std::string& settingsFolder);
// <settings folder>/Presets/Default/userpreset.vstpreset, the user's start-up preset.
std::string defaultPresetPath(const std::string& settingsFolder);

// The tree below `root`; an empty tree when the root is no folder or cannot be listed.
PresetFolder scanPresetTree(const std::string& root);

// The tree's preset files in menu order: each folder's sub-folders (recursively), then
// its own files.
std::vector<std::string> presetList(const PresetFolder& tree);

// The index the next and previous arrows step to in a list of `count` presets, with
// wrap-around; an index outside the list (after it shrank) restarts at the first (next)
// or the last (previous) entry. -1 for an empty list.
int32_t nextPresetIndex(int32_t index, std::size_t count);
int32_t previousPresetIndex(int32_t index, std::size_t count);

}  // namespace skinthunder
