#pragma once

// The host's parameter-change queues and event lists for `process`: fixed capacity, all storage
// made up front, so filling, reading and clearing them never allocates. Host-owned: references
// that plug-ins take are counted and never delete them.

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace skinthunder::vst3host {

class ParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
	explicit ParamValueQueue (Steinberg::int32 capacity = 64);

	void reset (Steinberg::Vst::ParamID id);

	//--- IParamValueQueue
	Steinberg::Vst::ParamID PLUGIN_API getParameterId () override { return parameterId; }
	Steinberg::int32 PLUGIN_API getPointCount () override { return count; }
	Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
	                                        Steinberg::Vst::ParamValue& value) override;
	/** Keeps points ordered by offset; a point at an offset already present replaces its value.
	 *  kResultFalse when the queue is full. */
	Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
	                                        Steinberg::int32& index) override;

	//--- FUnknown
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }

private:
	struct Point
	{
		Steinberg::int32 offset;
		Steinberg::Vst::ParamValue value;
	};

	Steinberg::Vst::ParamID parameterId = 0;
	std::vector<Point> points;
	Steinberg::int32 count = 0;
};

class ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
	explicit ParameterChanges (Steinberg::int32 queueCapacity = 128, Steinberg::int32 pointCapacity = 64);

	/** Adds one point for a parameter (the helper hosts use for edits and automation). */
	bool addChange (Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
	void clear () { used = 0; }

	//--- IParameterChanges
	Steinberg::int32 PLUGIN_API getParameterCount () override { return used; }
	Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
	/** The queue of `id` (a new one when it has none yet); null when every queue is in use. */
	Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
	                                                               Steinberg::int32& index) override;

	//--- FUnknown
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }

private:
	std::vector<ParamValueQueue> queues;
	Steinberg::int32 used = 0;
};

class EventList final : public Steinberg::Vst::IEventList
{
public:
	explicit EventList (Steinberg::int32 capacity = 1024);

	void clear () { count = 0; }
	bool addNoteOn (Steinberg::int32 sampleOffset, Steinberg::int16 pitch, float velocity,
	                Steinberg::int16 channel = 0, Steinberg::int32 noteId = -1);
	bool addNoteOff (Steinberg::int32 sampleOffset, Steinberg::int16 pitch, float velocity = 0.0f,
	                 Steinberg::int16 channel = 0, Steinberg::int32 noteId = -1);

	//--- IEventList
	Steinberg::int32 PLUGIN_API getEventCount () override { return count; }
	Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;
	/** kResultFalse when the list is full. */
	Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override;

	//--- FUnknown
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }

private:
	std::vector<Steinberg::Vst::Event> events;
	Steinberg::int32 count = 0;
};

}  // namespace skinthunder::vst3host
