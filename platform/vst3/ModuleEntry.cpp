#include "platform/vst3/ModuleEntry.h"

#include "base/source/updatehandler.h"

// Plug-ins may leave these out; weak references then read as null.
bool InitModule () __attribute__ ((weak));
bool DeinitModule () __attribute__ ((weak));

namespace Steinberg {
namespace {

int entryCount = 0;
void* moduleHandle = nullptr;

// The SDK's update handler is a singleton that the SDK itself also reaches through
// `UpdateHandler::instance ()` (the unit-aware edit controller creates it, editors flush
// deferred updates through it), so the module uses that same object. Its creation reference
// belongs to the SDK's singleton registry, which frees it when the library unloads; module
// exit cancels what is pending and detaches it from FObject, so nothing is delivered through
// it between the last exit and a new entry.
void startUpdateHandler ()
{
	if (UpdateHandler* handler = UpdateHandler::instance ())
		FObject::setUpdateHandler (handler);
}

void stopUpdateHandler ()
{
	UpdateHandler* handler = UpdateHandler::instance (false);
	if (!handler)
		return;
	handler->cancelUpdates (nullptr);
	if (FObject::getUpdateHandler () == handler)
		FObject::setUpdateHandler (nullptr);
}

}  // namespace

void* getModuleHandle ()
{
	return moduleHandle;
}

}  // namespace Steinberg

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry (void* sharedLibraryHandle)
{
	using namespace Steinberg;
	if (++entryCount > 1)
		return true;
	moduleHandle = sharedLibraryHandle;
	startUpdateHandler ();
	if (InitModule && !InitModule ())
	{
		stopUpdateHandler ();
		moduleHandle = nullptr;
		entryCount = 0;
		return false;
	}
	return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit ()
{
	using namespace Steinberg;
	if (entryCount == 0)
		return false;
	if (--entryCount > 0)
		return true;
	const bool result = DeinitModule ? DeinitModule () : true;
	stopUpdateHandler ();
	moduleHandle = nullptr;
	return result;
}

SMTG_EXPORT_SYMBOL bool InitDll ()
{
	return ModuleEntry (nullptr);
}

SMTG_EXPORT_SYMBOL bool ExitDll ()
{
	return ModuleExit ();
}

}  // extern "C"
