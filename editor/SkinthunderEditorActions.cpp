// Strip actions: choosing a strip's sample file or random folder, importing a sample, the
// random kit's undo and redo, all strips to trigger or gate, and the message overlay.

#include <cstdio>

#include "controls/MessageView.h"
#include "editor/FileSelectorRef.h"
#include "editor/SkinthunderEditor.h"
#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/os/FileStatus.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CNewFileSelector.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// The limit is compared with the size fileStatus reports using a strict greater-than, so a regular
// file of exactly 8388608 bytes passes and one of 8388609 bytes is refused.
constexpr std::int64_t kLargestSample = 8388608;  // 8 MB
// The message overlay's place in the frame is 220 wide and 100 high; showMessage applies it when
// it creates the overlay and again on each reuse.
constexpr CRect kMessageRect(356, 238, 576, 338);
constexpr const char* kSampleTooLarge = "SAMPLE TOO LARGE (8 MB MAX)";
constexpr const char* kCannotLoadSample = "ERROR CAN'T LOAD SAMPLE";

}  // namespace

void SkinthunderEditor::chooseSampleFile(int32_t strip) {
    CNewFileSelector* selector = replaceSelector(sampleSelector_, getFrame(), CNewFileSelector::kSelectFile);
    if (!selector)
        return;
    // The strip is kept in sampleStrip_ because the selector's answer arrives after run, and that
    // answer needs the strip the chosen file belongs to.
    sampleStrip_ = strip;
    selector->setTitle("Load Sample");
    selector->addFileExtension({"WAV File", "wav"});
    selector->addFileExtension({"AIF File", "aif"});
    selector->setAllowMultiFileSelection(false);
    runOrDrop(sampleSelector_, this);
}

void SkinthunderEditor::chooseRandomFolder(int32_t strip) {
    CNewFileSelector* selector = replaceSelector(randomFolderSelector_, getFrame(), CNewFileSelector::kSelectDirectory);
    if (!selector)
        return;
    randomFolderStrip_ = strip;
    // The 48 bytes hold the title, and snprintf cuts it short rather than overrun the buffer;
    // strip 0 is shown as PAD 1.
    char title[48];
    std::snprintf(title, sizeof title, "Select Sample Path for PAD %d", static_cast<int>(strip) + 1);
    selector->setTitle(title);
    runOrDrop(randomFolderSelector_, this);
}

// The path's status is checked without opening the file, then the path goes to the plugin as an
// import record. Returns false and shows a message when the file is refused or the send fails, and
// true once the link takes the record.
bool SkinthunderEditor::importSample(const std::string& path, int32_t strip, bool setFolder) {
    // Looked at without opening: a pipe or device in a sample's place would block the reader.
    const os::FileStatus status = os::fileStatus(path);
    if (status.kind == os::FileKind::regular && status.size > kLargestSample) {
        showMessage(kSampleTooLarge);
        return false;
    }
    // A folder or a non-regular file is turned away here; any other status, including a path with
    // no file, goes on to the send.
    if (status.kind == os::FileKind::directory || status.kind == os::FileKind::other) {
        showMessage(kCannotLoadSample);
        return false;
    }
    // One binary message carries the strip, the set-folder flag as 1 or 0, and the path.
    const auto record = StripTextRecord{strip, setFolder ? 1 : 0, path}.encode();
    if (link_->sendBinaryMessage(command::kImportCustomWav, record.data(), static_cast<uint32_t>(record.size())))
        return true;
    showMessage(kCannotLoadSample);
    return false;
}

void SkinthunderEditor::showMessage(const std::string& text) {
    CFrame* current = getFrame();
    if (!current)
        return;
    // The overlay is made once and then reused: later calls hide it, reset its place and text, and
    // show it again, and invalid forces the redraw.
    MessageView* message = views_.messageView;
    if (!message) {
        message = new MessageView(kMessageRect);
        message->setMessage(text);
        current->addView(message);
        views_.messageView = message;
        return;
    }
    message->setVisible(false);
    message->setViewSize(kMessageRect);
    message->setMessage(text);
    message->setVisible(true);
    message->invalid();
}

bool SkinthunderEditor::requestUndoRandom() {
    return link_->sendIntMessage(command::kUndoRandom, 1);
}

bool SkinthunderEditor::requestRedoRandom() {
    return link_->sendIntMessage(command::kRedoRandom, 1);
}

bool SkinthunderEditor::requestMidiAssign() {
    return link_->sendIntMessage(command::kGetMidiAssign, 1);
}

void SkinthunderEditor::setAllTriggerModes(int32_t mode) {
    for (int32_t s = 0; s < kStripCount; ++s)
        edits_.edit(param::kPlayMode + s, mode * 0.5);
    requestDisplayUpdate();
}

}  // namespace skinthunder
