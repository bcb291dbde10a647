// Drops on the window: sample files, folders, preset files and XML texts naming a file, onto a
// strip (the strip under the pointer, else the selected one) or onto the sample browser's page
// (folders only). Dropped paths are only read: the answer to the source is always copy, so a
// file manager never moves or deletes what was dropped.

#include <cmath>
#include <string>
#include <vector>

#include "controls/TabView.h"
#include "editor/DroppedPaths.h"
#include "editor/SampleRows.h"
#include "editor/SkinthunderEditor.h"
#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "plugin/core/ParameterTable.h"
#include "platform/os/FileStatus.h"
#include "platform/vstgui/CFrame.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// The paths a drop carries, in order: file paths as they come, XML texts by the file they name.
std::vector<std::string> droppedPaths(const DataPackage* data) {
    std::vector<std::string> paths;
    if (!data)
        return paths;
    for (const DataPackage::Item& item : data->items()) {
        std::string path = item.type == DataPackage::Type::FilePath ? item.data : xmlDropPath(item.data);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace

DragOperation SkinthunderEditor::onDragEnter(const DragEventData& data) {
    highlightStripsUnder(data.pos);
    return DragOperation::Copy;
}

DragOperation SkinthunderEditor::onDragMove(const DragEventData& data) {
    highlightStripsUnder(data.pos);
    return DragOperation::Copy;
}

// The strip under the drag shows it; the highlight stays until the next display record.
void SkinthunderEditor::highlightStripsUnder(const CPoint& where) {
    mixer_.highlightStrip(mixer_.stripAt(where));
}

void SkinthunderEditor::onDragLeave(const DragEventData& /*data*/) {
    browser_.endOwnDrag();
}

bool SkinthunderEditor::onDrop(const DragEventData& data) {
    const bool browserDrag = browser_.endOwnDrag();
    const CPoint& where = data.pos;
    if (master_.shownTab(readParam(param::kLeftTab)) == 1 && master_.hits(where)) {
        return browser_.dropPaths(droppedPaths(data.data), browserDrag);
    }

    const bool setFolder = (readParam(param::kSetFolderOnImport) >= 0.5) != data.modifiers.has(kControl);
    // The strip under the drop: its mixer strip, or its sample row while the rows show.
    int32_t under = mixer_.stripAt(where);
    if (under < 0)
        under = sampleRows_.rowAt(where);
    const int32_t strip = under >= 0 ? under : selectedStrip();
    for (const std::string& path : droppedPaths(data.data))
        handleDroppedPath(path, strip, setFolder);
    return true;
}

void SkinthunderEditor::handleDroppedPath(const std::string& path, int32_t strip, bool setFolder) {
    switch (classifyStripDrop(path)) {
        case StripDrop::loadPreset:
            presetBar_.loadPresetFile(path);
            break;
        case StripDrop::importSample:
            importSample(path, strip, setFolder);
            break;
        case StripDrop::selectFolder: {
            const auto record = StripTextRecord{strip, 1, path}.encode();
            link_->sendBinaryMessage(command::kSelectFolder, record.data(), static_cast<uint32_t>(record.size()));
            break;
        }
        case StripDrop::none:
            break;
    }
}

}  // namespace skinthunder
