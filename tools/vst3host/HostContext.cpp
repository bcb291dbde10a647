/*
 * Implements the host context that plug-ins talk to: its name taken from the options, new messages
 * and attribute lists made on request, the list of plug-in interfaces the host can work with, and
 * the host's run loop when the options allow it. References taken by plug-ins are only counted
 * here, so nothing in this file ever deletes the context.
 */
#include "tools/vst3host/HostContext.h"

#include "tools/vst3host/FUnknownHelpers.h"
#include "tools/vst3host/HostMessage.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace skinthunder::vst3host {

using namespace Steinberg;

HostContext::HostContext () : HostContext (Options ())
{
}

HostContext::HostContext (Options options) : settings (std::move (options))
{
}

IPtr<Vst::IMessage> HostContext::createMessage (const char* id)
{
	// A new Message already holds one reference; `owned` adopts it without adding another, so the
	// IPtr's final release deletes the message.
	IPtr<Vst::IMessage> message = owned (static_cast<Vst::IMessage*> (new Message));
	message->setMessageID (id);
	return message;
}

tresult PLUGIN_API HostContext::getName (Vst::String128 name)
{
	if (!name)
		return kInvalidArgument;
	// The name is ASCII; String128 holds 127 characters and the terminator.
	size_t i = 0;
	// The limit keeps the terminator at index 127 at most: a 200-character name gives 127
	// characters and name[127] = 0. The cast through unsigned char stops bytes above 0x7F from
	// sign-extending.
	for (; i < settings.name.size () && i < 127; ++i)
		name[i] = static_cast<Vst::TChar> (static_cast<unsigned char> (settings.name[i]));
	name[i] = 0;
	return kResultOk;
}

tresult PLUGIN_API HostContext::createInstance (TUID cid, TUID iid, void** obj)
{
	if (!obj)
		return kInvalidArgument;
	*obj = nullptr;
	const FUID classId = FUID::fromTUID (cid);
	const FUID interfaceId = FUID::fromTUID (iid);
	// Both ids must name IMessage, so a request for FUnknown of the message class answers
	// kResultFalse. The caller receives the message's single reference. Only messages made here
	// are counted; createMessage does not add to the count.
	if (classId == Vst::IMessage::iid && interfaceId == Vst::IMessage::iid)
	{
		*obj = static_cast<Vst::IMessage*> (new Message);
		messages.fetch_add (1, std::memory_order_relaxed);
		return kResultOk;
	}
	if (classId == Vst::IAttributeList::iid && interfaceId == Vst::IAttributeList::iid)
	{
		*obj = static_cast<Vst::IAttributeList*> (new AttributeList);
		return kResultOk;
	}
	return kResultFalse;
}

tresult PLUGIN_API HostContext::isPlugInterfaceSupported (const TUID iid)
{
	static const FUID supported[] = {
		Vst::IComponent::iid,        Vst::IAudioProcessor::iid, Vst::IEditController::iid,
		Vst::IConnectionPoint::iid,  Vst::IProcessContextRequirements::iid,
	};
	const FUID wanted = FUID::fromTUID (iid);
	for (const FUID& id : supported)
	{
		if (id == wanted)
			return kResultTrue;
	}
	return kResultFalse;
}

tresult PLUGIN_API HostContext::queryInterface (const TUID iid, void** obj)
{
	if (!obj)
		return kInvalidArgument;
	// IPlugInterfaceSupport is offered with asUnknown false, so a query for FUnknown always yields
	// the IHostApplication pointer, the same one unknown() returns.
	if (offerInterface<Vst::IHostApplication> (this, iid, obj) ||
	    offerInterface<Vst::IPlugInterfaceSupport> (this, iid, obj, false))
		return kResultOk;
	// The run loop answers for itself, so the reference the caller gets is counted on the loop,
	// not on this context.
	if (settings.offerRunLoop && FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
		return loop.queryInterface (iid, obj);
	*obj = nullptr;
	return kNoInterface;
}

}  // namespace skinthunder::vst3host
