#pragma once

// What the editor's window asks of the format's view that owns it (see EditorWindow.h).

#include <cstdint>

namespace skinthunder {

class EditorWindowHost {
public:
    virtual ~EditorWindowHost() = default;

    // Asks the host to make the window `width` x `height` pixels; true when it agreed (the
    // window then has that size).
    virtual bool requestWindowResize(int32_t width, int32_t height) = 0;
};

}  // namespace skinthunder
