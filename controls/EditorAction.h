#pragma once

// A function of the editor that a control calls on a click, instead of or besides reporting
// to its listener. The editor binds it (to one of its member functions) after creating the
// control; an unset action does nothing.

#include <functional>

namespace skinthunder {

using EditorAction = std::function<void()>;

}  // namespace skinthunder
