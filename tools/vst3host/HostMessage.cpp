/*
 * Stores attributes in a map keyed by the id string, each value tagged with the type it was set
 * with, and gives both Message and AttributeList a reference count that deletes the object at
 * zero. A Message owns the creation reference of its list and gives it back in its destructor. The
 * public get and set calls all pass through find, store and fetch, so lookup and type rules are
 * kept in one place.
 */
#include "tools/vst3host/HostMessage.h"

#include "tools/vst3host/FUnknownHelpers.h"

#include <algorithm>
#include <cstring>

namespace skinthunder::vst3host {

using namespace Steinberg;

//--- AttributeList -------------------------------------------------------

const AttributeList::Value* AttributeList::find (AttrID id, Type type) const
{
	// A null id is never looked up, so every get for it answers kResultFalse.
	if (!id)
		return nullptr;
	auto it = values.find (id);
	// A type mismatch counts as absent: after setInt under "x", getFloat under "x" answers
	// kResultFalse.
	if (it == values.end () || it->second.type != type)
		return nullptr;
	return &it->second;
}

template <typename T>
tresult AttributeList::store (AttrID id, Type type, T Value::*member, T value)
{
	if (!id)
		return kInvalidArgument;
	Value v;
	v.type = type;
	v.*member = std::move (value);
	// The whole Value is replaced, so a set under an existing id drops the old type and payload;
	// for binary this frees the vector that an earlier getBinary pointed into.
	values[id] = std::move (v);
	return kResultOk;
}

template <typename T>
tresult AttributeList::fetch (AttrID id, Type type, T Value::*member, T& out) const
{
	const Value* v = find (id, type);
	if (!v)
		return kResultFalse;
	out = v->*member;
	return kResultOk;
}

tresult PLUGIN_API AttributeList::setInt (AttrID id, int64 value)
{
	return store (id, Type::Int, &Value::intValue, value);
}

tresult PLUGIN_API AttributeList::getInt (AttrID id, int64& value)
{
	return fetch (id, Type::Int, &Value::intValue, value);
}

tresult PLUGIN_API AttributeList::setFloat (AttrID id, double value)
{
	return store (id, Type::Float, &Value::floatValue, value);
}

tresult PLUGIN_API AttributeList::getFloat (AttrID id, double& value)
{
	return fetch (id, Type::Float, &Value::floatValue, value);
}

tresult PLUGIN_API AttributeList::setString (AttrID id, const Vst::TChar* string)
{
	if (!string)
		return kInvalidArgument;
	// Copies up to the first zero character, reading the TChar array as char16_t.
	return store (id, Type::String, &Value::text, std::u16string (reinterpret_cast<const char16_t*> (string)));
}

tresult PLUGIN_API AttributeList::getString (AttrID id, Vst::TChar* string, uint32 sizeInBytes)
{
	// The lookup comes before the argument check, so a missing attribute answers kResultFalse even
	// for a null buffer.
	const Value* v = find (id, Type::String);
	if (!v)
		return kResultFalse;
	// Capacity counts characters: 10 bytes give 5, so at most 4 are copied plus the terminator; 1
	// byte gives 0 and answers kInvalidArgument.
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
	// Null data with size 0 is accepted and stores an empty payload.
	if (!data && sizeInBytes > 0)
		return kInvalidArgument;
	const char* bytes = static_cast<const char*> (data);
	return store (id, Type::Binary, &Value::bytes, std::vector<char> (bytes, bytes + sizeInBytes));
}

tresult PLUGIN_API AttributeList::getBinary (AttrID id, const void*& data, uint32& sizeInBytes)
{
	const Value* v = find (id, Type::Binary);
	if (!v)
	{
		// On a miss `data` is left unchanged and only the size is cleared.
		sizeInBytes = 0;
		return kResultFalse;
	}
	// Points into the list's own vector; no copy is made for the caller.
	data = v->bytes.data ();
	sizeInBytes = static_cast<uint32> (v->bytes.size ());
	return kResultOk;
}

tresult PLUGIN_API AttributeList::queryInterface (const TUID iid, void** obj)
{
	return queryOneInterface<Vst::IAttributeList> (this, iid, obj);
}

uint32 PLUGIN_API AttributeList::addRef ()
{
	return ++references;
}

uint32 PLUGIN_API AttributeList::release ()
{
	// At zero the object is deleted inside this call, so nothing may touch it afterwards.
	return dropReference (references, [this] { delete this; });
}

//--- Message -------------------------------------------------------------

Message::Message () : attributes (new AttributeList)
{
}

Message::~Message ()
{
	// Gives back the list's creation reference; a plug-in that took its own reference on the list
	// keeps it alive after the message is gone.
	attributes->release ();
}

FIDString PLUGIN_API Message::getMessageID ()
{
	// A null id and an empty id stay distinct: setMessageID("") answers "", setMessageID(nullptr)
	// answers nullptr.
	return hasId ? id.c_str () : nullptr;
}

void PLUGIN_API Message::setMessageID (FIDString newId)
{
	hasId = newId != nullptr;
	id = newId ? newId : "";
}

Vst::IAttributeList* PLUGIN_API Message::getAttributes ()
{
	// No reference is taken; the pointer is valid while the message lives unless the caller adds
	// its own.
	return attributes;
}

tresult PLUGIN_API Message::queryInterface (const TUID iid, void** obj)
{
	return queryOneInterface<Vst::IMessage> (this, iid, obj);
}

uint32 PLUGIN_API Message::addRef ()
{
	return ++references;
}

uint32 PLUGIN_API Message::release ()
{
	return dropReference (references, [this] { delete this; });
}

}  // namespace skinthunder::vst3host
