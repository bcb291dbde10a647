/*
 * Shows a preset's name preceded by the folders it lies in. setPresetPath fills folders_ through
 * collectPresetFolders, nearest folder first. It does so only when the editor's settings folder is
 * non-empty and appears in the path, ignoring case. draw measures the whole run first, so the name
 * is placed at its right end. It then draws each folder to the left of the previous item, with a
 * bar between them.
 */
#include "controls/PresetDisplay.h"

#include "controls/ControlsToEditor.h"
#include "platform/os/FileSystem.h"
#include "platform/os/StringFunctions.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string withoutTrailingSeparators(std::string path) {
    while (!path.empty() && isSeparator(path.back()))
        path.pop_back();
    return path;
}

constexpr const char* kPresetsFolderName = "Presets";

}  // namespace

void collectPresetFolders(const std::string& path, std::vector<std::string>& folders,
                          const std::string& settingsFolder) {
    const std::string stop = withoutTrailingSeparators(settingsFolder);
    std::string current = path;
    for (;;) {
        // Each pass cuts off the last path element. Example: ".../Settings/Presets/Drums/kit" with
        // settings folder ".../Settings" appends Drums, then Presets, and stops at Settings.
        const size_t cut = current.find_last_of("/\\");
        if (cut == std::string::npos)
            return;
        // Trailing separators are stripped, so a doubled separator still yields a named parent,
        // and a settings folder given with a trailing slash still compares equal.
        const std::string parent = withoutTrailingSeparators(current.substr(0, cut));
        if (parent.empty() || !os::isDirectory(parent) || parent == stop)
            return;
        const size_t nameStart = parent.find_last_of("/\\");
        const std::string name = nameStart == std::string::npos ? parent : parent.substr(nameStart + 1);
        if (name.empty())
            return;
        folders.push_back(name);
        current = parent;
    }
}

PresetDisplay::PresetDisplay(const CRect& size, ControlsToEditor* editor) : CView(size), editor_(editor) {}

void PresetDisplay::setPresetName(const std::string& name) {
    name_ = name;
    setDirty();
}

void PresetDisplay::setPresetPath(const std::string& path) {
    path_ = path;
    folders_.clear();
    const std::string settingsFolder = editor_ ? editor_->settingsFolder() : std::string();
    if (!settingsFolder.empty() && os::containsNoCase(path, settingsFolder))
        collectPresetFolders(path, folders_, settingsFolder);
    setDirty();
}

void PresetDisplay::setTextColor(const CColor& colour) {
    textColour_ = colour;
    setDirty();
}

void PresetDisplay::setFont(CFontDesc* font) {
    font_ = SharedPointer<CFontDesc>(font);
    setDirty();
}

void PresetDisplay::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    context->setFontColor(textColour_);
    context->setFont(font_ ? font_.get() : kNormalFont);
    const CRect& r = getViewSize();

    std::vector<const std::string*> shown;
    std::string all = name_;
    for (const std::string& folder : folders_) {
        if (folder == kPresetsFolderName)
            continue;
        shown.push_back(&folder);
        all += folder;
    }
    const double nameWidth = context->getStringWidth(name_);
    const double allWidth = context->getStringWidth(all);
    // Each folder takes its own width plus 8 px to the left of the name. The name therefore starts
    // that far right: the folders' total width plus 8 px per shown folder.
    double x = r.left + (allWidth - nameWidth) + 8.0 * static_cast<double>(shown.size());
    context->drawString(name_, CRect(x, r.top, x + nameWidth, r.bottom), kLeftText, true);
    context->setFillColor(kBarColour);
    for (const std::string* folder : shown) {
        // The bar is 2 px wide, lying 3 to 5 px left of the item after it, with 6 px margins top
        // and bottom.
        context->drawRect(CRect(x - 5, r.top + 6, x - 3, r.bottom - 6), kDrawFilled);
        const double width = context->getStringWidth(*folder);
        context->drawString(*folder, CRect(x - 8 - width, r.top, x - 8, r.bottom), kLeftText, true);
        x -= 8 + width;
    }
    setDirty(false);
}

}  // namespace skinthunder
