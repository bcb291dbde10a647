#pragma once

// What the test plug-in's editor view saw of the user, kept by the controller for its state.

#include "pluginterfaces/base/ftypes.h"

#include <string>

namespace Steinberg {
class IPlugView;
namespace Vst {
class EditController;
}
}  // namespace Steinberg

namespace skinthunder::testplugin {

struct ViewRecord
{
	Steinberg::int64 clicks = 0;
	std::string typed;  // UTF-8
};

/** The editor of the kit-editor build of the test plug-in (TestKitEditor.cpp). */
Steinberg::IPlugView* createKitEditor (Steinberg::Vst::EditController* controller, ViewRecord& record);

}  // namespace skinthunder::testplugin
