/*
 * Backs the module's AAX entry points with hooks supplied by the module. A start count under a
 * mutex gates every registration and factory call, and each such call asks the description getter
 * again and validates the result before use. registerPlugin and registerComponent build definition
 * objects that copy plug-in and per-variant data into the fixed-layout info records.
 * getClassFactory maps a class id back to a variant by recomputing componentClassId, and its
 * factory asks the createEffect hook for the effect. Every shutdown must match a startup, and
 * canUnloadNow needs a zero start count and no live objects.
 */
#include "platform/aax/AaxModule.h"

#include "platform/aax/AaxObject.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace aax {
namespace {

// Lists longer than this are taken for lists without their terminating record.
constexpr acfUInt32 kMaxListLength = 64;

// Guards startCount, the number of startup calls not yet balanced by shutdown; registration and
// factory calls fail while it is zero.
std::mutex moduleMutex;
int startCount = 0;

// Copies at most size - 1 characters and always writes the terminating zero. A null text gives an
// empty field, and a longer one is cut, so a 70-character name fills 63 bytes of a 64-byte field.
void copyName(char* field, size_t size, const char* text) {
    const size_t length = text ? strnlen(text, size - 1) : 0;
    if (length > 0)
        std::memcpy(field, text, length);
    field[length] = '\0';
}

// Every field must be zero or null; a variant with any field set counts as a real entry.
bool isTerminator(const AaxPluginVariant& v) {
    return !v.effectId && !v.name && v.nativeId == 0 && v.audioSuiteId == 0 && v.inputChannels == 0 &&
           v.outputChannels == 0 && v.sideChainInputChannels == 0 && !v.midiInputs && !v.midiOutputs && !v.auxOutputs &&
           !v.meters && v.latency == 0;
}

template <typename Record>
acfUInt32 listLength(const Record* list) {
    acfUInt32 count = 0;
    // The loop can reach kMaxListLength + 1, reading the record at index 64 at most. A list
    // without a null name in that range therefore reports 65 and fails the length checks in
    // validate, and a null list counts as empty.
    while (list && count <= kMaxListLength && list[count].name)
        ++count;
    return count;
}

bool isStarted() {
    std::lock_guard<std::mutex> lock(moduleMutex);
    return startCount > 0;
}

// The description as the getter gives it now, when it validates.
const AaxEffectDescription* currentDescription(const ModuleHooks& hooks) {
    // The getter is asked again and its result validated on every call; the failure reason is
    // discarded, so callers only see null.
    const AaxEffectDescription* description = hooks.describe ? hooks.describe() : nullptr;
    std::string reason;
    return description && validate(*description, reason) ? description : nullptr;
}

class PluginDefinition final : public AaxObject<IAaxPluginDefinition> {
public:
    explicit PluginDefinition(const AaxEffectDescription& d) : AaxObject(IID_IAaxPluginDefinition) {
        // Zeroing the record first leaves every unused byte of the text fields zero.
        info = AaxPluginInfo{};
        copyName(info.manufacturerName, sizeof info.manufacturerName, d.manufacturerName);
        copyName(info.productName, sizeof info.productName, d.productName);
        copyName(info.category, sizeof info.category, d.category);
        info.manufacturerId = d.manufacturerId;
        info.productId = d.productId;
        info.version = d.version;
        // registerComponent accepts only indices below this same count.
        info.componentCount = variantCount(&d);
        std::memcpy(info.vst3ClassId, d.vst3ClassId, sizeof info.vst3ClassId);
        info.hasPageTable = d.pageTableFile ? 1 : 0;
    }

