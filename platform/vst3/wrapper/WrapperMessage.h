#pragma once

// The messages a wrapped processor and controller create through the wrapper's host context to
// talk to each other: an id and an attribute list. Every set copies its data; a get answers
// kResultOk only for an attribute of that name and type. Data handed out by getBinary stays
// valid until that attribute is set again or the message goes. Empty binary payloads are
// ordinary attributes.

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <map>
#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{

class WrapperAttributeList final : public FObject, public IAttributeList
{
public:
    tresult PLUGIN_API setInt(AttrID id, int64 value) SMTG_OVERRIDE;
    tresult PLUGIN_API getInt(AttrID id, int64& value) SMTG_OVERRIDE;
    tresult PLUGIN_API setFloat(AttrID id, double value) SMTG_OVERRIDE;
    tresult PLUGIN_API getFloat(AttrID id, double& value) SMTG_OVERRIDE;
    tresult PLUGIN_API setString(AttrID id, const TChar* string) SMTG_OVERRIDE;
    /** Copies at most sizeInBytes bytes, always zero-terminated. */
    tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 sizeInBytes) SMTG_OVERRIDE;
    tresult PLUGIN_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) SMTG_OVERRIDE;
    tresult PLUGIN_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) SMTG_OVERRIDE;

    OBJ_METHODS(WrapperAttributeList, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IAttributeList)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    enum class Type
    {
        Int,
        Float,
        String,
        Binary
    };
    struct Value
    {
        Type type = Type::Int;
        int64 integer = 0;
        double number = 0.0;
        std::u16string text;
        std::vector<uint8> bytes;
    };
    const Value* find(AttrID id, Type type) const;

    std::map<std::string, Value> values;
};

class WrapperMessage final : public FObject, public IMessage
{
public:
    WrapperMessage();

    FIDString PLUGIN_API getMessageID() SMTG_OVERRIDE;
    void PLUGIN_API setMessageID(FIDString id) SMTG_OVERRIDE;
    IAttributeList* PLUGIN_API getAttributes() SMTG_OVERRIDE { return attributes; }

    OBJ_METHODS(WrapperMessage, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IMessage)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::string id;
    bool hasId = false;
    IPtr<WrapperAttributeList> attributes;
};

}  // namespace Vst
}  // namespace Steinberg
