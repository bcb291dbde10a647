#pragma once

#include <cstdint>

namespace VSTGUI {

class CFrame;

// What a frame knows of the editor that made it. The editor keeps its frame in `frame`.
class VSTGUIEditorInterface {
public:
    virtual CFrame* getFrame() const { return frame; }
    virtual void beginEdit(int32_t /*index*/) {}
    virtual void endEdit(int32_t /*index*/) {}

protected:
    virtual ~VSTGUIEditorInterface() = default;
    CFrame* frame = nullptr;
};

}  // namespace VSTGUI
