#pragma once

// The GUI kit's run loop in a VST3 module: the kit's timers and descriptor watches (see
// platform/vstgui/IPlatformRunLoop.h) go to the host's `Linux::IRunLoop` through the module's
// run-loop registry (HostRunLoop.h). So they run on whichever run loop the host offered: the
// editor's frame (every Linux host with plug-in editors offers one there), or the factory's or
// the component's context when the host offered one earlier. With no offer standing they wait,
// and move when offers come and go.
//
// Editor views hold a use of it while attached; the first use installs it as the kit's current
// run loop, the last one takes it away again. Main thread only.

namespace Steinberg {

class KitRunLoop
{
public:
	static void acquire ();
	static void release ();
	/** True while it is installed as the kit's current run loop. */
	static bool isInstalled ();
};

}  // namespace Steinberg
