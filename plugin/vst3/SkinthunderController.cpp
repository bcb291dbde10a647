#include "plugin/vst3/SkinthunderController.h"

#include "plugin/vst3/ControllerEditorLink.h"
#include "plugin/vst3/EditorPlugView.h"
#include "plugin/core/MessageProtocol.h"
#include "plugin/core/ParameterTable.h"
#include "plugin/vst3/Vst3Messages.h"

#include "engine/ParameterIds.h"
#include "engine/SkinthunderSynth.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/vst/vstparameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace skinthunder {

using namespace Steinberg;

namespace {

// The table's texts are ASCII; hosts get them as UTF-16.
void toString128(const std::string& text, Vst::String128 out) {
    const size_t length = std::min(text.size(), static_cast<size_t>(127));
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<Vst::TChar>(static_cast<unsigned char>(text[i]));
    out[length] = 0;
}

// Runs an entry point's body; whatever it throws becomes the entry point's failure answer.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// A normalised value as every entry point takes it: clamped to 0..1; false for a value
// that is not a number.
bool normalised(Vst::ParamValue& value) {
    if (!std::isfinite(value))
        return false;
    value = std::clamp(value, 0.0, 1.0);
    return true;
}

}  // namespace

//--- SkinthunderController ----------------------------------------------------------------

SkinthunderController::SkinthunderController(Variant variant) : cacheVariant(variant) {
    if (variant == Variant::Aax)
        paramValueCache = std::make_unique<ParamValueCache>();
}

SkinthunderController::~SkinthunderController() {
    dropParameterDependents();
}

FUnknown* SkinthunderController::createInstance(void* /*context*/) {
    return static_cast<Vst::IEditController*>(new SkinthunderController(Variant::Vst3));
}

FUnknown* SkinthunderController::createAaxInstance(void* /*context*/) {
    return static_cast<Vst::IEditController*>(new SkinthunderController(Variant::Aax));
}

tresult PLUGIN_API SkinthunderController::initialize(FUnknown* context) {
    return guarded<tresult>(kInternalError, [&]() -> tresult {
        // The base refuses a second context; the flag also covers a first call without one.
        if (initialized)
            return kResultFalse;
        const tresult result = Base::initialize(context);
        if (result != kResultOk)
            return result;
        initialized = true;
        reports.setEditor(nullptr);
        createParameters();
        return kResultOk;
    });
}

tresult PLUGIN_API SkinthunderController::terminate() {
    return guarded<tresult>(kInternalError, [&]() -> tresult {
        reports.setEditor(nullptr);
        initialized = false;
        dropParameterDependents();
        return Base::terminate();
    });
}

void SkinthunderController::createParameters() {
    Vst::String128 name;
    toString128("Root", name);
    addUnit(new Vst::Unit(name, Vst::kRootUnitId, Vst::kNoParentUnitId, Vst::kNoProgramListId));

    const std::vector<ParameterEntry>& entries = ParameterTable::get().hostOrder();
    parameters.init(static_cast<int32>(entries.size()));
    for (const ParameterEntry& entry : entries) {
        Vst::String128 title;
        Vst::String128 units;
        toString128(entry.title, title);
        toString128(entry.units, units);
        const auto id = static_cast<Vst::ParamID>(entry.id);
        Vst::Parameter* parameter = nullptr;
        if (entry.isList()) {
            auto* list = new Vst::StringListParameter(title, id, units, entry.flags, Vst::kRootUnitId);
            for (const std::string& text : entry.listEntries) {
                Vst::String128 item;
                toString128(text, item);
                list->appendString(item);
            }
            list->getInfo().defaultNormalizedValue = entry.defaultValue;
            parameter = list;
        } else {
            parameter = new Vst::Parameter(title, id, units, entry.defaultValue, entry.stepCount, entry.flags,
                                           Vst::kRootUnitId);
        }
        if (parameter->getNormalized() != entry.initialValue)
            parameter->setNormalized(entry.initialValue);
        parameters.addParameter(parameter);
    }
}

