/*
 * Loads a VST3 module on Linux: resolves a bundle folder to its shared object, opens it, calls
 * ModuleEntry, gets the factory and its version 2 and 3 interfaces, passes the host context, and
 * copies factory and class information into plain strings. Each step records what it acquired on
 * the Module, so a failed load returns nullptr and the destructor of the half-built module undoes
 * only those steps. The destructor releases the factories before ModuleExit and closes the library
 * last.
 */
#include "tools/vst3host/Module.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace skinthunder::vst3host {

using namespace Steinberg;

namespace {

using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*) ();

const char* architectureFolder ()
{
#if defined(__x86_64__)
	return "x86_64-linux";
#elif defined(__aarch64__)
	return "aarch64-linux";
#elif defined(__i386__)
	return "i386-linux";
#else
	return "unknown-linux";
#endif
}

// The fixed-size fields need not end in a zero, so strnlen bounds the read by the field size.
std::string fieldText (const char8* text, size_t size)
{
	return std::string (text, strnlen (text, size));
}

// Reads up to `size` units or the first zero, joining a surrogate pair into one code point; an
// unpaired surrogate is encoded by itself as three bytes.
std::string utf16ToUtf8 (const char16* text, size_t size)
{
	std::string out;
	for (size_t i = 0; i < size && text[i]; ++i)
	{
		uint32 code = static_cast<uint16> (text[i]);
		if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
		{
			// E.g. 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
			code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint16> (text[i + 1]) - 0xDC00);
			++i;
		}
		if (code < 0x80)
			out += static_cast<char> (code);
		else if (code < 0x800)
		{
			// Two bytes for code points below 0x800: 0xE9 becomes 0xC3 0xA9.
			out += static_cast<char> (0xC0 | (code >> 6));
			out += static_cast<char> (0x80 | (code & 0x3F));
		}
		else if (code < 0x10000)
		{
			out += static_cast<char> (0xE0 | (code >> 12));
			out += static_cast<char> (0x80 | ((code >> 6) & 0x3F));
			out += static_cast<char> (0x80 | (code & 0x3F));
		}
		else
		{
			out += static_cast<char> (0xF0 | (code >> 18));
			out += static_cast<char> (0x80 | ((code >> 12) & 0x3F));
			out += static_cast<char> (0x80 | ((code >> 6) & 0x3F));
			out += static_cast<char> (0x80 | (code & 0x3F));
		}
	}
	return out;
}

}  // namespace

std::string bundleBinaryPath (const std::string& bundlePath)
{
	std::filesystem::path bundle (bundlePath);
	// A trailing slash leaves an empty filename: "a/Foo.vst3/" becomes "a/Foo.vst3", so the result
	// is "a/Foo.vst3/Contents/x86_64-linux/Foo.so" on x86_64.
	if (bundle.filename ().empty ())
		bundle = bundle.parent_path ();
	const std::string name = bundle.stem ().string ();
	return (bundle / "Contents" / architectureFolder () / (name + ".so")).string ();
}

