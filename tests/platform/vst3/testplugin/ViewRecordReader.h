#pragma once

// Reads what the test plug-in's editor view recorded out of its controller's state (layout in
// TestPluginIds.h), for tests that drive the view through a host.

#include "tools/vst3host/PluginInstance.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace skinthunder::testplugin {

struct RecordedInput
{
	long long clicks = -1;
	std::string typed;
};

inline RecordedInput readRecordedInput (vst3host::PluginInstance& instance)
{
	std::vector<char> state;
	RecordedInput record;
	if (!instance.getControllerState (state))
		return record;
	const auto read = [&state] (size_t offset, auto& value) {
		if (offset + sizeof (value) > state.size ())
			return false;
		std::memcpy (&value, state.data () + offset, sizeof (value));
		return true;
	};
	int32_t resourcesLength = 0;
	int64_t clicks = 0;
	int32_t typedLength = 0;
	if (!read (32, resourcesLength))
		return record;
	const size_t afterResources = 36 + static_cast<size_t> (resourcesLength);
	if (!read (afterResources, clicks) || !read (afterResources + 8, typedLength) ||
	    afterResources + 12 + static_cast<size_t> (typedLength) > state.size ())
		return record;
	record.clicks = clicks;
	record.typed.assign (state.data () + afterResources + 12, static_cast<size_t> (typedLength));
	return record;
}

}  // namespace skinthunder::testplugin
