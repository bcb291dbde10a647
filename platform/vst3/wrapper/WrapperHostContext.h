#pragma once

// The host context a wrapped processor and controller are initialised with: the host's name
// (taken from the VST2 or AAX host), the messages and attribute lists they create to talk to
// each other, and the module's shared run loop (`Linux::IRunLoop` is answered with it).

#include "platform/vst3/wrapper/WrapperRunLoop.h"

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <string>

namespace Steinberg
{
namespace Vst
{

class WrapperHostContext final : public FObject, public IHostApplication
{
public:
    /** `hostName` in UTF-8; an empty name answers "VST3 wrapper". */
    explicit WrapperHostContext(const std::string& hostName);

    WrapperRunLoop* runLoop() const { return loop; }
    /** Replaces the name (UTF-8; empty: "VST3 wrapper"). */
    void setName(const std::string& hostName);

    //--- IHostApplication
    tresult PLUGIN_API getName(String128 name) SMTG_OVERRIDE;
    /** IMessage and IAttributeList (WrapperMessage.h); nothing else. */
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return FObject::addRef(); }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return FObject::release(); }
    OBJ_METHODS(WrapperHostContext, FObject)

private:
    std::u16string name;
    IPtr<WrapperRunLoop> loop;
};

}  // namespace Vst
}  // namespace Steinberg