// Parameters are about to go: nothing may stay registered as their dependent, or the update
// handler would keep entries for objects that no longer exist.
void SkinthunderController::dropParameterDependents() {
    IUpdateHandler* handler = FObject::getUpdateHandler();
    if (!handler)
        return;
    const int32 count = parameters.getParameterCount();
    for (int32 index = 0; index < count; ++index) {
        if (Vst::Parameter* parameter = parameters.getParameterByIndex(index))
            handler->removeDependent(parameter->unknownCast(), nullptr);
    }
}

// The processor's state as the host restores it: the controller takes the parameter values it
// holds at once, as the processor does, so a host that reads the values back right after the
// restore (and hands them to the processor again) reads the restored ones. Only the first bytes
// of the state are read: the values come before the samples' audio.
tresult PLUGIN_API SkinthunderController::setComponentState(IBStream* state) {
    if (!state)
        return kInvalidArgument;
    return guarded<tresult>(kResultFalse, [&]() -> tresult {
        std::vector<uint8_t> head(SkinthunderSynth::kStateParametersBytes);
        size_t got = 0;
        while (got < head.size()) {
            int32 read = 0;
            const auto wanted = static_cast<int32>(head.size() - got);
            if (state->read(head.data() + got, wanted, &read) != kResultOk || read <= 0 || read > wanted)
                break;
            got += static_cast<size_t>(read);
        }
        std::vector<double> values;
        if (!SkinthunderSynth::readStateParameters(head.data(), got, values))
            return kResultFalse;
        takeParameterValues(values.data(), static_cast<int32_t>(values.size()));
        return kResultOk;
    });
}

// The controller's own state is written for hosts that expect one and never read back; taking
// it back is no failure (hosts report one as a state they could not load).
tresult PLUGIN_API SkinthunderController::setState(IBStream* state) {
    return state ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API SkinthunderController::getState(IBStream* state) {
    if (!state)
        return kResultFalse;
    return guarded<tresult>(kResultFalse, [&]() -> tresult {
        IBStreamer streamer(state, kLittleEndian);
        streamer.writeInt64(static_cast<int64>(hidden.count));
        bool whole = true;
        for (double value : hidden.values)
            whole = streamer.writeDouble(value) && whole;
        return whole ? kResultOk : kResultFalse;
    });
}

tresult PLUGIN_API SkinthunderController::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info) {
    if (paramIndex < 0 || paramIndex >= parameters.getParameterCount())
        return kResultFalse;
    return guarded<tresult>(kResultFalse, [&]() -> tresult { return Base::getParameterInfo(paramIndex, info); });
}

tresult PLUGIN_API SkinthunderController::setParamNormalized(Vst::ParamID tag, Vst::ParamValue value) {
    if (!normalised(value))
        return kResultFalse;
    return guarded<tresult>(kResultFalse, [&]() -> tresult {
        if (paramValueCache && !paramValueCache->accept(tag, value))
            return kResultFalse;
        return Base::setParamNormalized(tag, value);
    });
}

tresult PLUGIN_API SkinthunderController::getParamStringByValue(Vst::ParamID tag, Vst::ParamValue valueNormalized,
                                                                Vst::String128 string) {
    if (!string || !normalised(valueNormalized))
        return kResultFalse;
    return guarded<tresult>(kResultFalse, [&]() -> tresult {
        // The SDK prints into the host's text as far as the number reaches; a value in 0..1
        // always fits.
        Vst::String128 text{};
        const tresult result = Base::getParamStringByValue(tag, valueNormalized, text);
        text[127] = 0;
        std::memcpy(string, text, sizeof text);
        return result;
    });
}

tresult PLUGIN_API SkinthunderController::getParamValueByString(Vst::ParamID tag, Vst::TChar* string,
                                                                Vst::ParamValue& valueNormalized) {
    if (!string)
        return kResultFalse;
    return guarded<tresult>(kResultFalse, [&]() -> tresult {
        Vst::String128 text{};
        for (size_t k = 0; k < 127 && string[k] != 0; ++k)
            text[k] = string[k];
        Vst::ParamValue value = 0.0;
        if (Base::getParamValueByString(tag, text, value) != kResultTrue || !normalised(value))
            return kResultFalse;
        valueNormalized = value;
        return kResultTrue;
    });
}

