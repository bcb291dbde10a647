/*
 * Implements the VST3 parameter-change and event-list interfaces that the host hands to `process`,
 * with fixed capacity. Each container sizes its storage in the constructor, with at least one
 * slot, and afterwards only reuses it. Adding during a block never allocates, and an add fails
 * instead of growing once the storage is full. `ParameterChanges` hands out one `ParamValueQueue`
 * per parameter in the order parameters are first added, and `EventList` keeps events in the order
 * they are added.
 */
#include "tools/vst3host/ProcessQueues.h"

#include "tools/vst3host/FUnknownHelpers.h"

namespace skinthunder::vst3host {

using namespace Steinberg;

//--- ParamValueQueue -----------------------------------------------------

ParamValueQueue::ParamValueQueue (int32 capacity) : points (static_cast<size_t> (capacity > 0 ? capacity : 1))
{
}

// The point storage is kept; only the id and the number of points in use change.
void ParamValueQueue::reset (Vst::ParamID id)
{
	parameterId = id;
	count = 0;
}

tresult PLUGIN_API ParamValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
	if (index < 0 || index >= count)
		return kInvalidArgument;
	sampleOffset = points[static_cast<size_t> (index)].offset;
	value = points[static_cast<size_t> (index)].value;
	return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
	// Points stay sorted by offset. A point at an existing offset replaces that value, and any
	// other point goes before the first later one, shifting the rest up. For example, adding
	// offsets 0, 64 and then 32 gives 0, 32, 64, with index 1 for the new point.
	int32 position = count;
	for (int32 i = 0; i < count; ++i)
	{
		Point& point = points[static_cast<size_t> (i)];
		if (point.offset == sampleOffset)
		{
			point.value = value;
			index = i;
			return kResultOk;
		}
		if (point.offset > sampleOffset)
		{
			position = i;
			break;
		}
	}
	// The capacity check comes after the search, so replacing a value still works in a full queue.
	if (count >= static_cast<int32> (points.size ()))
		return kResultFalse;
	for (int32 i = count; i > position; --i)
		points[static_cast<size_t> (i)] = points[static_cast<size_t> (i - 1)];
	points[static_cast<size_t> (position)] = {sampleOffset, value};
	++count;
	index = position;
	return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface (const TUID iid, void** obj)
{
	return queryOneInterface<Vst::IParamValueQueue> (this, iid, obj);
}

//--- ParameterChanges ----------------------------------------------------

ParameterChanges::ParameterChanges (int32 queueCapacity, int32 pointCapacity)
{
	// At least one queue is always available, whatever capacity is asked for.
	const int32 queueCount = queueCapacity > 0 ? queueCapacity : 1;
	queues.reserve (static_cast<size_t> (queueCount));
	for (int32 i = 0; i < queueCount; ++i)
		queues.emplace_back (pointCapacity);
}

bool ParameterChanges::addChange (Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
	int32 index = 0;
	Vst::IParamValueQueue* queue = addParameterData (id, index);
	// Fails when every queue is taken by other parameters or when this parameter's queue is full.
	return queue && queue->addPoint (sampleOffset, value, index) == kResultOk;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
	if (index < 0 || index >= used)
		return nullptr;
	return &queues[static_cast<size_t> (index)];
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
	// Linear search by id, so each parameter has at most one queue per block.
	for (int32 i = 0; i < used; ++i)
	{
		if (queues[static_cast<size_t> (i)].getParameterId () == id)
		{
			index = i;
			return &queues[static_cast<size_t> (i)];
		}
	}
	if (used >= static_cast<int32> (queues.size ()))
		return nullptr;
	index = used++;
	// `reset` reuses the slot's point storage for the new parameter.
	queues[static_cast<size_t> (index)].reset (id);
	return &queues[static_cast<size_t> (index)];
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID iid, void** obj)
{
	return queryOneInterface<Vst::IParameterChanges> (this, iid, obj);
}

//--- EventList -----------------------------------------------------------

EventList::EventList (int32 capacity) : events (static_cast<size_t> (capacity > 0 ? capacity : 1))
{
}

namespace {

// A note-on or note-off event: `type` and the part of the event's union it fills.
template <typename Note>
Vst::Event noteEvent (uint16 type, Note Vst::Event::*part, int32 sampleOffset, int16 pitch, float velocity,
                      int16 channel, int32 noteId)
{
	// Value-initialisation zeroes the fields not set below, such as the bus index and flags.
	Vst::Event e {};
	e.type = type;
	e.sampleOffset = sampleOffset;
	// The pointer to member selects the `noteOn` or `noteOff` part of the union; both have the
	// four fields set here.
	Note& note = e.*part;
	note.channel = channel;
	note.pitch = pitch;
	note.velocity = velocity;
	note.noteId = noteId;
	return e;
}

}  // namespace

bool EventList::addNoteOn (int32 sampleOffset, int16 pitch, float velocity, int16 channel, int32 noteId)
{
	Vst::Event e =
	    noteEvent (Vst::Event::kNoteOnEvent, &Vst::Event::noteOn, sampleOffset, pitch, velocity, channel, noteId);
	return addEvent (e) == kResultOk;
}

bool EventList::addNoteOff (int32 sampleOffset, int16 pitch, float velocity, int16 channel, int32 noteId)
{
	Vst::Event e =
	    noteEvent (Vst::Event::kNoteOffEvent, &Vst::Event::noteOff, sampleOffset, pitch, velocity, channel, noteId);
	return addEvent (e) == kResultOk;
}

tresult PLUGIN_API EventList::getEvent (int32 index, Vst::Event& e)
{
	if (index < 0 || index >= count)
		return kInvalidArgument;
	e = events[static_cast<size_t> (index)];
	return kResultOk;
}

tresult PLUGIN_API EventList::addEvent (Vst::Event& e)
{
	// A full list refuses the event, which makes `addNoteOn` and `addNoteOff` return false.
	if (count >= static_cast<int32> (events.size ()))
		return kResultFalse;
	events[static_cast<size_t> (count++)] = e;
	return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface (const TUID iid, void** obj)
{
	return queryOneInterface<Vst::IEventList> (this, iid, obj);
}

}  // namespace skinthunder::vst3host
