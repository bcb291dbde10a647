/*
 * Finds the shared library holding this code by asking dladdr about an address inside it. It then
 * derives the bundle folder by walking three levels up and checking the expected layout, and the
 * resources folder from that.
 */
#include "platform/vst3/ModuleEntry.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace Steinberg {
namespace {

// Any address inside this library serves to find the library.
const char moduleAnchor = 0;

}  // namespace

std::string getModulePath ()
{
	Dl_info info {};
	// Empty when the address maps to no loaded object or no file name.
	if (dladdr (&moduleAnchor, &info) == 0 || !info.dli_fname)
		return {};
	std::error_code error;
	const std::filesystem::path path = std::filesystem::canonical (info.dli_fname, error);
	// If canonicalising fails, the raw name dladdr reported is returned instead.
	return error ? std::string (info.dli_fname) : path.string ();
}

std::string getModuleBundlePath ()
{
	const std::filesystem::path binary (getModulePath ());
	// <Name>.vst3/Contents/<arch>-linux/<Name>.so; the AAX build of the module sits in the same
	// layout under <Name>.aaxplugin.
	const std::filesystem::path archFolder = binary.parent_path ();
	const std::filesystem::path contents = archFolder.parent_path ();
	const std::filesystem::path bundle = contents.parent_path ();
	const std::string arch = archFolder.filename ().string ();
	// An arch folder such as x86_64-linux qualifies: it is longer than six characters and ends in
	// -linux.
	const bool isArchFolder = arch.size () > 6 && arch.compare (arch.size () - 6, 6, "-linux") == 0;
	const bool isBundle = bundle.extension () == ".vst3" || bundle.extension () == ".aaxplugin";
	if (!isArchFolder || contents.filename () != "Contents" || !isBundle)
		return {};
	return bundle.string ();
}

std::string getModuleResourcesPath ()
{
	const std::string bundle = getModuleBundlePath ();
	if (bundle.empty ())
		return {};
	return (std::filesystem::path (bundle) / "Contents" / "Resources").string ();
}

}  // namespace Steinberg
