#pragma once

#include "tools/vst3host/RunLoop.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstpluginterfacesupport.h"

#include <atomic>
#include <string>

namespace skinthunder::vst3host {

// The context this host gives to the factory (`setHostContext`) and to every component and
// controller it initialises: `IHostApplication` (name, messages and attribute lists),
// `IPlugInterfaceSupport`, and the host's `Linux::IRunLoop` unless told not to offer it there
// (the editor frame offers it in any case, as Linux hosts do).
// The host owns the context; plug-in references are counted (to find leaks), never deleting it.
class HostContext final : public Steinberg::Vst::IHostApplication, public Steinberg::Vst::IPlugInterfaceSupport
{
public:
	struct Options
	{
		std::string name = "Skinthunder Host";
		/** Answer `Linux::IRunLoop` on this context. */
		bool offerRunLoop = true;
	};

	HostContext ();
	explicit HostContext (Options options);

	HostContext (const HostContext&) = delete;
	HostContext& operator= (const HostContext&) = delete;

	/** The context as plug-ins receive it. */
	Steinberg::FUnknown* unknown () { return static_cast<Steinberg::Vst::IHostApplication*> (this); }

	RunLoop& runLoop () { return loop; }
	const Options& options () const { return settings; }

	/** A new message with the given identifier (owned by the caller's IPtr). */
	Steinberg::IPtr<Steinberg::Vst::IMessage> createMessage (const char* id);

	/** Messages plug-ins have made through this context so far (each is one report, command or
	 *  reply between a processor and its controller). */
	Steinberg::uint64 messagesCreated () const { return messages.load (std::memory_order_relaxed); }

	/** References that plug-ins hold on this context right now. */
	Steinberg::uint32 referenceCount () const { return references.load (); }

	//--- IHostApplication
	Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
	Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

	//--- IPlugInterfaceSupport
	Steinberg::tresult PLUGIN_API isPlugInterfaceSupported (const Steinberg::TUID iid) override;

	//--- FUnknown
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return ++references; }
	Steinberg::uint32 PLUGIN_API release () override { return --references; }

private:
	Options settings;
	RunLoop loop;
	std::atomic<Steinberg::uint32> references {0};
	std::atomic<Steinberg::uint64> messages {0};
};

}  // namespace skinthunder::vst3host
