#pragma once

// The FUnknown side of the host's own objects: answering queryInterface, and dropping a
// reference on objects that delete themselves with their last one.

#include "pluginterfaces/base/funknown.h"

#include <atomic>

namespace skinthunder::vst3host {

/** When `iid` names `Interface` (or FUnknown, if `asUnknown`), hands out `self` as that
 *  interface with a reference taken and answers true; otherwise leaves `obj` alone. */
template <typename Interface, typename Object>
bool offerInterface (Object* self, const Steinberg::TUID iid, void** obj, bool asUnknown = true)
{
	if (!Steinberg::FUnknownPrivate::iidEqual (iid, Interface::iid) &&
	    !(asUnknown && Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid)))
		return false;
	Interface* answer = self;
	answer->addRef ();
	*obj = answer;
	return true;
}

/** queryInterface of an object that answers one interface (and FUnknown). */
template <typename Interface, typename Object>
Steinberg::tresult queryOneInterface (Object* self, const Steinberg::TUID iid, void** obj)
{
	if (!obj)
		return Steinberg::kInvalidArgument;
	if (offerInterface<Interface> (self, iid, obj))
		return Steinberg::kResultOk;
	*obj = nullptr;
	return Steinberg::kNoInterface;
}

/** Drops one of `references` and calls `destroy` when that was the last; answers how many
 *  are left. */
template <typename Destroy>
Steinberg::uint32 dropReference (std::atomic<Steinberg::uint32>& references, Destroy destroy)
{
	const Steinberg::uint32 remaining = --references;
	if (remaining == 0)
		destroy ();
	return remaining;
}

}  // namespace skinthunder::vst3host
