/*
 * Works out what a drop means: it pulls an absolute path out of an XML drop text by a depth-first
 * search of the parsed tree. It sorts a strip drop first by extension, then by file status,
 * without opening the file.
 */
#include "editor/DroppedPaths.h"

#include <pugixml.hpp>

#include "platform/os/FileStatus.h"
#include "platform/os/StringFunctions.h"

namespace skinthunder {

namespace {

constexpr std::string_view kPresetExtension = ".vstpreset";

// The text of the first non-empty "filename" element at or below `node`, depth first.
std::string findXmlFilename(const pugi::xml_node& node) {
    // A matching element returns its first text or CDATA child and never searches its own
    // children. An empty result lets the parent's loop go on to the next sibling.
    if (node.type() == pugi::node_element && std::string_view(node.name()) == "filename") {
        for (const pugi::xml_node& child : node.children())
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                return child.value();
        return {};
    }
    for (const pugi::xml_node& child : node.children()) {
        std::string found = findXmlFilename(child);
        if (!found.empty())
            return found;
    }
    return {};
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string xmlDropPath(std::string_view text) {
    // Only the first five characters are compared, ignoring case: "<?XML version" passes, while a
    // leading space fails.
    if (text.size() < 5 || !os::containsNoCase(text.substr(0, 5), "<?xml"))
        return {};
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size()))
        return {};
    std::string path = findXmlFilename(document);
    return !path.empty() && path.front() == '/' ? path : std::string();
}

StripDrop classifyStripDrop(const std::string& path) {
    if (path.empty())
        return StripDrop::none;
    // The extension test comes before the status check, so a folder named "kit.vstpreset" is
    // treated as a preset.
    if (endsWith(path, kPresetExtension))
        return StripDrop::loadPreset;
    switch (os::fileStatus(path).kind) {
        case os::FileKind::missing:
        case os::FileKind::regular:
            return StripDrop::importSample;
        case os::FileKind::directory:
            return StripDrop::selectFolder;
        case os::FileKind::other:
            break;
    }
    return StripDrop::none;
}

}  // namespace skinthunder
