// The VST2 entry under its oldest name, `main`, for hosts that look for nothing else.

#include "platform/vst2/PluginEntry.h"

SKINTHUNDER_VST2_DEFINE_MAIN_LOWER
