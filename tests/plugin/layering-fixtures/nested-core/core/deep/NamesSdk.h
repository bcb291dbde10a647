// A core header two folders down that names a VST3 header.
#include "pluginterfaces/base/funknown.h"