std::unique_ptr<Module> Module::load (const std::string& path, std::string& error, FUnknown* hostContext)
{
	std::error_code ec;
	// The error_code overloads do not throw; a failed check counts as absent.
	if (!std::filesystem::exists (path, ec))
	{
		error = "no such file or folder: " + path;
		return nullptr;
	}
	// From here every early return destroys the Module, which undoes only what was already set on
	// it.
	std::unique_ptr<Module> module (new Module);
	module->binary = std::filesystem::is_directory (path, ec) ? bundleBinaryPath (path) : path;
	if (!std::filesystem::is_regular_file (module->binary, ec))
	{
		error = "the bundle has no module for this platform: " + module->binary;
		return nullptr;
	}

	// RTLD_NOW resolves every symbol now, so unresolved ones fail the load here; RTLD_LOCAL keeps
	// the plug-in's symbols out of the global namespace.
	module->library = dlopen (module->binary.c_str (), RTLD_NOW | RTLD_LOCAL);
	if (!module->library)
	{
		const char* reason = dlerror ();
		error = "cannot load " + module->binary + ": " + (reason ? reason : "unknown reason");
		return nullptr;
	}

	auto entry = reinterpret_cast<ModuleEntryFunction> (module->symbol ("ModuleEntry"));
	if (!entry)
	{
		error = "the module does not export ModuleEntry: " + module->binary;
		return nullptr;
	}
	// `entered` is set only after success, so ModuleExit is called only for a module whose
	// ModuleEntry succeeded.
	if (!entry (module->library))
	{
		error = "ModuleEntry failed: " + module->binary;
		return nullptr;
	}
	module->entered = true;

	auto getFactory = reinterpret_cast<GetFactoryProc> (module->symbol ("GetPluginFactory"));
	if (!getFactory)
	{
		error = "the module does not export GetPluginFactory: " + module->binary;
		return nullptr;
	}
	// The module keeps the factory's reference and gives it back in the destructor.
	module->factory1 = getFactory ();
	if (!module->factory1)
	{
		error = "GetPluginFactory returned no factory: " + module->binary;
		return nullptr;
	}
	void* object = nullptr;
	// Each successful query adds its own reference, given back separately in the destructor.
	if (module->factory1->queryInterface (IPluginFactory2::iid, &object) == kResultOk)
		module->factoryV2 = static_cast<IPluginFactory2*> (object);
	object = nullptr;
	if (module->factory1->queryInterface (IPluginFactory3::iid, &object) == kResultOk)
		module->factoryV3 = static_cast<IPluginFactory3*> (object);

	// Only a version 3 factory receives the context, and its refusal fails the whole load.
	if (hostContext && module->factoryV3 && module->factoryV3->setHostContext (hostContext) != kResultOk)
	{
		error = "the factory refused the host context: " + module->binary;
		return nullptr;
	}

	PFactoryInfo factoryInfo;
	// Factory information is optional; on failure info keeps its defaults.
	if (module->factory1->getFactoryInfo (&factoryInfo) == kResultOk)
	{
		module->info.vendor = fieldText (factoryInfo.vendor, PFactoryInfo::kNameSize);
		module->info.url = fieldText (factoryInfo.url, PFactoryInfo::kURLSize);
		module->info.email = fieldText (factoryInfo.email, PFactoryInfo::kEmailSize);
		module->info.flags = factoryInfo.flags;
	}

	const int32 count = module->factory1->countClasses ();
	for (int32 index = 0; index < count; ++index)
	{
		ClassInfo entry;
		PClassInfo2 info2;
		PClassInfo info1;
		// Version 2 information is preferred; the version 1 fallback leaves subCategories, vendor,
		// version, sdkVersion and classFlags at their defaults.
		if (module->factoryV2 && module->factoryV2->getClassInfo2 (index, &info2) == kResultOk)
		{
			std::memcpy (entry.cid.data (), info2.cid, sizeof (TUID));
			entry.cardinality = info2.cardinality;
			entry.category = fieldText (info2.category, PClassInfo::kCategorySize);
			entry.name = fieldText (info2.name, PClassInfo::kNameSize);
			entry.classFlags = info2.classFlags;
			entry.subCategories = fieldText (info2.subCategories, PClassInfo2::kSubCategoriesSize);
			entry.vendor = fieldText (info2.vendor, PClassInfo2::kVendorSize);
			entry.version = fieldText (info2.version, PClassInfo2::kVersionSize);
			entry.sdkVersion = fieldText (info2.sdkVersion, PClassInfo2::kVersionSize);
		}
		else if (module->factory1->getClassInfo (index, &info1) == kResultOk)
		{
			std::memcpy (entry.cid.data (), info1.cid, sizeof (TUID));
			entry.cardinality = info1.cardinality;
			entry.category = fieldText (info1.category, PClassInfo::kCategorySize);
			entry.name = fieldText (info1.name, PClassInfo::kNameSize);
		}
		else
		{
			// One class without information fails the whole load.
			error = "the factory has no information on class " + std::to_string (index);
			return nullptr;
		}
		PClassInfoW infoW;
		if (module->factoryV3 && module->factoryV3->getClassInfoUnicode (index, &infoW) == kResultOk)
		{
			// The Unicode name and vendor replace the ASCII ones when the factory provides them.
			entry.name = utf16ToUtf8 (infoW.name, PClassInfo::kNameSize);
			entry.vendor = utf16ToUtf8 (infoW.vendor, PClassInfoW::kVendorSize);
		}
		module->classList.push_back (std::move (entry));
	}
	return module;
}

Module::~Module ()
{
	// The factories are released while the library is still loaded, then ModuleExit runs, and
	// dlclose comes last.
	if (factoryV3)
		factoryV3->release ();
	if (factoryV2)
		factoryV2->release ();
	if (factory1)
		factory1->release ();
	if (entered)
	{
		if (auto exit = reinterpret_cast<ModuleExitFunction> (symbol ("ModuleExit")))
			exit ();
	}
	if (library)
		dlclose (library);
}

const ClassInfo* Module::findClass (const std::string& category) const
{
	for (const ClassInfo& entry : classList)
	{
		if (entry.category == category)
			return &entry;
	}
	return nullptr;
}

void* Module::symbol (const char* name) const
{
	return library ? dlsym (library, name) : nullptr;
}

}  // namespace skinthunder::vst3host
