#pragma once

// The event lists and parameter-change queues a wrapper hands its processor with each block:
// fixed capacity, all storage made up front, so filling, reading and clearing them on the audio
// thread never allocates. Owned by the wrapper: the references a processor takes are counted
// nowhere and never delete them.

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace Steinberg
{
namespace Vst
{

class WrapperEventList final : public IEventList
{
public:
    explicit WrapperEventList(int32 capacity);

    void clear() { count = 0; }
    int32 size() const { return count; }
    int32 capacity() const { return static_cast<int32>(events.size()); }
    /** The event at `index` for the wrapper's own use; index must be below the count. */
    const Event& at(int32 index) const { return events[static_cast<size_t>(index)]; }
    Event& at(int32 index) { return events[static_cast<size_t>(index)]; }

    //--- IEventList
    int32 PLUGIN_API getEventCount() SMTG_OVERRIDE { return count; }
    tresult PLUGIN_API getEvent(int32 index, Event& e) SMTG_OVERRIDE;
    /** kResultFalse when the list is full. */
    tresult PLUGIN_API addEvent(Event& e) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    std::vector<Event> events;
    int32 count = 0;
};

class WrapperParamValueQueue final : public IParamValueQueue
{
public:
    static constexpr int32 kPointCapacity = 16;

    void reset(ParamID id)
    {
        parameterId = id;
        count = 0;
    }

    //--- IParamValueQueue
    ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return parameterId; }
    int32 PLUGIN_API getPointCount() SMTG_OVERRIDE { return count; }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) SMTG_OVERRIDE;
    /** Points stay in offset order; a point at an offset already present replaces its value;
     *  kResultFalse when the queue is full. */
    tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    struct Point
    {
        int32 offset;
        ParamValue value;
    };
    ParamID parameterId = 0;
    Point points[kPointCapacity] = {};
    int32 count = 0;
};

class WrapperParameterChanges final : public IParameterChanges
{
public:
    explicit WrapperParameterChanges(int32 queueCapacity);

    void clear() { used = 0; }
    /** A fresh queue for `id` without looking for one it may have already (for callers that add
     *  each id once per block); null when every queue is in use. */
    WrapperParamValueQueue* appendQueue(ParamID id);

    //--- IParameterChanges
    int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE { return used; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) SMTG_OVERRIDE;
    /** The queue of `id`, a new one when it has none yet; null when every queue is in use. */
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    std::vector<WrapperParamValueQueue> queues;
    int32 used = 0;
};

}  // namespace Vst
}  // namespace Steinberg
