/*
 * Answers a wrapped plugin's host-context calls: the host name, cut to fit a String128; new
 * message and attribute-list objects for processor and controller; and the shared run loop when
 * its interface is asked for.
 */
#include "platform/vst3/wrapper/WrapperHostContext.h"

#include "platform/vst3/wrapper/WrapperText.h"

#include "platform/vst3/wrapper/WrapperMessage.h"

#include <algorithm>

namespace Steinberg
{
namespace Vst
{

// Every context holds the run loop that WrapperRunLoop::instance returns.
WrapperHostContext::WrapperHostContext(const std::string& hostName) : loop(WrapperRunLoop::instance())
{
    setName(hostName);
}

void WrapperHostContext::setName(const std::string& hostName)
{
    name = toUtf16(hostName.empty() ? std::string("VST3 wrapper") : hostName);
}

tresult PLUGIN_API WrapperHostContext::getName(String128 out)
{
    if (!out)
        return kInvalidArgument;
    // String128 holds 128 units, so at most 127 are copied to leave room for the terminator; a
    // 200-unit name arrives as its first 127.
    const size_t length = std::min<size_t>(name.size(), 127);
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<TChar>(name[i]);
    out[length] = 0;
    return kResultOk;
}

tresult PLUGIN_API WrapperHostContext::createInstance(TUID cid, TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    const FUID classId = FUID::fromTUID(cid);
    const FUID interfaceId = FUID::fromTUID(iid);
    // An object is made only when class id and interface id name the same type; any other pair
    // leaves *obj null and answers kResultFalse.
    if (classId == IMessage::iid && interfaceId == IMessage::iid)
        *obj = static_cast<IMessage*>(new WrapperMessage);
    else if (classId == IAttributeList::iid && interfaceId == IAttributeList::iid)
        *obj = static_cast<IAttributeList*>(new WrapperAttributeList);
    return *obj ? kResultOk : kResultFalse;
}

tresult PLUGIN_API WrapperHostContext::queryInterface(const TUID iid, void** obj)
{
    // The run loop is checked first, so a query for Linux::IRunLoop gets the loop object rather
    // than this context.
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        return loop->queryInterface(iid, obj);
    QUERY_INTERFACE(iid, obj, IHostApplication::iid, IHostApplication)
    return FObject::queryInterface(iid, obj);
}

}  // namespace Vst
}  // namespace Steinberg
