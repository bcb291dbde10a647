/*
 * Keeps attributes in a map keyed by name, each entry tagged with the type it was set as. A set
 * replaces whatever the name held, whatever its type, and a get goes through find, which matches
 * name and type together. WrapperMessage pairs an id string with one attribute list that its
 * constructor makes and that it keeps for its whole life.
 */
#include "platform/vst3/wrapper/WrapperMessage.h"

#include <algorithm>
#include <cstring>

namespace Steinberg
{
namespace Vst
{

const WrapperAttributeList::Value* WrapperAttributeList::find(AttrID id, Type type) const
{
    // A null id matches nothing; the set methods reject it with kInvalidArgument before a map key
    // would be built from it.
    if (!id)
        return nullptr;
    const auto it = values.find(id);
    // A name set as another type counts as absent: after setInt, getFloat on the same name answers
    // kResultFalse.
    return it != values.end() && it->second.type == type ? &it->second : nullptr;
}

tresult PLUGIN_API WrapperAttributeList::setInt(AttrID id, int64 value)
{
    if (!id)
        return kInvalidArgument;
    Value v;
    v.type = Type::Int;
    v.integer = value;
    values[id] = std::move(v);
    return kResultOk;
}

tresult PLUGIN_API WrapperAttributeList::getInt(AttrID id, int64& value)
{
    const Value* v = find(id, Type::Int);
    if (!v)
        return kResultFalse;
    value = v->integer;
    return kResultOk;
}

tresult PLUGIN_API WrapperAttributeList::setFloat(AttrID id, double value)
{
    if (!id)
        return kInvalidArgument;
    Value v;
    v.type = Type::Float;
    v.number = value;
    values[id] = std::move(v);
    return kResultOk;
}

tresult PLUGIN_API WrapperAttributeList::getFloat(AttrID id, double& value)
{
    const Value* v = find(id, Type::Float);
    if (!v)
        return kResultFalse;
    value = v->number;
    return kResultOk;
}

tresult PLUGIN_API WrapperAttributeList::setString(AttrID id, const TChar* string)
{
    if (!id || !string)
        return kInvalidArgument;
    Value v;
    v.type = Type::String;
    // Copies up to the terminator, so the caller's buffer need not outlive the call.
    for (const TChar* c = string; *c; ++c)
        v.text += static_cast<char16_t>(*c);
    values[id] = std::move(v);
    return kResultOk;
}

tresult PLUGIN_API WrapperAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes)
{
    const Value* v = find(id, Type::String);
    if (!v || !string || sizeInBytes < sizeof(TChar))
        return kResultFalse;
    // Room is counted in TChar units, less one for the terminator: 10 bytes with 2-byte TChar take
    // 4 characters, so a longer string comes back cut short.
    const size_t units = std::min<size_t>(v->text.size(), sizeInBytes / sizeof(TChar) - 1);
    for (size_t i = 0; i < units; ++i)
        string[i] = static_cast<TChar>(v->text[i]);
    string[units] = 0;
    return kResultOk;
}

tresult PLUGIN_API WrapperAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes)
{
    if (!id || (!data && sizeInBytes > 0))
        return kInvalidArgument;
    Value v;
    v.type = Type::Binary;
    // Null data is accepted only with size 0, which stores an empty vector.
    if (sizeInBytes > 0)
        v.bytes.assign(static_cast<const uint8*>(data), static_cast<const uint8*>(data) + sizeInBytes);
    values[id] = std::move(v);
    return kResultOk;
}

tresult PLUGIN_API WrapperAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes)
{
    const Value* v = find(id, Type::Binary);
    if (!v)
        return kResultFalse;
    data = v->bytes.data();
    sizeInBytes = static_cast<uint32>(v->bytes.size());
    return kResultOk;
}

WrapperMessage::WrapperMessage() : attributes(owned(new WrapperAttributeList)) {}

FIDString PLUGIN_API WrapperMessage::getMessageID()
{
    // A message never given an id, or given null, answers null rather than an empty string.
    return hasId ? id.c_str() : nullptr;
}

void PLUGIN_API WrapperMessage::setMessageID(FIDString newId)
{
    hasId = newId != nullptr;
    id = newId ? newId : "";
}

}  // namespace Vst
}  // namespace Steinberg
