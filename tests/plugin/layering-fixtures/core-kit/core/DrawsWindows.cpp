// A core source that names the GUI kit.
#include <platform/vstgui/CFrame.h>
