/*
 * Connects a GUI-kit editor to the VST2 host's editor calls. `open(void*)` hands the parent to the
 * derived `open(parent, kX11EmbedWindowID)`, and `idle` runs `onIdle` and then pumps a run loop
 * shared by the module. Every editor's constructor and destructor count themselves in that one
 * static run loop: the first makes it current, and the last clears it, but only if it is still
 * current. Host queries go through the effect pointer, which may be null.
 */
#include "platform/vst2/AEffGUIEditor.h"

#include <chrono>
#include <cstdint>

#include "platform/vst2/AudioEffectX.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/ManualRunLoop.h"

namespace VSTGUI {

namespace {

// The kit's run loop of the module's editors, current while any of them exists.
struct EditorRunLoop {
    ManualRunLoop loop;
    int users = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    void acquire() {
        if (users++ == 0)
            RunLoop::setCurrent(&loop);
    }
    void release() {
        if (--users == 0 && RunLoop::getCurrent() == &loop)
            RunLoop::setCurrent(nullptr);
    }
    // `pollFds(0)` dispatches readable descriptors without waiting. The clock is milliseconds
    // since the loop was created, so an idle 1500 ms after creation fires timers due by 1500.
    void pump() {
        loop.pollFds(0);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        loop.advanceTo(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    }
};

EditorRunLoop& editorRunLoop() {
    static EditorRunLoop instance;
    return instance;
}

}  // namespace

AEffGUIEditor::AEffGUIEditor(AudioEffectX* effect) : AEffEditor(effect), effectX(effect) {
    editorRunLoop().acquire();
}

AEffGUIEditor::~AEffGUIEditor() {
    editorRunLoop().release();
}

bool AEffGUIEditor::getRect(ERect** out) {
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr) {
    // Refuses a second open while a frame exists, and refuses a null parent.
    if (frame || !ptr)
        return false;
    systemWindow = ptr;
    if (!open(ptr, PlatformType::kX11EmbedWindowID)) {
        systemWindow = nullptr;
        return false;
    }
    return true;
}

void AEffGUIEditor::idle() {
    if (!frame)
        return;
    onIdle();
    editorRunLoop().pump();
    // `onIdle` or a pumped timer may have closed the editor and released its frame, so the frame
    // is checked again.
    if (frame)
        frame->idle();
}

void AEffGUIEditor::beginEdit(int32_t index) {
    if (effectX)
        effectX->beginEdit(index);
}

void AEffGUIEditor::endEdit(int32_t index) {
    if (effectX)
        effectX->endEdit(index);
}

bool AEffGUIEditor::sizeWindow(int32_t width, int32_t height) {
    return effectX && effectX->sizeWindow(width, height);
}

std::string AEffGUIEditor::getHostVendor() const {
    // The zeroed buffer keeps the string empty and terminated where the host writes nothing.
    char text[kVstMaxVendorStrLen] = {};
    return effectX && effectX->getHostVendorString(text) ? std::string(text) : std::string();
}

std::string AEffGUIEditor::getHostProduct() const {
    char text[kVstMaxProductStrLen] = {};
    return effectX && effectX->getHostProductString(text) ? std::string(text) : std::string();
}

}  // namespace VSTGUI