    ACFRESULT GetInfo(AaxPluginInfo* out) override {
        if (!out)
            return ACF_E_POINTER;
        *out = info;
        return ACF_OK;
    }

private:
    AaxPluginInfo info;
};

class ComponentDefinition final : public AaxObject<IAaxComponentDefinition> {
public:
    ComponentDefinition(const AaxEffectDescription& d, acfUInt32 index) : AaxObject(IID_IAaxComponentDefinition) {
        // index must be below variantCount of d; registerComponent checks this before
        // constructing.
        const AaxPluginVariant& v = d.variants[index];
        info = AaxComponentInfo{};
        copyName(info.effectId, sizeof info.effectId, v.effectId);
        copyName(info.name, sizeof info.name, v.name);
        info.classId = componentClassId(d, index);
        info.manufacturerId = d.manufacturerId;
        info.productId = d.productId;
        info.nativeId = v.nativeId;
        info.audioSuiteId = v.audioSuiteId;
        info.inputChannels = v.inputChannels;
        info.outputChannels = v.outputChannels;
        info.sideChainInputChannels = v.sideChainInputChannels;
        info.latency = v.latency;
        // Port and output lists are copied into owned vectors, so later queries do not read the
        // description again; meters are only counted.
        for (acfUInt32 i = 0; i < listLength(v.midiInputs); ++i)
            midiInputs.push_back(port(v.midiInputs[i]));
        for (acfUInt32 i = 0; i < listLength(v.midiOutputs); ++i)
            midiOutputs.push_back(port(v.midiOutputs[i]));
        for (acfUInt32 i = 0; i < listLength(v.auxOutputs); ++i) {
            AaxAuxOutputInfo aux{};
            copyName(aux.name, sizeof aux.name, v.auxOutputs[i].name);
            aux.channels = v.auxOutputs[i].channels;
            auxOutputs.push_back(aux);
        }
        info.midiInputCount = static_cast<acfUInt32>(midiInputs.size());
        info.midiOutputCount = static_cast<acfUInt32>(midiOutputs.size());
        info.auxOutputCount = static_cast<acfUInt32>(auxOutputs.size());
        info.meterCount = listLength(v.meters);
    }

    ACFRESULT GetInfo(AaxComponentInfo* out) override {
        if (!out)
            return ACF_E_POINTER;
        *out = info;
        return ACF_OK;
    }
    ACFRESULT GetMidiInput(acfUInt32 index, AaxMidiPortInfo* out) override { return pick(midiInputs, index, out); }
    ACFRESULT GetMidiOutput(acfUInt32 index, AaxMidiPortInfo* out) override { return pick(midiOutputs, index, out); }
    ACFRESULT GetAuxOutput(acfUInt32 index, AaxAuxOutputInfo* out) override { return pick(auxOutputs, index, out); }

private:
    static AaxMidiPortInfo port(const AaxMidiPortDescription& description) {
        AaxMidiPortInfo result{};
        copyName(result.name, sizeof result.name, description.name);
        result.channelMask = description.channelMask;
        return result;
    }
    template <typename Info>
    static ACFRESULT pick(const std::vector<Info>& list, acfUInt32 index, Info* out) {
        if (!out)
            return ACF_E_POINTER;
        if (index >= list.size())
            return ACF_E_INVALIDARG;
        *out = list[index];
        return ACF_OK;
    }

    AaxComponentInfo info;
    std::vector<AaxMidiPortInfo> midiInputs;
    std::vector<AaxMidiPortInfo> midiOutputs;
    std::vector<AaxAuxOutputInfo> auxOutputs;
};

class ClassFactory final : public AaxObject<IACFClassFactory> {
public:
    // Stores a copy of the hooks and the variant index found by getClassFactory.
    ClassFactory(const ModuleHooks& hooks, acfUInt32 variant)
        : AaxObject(IID_IACFClassFactory), hooks(hooks), variant(variant) {}

    ACFRESULT CreateInstance(IACFUnknown* outer, const acfIID& iid, void** object) override {
        if (!object)
            return ACF_E_POINTER;
        *object = nullptr;
        if (outer)
            return ACF_CLASS_E_NOAGGREGATION;
        if (iid != IID_IAaxEffect && iid != IID_IACFUnknown)
            return ACF_E_NOINTERFACE;
        // The description is read again here, so if the getter now yields fewer variants or none,
        // creation fails with ACF_E_UNEXPECTED.
        const AaxEffectDescription* description = currentDescription(hooks);
        if (!description || variant >= variantCount(description) || !hooks.createEffect)
            return ACF_E_UNEXPECTED;
        IAaxEffect* effect = hooks.createEffect(*description, variant);
        if (!effect)
            return ACF_E_OUTOFMEMORY;
        *object = effect;  // its creation reference goes to the caller
        return ACF_OK;
    }

private:
    ModuleHooks hooks;
    acfUInt32 variant;
};

}  // namespace

