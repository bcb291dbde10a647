#pragma once

// The module's class factory (IPluginFactory3, and so 2 and 1) and the macros with which a
// plug-in defines its exported `GetPluginFactory`:
//
//   BEGIN_FACTORY_DEF ("Vendor", "https://vendor.example", "mailto:info@vendor.example")
//       DEF_CLASS2 (INLINE_UID_FROM_FUID (kProcessorUID), PClassInfo::kManyInstances,
//                   kVstAudioEffectClass, "Name", Vst::kDistributable, "Instrument|Synth",
//                   "1.0.0", kVstVersionString, Processor::createInstance)
//       DEF_CLASS2 (INLINE_UID_FROM_FUID (kControllerUID), PClassInfo::kManyInstances,
//                   kVstComponentControllerClass, "NameController", 0, "",
//                   "1.0.0", kVstVersionString, Controller::createInstance)
//   END_FACTORY
//
// (BEGIN_FACTORY_DEF comes with the SDK's ivstcomponent.h.) The first call of GetPluginFactory
// creates the factory with one reference and registers the classes; each later call adds a
// reference to the same factory. When the host releases the last reference the factory is
// destroyed and `gPluginFactory` is cleared, so a later call builds a new one.

#include "platform/vst3/HostRunLoop.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <atomic>
#include <vector>

namespace Steinberg {

class CPluginFactory : public IPluginFactory3
{
public:
	/** Creates an instance of a class; the context is the one given at registration. Returns
	 *  the new object with one reference, or null. */
	using CreateFunction = FUnknown* (*) (void* context);

	explicit CPluginFactory (const PFactoryInfo& info);
	virtual ~CPluginFactory ();

	CPluginFactory (const CPluginFactory&) = delete;
	CPluginFactory& operator= (const CPluginFactory&) = delete;

	/** Registers a class; false for a null argument or an identifier already registered.
	 *  Texts of 8-bit records are UTF-8 and reach `getClassInfoUnicode` as UTF-16. */
	bool registerClass (const PClassInfo2& info, CreateFunction createFunc, void* context = nullptr);
	bool registerClass (const PClassInfo2* info, CreateFunction createFunc, void* context = nullptr);
	bool registerClass (const PClassInfo* info, CreateFunction createFunc, void* context = nullptr);
	bool registerClass (const PClassInfoW* info, CreateFunction createFunc, void* context = nullptr);

	bool isClassRegistered (const FUID& cid) const;
	void removeAllClasses ();

	/** The context the host gave to setHostContext (null when none). */
	FUnknown* getHostContext () const { return hostContext; }

	//--- FUnknown
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) SMTG_OVERRIDE;
	uint32 PLUGIN_API addRef () SMTG_OVERRIDE;
	uint32 PLUGIN_API release () SMTG_OVERRIDE;

	//--- IPluginFactory
	tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) SMTG_OVERRIDE;
	int32 PLUGIN_API countClasses () SMTG_OVERRIDE;
	tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) SMTG_OVERRIDE;
	/** Creates the class and returns its interface `iid` in `obj` (kNoInterface, with `obj`
	 *  null, for an unknown class or an interface the object does not have). */
	tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;

	//--- IPluginFactory2
	tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) SMTG_OVERRIDE;

	//--- IPluginFactory3
	tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) SMTG_OVERRIDE;
	/** Keeps the context and offers its run loop to the module (see HostRunLoop.h); a null
	 *  context drops both. */
	tresult PLUGIN_API setHostContext (FUnknown* context) SMTG_OVERRIDE;

protected:
	struct ClassEntry
	{
		PClassInfo2 info8;
		PClassInfoW info16;
		CreateFunction createFunc;
		void* context;
	};

	bool addEntry (const ClassEntry& entry);
	const ClassEntry* entryAt (int32 index) const;

	PFactoryInfo factoryInfo;
	std::vector<ClassEntry> classes;
	IPtr<FUnknown> hostContext;
	HostRunLoopOffer runLoopOffer;
	std::atomic<uint32> refCount {1};
};

/** The module's factory while it exists; cleared when it is destroyed. */
extern CPluginFactory* gPluginFactory;

}  // namespace Steinberg

/** Registers a class described by a PClassInfo2 (vendor left empty: the factory carries it). */
#define DEF_CLASS2(cid, cardinality, category, name, classFlags, subCategories, version, sdkVersion, createMethod) \
	{ \
		TUID lcid = cid; \
		static PClassInfo2 componentClass (lcid, cardinality, category, name, classFlags, subCategories, \
		                                   nullptr, version, sdkVersion); \
		gPluginFactory->registerClass (&componentClass, createMethod); \
	}

/** Closes BEGIN_FACTORY_DEF: later calls add a reference to the existing factory. */
#define END_FACTORY \
	} \
	else \
		gPluginFactory->addRef (); \
	return gPluginFactory; \
	}
