/*
 * Publishes the parameters of ParameterTable under one root unit and turns the processor's
 * messages into calls on the attached editor. `notify` routes by carrier ID. Binary commands are
 * tried in a fixed order and the first match answers; int and float carriers are checked for each
 * command they know, and all of them then reach the base. The editor pointer is the shared state:
 * the editor sets and clears it, and each report checks it before use. In the Aax variant,
 * setParamNormalized first passes ParamValueCache, which drops values too close to the last one
 * for the same id. initialize must run before parameters exist, and dependents are removed before
 * the base drops the parameters.
 */
#include "plugin/SkinthunderController.h"

#include "plugin/EditorLink.h"
#include "plugin/MessageProtocol.h"
#include "plugin/ParameterTable.h"

#include "engine/ParameterIds.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/vst/vstparameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace skinthunder {

using namespace Steinberg;

namespace {

// The table's texts are ASCII; hosts get them as UTF-16.
void toString128(const std::string& text, Vst::String128 out)
{
    // Cut to 127 characters so the terminator still fits in the 128 slots. Going through unsigned
    // char makes bytes above 127 become U+0080 to U+00FF instead of negative values.
    const size_t length = std::min(text.size(), static_cast<size_t>(127));
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<Vst::TChar>(static_cast<unsigned char>(text[i]));
    out[length] = 0;
}

// Reads in the machine's byte order. memcpy is used because an offset inside a payload need not be
// aligned for int32_t.
int32_t readInt32(const uint8_t* bytes)
{
    int32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// "setsampleinfodata": the sample path, a zero byte, the folder, a zero byte. Each text ends
// at its zero byte or at the end of the payload.
void decodeSampleInfo(const uint8_t* data, size_t size, std::string& path, std::string& folder)
{
    // For "a\0b\0" with size 4: path is "a", next is 2, and folder is decoded from the last 2
    // bytes as "b". If the path has no zero byte, next is size + 1 and the folder is empty.
    path = decodeText(data, size);
    const size_t next = path.size() + 1;
    folder = next < size ? decodeText(data + next, size - next) : std::string();
}

}  // namespace

//--- ParamValueCache ----------------------------------------------------------------------

bool ParamValueCache::accept(Vst::ParamID id, double value)
{
    // Ids beyond the array are neither stored nor filtered.
    if (id >= static_cast<Vst::ParamID>(kIdCount))
        return true;
    double& last = values[id];
    // Only accepted values are stored. So 0.5, then 0.5000008 (a gap of 8e-7) is rejected, and
    // then 0.5000016 is accepted, because it is 1.6e-6 from the stored 0.5. A NaN fails the
    // comparison, so it is always accepted and stored.
    if (std::fabs(value - last) < kTolerance)
        return false;
    last = value;
    return true;
}

double ParamValueCache::lastValue(Vst::ParamID id) const
{
    // An id outside the cache reports 0.0, the same value as a cached id never set.
    return id < static_cast<Vst::ParamID>(kIdCount) ? values[id] : 0.0;
}

//--- SkinthunderController ----------------------------------------------------------------

SkinthunderController::Variant SkinthunderController::buildVariant()
{
#ifdef SKINTHUNDER_AAX
    // Chosen at compile time, so every default-constructed controller in one binary has the same
    // variant.
    return Variant::Aax;
#else
    return Variant::Vst3;
#endif
}

SkinthunderController::SkinthunderController() : SkinthunderController(buildVariant()) {}

SkinthunderController::SkinthunderController(Variant variant) : cacheVariant(variant)
{
    // The cache exists only for Aax. A null pointer is what setParamNormalized tests to skip
    // filtering.
    if (variant == Variant::Aax)
        paramValueCache = std::make_unique<ParamValueCache>();
}

SkinthunderController::~SkinthunderController()
{
    // This also covers a controller destroyed without terminate, whose parameters would otherwise
    // keep dependents registered.
    dropParameterDependents();
}

FUnknown* SkinthunderController::createInstance(void* /*context*/)
{
    // The cast picks the IEditController path to FUnknown out of the several base interfaces.
    return static_cast<Vst::IEditController*>(new SkinthunderController());
}

tresult PLUGIN_API SkinthunderController::initialize(FUnknown* context)
{
    // The base refuses a second context; the flag also covers a first call without one.
    if (initialized)
        return kResultFalse;
    // On failure `initialized` stays false, so a later call can try again.
    const tresult result = Base::initialize(context);
    if (result != kResultOk)
        return result;
    initialized = true;
    // Any editor pointer from before this initialisation is forgotten.
    editor = nullptr;
    // Parameters are created only after the base has accepted the context.
    createParameters();
    return kResultOk;
}

tresult PLUGIN_API SkinthunderController::terminate()
{
    // Cleared first, so no report reaches an editor while the controller winds down.
    editor = nullptr;
    initialized = false;
    // Must come before Base::terminate, while the parameters still exist to be looked up by index.
    dropParameterDependents();
    return Base::terminate();
}

void SkinthunderController::createParameters()
{
    Vst::String128 name;
    toString128("Root", name);
    // Every parameter below is created with kRootUnitId, so this one unit holds them all.
    addUnit(new Vst::Unit(name, Vst::kRootUnitId, Vst::kNoParentUnitId, Vst::kNoProgramListId));

    const std::vector<ParameterEntry>& entries = ParameterTable::get().hostOrder();
    // Reserves room for the table's entries, in host order.
    parameters.init(static_cast<int32>(entries.size()));
    for (const ParameterEntry& entry : entries) {
        Vst::String128 title;
        Vst::String128 units;
        toString128(entry.title, title);
        toString128(entry.units, units);
        const auto id = static_cast<Vst::ParamID>(entry.id);
        Vst::Parameter* parameter = nullptr;
        if (entry.isList()) {
            // Its step count follows the strings appended to it. Its constructor takes no default
            // value, so the default is written into the info afterwards.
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
        // The initial value may differ from the default. It is set only when the two differ, by
        // exact comparison.
        if (parameter->getNormalized() != entry.initialValue)
            parameter->setNormalized(entry.initialValue);
        // The container takes over the reference that `new` created.
        parameters.addParameter(parameter);
    }
}

// Parameters are about to go: nothing may stay registered as their dependent, or the update
// handler would keep entries for objects that no longer exist.
void SkinthunderController::dropParameterDependents()
{
    // Without an update handler, no dependent can have been registered.
    IUpdateHandler* handler = FObject::getUpdateHandler();
    if (!handler)
        return;
    const int32 count = parameters.getParameterCount();
    for (int32 index = 0; index < count; ++index) {
        // A null dependent removes every dependent of this parameter, not just one listener.
        if (Vst::Parameter* parameter = parameters.getParameterByIndex(index))
            handler->removeDependent(parameter->unknownCast(), nullptr);
    }
}

tresult PLUGIN_API SkinthunderController::setComponentState(IBStream* /*state*/)
{
    return kResultFalse;
}

tresult PLUGIN_API SkinthunderController::setState(IBStream* /*state*/)
{
    return kResultFalse;
}

tresult PLUGIN_API SkinthunderController::getState(IBStream* state)
{
    if (!state)
        return kResultFalse;
    // Little-endian whatever the platform, so the bytes match on every machine.
    IBStreamer streamer(state, kLittleEndian);
    // The count is written first, then each value in order.
    streamer.writeInt64(static_cast<int64>(hidden.count));
    bool whole = true;
    for (double value : hidden.values)
        whole = streamer.writeDouble(value) && whole;
    return whole ? kResultOk : kResultFalse;
}

tresult PLUGIN_API SkinthunderController::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info)
{
    // Checked here so an out-of-range index never reaches the base's container.
    if (paramIndex < 0 || paramIndex >= parameters.getParameterCount())
        return kResultFalse;
    return Base::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API SkinthunderController::setParamNormalized(Vst::ParamID tag, Vst::ParamValue value)
{
    // In the Aax variant a value close to the last one is refused before the base sees it. An
    // accepted value is recorded even if the base then fails.
    if (paramValueCache && !paramValueCache->accept(tag, value))
        return kResultFalse;
    return Base::setParamNormalized(tag, value);
}

IPlugView* PLUGIN_API SkinthunderController::createView(FIDString name)
{
    // A null name is rejected before strcmp reads it.
    if (!name || std::strcmp(name, kEditorViewName) != 0)
        return nullptr;
    ViewRect rect(0, 0, kEditorWidth, kEditorHeight);
    return createEditorView(rect);
}

IPlugView* SkinthunderController::createEditorView(const ViewRect& /*rect*/)
{
    return nullptr;
}

tresult PLUGIN_API SkinthunderController::openHelp(TBool /*onlyCheck*/)
{
    return kResultFalse;
}

tresult PLUGIN_API SkinthunderController::openAboutBox(TBool /*onlyCheck*/)
{
    return kResultFalse;
}

tresult PLUGIN_API SkinthunderController::getMidiControllerAssignment(int32 /*busIndex*/, int16 /*channel*/,
                                                                      Vst::CtrlNumber /*midiControllerNumber*/,
                                                                      Vst::ParamID& /*id*/)
{
    return kResultFalse;
}

tresult PLUGIN_API SkinthunderController::onLiveMIDIControllerInput(int32 /*busIndex*/, int16 /*channel*/,
                                                                    Vst::CtrlNumber /*midiCC*/)
{
    return kResultFalse;
}

tresult SkinthunderController::receiveText(const char* text)
{
    // A null text prints nothing but still answers kResultOk.
    if (text)
        std::fprintf(stderr, "[SourcrateController] received: %s\n", text);
    return kResultOk;
}

//--- Messages from the processor -----------------------------------------------------------

tresult PLUGIN_API SkinthunderController::notify(Vst::IMessage* message)
{
    // A null message is rejected before any carrier check.
    if (!message)
        return kInvalidArgument;
    if (isCarrier(message, carrier::kBinary)) {
        tresult answer = kResultFalse;
        // When a binary command matched, its answer is returned and the base never sees the
        // message. Unmatched binaries fall through.
        if (notifyBinary(message, answer))
            return answer;
    }
    if (isCarrier(message, carrier::kInt))
        notifyInt(message);
    if (isCarrier(message, carrier::kFloat))
        notifyFloat(message);
    // The base sees int and float carriers, binaries that matched no command, and any other
    // message ID.
    return Base::notify(message);
}

// The commands are tested in a fixed order; the first one the message carries acts. The
// editor pointer is read again before each use: a call into the editor may send a request
// whose reply re-enters here.
bool SkinthunderController::notifyBinary(Vst::IMessage* message, tresult& answer)
{
    BinaryPayload p;

    if (readBinary(message, command::kMidiNote, p)) {
        // Only whole events are read, and any trailing bytes shorter than an event are ignored.
        const size_t count = p.size / payload::kNoteEventSize;
        for (size_t i = 0; i < count; ++i) {
            // Checked per event, because a call into the editor may detach or close it mid-loop.
            if (!editor || !editor->isOpen())
                break;
            NoteEvent event;
            std::memcpy(&event, p.data + i * payload::kNoteEventSize, sizeof(event));
            // Events whose note fails isNote are skipped.
            if (!isNote(event.note))
                continue;
            // Kind 1 lights the note after passing MIDI note-on status 144. Kind 2 clears the note
            // and resets the pad of the strip mapped to that note. Other kinds do nothing.
            if (event.kind == 1) {
                editor->onMidiNote(144, event.note);
                // Read again because onMidiNote may have detached the editor.
                if (editor)
                    editor->setNoteLit(event.note, true);
            } else if (event.kind == 2) {
                const int32_t strip = editor->noteTableEntry(event.note);
                if (isStrip(strip))
                    editor->setPadValue(strip, 0.0f);
                editor->setNoteLit(event.note, false);
            }
        }
        // Answered kResultOk even if the editor closed partway through the events.
        answer = kResultOk;
        return true;
    }

    if (readBinary(message, command::kSetMidiAssign, p)) {
        EditorLink::NoteTable table{};
        // A shorter payload leaves the rest of the table zero, and a longer one is cut at the
        // table size.
        if (p.size > 0)
            std::memcpy(table.data(), p.data, std::min<size_t>(p.size, payload::kNoteTableSize));
        if (editor)
            editor->setMidiAssignTable(table);
        answer = kResultFalse;
        return true;
    }

    if (readBinary(message, command::kSetSampleData, p)) {
        // The block is copied whole into the editor, so only an exact size is taken.
        if (p.size != payload::kSampleDisplayBlockSize) {
            answer = kResultFalse;
            return true;
        }
        if (editor)
            std::memcpy(&editor->sampleDisplayBlock(), p.data, payload::kSampleDisplayBlockSize);
        answer = kResultOk;
        return true;
    }

    if (readBinary(message, command::kSetSampleInfoData, p)) {
        // An empty payload is refused; any other payload is decoded, even one without zero bytes.
        if (p.size == 0) {
            answer = kResultFalse;
            return true;
        }
        if (editor) {
            std::string path;
            std::string folder;
            decodeSampleInfo(p.data, p.size, path, folder);
            editor->setSampleInfo(path, folder);
        }
        answer = kResultOk;
        return true;
    }

    if (readBinary(message, command::kUpdateDisplay, p)) {
        DisplayRecord record;
        if (!p.readExact(record)) {
            answer = kResultFalse;
            return true;
        }
        if (editor && editor->isOpen())
            editor->refreshStripPage(record);
        answer = kResultOk;
        return true;
    }

    if (readBinary(message, command::kUpdateSampleDisplay, p)) {
        if (p.size != payload::kSampleDisplayBlockSize) {
            answer = kResultFalse;
            return true;
        }
        if (editor && editor->isOpen()) {
            // The block is copied before the redraws, which read it.
            std::memcpy(&editor->sampleDisplayBlock(), p.data, payload::kSampleDisplayBlockSize);
            editor->redrawWaveformDisplay();
            editor->updateLoopHandles();
            editor->redrawStatusBar();
        }
        answer = kResultOk;
        return true;
    }

    if (readBinary(message, command::kAudioData, p)) {
        if (editor && editor->isOpen()) {
            // A longer block than the scope holds is cut to its size.
            const auto count = static_cast<int32_t>(std::min<size_t>(p.size, EditorLink::kMaxScopeSamples));
            editor->addMasterScopeData(reinterpret_cast<const int8_t*>(p.data), count);
        }
        answer = kResultOk;
        return true;
    }

    if (readBinary(message, command::kScopeData, p)) {
        // The fields are read at fixed offsets, so only a payload of exactly the record's size is
        // taken.
        if (p.size != sizeof(ScopeDataRecord)) {
            answer = kResultFalse;
            return true;
        }
        if (editor && editor->isOpen()) {
            // A record for a strip that does not exist, or with a negative count, is dropped;
            // a count beyond the record's samples is cut to them.
            const int32_t strip = readInt32(p.data + offsetof(ScopeDataRecord, strip));
            // Each field is read with readInt32 at its offsetof position rather than by casting
            // the payload to the record.
            const int32_t count = readInt32(p.data + offsetof(ScopeDataRecord, count));
            if (isStrip(strip) && count >= 0) {
                const auto* samples = reinterpret_cast<const int8_t*>(p.data + offsetof(ScopeDataRecord, samples));
                editor->addStripScopeData(strip, samples, std::min(count, EditorLink::kMaxScopeSamples));
            }
        }
        answer = kResultOk;
        return true;
    }

    if (readBinary(message, command::kMasterVuMeter, p)) {
        MasterMeterRecord peaks;
        if (!p.readExact(peaks)) {
            answer = kResultFalse;
            return true;
        }
        if (editor && editor->isOpen() && editor->hasMasterMeters()) {
            // Each channel's meter state is copied out, updated with its peak by applyMeterPeak,
            // and written back.
            const float channelPeaks[2] = {peaks.left, peaks.right};
            for (int32_t channel = 0; channel < 2; ++channel) {
                MeterState meter = editor->masterMeterState(channel);
                applyMeterPeak(meter, channelPeaks[channel]);
                editor->setMasterMeterState(channel, meter);
            }
        }
        answer = kResultOk;
        return true;
    }

    if (readBinary(message, command::kCopyComponentChunk, p)) {
        // No size check here: any payload, including an empty one, is handed to the editor when
        // one is attached.
        if (editor)
            editor->setComponentStateCopy(p.data, p.size);
        answer = kResultOk;
        return true;
    }

    if (readBinary(message, command::kSyncParam, p)) {
        // syncParameters reads one double per id from this block, so only a block of exactly this
        // size is taken.
        if (p.size != payload::kParameterArraySize) {
            answer = kResultFalse;
            return true;
        }
        syncParameters(p.data);
        answer = kResultOk;
        return true;
    }

    // No known command was in the message, so notify carries on with the other carriers.
    return false;
}

// The processor restored its parameters: every id whose value differs (a NaN always does)
// is set, except "RANDOM!", so a restore never starts a random kit.
void SkinthunderController::syncParameters(const uint8_t* values)
{
    for (int32_t id = 0; id < static_cast<int32_t>(payload::kParameterCount); ++id) {
        if (id == param::kRandomKit)
            continue;
        double value;
        // Copied with memcpy in the machine's byte order; the block need not be aligned for
        // double.
        std::memcpy(&value, values + static_cast<size_t>(id) * sizeof(double), sizeof(value));
        const auto tag = static_cast<Vst::ParamID>(id);
        // The negated equality makes a NaN count as different. Setting goes through this class's
        // setParamNormalized, so in the Aax variant the cache may still drop a value near the last
        // one.
        if (!(getParamNormalized(tag) == value))
            setParamNormalized(tag, value);
    }
}

void SkinthunderController::notifyInt(Vst::IMessage* message)
{
    int64_t value = 0;
    // Each command is checked separately, so one message could set both.
    if (readInt(message, command::kHostPlaying, value) && editor)
        editor->setHostPlaying(value != 0);
    if (readInt(message, command::kSendCurrentPresetIndex, value) && editor)
        editor->setCurrentPresetIndex(lowInt32(value));
}

void SkinthunderController::notifyFloat(Vst::IMessage* message)
{
    double value = 0.0;
    if (readFloat(message, command::kPlayHead, value) && editor) {
        // The editor is called only when the position actually changes.
        if (value != editor->playHeadPosition())
            editor->setPlayHeadPosition(value);
    }
    if (readFloat(message, command::kUpdateSeqPlayBar, value) && editor && editor->isOpen()) {
        // The loop condition re-reads the editor each time, in case a call detached it.
        for (int32_t strip = 0; strip < EditorLink::kStripCount && editor; ++strip) {
            const int32_t steps = editor->sequencerStepCount(strip);
            if (steps <= 0)
                continue;
            // Step counts are powers of two, so the mask wraps the step into the pattern.
            const double position = std::floor(static_cast<double>(steps / 4) * value);
            // 9.0e15 is below 2^53, so the cast to int64_t below is defined and exact.
            if (!(std::fabs(position) < 9.0e15))
                continue;  // not a position (NaN or far out of range)
            // The mask also wraps negative positions: -1 & 15 gives 15, the last step.
            const auto step = static_cast<int32_t>(static_cast<int64_t>(position) & (steps - 1));
            if (step != editor->sequencerPlayStep(strip))
                editor->setSequencerPlayStep(strip, step);
        }
    }
    if (readFloat(message, command::kStopSeqPlayBar, value) && editor) {
        // The value carried is unused; every strip is set to -1, meaning no play step.
        for (int32_t strip = 0; strip < EditorLink::kStripCount && editor; ++strip)
            editor->setSequencerPlayStep(strip, -1);
    }
}

}  // namespace skinthunder