std::atomic<int>& liveObjects() {
    // A function-local static is initialized on first use, whatever the order in which sources are
    // initialized.
    static std::atomic<int> count{0};
    return count;
}

acfUInt32 variantCount(const AaxEffectDescription* description) {
    if (!description || !description->variants)
        return 0;
    acfUInt32 count = 0;
    while (count <= kMaxListLength && !isTerminator(description->variants[count]))
        ++count;
    return count;
}

bool validate(const AaxEffectDescription& d, std::string& reason) {
    // The comma expression stores the reason and then yields false, so each check can return
    // fail(...) directly.
    const auto fail = [&](const std::string& why) { return reason = why, false; };
    if (!d.manufacturerName || !*d.manufacturerName || !d.productName || !*d.productName)
        return fail("names missing");
    if (!d.category || !*d.category)
        return fail("category missing");
    if (d.manufacturerId == 0 || d.productId == 0)
        return fail("manufacturer or product id missing");
    // An all-zero class id is taken as not set.
    static const uint8_t zero[16] = {};
    if (std::memcmp(d.vst3ClassId, zero, sizeof zero) == 0)
        return fail("no VST3 class id");
    const acfUInt32 count = variantCount(&d);
    // variantCount stops at 65 when no all-zero record appears, and this check catches that case.
    if (count == 0 || count > kMaxListLength)
        return fail("no variants, or a variant list without its all-zero end");
    for (acfUInt32 i = 0; i < count; ++i) {
        const AaxPluginVariant& v = d.variants[i];
        const std::string which = "variant " + std::to_string(i) + ": ";
        if (!v.effectId || !*v.effectId || strnlen(v.effectId, kAaxEffectIdSize) >= kAaxEffectIdSize)
            return fail(which + "effect id missing or too long");
        if (!v.name || !*v.name)
            return fail(which + "name missing");
        if (v.nativeId == 0)
            return fail(which + "native id missing");
        if (v.outputChannels < 1 || v.inputChannels < 0 || v.sideChainInputChannels < 0 || v.latency < 0)
            return fail(which + "bad channel counts or latency");
        if (listLength(v.midiInputs) > kMaxListLength || listLength(v.midiOutputs) > kMaxListLength ||
            listLength(v.auxOutputs) > kMaxListLength || listLength(v.meters) > kMaxListLength)
            return fail(which + "a list without its null end");
        for (acfUInt32 k = 0; k < listLength(v.auxOutputs); ++k)
            if (v.auxOutputs[k].channels < 1)
                return fail(which + "auxiliary output without channels");
        // Each variant is compared with every earlier one, whose effect id was already checked to
        // be non-null, so strcmp gets valid texts. Unique native ids keep componentClassId
        // distinct per variant.
        for (acfUInt32 j = 0; j < i; ++j)
            if (d.variants[j].nativeId == v.nativeId || std::strcmp(d.variants[j].effectId, v.effectId) == 0)
                return fail(which + "native id or effect id used twice");
    }
    return true;
}

acfCLSID componentClassId(const AaxEffectDescription& d, acfUInt32 variant) {
    // A variant out of range takes native id 0. Example: productId 0x12345678 and nativeId
    // 0xAABBCCDD give data2 0x1234, data3 0x5678 and data4 AA BB CC DD followed by the four bytes
    // of "Effe".
    const uint32_t native = variant < variantCount(&d) ? d.variants[variant].nativeId : 0;
    acfCLSID id{};
    id.data1 = d.manufacturerId;
    id.data2 = static_cast<uint16_t>(d.productId >> 16);
    id.data3 = static_cast<uint16_t>(d.productId & 0xFFFF);
    for (int i = 0; i < 4; ++i)
        id.data4[i] = static_cast<uint8_t>(native >> (24 - 8 * i));
    std::memcpy(id.data4 + 4, "Effe", 4);
    return id;
}

