#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <functional>
#include <vector>

namespace skinthunder::vst3host {

// The host's side of a controller's edits: records every begin, perform and end edit and every
// restart request, and hands each performed value to a sink (the instance feeds it to the
// processor's next block, as a host forwards a user's edit). It can also play a host that
// lists only some parameters and drops the edits of the others (`dropEditsOf`). Host-owned.
class ComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
	struct Edit
	{
		enum class Kind { Begin, Perform, End };
		Kind kind;
		Steinberg::Vst::ParamID id;
		Steinberg::Vst::ParamValue value;  // the performed value; 0 for begin and end
	};

	using PerformSink = std::function<void (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue)>;

	void setPerformSink (PerformSink sink) { performSink = std::move (sink); }
	/** The performed values of these ids are recorded but never handed to the sink. */
	void dropEditsOf (std::vector<Steinberg::Vst::ParamID> ids) { dropped = std::move (ids); }
	/** How many performed values were dropped. */
	size_t droppedEdits () const { return droppedCount; }

	const std::vector<Edit>& edits () const { return editLog; }
	const std::vector<Steinberg::int32>& restartRequests () const { return restarts; }
	void clear ();

	Steinberg::uint32 referenceCount () const { return references.load (); }

	//--- IComponentHandler
	Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
	Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
	Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
	Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

	//--- FUnknown
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return ++references; }
	Steinberg::uint32 PLUGIN_API release () override { return --references; }

private:
	std::vector<Edit> editLog;
	std::vector<Steinberg::int32> restarts;
	PerformSink performSink;
	std::vector<Steinberg::Vst::ParamID> dropped;
	size_t droppedCount = 0;
	std::atomic<Steinberg::uint32> references {0};
};

}  // namespace skinthunder::vst3host
