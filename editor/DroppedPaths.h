#pragma once

#include <string>
#include <string_view>

// What the editor makes of the items dropped on it, before anything is sent: the path an XML
// text names, and what a path dropped on a strip asks for. The path is looked at without
// being opened, so a named pipe or a device never blocks the window.
namespace skinthunder {

// The path an XML text dropped on the window names: a text whose first five characters are
// "<?xml" (in any case), parsed whole, gives the text of its first non-empty "filename"
// element in document order (an element named exactly so; the elements inside it are not
// searched). Only an absolute path counts; anything else gives an empty text.
std::string xmlDropPath(std::string_view text);

enum class StripDrop {
    none,          // nothing to do: an empty path, or a pipe, device or socket
    loadPreset,    // the path ends with ".vstpreset" (case counts)
    importSample,  // a regular file, or a path whose status cannot be read
    selectFolder,  // a folder: it becomes the strip's sample folder
};

// What a path dropped on a strip asks for.
StripDrop classifyStripDrop(const std::string& path);

}  // namespace skinthunder