ACFRESULT startup(const ModuleHooks& hooks, IACFUnknown* /*host*/) {
    std::lock_guard<std::mutex> lock(moduleMutex);
    // The startup hook runs only on the first start; when it fails the count stays 0, so a later
    // startup calls it again.
    if (startCount == 0 && hooks.startup && !hooks.startup())
        return ACF_E_UNEXPECTED;
    ++startCount;
    return ACF_OK;
}

ACFRESULT shutdown(const ModuleHooks& hooks, IACFUnknown* /*host*/) {
    std::lock_guard<std::mutex> lock(moduleMutex);
    // A shutdown without a matching startup returns ACF_E_UNEXPECTED and leaves the count at 0.
    if (startCount == 0)
        return ACF_E_UNEXPECTED;
    // The shutdown hook runs only when the last outstanding start is balanced.
    if (--startCount == 0 && hooks.shutdown)
        hooks.shutdown();
    return ACF_OK;
}

ACFRESULT registerPlugin(const ModuleHooks& hooks, IACFUnknown* /*host*/, IAaxPluginDefinition** definition) {
    if (!definition)
        return ACF_E_POINTER;
    *definition = nullptr;
    // The out pointer is nulled before any check, so every failure leaves the caller with null.
    if (!isStarted())
        return ACF_E_UNEXPECTED;
    const AaxEffectDescription* description = currentDescription(hooks);
    if (!description)
        return ACF_E_UNEXPECTED;
    *definition = new (std::nothrow) PluginDefinition(*description);
    // new (std::nothrow) gives null instead of throwing, and null is reported as
    // ACF_E_OUTOFMEMORY.
    return *definition ? ACF_OK : ACF_E_OUTOFMEMORY;
}

ACFRESULT registerComponent(const ModuleHooks& hooks, IACFUnknown* /*host*/, acfUInt32 index,
                            IAaxComponentDefinition** definition) {
    if (!definition)
        return ACF_E_POINTER;
    *definition = nullptr;
    if (!isStarted())
        return ACF_E_UNEXPECTED;
    const AaxEffectDescription* description = currentDescription(hooks);
    if (!description)
        return ACF_E_UNEXPECTED;
    // index must be below the variant count; ComponentDefinition relies on this.
    if (index >= variantCount(description))
        return ACF_E_INVALIDARG;
    *definition = new (std::nothrow) ComponentDefinition(*description, index);
    return *definition ? ACF_OK : ACF_E_OUTOFMEMORY;
}

ACFRESULT getClassFactory(const ModuleHooks& hooks, IACFUnknown* /*host*/, const acfCLSID& classId, const acfIID& iid,
                          void** factory) {
    if (!factory)
        return ACF_E_POINTER;
    *factory = nullptr;
    if (!isStarted())
        return ACF_E_UNEXPECTED;
    const AaxEffectDescription* description = currentDescription(hooks);
    if (!description)
        return ACF_E_UNEXPECTED;
    const acfUInt32 count = variantCount(description);
    acfUInt32 variant = 0;
    // The class id is matched by recomputing componentClassId for each variant in turn. The class
    // is checked before the interface id, so an unknown class reports
    // ACF_CLASS_E_CLASSNOTAVAILABLE whatever iid asks for.
    while (variant < count && componentClassId(*description, variant) != classId)
        ++variant;
    if (variant == count)
        return ACF_CLASS_E_CLASSNOTAVAILABLE;
    if (iid != IID_IACFClassFactory && iid != IID_IACFUnknown)
        return ACF_E_NOINTERFACE;
    auto* made = new (std::nothrow) ClassFactory(hooks, variant);
    if (!made)
        return ACF_E_OUTOFMEMORY;
    *factory = static_cast<IACFClassFactory*>(made);
    return ACF_OK;
}

ACFRESULT canUnloadNow(IACFUnknown* /*host*/) {
    // Unloading is allowed only when no start is outstanding and liveObjects is zero.
    return !isStarted() && liveObjects().load() == 0 ? ACF_OK : ACF_FALSE;
}

ACFRESULT getSdkVersion(acfUInt64* version) {
    if (!version)
        return ACF_E_POINTER;
    *version = kAaxLayerVersion;
    return ACF_OK;
}

}  // namespace aax