Vst::ParamValue PLUGIN_API SkinthunderController::normalizedParamToPlain(Vst::ParamID tag,
                                                                         Vst::ParamValue valueNormalized) {
    if (!normalised(valueNormalized))
        valueNormalized = 0.0;
    return guarded(0.0, [&] { return Base::normalizedParamToPlain(tag, valueNormalized); });
}

Vst::ParamValue PLUGIN_API SkinthunderController::plainParamToNormalized(Vst::ParamID tag, Vst::ParamValue plainValue) {
    Vst::ParamValue value = guarded(0.0, [&] { return Base::plainParamToNormalized(tag, plainValue); });
    return normalised(value) ? value : 0.0;
}

tresult PLUGIN_API SkinthunderController::getUnitInfo(int32 unitIndex, Vst::UnitInfo& info) {
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;
    return guarded<tresult>(kResultFalse, [&]() -> tresult { return Base::getUnitInfo(unitIndex, info); });
}

IPlugView* PLUGIN_API SkinthunderController::createView(FIDString name) {
    if (!name || std::strcmp(name, kEditorViewName) != 0)
        return nullptr;
    return guarded(static_cast<IPlugView*>(nullptr), [&] {
        ViewRect rect(0, 0, kEditorWidth, kEditorHeight);
        return createEditorView(rect);
    });
}

IPlugView* SkinthunderController::createEditorView(const ViewRect& rect) {
    ViewRect size = rect;
    return new EditorPlugView(this, std::make_unique<ControllerEditorLink>(this), &size);
}

tresult PLUGIN_API SkinthunderController::openHelp(TBool /*onlyCheck*/) {
    return kResultFalse;
}

tresult PLUGIN_API SkinthunderController::openAboutBox(TBool /*onlyCheck*/) {
    return kResultFalse;
}

tresult PLUGIN_API SkinthunderController::getMidiControllerAssignment(int32 /*busIndex*/, int16 /*channel*/,
                                                                      Vst::CtrlNumber /*midiControllerNumber*/,
                                                                      Vst::ParamID& /*id*/) {
    return kResultFalse;
}

tresult PLUGIN_API SkinthunderController::onLiveMIDIControllerInput(int32 /*busIndex*/, int16 /*channel*/,
                                                                    Vst::CtrlNumber /*midiCC*/) {
    return kResultFalse;
}

tresult SkinthunderController::receiveText(const char* text) {
    if (text)
        std::fprintf(stderr, "[SourcrateController] received: %s\n", text);
    return kResultOk;
}

//--- Messages from the processor -----------------------------------------------------------

tresult PLUGIN_API SkinthunderController::notify(Vst::IMessage* message) {
    if (!message)
        return kInvalidArgument;
    return guarded<tresult>(kInternalError, [&]() -> tresult {
        const Vst3IncomingMessage incoming(message);
        switch (reports.handleBinary(incoming)) {
            case EditorReports::Answer::Ok:
                return kResultOk;
            case EditorReports::Answer::Refused:
                return kResultFalse;
            case EditorReports::Answer::Unhandled:
                break;
        }
        reports.handleInt(incoming);
        reports.handleFloat(incoming);
        // What the base handler answers: a peer's text message is traced, the rest refused.
        return receiveTextMessage(message, [this](const char* text) { return receiveText(text); });
    });
}

bool SkinthunderController::takeParameterValues(const double* values, int32_t count) {
    bool changed = false;
    for (int32_t id = 0; id < count && id < param::kCount; ++id) {
        if (id == param::kRandomKit)
            continue;
        const auto tag = static_cast<Vst::ParamID>(id);
        if (!(getParamNormalized(tag) == values[id])) {
            setParamNormalized(tag, values[id]);
            changed = true;
        }
    }
    return changed;
}

void SkinthunderController::syncParameters(const double* values) {
    // The host reads the new values again: hosts that keep copies of the values (and push them
    // back when they restore a session) would otherwise save the ones from before the restore.
    if (takeParameterValues(values, param::kCount) && componentHandler)
        componentHandler->restartComponent(Vst::kParamValuesChanged);
}

}  // namespace skinthunder
