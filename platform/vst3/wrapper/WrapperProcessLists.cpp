/*
 * Provides the event list, parameter value queues and parameter change list handed to a processor
 * for a block, all with storage fixed at construction. Adding never grows that storage: a full
 * list answers kResultFalse or null and the item is dropped. Each queue keeps its points sorted by
 * sample offset, one point per offset. WrapperParameterChanges hands out its queues in order of
 * first use, one per parameter id, calling reset with the new id on each queue it appends.
 */
#include "platform/vst3/wrapper/WrapperProcessLists.h"

#include <algorithm>

namespace Steinberg
{
namespace Vst
{

//--- WrapperEventList ---------------------------------------------------------------------

WrapperEventList::WrapperEventList(int32 capacity) : events(static_cast<size_t>(std::max(capacity, 1))) {}

tresult PLUGIN_API WrapperEventList::getEvent(int32 index, Event& e)
{
    // Only the first count slots are readable; slots past them may still hold older events.
    if (index < 0 || index >= count)
        return kInvalidArgument;
    e = events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API WrapperEventList::addEvent(Event& e)
{
    // Capacity is at least 1, from the constructor.
    if (count >= capacity())
        return kResultFalse;
    events[static_cast<size_t>(count++)] = e;
    return kResultOk;
}

tresult PLUGIN_API WrapperEventList::queryInterface(const TUID iid, void** obj)
{
    // Only FUnknown and IEventList are answered, both with the same pointer; any other id gets
    // null and kNoInterface.
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IEventList)
    QUERY_INTERFACE(iid, obj, IEventList::iid, IEventList)
    *obj = nullptr;
    return kNoInterface;
}

//--- WrapperParamValueQueue ---------------------------------------------------------------

tresult PLUGIN_API WrapperParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;
    sampleOffset = points[index].offset;
    value = points[index].value;
    return kResultOk;
}

tresult PLUGIN_API WrapperParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Linear scan for the first point at or after sampleOffset: with points at 0 and 5, adding at
    // 3 gives slot 1, and the point at 5 moves to slot 2.
    int32 slot = 0;
    while (slot < count && points[slot].offset < sampleOffset)
        ++slot;
    // A second point at the same offset overwrites the first one's value instead of adding a
    // point, so it needs no room.
    if (slot < count && points[slot].offset == sampleOffset)
    {
        points[slot].value = value;
        index = slot;
        return kResultOk;
    }
    // Only a new offset needs room; when the queue is full the point is dropped and index is left
    // as it was.
    if (count >= kPointCapacity)
        return kResultFalse;
    // Shifts later points up one, starting from the end, so the order by offset holds.
    for (int32 k = count; k > slot; --k)
        points[k] = points[k - 1];
    points[slot] = {sampleOffset, value};
    ++count;
    index = slot;
    return kResultOk;
}

tresult PLUGIN_API WrapperParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParamValueQueue)
    QUERY_INTERFACE(iid, obj, IParamValueQueue::iid, IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

//--- WrapperParameterChanges --------------------------------------------------------------

WrapperParameterChanges::WrapperParameterChanges(int32 queueCapacity)
    : queues(static_cast<size_t>(std::max(queueCapacity, 1)))
{
}

IParamValueQueue* PLUGIN_API WrapperParameterChanges::getParameterData(int32 index)
{
    // Only the first used queues are readable; any other index gets null.
    return index >= 0 && index < used ? &queues[static_cast<size_t>(index)] : nullptr;
}

WrapperParamValueQueue* WrapperParameterChanges::appendQueue(ParamID id)
{
    // When every queue is in use, null is returned and the new parameter's changes have nowhere to
    // go.
    if (used >= static_cast<int32>(queues.size()))
        return nullptr;
    WrapperParamValueQueue& queue = queues[static_cast<size_t>(used++)];
    queue.reset(id);
    return &queue;
}

IParamValueQueue* PLUGIN_API WrapperParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // A linear search by id keeps one queue per parameter; asking again for the same id returns
    // its existing queue and index.
    for (int32 i = 0; i < used; ++i)
    {
        if (queues[static_cast<size_t>(i)].getParameterId() == id)
        {
            index = i;
            return &queues[static_cast<size_t>(i)];
        }
    }
    // A new queue takes the next unused slot, so its index is the current used count.
    index = used;
    return appendQueue(id);
}

tresult PLUGIN_API WrapperParameterChanges::queryInterface(const TUID iid, void** obj)
{
    // Answers only FUnknown and IParameterChanges, with the same pointer; other ids get null and
    // kNoInterface.
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParameterChanges)
    QUERY_INTERFACE(iid, obj, IParameterChanges::iid, IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace Vst
}  // namespace Steinberg
