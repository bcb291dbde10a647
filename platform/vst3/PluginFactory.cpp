/*
 * Implements the module's class factory. Registered classes go into a list of entries that keeps
 * each class description both as an 8-bit record and as a UTF-16 record, converted once at
 * registration, so the info getters only copy. createInstance looks up an entry by class id, calls
 * its create function and queries the requested interface. Lifetime is a plain reference count
 * that starts at one; the last release deletes the factory.
 */
#include "platform/vst3/PluginFactory.h"

#include <cstring>

namespace Steinberg {

// Read by DEF_CLASS2 and END_FACTORY; cleared by the destructor.
CPluginFactory* gPluginFactory = nullptr;

namespace {

// Copies a NUL-terminated UTF-8 text into a UTF-16 field of `size` units, always terminated.
// Malformed bytes become U+FFFD; a character that does not fit whole is left out.
void utf8ToUtf16 (char16* out, const char8* in, int32 size)
{
	int32 used = 0;
	const auto* p = reinterpret_cast<const unsigned char*> (in);
	// Stopping at size - 1 keeps one unit for the terminator; a null or empty input yields an
	// empty field.
	while (p && *p && used < size - 1)
	{
		uint32 code = 0xFFFD;
		int32 length = 1;
		if (*p < 0x80)
			code = *p;
		else if ((*p & 0xE0) == 0xC0)
			length = 2, code = *p & 0x1F;
		else if ((*p & 0xF0) == 0xE0)
			length = 3, code = *p & 0x0F;
		else if ((*p & 0xF8) == 0xF0)
			length = 4, code = *p & 0x07;
		// Each continuation byte adds six bits. Any other byte, including the terminating NUL,
		// ends the sequence early: only the bytes read so far are consumed and the character
		// becomes U+FFFD, so a cut-off sequence at the end never reads past the NUL.
		for (int32 i = 1; i < length; ++i)
		{
			if ((p[i] & 0xC0) != 0x80)
			{
				code = 0xFFFD;
				length = i;
				break;
			}
			code = (code << 6) | (p[i] & 0x3F);
		}
		// A byte of 0x80 or above that is not a valid lead byte counts as one byte of U+FFFD.
		if (length == 1 && *p >= 0x80)
			code = 0xFFFD;
		p += length;
		// Characters above U+FFFF become a surrogate pair. For U+1F600, subtracting leaves 0xF600,
		// which gives high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
		if (code >= 0x10000 && code <= 0x10FFFF)
		{
			// A pair that would not fit whole ends the copy rather than leaving half a character.
			if (used + 2 > size - 1)
				break;
			code -= 0x10000;
			out[used++] = static_cast<char16> (0xD800 + (code >> 10));
			out[used++] = static_cast<char16> (0xDC00 + (code & 0x3FF));
		}
		else
		{
			out[used++] = static_cast<char16> (code > 0x10FFFF ? 0xFFFD : code);
		}
	}
	out[used] = 0;
}

// Copies a NUL-terminated UTF-16 text into a UTF-8 field of `size` bytes, always terminated.
void utf16ToUtf8 (char8* out, const char16* in, int32 size)
{
	int32 used = 0;
	for (const char16* p = in; p && *p; ++p)
	{
		uint32 code = static_cast<uint16> (*p);
		// A high surrogate followed by a low one is combined; reading p[1] stays in bounds because
		// *p is not the terminator.
		if (code >= 0xD800 && code <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
		{
			code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint16> (p[1]) - 0xDC00);
			++p;
		}
		else if (code >= 0xD800 && code <= 0xDFFF)
		{
			// An unpaired surrogate, including a high one right before the terminator, becomes
			// U+FFFD.
			code = 0xFFFD;
		}
		// Standard UTF-8 encoding; for example, U+20AC gives E2 82 AC.
		char8 bytes[4];
		int32 length = 0;
		if (code < 0x80)
			bytes[length++] = static_cast<char8> (code);
		else if (code < 0x800)
		{
			bytes[length++] = static_cast<char8> (0xC0 | (code >> 6));
			bytes[length++] = static_cast<char8> (0x80 | (code & 0x3F));
		}
		else if (code < 0x10000)
		{
			bytes[length++] = static_cast<char8> (0xE0 | (code >> 12));
			bytes[length++] = static_cast<char8> (0x80 | ((code >> 6) & 0x3F));
			bytes[length++] = static_cast<char8> (0x80 | (code & 0x3F));
		}
		else
		{
			bytes[length++] = static_cast<char8> (0xF0 | (code >> 18));
			bytes[length++] = static_cast<char8> (0x80 | ((code >> 12) & 0x3F));
			bytes[length++] = static_cast<char8> (0x80 | ((code >> 6) & 0x3F));
			bytes[length++] = static_cast<char8> (0x80 | (code & 0x3F));
		}
		// Stops before a character whose bytes would not all fit, so the output never ends in a
		// partial sequence.
		if (used + length > size - 1)
			break;
		std::memcpy (out + used, bytes, static_cast<size_t> (length));
		used += length;
	}
	out[used] = 0;
}

// Copies an 8-bit text field, cut at the destination size and always terminated.
void copyText (char8* out, const char8* in, int32 size)
{
	int32 i = 0;
	for (; in && in[i] && i < size - 1; ++i)
		out[i] = in[i];
	out[i] = 0;
}

// category and subCategories are 8-bit in both records and are copied unchanged; only the name,
// vendor and version texts are converted.
PClassInfoW toUnicode (const PClassInfo2& info)
{
	PClassInfoW result;
	std::memcpy (result.cid, info.cid, sizeof (TUID));
	result.cardinality = info.cardinality;
	copyText (result.category, info.category, PClassInfo::kCategorySize);
	utf8ToUtf16 (result.name, info.name, PClassInfo::kNameSize);
	result.classFlags = info.classFlags;
	copyText (result.subCategories, info.subCategories, PClassInfoW::kSubCategoriesSize);
	utf8ToUtf16 (result.vendor, info.vendor, PClassInfoW::kVendorSize);
	utf8ToUtf16 (result.version, info.version, PClassInfoW::kVersionSize);
	utf8ToUtf16 (result.sdkVersion, info.sdkVersion, PClassInfoW::kVersionSize);
	return result;
}

PClassInfo2 toUtf8 (const PClassInfoW& info)
{
	PClassInfo2 result;
	std::memcpy (result.cid, info.cid, sizeof (TUID));
	result.cardinality = info.cardinality;
	copyText (result.category, info.category, PClassInfo::kCategorySize);
	utf16ToUtf8 (result.name, info.name, PClassInfo::kNameSize);
	result.classFlags = info.classFlags;
	copyText (result.subCategories, info.subCategories, PClassInfo2::kSubCategoriesSize);
	utf16ToUtf8 (result.vendor, info.vendor, PClassInfo2::kVendorSize);
	utf16ToUtf8 (result.version, info.version, PClassInfo2::kVersionSize);
	utf16ToUtf8 (result.sdkVersion, info.sdkVersion, PClassInfo2::kVersionSize);
	return result;
}

}  // namespace

CPluginFactory::CPluginFactory (const PFactoryInfo& info) : factoryInfo (info)
{
}

CPluginFactory::~CPluginFactory ()
{
	// Cleared only when this is the global factory, so destroying another factory leaves it alone.
	if (gPluginFactory == this)
		gPluginFactory = nullptr;
}

bool CPluginFactory::addEntry (const ClassEntry& entry)
{
	// Duplicates are judged by the 8-bit record's class id, which every registration path fills.
	if (!entry.createFunc || isClassRegistered (FUID::fromTUID (entry.info8.cid)))
		return false;
	classes.push_back (entry);
	return true;
}

bool CPluginFactory::registerClass (const PClassInfo2& info, CreateFunction createFunc, void* context)
{
	return addEntry ({info, toUnicode (info), createFunc, context});
}

bool CPluginFactory::registerClass (const PClassInfo2* info, CreateFunction createFunc, void* context)
{
	return info && registerClass (*info, createFunc, context);
}

bool CPluginFactory::registerClass (const PClassInfo* info, CreateFunction createFunc, void* context)
{
	if (!info)
		return false;
	// Fields a PClassInfo lacks keep whatever PClassInfo2's default constructor gives them.
	PClassInfo2 info2;
	std::memcpy (info2.cid, info->cid, sizeof (TUID));
	info2.cardinality = info->cardinality;
	copyText (info2.category, info->category, PClassInfo::kCategorySize);
	copyText (info2.name, info->name, PClassInfo::kNameSize);
	return registerClass (info2, createFunc, context);
}

bool CPluginFactory::registerClass (const PClassInfoW* info, CreateFunction createFunc, void* context)
{
	if (!info)
		return false;
	return addEntry ({toUtf8 (*info), *info, createFunc, context});
}

bool CPluginFactory::isClassRegistered (const FUID& cid) const
{
	for (const ClassEntry& entry : classes)
	{
		if (FUID::fromTUID (entry.info8.cid) == cid)
			return true;
	}
	return false;
}

void CPluginFactory::removeAllClasses ()
{
	classes.clear ();
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt (int32 index) const
{
	// Negative or past-the-end indices give null, which the getters report as kInvalidArgument.
	if (index < 0 || index >= static_cast<int32> (classes.size ()))
		return nullptr;
	return &classes[static_cast<size_t> (index)];
}

tresult PLUGIN_API CPluginFactory::queryInterface (const TUID iid, void** obj)
{
	if (!obj)
		return kInvalidArgument;
	// All four interface ids are answered with the same object, since IPluginFactory3 extends the
	// older factory interfaces and FUnknown.
	if (FUnknownPrivate::iidEqual (iid, IPluginFactory3::iid) || FUnknownPrivate::iidEqual (iid, IPluginFactory2::iid) ||
	    FUnknownPrivate::iidEqual (iid, IPluginFactory::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
	{
		addRef ();
		*obj = static_cast<IPluginFactory3*> (this);
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef ()
{
	return ++refCount;
}

uint32 PLUGIN_API CPluginFactory::release ()
{
	const uint32 remaining = --refCount;
	// Deleting here runs the destructor, which clears gPluginFactory so the next GetPluginFactory
	// call builds a new factory.
	if (remaining == 0)
		delete this;
	return remaining;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo (PFactoryInfo* info)
{
	if (!info)
		return kInvalidArgument;
	*info = factoryInfo;
	return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses ()
{
	return static_cast<int32> (classes.size ());
}

tresult PLUGIN_API CPluginFactory::getClassInfo (int32 index, PClassInfo* info)
{
	const ClassEntry* entry = entryAt (index);
	if (!info)
		return kInvalidArgument;
	if (!entry)
		return kInvalidArgument;
	*info = PClassInfo ();
	std::memcpy (info->cid, entry->info8.cid, sizeof (TUID));
	info->cardinality = entry->info8.cardinality;
	copyText (info->category, entry->info8.category, PClassInfo::kCategorySize);
	copyText (info->name, entry->info8.name, PClassInfo::kNameSize);
	return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
	const ClassEntry* entry = entryAt (index);
	if (!info || !entry)
		return kInvalidArgument;
	*info = entry->info8;
	return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
	const ClassEntry* entry = entryAt (index);
	if (!info || !entry)
		return kInvalidArgument;
	*info = entry->info16;
	return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance (FIDString cid, FIDString iid, void** obj)
{
	if (!obj)
		return kInvalidArgument;
	*obj = nullptr;
	if (!cid || !iid)
		return kInvalidArgument;
	for (const ClassEntry& entry : classes)
	{
		// The first entry whose class id matches wins; addEntry keeps ids unique.
		if (!FUnknownPrivate::iidEqual (entry.info8.cid, cid))
			continue;
		FUnknown* instance = entry.createFunc (entry.context);
		// A create function that returns null is reported as out of memory.
		if (!instance)
			return kOutOfMemory;
		// The interface holds its own reference; the creation reference goes either way.
		const tresult result = instance->queryInterface (iid, obj);
		instance->release ();
		if (result != kResultOk)
		{
			*obj = nullptr;
			return kNoInterface;
		}
		return kResultOk;
	}
	return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext (FUnknown* context)
{
	// The IPtr keeps a reference to the context until the next call replaces it.
	hostContext = context;
	runLoopOffer.offer (context);
	return kResultOk;
}

}  // namespace Steinberg
