/*
 * Records a controller's begin, perform and end edits and its restart requests in call order for
 * later inspection. Each performed value goes on to the sink unless its id is in the dropped list.
 * Every call answers kResultOk.
 */
#include "tools/vst3host/ComponentHandler.h"

#include "tools/vst3host/FUnknownHelpers.h"

#include <algorithm>

namespace skinthunder::vst3host {

using namespace Steinberg;

void ComponentHandler::clear ()
{
	// Only the two logs are reset; the dropped ids, their count and the sink all stay.
	editLog.clear ();
	restarts.clear ();
}

tresult PLUGIN_API ComponentHandler::beginEdit (Vst::ParamID id)
{
	editLog.push_back ({Edit::Kind::Begin, id, 0.0});
	return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
	editLog.push_back ({Edit::Kind::Perform, id, value});
	// A dropped edit has already been logged above; here it is only counted and kept from the
	// sink.
	if (std::find (dropped.begin (), dropped.end (), id) != dropped.end ())
	{
		++droppedCount;
		return kResultOk;
	}
	if (performSink)
		performSink (id, value);
	return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit (Vst::ParamID id)
{
	editLog.push_back ({Edit::Kind::End, id, 0.0});
	return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent (int32 flags)
{
	restarts.push_back (flags);
	return kResultOk;
}

tresult PLUGIN_API ComponentHandler::queryInterface (const TUID iid, void** obj)
{
	return queryOneInterface<Vst::IComponentHandler> (this, iid, obj);
}

}  // namespace skinthunder::vst3host
