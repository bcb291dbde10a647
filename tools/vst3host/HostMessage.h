#pragma once

#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace skinthunder::vst3host {

// The attribute list of host messages. Every set copies its data (binary payloads included);
// a get answers kResultOk only for an attribute of that name and type. Pointers handed out by
// getBinary stay valid until that attribute is set again or the list is destroyed.
class AttributeList final : public Steinberg::Vst::IAttributeList
{
public:
	AttributeList () = default;

	//--- IAttributeList
	Steinberg::tresult PLUGIN_API setInt (AttrID id, Steinberg::int64 value) override;
	Steinberg::tresult PLUGIN_API getInt (AttrID id, Steinberg::int64& value) override;
	Steinberg::tresult PLUGIN_API setFloat (AttrID id, double value) override;
	Steinberg::tresult PLUGIN_API getFloat (AttrID id, double& value) override;
	Steinberg::tresult PLUGIN_API setString (AttrID id, const Steinberg::Vst::TChar* string) override;
	/** Copies at most sizeInBytes bytes, always NUL-terminated. */
	Steinberg::tresult PLUGIN_API getString (AttrID id, Steinberg::Vst::TChar* string,
	                                         Steinberg::uint32 sizeInBytes) override;
	Steinberg::tresult PLUGIN_API setBinary (AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override;
	Steinberg::tresult PLUGIN_API getBinary (AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override;

	//--- FUnknown (deleted with its last reference)
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override;
	Steinberg::uint32 PLUGIN_API release () override;

private:
	enum class Type { Int, Float, String, Binary };
	struct Value
	{
		Type type = Type::Int;
		Steinberg::int64 intValue = 0;
		double floatValue = 0.0;
		std::u16string text;
		std::vector<char> bytes;
	};

	const Value* find (AttrID id, Type type) const;
	/** Stores `value` in `member` of a new attribute of `type` under `id`. */
	template <typename T>
	Steinberg::tresult store (AttrID id, Type type, T Value::*member, T value);
	/** Copies `member` of the attribute of `type` under `id` to `out`. */
	template <typename T>
	Steinberg::tresult fetch (AttrID id, Type type, T Value::*member, T& out) const;

	std::map<std::string, Value> values;
	std::atomic<Steinberg::uint32> references {1};
};

// A host message: an identifier and an attribute list. Created with one reference.
class Message final : public Steinberg::Vst::IMessage
{
public:
	Message ();

	//--- IMessage
	Steinberg::FIDString PLUGIN_API getMessageID () override;
	void PLUGIN_API setMessageID (Steinberg::FIDString id) override;
	Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes () override;

	//--- FUnknown (deleted with its last reference)
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override;
	Steinberg::uint32 PLUGIN_API release () override;

private:
	~Message ();

	std::string id;
	bool hasId = false;
	AttributeList* attributes;
	std::atomic<Steinberg::uint32> references {1};
};

}  // namespace skinthunder::vst3host
