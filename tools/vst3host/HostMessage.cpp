#include "tools/vst3host/HostMessage.h"

#include <algorithm>
#include <cstring>

namespace skinthunder::vst3host {

using namespace Steinberg;

//--- AttributeList -------------------------------------------------------

const AttributeList::Value* AttributeList::find (AttrID id, Type type) const
{
	if (!id)
		return nullptr;
	auto it = values.find (id);
	if (it == values.end () || it->second.type != type)
		return nullptr;
	return &it->second;
}

tresult PLUGIN_API AttributeList::setInt (AttrID id, int64 value)
{
	if (!id)
		return kInvalidArgument;
	Value v;
	v.type = Type::Int;
	v.intValue = value;
	values[id] = std::move (v);
	return kResultOk;
}

tresult PLUGIN_API AttributeList::getInt (AttrID id, int64& value)
{
	const Value* v = find (id, Type::Int);
	if (!v)
		return kResultFalse;
	value = v->intValue;
	return kResultOk;
}

tresult PLUGIN_API AttributeList::setFloat (AttrID id, double value)
{
	if (!id)
		return kInvalidArgument;
	Value v;
	v.type = Type::Float;
	v.floatValue = value;
	values[id] = std::move (v);
	return kResultOk;
}

tresult PLUGIN_API AttributeList::getFloat (AttrID id, double& value)
{
	const Value* v = find (id, Type::Float);
	if (!v)
		return kResultFalse;
	value = v->floatValue;
	return kResultOk;
}

tresult PLUGIN_API AttributeList::setString (AttrID id, const Vst::TChar* string)
{
	if (!id || !string)
		return kInvalidArgument;
	Value v;
	v.type = Type::String;
	v.text = reinterpret_cast<const char16_t*> (string);
	values[id] = std::move (v);
	return kResultOk;
}

tresult PLUGIN_API AttributeList::getString (AttrID id, Vst::TChar* string, uint32 sizeInBytes)
{
	const Value* v = find (id, Type::String);
	if (!v)
		return kResultFalse;
	const uint32 capacity = sizeInBytes / sizeof (Vst::TChar);
	if (!string || capacity == 0)
		return kInvalidArgument;
	const size_t count = std::min<size_t> (v->text.size (), capacity - 1);
	std::memcpy (string, v->text.data (), count * sizeof (Vst::TChar));
	string[count] = 0;
	return kResultOk;
}

tresult PLUGIN_API AttributeList::setBinary (AttrID id, const void* data, uint32 sizeInBytes)
{
	if (!id || (!data && sizeInBytes > 0))
		return kInvalidArgument;
	Value v;
	v.type = Type::Binary;
	const char* bytes = static_cast<const char*> (data);
	v.bytes.assign (bytes, bytes + sizeInBytes);
	values[id] = std::move (v);
	return kResultOk;
}

tresult PLUGIN_API AttributeList::getBinary (AttrID id, const void*& data, uint32& sizeInBytes)
{
	const Value* v = find (id, Type::Binary);
	if (!v)
	{
		sizeInBytes = 0;
		return kResultFalse;
	}
	data = v->bytes.data ();
	sizeInBytes = static_cast<uint32> (v->bytes.size ());
	return kResultOk;
}

tresult PLUGIN_API AttributeList::queryInterface (const TUID iid, void** obj)
{
	if (!obj)
		return kInvalidArgument;
	if (FUnknownPrivate::iidEqual (iid, Vst::IAttributeList::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
	{
		addRef ();
		*obj = static_cast<Vst::IAttributeList*> (this);
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

uint32 PLUGIN_API AttributeList::addRef ()
{
	return ++references;
}

uint32 PLUGIN_API AttributeList::release ()
{
	const uint32 remaining = --references;
	if (remaining == 0)
		delete this;
	return remaining;
}

//--- Message -------------------------------------------------------------

Message::Message () : attributes (new AttributeList)
{
}

Message::~Message ()
{
	attributes->release ();
}

FIDString PLUGIN_API Message::getMessageID ()
{
	return hasId ? id.c_str () : nullptr;
}

void PLUGIN_API Message::setMessageID (FIDString newId)
{
	hasId = newId != nullptr;
	id = newId ? newId : "";
}

Vst::IAttributeList* PLUGIN_API Message::getAttributes ()
{
	return attributes;
}

tresult PLUGIN_API Message::queryInterface (const TUID iid, void** obj)
{
	if (!obj)
		return kInvalidArgument;
	if (FUnknownPrivate::iidEqual (iid, Vst::IMessage::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
	{
		addRef ();
		*obj = static_cast<Vst::IMessage*> (this);
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

uint32 PLUGIN_API Message::addRef ()
{
	return ++references;
}

uint32 PLUGIN_API Message::release ()
{
	const uint32 remaining = --references;
	if (remaining == 0)
		delete this;
	return remaining;
}

}  // namespace skinthunder::vst3host
