#pragma once

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::vst3host {

/** One class of a module's factory, as the factory describes it. */
struct ClassInfo
{
	std::array<char, 16> cid {};
	Steinberg::int32 cardinality = 0;
	std::string category;
	std::string name;           // UTF-8 (from the Unicode record when the factory has one)
	Steinberg::uint32 classFlags = 0;
	std::string subCategories;
	std::string vendor;
	std::string version;
	std::string sdkVersion;
};

/** The factory information of a module. */
struct FactoryInfo
{
	std::string vendor;
	std::string url;
	std::string email;
	Steinberg::int32 flags = 0;
};

// A loaded VST3 module: the shared library, entered with ModuleEntry, and its class factory.
// Destroying it releases the factory, calls ModuleExit and unloads the library; every object
// created from the module must be released before.
class Module
{
public:
	/** Loads a bundle (the `.vst3` folder) or a module's shared library directly. When
	 *  `hostContext` is given, it is handed to the factory through `IPluginFactory3::setHostContext`.
	 *  Returns null and explains in `error` when anything fails. */
	static std::unique_ptr<Module> load (const std::string& path, std::string& error,
	                                     Steinberg::FUnknown* hostContext = nullptr);

	~Module ();

	Module (const Module&) = delete;
	Module& operator= (const Module&) = delete;

	const std::string& binaryPath () const { return binary; }
	Steinberg::IPluginFactory* factory () const { return factory1; }
	Steinberg::IPluginFactory2* factory2 () const { return factoryV2; }
	Steinberg::IPluginFactory3* factory3 () const { return factoryV3; }
	const FactoryInfo& factoryInfo () const { return info; }
	const std::vector<ClassInfo>& classes () const { return classList; }

	/** The first class of a category (e.g. kVstAudioEffectClass), or null. */
	const ClassInfo* findClass (const std::string& category) const;

	/** A symbol the module exports (null when it has none). */
	void* symbol (const char* name) const;

	/** Creates an instance of a class and returns its interface T (null on failure). */
	template <class T>
	Steinberg::IPtr<T> createInstance (const char* cid) const
	{
		void* object = nullptr;
		if (!factory1 || factory1->createInstance (cid, T::iid, &object) != Steinberg::kResultOk || !object)
			return nullptr;
		return Steinberg::owned (static_cast<T*> (object));
	}

private:
	Module () = default;

	void* library = nullptr;
	bool entered = false;
	std::string binary;
	Steinberg::IPluginFactory* factory1 = nullptr;
	Steinberg::IPluginFactory2* factoryV2 = nullptr;
	Steinberg::IPluginFactory3* factoryV3 = nullptr;
	FactoryInfo info;
	std::vector<ClassInfo> classList;
};

/** The shared library inside a bundle folder: `<bundle>/Contents/<arch>-linux/<Name>.so`. */
std::string bundleBinaryPath (const std::string& bundlePath);

}  // namespace skinthunder::vst3host
