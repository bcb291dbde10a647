#pragma once

#include "platform/vstgui/VstKeyCode.h"

#include <cstdint>

namespace VSTGUI {

class CFrame;

// Sees every key event of a frame before the focus view or any modal view: answer 1 when the
// key was taken (nothing else sees it), -1 to pass it on.
class IKeyboardHook {
public:
    virtual int32_t onKeyDown(const VstKeyCode& code, CFrame* frame) = 0;
    virtual int32_t onKeyUp(const VstKeyCode& code, CFrame* frame) = 0;

protected:
    virtual ~IKeyboardHook() = default;
};

}  // namespace VSTGUI
