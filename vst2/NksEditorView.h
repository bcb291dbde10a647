#pragma once

// The native VST2 effect's editor as its host sees it: the kit's VST2 editor base, owning the
// editor's window (`EditorWindow`). The host opens it into its X11 window, and every idle call
// ticks the window (the effect's reports and parameter changes since the last call) before the
// kit's timers and window events run. A resize request goes to the host's window size call.
//
// A VST2 host tells the editor nothing after it has resized the window, so the frame takes the
// new size right after the host's answer: in "Renoise" whenever the frame's scale differs from
// the new width / 932, in other hosts unless the frame is that wide already. The rectangle
// follows, so `getRect` hands out the window's size. Main thread only.

#include <memory>

#include "platform/vst2/AEffGUIEditor.h"
#include "plugin/core/EditorWindow.h"
#include "plugin/core/EditorWindowHost.h"

namespace skinthunder::nks {

class NksEditorView : public VSTGUI::AEffGUIEditor, public EditorWindowHost {
public:
    // The effect makes its editor itself and owns it; the rectangle is 932 x 576.
    NksEditorView(AudioEffectX* effect, std::unique_ptr<EditorToPlugin> link);
    ~NksEditorView() override;

    EditorWindow& window() const {
        return *window_;
    }

    //--- AEffGUIEditor
    using AEffGUIEditor::open;
    bool open(void* parent, const VSTGUI::PlatformType& platformType) override;
    void close() override;
    void onIdle() override;

    //--- EditorWindowHost
    bool requestWindowResize(int32_t width, int32_t height) override;

private:
    EditorToPlugin* link_ = nullptr;  // the window's, which owns it
    std::unique_ptr<EditorWindow> window_;
};

}  // namespace skinthunder::nks
