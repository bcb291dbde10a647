/*
 * Presents a VST3 processor and controller, held in a WrappedPlugin, to a VST2 host as an
 * AudioEffectX. create checks the host and the factory, starts the module and wraps a plugin built
 * with stereo buses. The constructor reads the name, vendor and version from the factory, caches
 * parameter texts, preallocates the outgoing MIDI buffers, passes on the host's name and adds an
 * editor only when the controller can make a view. processEvents queues incoming MIDI sorted by
 * frame. processReplacing may be called several times per host block (sub-blocks): it reads the
 * time info at offset 0 and moves it on for later pieces. It then delivers only the MIDI that
 * falls in the piece, processes, sends note events back and clears the queue after the last piece.
 * The controller's edits come back through the listener callbacks at the end.
 */
#include "platform/vst3/wrapper/Vst2Wrapper.h"

#include "platform/vst2/HostText.h"
#include "platform/vst2/MidiEvents.h"
#include "platform/vst3/ModuleEntry.h"
#include "platform/vst3/wrapper/Vst2WrapperEditor.h"
#include "platform/vst3/wrapper/WrapperText.h"

#include "pluginterfaces/gui/iplugview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Steinberg
{
namespace Vst
{
namespace
{

// What the wrapper asks the host's time info for.
constexpr VstInt32 kTimeInfoFilter = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid |
                                     kVstCyclePosValid | kVstTimeSigValid | kVstClockValid;
// The number of MIDI channels reported for each direction that has an event bus.
constexpr int32 kMidiChannels = 16;
// At most this many events are sent per process call; later ones are dropped.
constexpr int32 kMaxOutgoingEvents = 512;

struct ClassDescription
{
    std::string name;
    std::string vendor;
    std::string version;
};

// Takes the vendor from the factory info, then looks for the processor class. With
// IPluginFactory2, the matching entry gives the version and name, and its vendor replaces the
// factory's when non-empty. Without it, only the plain class name is taken. Fields stay empty when
// no class matches, and each copy is bounded by its field's array size.
ClassDescription describe(IPluginFactory* factory, const TUID processorClass)
{
    ClassDescription description;
    PFactoryInfo factoryInfo{};
    if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
        description.vendor.assign(factoryInfo.vendor, vst2::boundedLength(factoryInfo.vendor, PFactoryInfo::kNameSize));
    IPluginFactory2* factory2 = nullptr;
    // A successful queryInterface adds a reference, released after the loop.
    if (factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) != kResultOk || !factory2)
        factory2 = nullptr;
    const FUID wanted = FUID::fromTUID(processorClass);
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo2 info{};
        if (factory2)
        {
            // With IPluginFactory2 present, a failing or non-matching entry is skipped without
            // trying the plain class info.
            if (factory2->getClassInfo2(i, &info) != kResultOk || FUID::fromTUID(info.cid) != wanted)
                continue;
            description.version.assign(info.version, vst2::boundedLength(info.version, PClassInfo2::kVersionSize));
            if (info.vendor[0])
                description.vendor.assign(info.vendor, vst2::boundedLength(info.vendor, PClassInfo2::kVendorSize));
            description.name.assign(info.name, vst2::boundedLength(info.name, PClassInfo::kNameSize));
            break;
        }
        PClassInfo plain{};
        if (factory->getClassInfo(i, &plain) == kResultOk && FUID::fromTUID(plain.cid) == wanted)
        {
            description.name.assign(plain.name, vst2::boundedLength(plain.name, PClassInfo::kNameSize));
            break;
        }
    }
    if (factory2)
        factory2->release();
    return description;
}

// "1.1.0.2655" as 1100: major x 1000 + minor x 100 + patch x 10.
VstInt32 versionNumber(const std::string& version)
{
    // Parts sscanf cannot read stay 0, and minor and patch are clamped to one digit: "2.15.3"
    // gives 2000 + 900 + 30 = 2930, and an empty version gives 0.
    int major = 0, minor = 0, patch = 0;
    std::sscanf(version.c_str(), "%d.%d.%d", &major, &minor, &patch);
    return std::max(0, major) * 1000 + std::clamp(minor, 0, 9) * 100 + std::clamp(patch, 0, 9) * 10;
}

bool finite(double value)
{
    return std::isfinite(value);
}

}  // namespace

AEffect* Vst2Wrapper::create(audioMasterCallback audioMaster, GetFactory getFactory, const TUID processorClass,
                             VstInt32 uniqueId)
{
    // The host must answer audioMasterVersion with a non-zero value.
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0 || !getFactory)
        return nullptr;
    IPluginFactory* factory = getFactory();
    if (!factory)
        return nullptr;
    // The module's own start (its update handler) holds while the effect lives.
    if (!ModuleEntry(nullptr))
    {
        // This releases the reference getFactory returned.
        factory->release();
        return nullptr;
    }
    // Nothing may escape into the host: a failure anywhere is no effect.
    AEffect* effect = nullptr;
    try
    {
        std::string error;
        WrappedPlugin::Options options;
        // Each of the plugin's output buses is asked for 2 channels.
        options.channelsPerBus = 2;
        if (IPtr<WrappedPlugin> plugin = WrappedPlugin::create(factory, processorClass, options, error))
            effect = (new Vst2Wrapper(audioMaster, factory, plugin, processorClass, uniqueId))->getAeffect();
    }
    catch (...)
    {
        effect = nullptr;
    }
    factory->release();  // a wrapper holds its own reference
    // Without an effect, ModuleExit balances the ModuleEntry above; a live wrapper balances it in
    // its destructor.
    if (!effect)
        ModuleExit();
    return effect;
}

Vst2Wrapper::Vst2Wrapper(audioMasterCallback audioMaster, IPluginFactory* factory, IPtr<WrappedPlugin> plugin,
                         const TUID processorClass, VstInt32 uniqueId)
    : AudioEffectX(audioMaster, 1, plugin->parameterCount()), factory(factory), wrapped(plugin)
{
    setUniqueID(uniqueId);
    setNumInputs(0);
    // The VST2 outputs are all channels of all output buses, laid out flat.
    setNumOutputs(wrapped->outputChannelCount());
    // Latency is capped at 2^30 samples so it fits a VstInt32.
    setInitialDelay(static_cast<VstInt32>(std::min<uint32>(wrapped->latencySamples(), 1u << 30)));
    canProcessReplacing();
    programsAreChunks();
    isSynth(wrapped->hasEventInput());

    const ClassDescription description = describe(factory, processorClass);
    effectName = description.name;
    vendor = description.vendor;
    vendorVersion = versionNumber(description.version);
    setVersion(vendorVersion);
    // The single program is named "Default" until the host renames it.
    vst2::copyText(programName.data(), "Default", programName.size());

    for (int32 i = 0; i < wrapped->parameterCount(); ++i)
    {
        // Names and units are converted once here, so the host's text queries need no conversion.
        parameterNames.push_back(toUtf8(wrapped->parameterInfo(i).title, 128));
        parameterUnits.push_back(toUtf8(wrapped->parameterInfo(i).units, 128));
    }
    // Preallocated so sendOutputEvents allocates nothing. outgoingList is raw bytes holding a
    // VstEvents header followed by room for 512 event pointers.
    outgoingStorage.assign(kMaxOutgoingEvents, VstMidiEvent{});
    outgoingList.assign(sizeof(VstEvents) + kMaxOutgoingEvents * sizeof(VstEvent*), 0);

    // The processor and controller learn who the host is.
    char hostVendor[kVstMaxVendorStrLen] = {};
    char hostProduct[kVstMaxProductStrLen] = {};
    getHostVendorString(hostVendor);
    getHostProductString(hostProduct);
    // A space is added only when both parts are present: "V" and "P" give "V P", and a product
    // alone gives "P".
    std::string hostName = hostVendor;
    if (hostVendor[0] && hostProduct[0])
        hostName += ' ';
    hostName += hostProduct;
    wrapped->setHostName(hostName);

    // Hosts decide from the flag whether to offer a window, so the controller is asked now.
    if (IPlugView* probe = wrapped->createView())
    {
        // The probe view is released at once; only whether the controller can make one matters
        // here.
        probe->release();
        setEditor(new Vst2WrapperEditor(this, *wrapped));
    }
    // Set last, so the controller's edits reach the host only once construction is complete.
    wrapped->setListener(this);
}

Vst2Wrapper::~Vst2Wrapper()
{
    // The editor's view belongs to the controller: it goes first.
    destroyEditor();
    // The listener is detached before close, so no edit is forwarded into a wrapper that is being
    // destroyed.
    wrapped->setListener(nullptr);
    wrapped->close();
    wrapped = nullptr;
    factory = nullptr;
    // This balances the ModuleEntry in create.
    ModuleExit();
}

//--- life cycle ---------------------------------------------------------------------------

void Vst2Wrapper::resume()
{
    // MIDI queued before a suspend is dropped; activation uses the host's current rate and block
    // size.
    midiCount = 0;
    wrapped->activate(getSampleRate(), getBlockSize());
    wantEvents();
}

void Vst2Wrapper::suspend()
{
    wrapped->deactivate();
}

//--- audio --------------------------------------------------------------------------------

VstInt32 Vst2Wrapper::processEvents(VstEvents* events)
{
    // Messages are kept sorted by an insertion sort. Once the fixed-size queue is full, further
    // messages in this and later calls are dropped until it is cleared.
    vst2::forEachMidiMessage(events,
                             [this](const vst2::MidiMessage& message)
                             {
                                 if (midiCount == midi.size())
                                     return;
                                 // In frame order; equal frames keep the host's order.
                                 size_t slot = midiCount++;
                                 // The strict > places a new event after events with the same
                                 // frame. Queued frames 0 and 10 with a new 5 move the slot from 2
                                 // to 1, giving 0, 5, 10.
                                 for (; slot > 0 && midi[slot - 1].frame > message.deltaFrames; --slot)
                                     midi[slot] = midi[slot - 1];
                                 midi[slot] = {message.deltaFrames, message.status, message.data1, message.data2};
                             });
    return 1;
}

void Vst2Wrapper::readTimeInfo()
{
    // With no time info, hasHostTime is false and the processor gets no context this block.
    const VstTimeInfo* time = getTimeInfo(kTimeInfoFilter);
    hasHostTime = time != nullptr;
    if (!time)
        return;
    ProcessContext& c = hostTime;
    // Reset, so nothing from the previous block's flags carries over.
    c = ProcessContext{};
    const VstInt32 flags = time->flags;
    // A missing, zero or non-finite host rate falls back to the rate the host set.
    c.sampleRate = time->sampleRate > 0.0 && finite(time->sampleRate) ? time->sampleRate : getSampleRate();
    if (flags & kVstTransportPlaying)
        c.state |= ProcessContext::kPlaying;
    if (flags & kVstTransportCycleActive)
        c.state |= ProcessContext::kCycleActive;
    if (flags & kVstTransportRecording)
        c.state |= ProcessContext::kRecording;
    // The sample position is copied whenever it is finite; VST3 has no flag for it.
    if (finite(time->samplePos))
        c.projectTimeSamples = static_cast<TSamples>(time->samplePos);
    if ((flags & kVstNanosValid) && finite(time->nanoSeconds))
    {
        c.systemTime = static_cast<int64>(time->nanoSeconds);
        c.state |= ProcessContext::kSystemTimeValid;
    }
    if ((flags & kVstPpqPosValid) && finite(time->ppqPos))
    {
        c.projectTimeMusic = time->ppqPos;
        c.state |= ProcessContext::kProjectTimeMusicValid;
    }
    if ((flags & kVstBarsValid) && finite(time->barStartPos))
    {
        c.barPositionMusic = time->barStartPos;
        c.state |= ProcessContext::kBarPositionValid;
    }
    if ((flags & kVstCyclePosValid) && finite(time->cycleStartPos) && finite(time->cycleEndPos))
    {
        c.cycleStartMusic = time->cycleStartPos;
        c.cycleEndMusic = time->cycleEndPos;
        c.state |= ProcessContext::kCycleValid;
    }
    if ((flags & kVstTempoValid) && time->tempo > 0.0 && finite(time->tempo))
    {
        c.tempo = time->tempo;
        c.state |= ProcessContext::kTempoValid;
    }
    if ((flags & kVstTimeSigValid) && time->timeSigNumerator > 0 && time->timeSigDenominator > 0)
    {
        c.timeSigNumerator = time->timeSigNumerator;
        c.timeSigDenominator = time->timeSigDenominator;
        c.state |= ProcessContext::kTimeSigValid;
    }
    if (flags & kVstClockValid)
    {
        c.samplesToNextClock = time->samplesToNextClock;
        c.state |= ProcessContext::kClockValid;
    }
}

// Delivers queued MIDI that falls in the piece [offset, offset + frames), with frames relative to
// the piece. Out-of-block frames are clamped first: with hostFrames 256, frame 300 becomes 255 and
// -4 becomes 0. With offset 128 and frames 128, frame 200 is delivered at 72.
void Vst2Wrapper::deliverMidi(VstInt32 offset, VstInt32 frames, VstInt32 hostFrames)
{
    for (size_t i = 0; i < midiCount; ++i)
    {
        const Midi& m = midi[i];
        // Frames outside the host's block land on its first or last frame.
        const VstInt32 frame = std::clamp(m.frame, 0, std::max(0, hostFrames - 1));
        if (frame < offset || frame >= offset + frames)
            continue;
        wrapped->addMidi(frame - offset, m.status, m.data1, m.data2);
    }
}

// Converts only note-on and note-off events to MIDI bytes, skipping all others, and times them
// from the host block's start. Velocity 0.5 becomes lround(63.5) = 64. Note-on velocity is kept at
// 1 or more because a velocity-0 note-on reads as a note-off. Channel and pitch are masked to 4
// and 7 bits.
void Vst2Wrapper::sendOutputEvents(VstInt32 offset)
{
    const WrapperEventList& events = wrapped->outputEvents();
    auto* list = reinterpret_cast<VstEvents*>(outgoingList.data());
    int32 count = 0;
    for (int32 i = 0; i < events.size() && count < kMaxOutgoingEvents; ++i)
    {
        const Event& e = events.at(i);
        uint8 bytes[3];
        if (e.type == Event::kNoteOnEvent)
        {
            bytes[0] = static_cast<uint8>(0x90 | (e.noteOn.channel & 0x0F));
            bytes[1] = static_cast<uint8>(e.noteOn.pitch & 0x7F);
            bytes[2] = static_cast<uint8>(std::clamp(std::lround(e.noteOn.velocity * 127.0f), 1L, 127L));
        }
        else if (e.type == Event::kNoteOffEvent)
        {
            bytes[0] = static_cast<uint8>(0x80 | (e.noteOff.channel & 0x0F));
            bytes[1] = static_cast<uint8>(e.noteOff.pitch & 0x7F);
            bytes[2] = static_cast<uint8>(std::clamp(std::lround(e.noteOff.velocity * 127.0f), 0L, 127L));
        }
        else
        {
            continue;
        }
        VstMidiEvent& out = outgoingStorage[static_cast<size_t>(count)];
        out = VstMidiEvent{};
        out.type = kVstMidiType;
        out.byteSize = sizeof(VstMidiEvent);
        out.deltaFrames = offset + e.sampleOffset;
        out.flags = kVstMidiEventIsRealtime;
        for (int b = 0; b < 3; ++b)
            out.midiData[b] = static_cast<char>(bytes[b]);
        list->events[count++] = reinterpret_cast<VstEvent*>(&out);
    }
    // No call is made to the host when nothing was converted.
    if (count == 0)
        return;
    list->numEvents = count;
    sendVstEventsToHost(list);
}

void Vst2Wrapper::processReplacing(float** /*inputs*/, float** outputs, VstInt32 sampleFrames)
{
    // In a piece of a split host block the offset is where this piece starts; it is 0 for the
    // first or only piece.
    const VstInt32 offset = getSubBlockOffset();
    // The block is taken as at least long enough to hold this piece, in case the host-reported
    // length is shorter.
    const VstInt32 hostFrames = std::max(getHostBlockFrames(), offset + sampleFrames);
    // Time info is read once per host block; later pieces reuse it.
    if (offset == 0)
        readTimeInfo();
    ProcessContext time = hostTime;
    // With a 512-frame block split at 200, the second piece's context is moved on by 200 samples.
    if (hasHostTime)
        WrappedPlugin::advance(time, offset);
    deliverMidi(offset, sampleFrames, hostFrames);
    wrapped->process(outputs, sampleFrames, hasHostTime ? &time : nullptr);
    sendOutputEvents(offset);
    // The queue is cleared only after the piece that reaches the block's end, so earlier pieces
    // leave later MIDI in place.
    if (offset + sampleFrames >= hostFrames)
        midiCount = 0;
}

//--- parameters ---------------------------------------------------------------------------

void Vst2Wrapper::setParameter(VstInt32 index, float value)
{
    wrapped->setValue(index, value);
}

float Vst2Wrapper::getParameter(VstInt32 index)
{
    return static_cast<float>(wrapped->getValue(index));
}

void Vst2Wrapper::getParameterName(VstInt32 index, char* text)
{
    // Out-of-range indices leave the host's buffer untouched.
    if (validIndex(index))
        vst2::copyText(text, parameterNames[static_cast<size_t>(index)].c_str(), kStagingTextSize);
}

void Vst2Wrapper::getParameterLabel(VstInt32 index, char* label)
{
    if (validIndex(index))
        vst2::copyText(label, parameterUnits[static_cast<size_t>(index)].c_str(), kStagingTextSize);
}

void Vst2Wrapper::getParameterDisplay(VstInt32 index, char* text)
{
    // The display text is the controller's text for the current value.
    if (validIndex(index))
        vst2::copyText(text, wrapped->valueText(index, wrapped->getValue(index)).c_str(), kStagingTextSize);
}

bool Vst2Wrapper::canParameterBeAutomated(VstInt32 index)
{
    return validIndex(index) && (wrapped->parameterInfo(index).flags & ParameterInfo::kCanAutomate) != 0;
}

bool Vst2Wrapper::string2parameter(VstInt32 index, char* text)
{
    double value = 0.0;
    // Text the controller cannot parse changes nothing and returns false.
    if (!validIndex(index) || !text || !wrapped->valueFromText(index, text, value))
        return false;
    wrapped->setValue(index, value);
    return true;
}

//--- program and chunk --------------------------------------------------------------------

void Vst2Wrapper::setProgramName(char* name)
{
    vst2::copyText(programName.data(), name, programName.size());
}

void Vst2Wrapper::getProgramName(char* name)
{
    vst2::copyText(name, programName.data(), programName.size());
}

bool Vst2Wrapper::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    // Only program 0 exists.
    if (index != 0)
        return false;
    vst2::copyText(text, programName.data(), programName.size());
    return true;
}

VstInt32 Vst2Wrapper::getChunk(void** data, bool /*isPreset*/)
{
    // The previous block stays valid until this call replaces it.
    std::vector<uint8> bytes;
    // A failed or oversized state returns 0 and keeps the previous chunk.
    if (!wrapped->getState(bytes) || bytes.size() > static_cast<size_t>(std::numeric_limits<VstInt32>::max()))
        return 0;
    // The bytes are kept in a member so the pointer handed to the host stays valid after this
    // returns.
    chunk.swap(bytes);
    *data = chunk.data();
    return static_cast<VstInt32>(chunk.size());
}

VstInt32 Vst2Wrapper::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/)
{
    return wrapped->setState(data, byteSize) ? 1 : 0;
}

//--- identity and capabilities ------------------------------------------------------------

bool Vst2Wrapper::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    // Maps the flat output index to a bus and a channel within it. With two-channel buses, index 3
    // is bus 1, channel 1, labelled "Out 2 R" and "2R" when the bus has no name. Only the left
    // channel of a stereo pair carries kVstPinIsStereo.
    int32 channelInBus = 0;
    const int32 bus = wrapped->busOfChannel(index, channelInBus);
    if (bus < 0)
        return false;
    const bool stereo = wrapped->busChannelCount(bus) == 2;
    std::string label = wrapped->outputBusName(bus);
    if (label.empty())
        label = "Out " + std::to_string(bus + 1);
    std::string shortLabel = std::to_string(bus + 1);
    if (stereo)
    {
        label += channelInBus == 0 ? " L" : " R";
        shortLabel += channelInBus == 0 ? "L" : "R";
    }
    vst2::copyText(properties->label, label.c_str(), sizeof properties->label);
    vst2::copyText(properties->shortLabel, shortLabel.c_str(), sizeof properties->shortLabel);
    properties->flags = kVstPinIsActive | (stereo && channelInBus == 0 ? kVstPinIsStereo : 0);
    properties->arrangementType = stereo ? kSpeakerArrStereo : kSpeakerArrMono;
    return true;
}

bool Vst2Wrapper::getEffectName(char* name)
{
    vst2::copyText(name, effectName.c_str(), kStagingTextSize);
    // An empty name is copied but reported as a failure.
    return !effectName.empty();
}

bool Vst2Wrapper::getVendorString(char* text)
{
    vst2::copyText(text, vendor.c_str(), kStagingTextSize);
    return !vendor.empty();
}

bool Vst2Wrapper::getProductString(char* text)
{
    return getEffectName(text);
}

VstInt32 Vst2Wrapper::canDo(char* text)
{
    const auto is = [text](const char* what) { return std::strcmp(text, what) == 0; };
    if (is("receiveVstEvents") || is("receiveVstMidiEvent"))
        return wrapped->hasEventInput() ? 1 : -1;
    if (is("sendVstEvents") || is("sendVstMidiEvent"))
        return wrapped->hasEventOutput() ? 1 : -1;
    // Time info is always accepted; any capability not listed here answers -1.
    if (is("receiveVstTimeInfo"))
        return 1;
    return -1;
}

VstInt32 Vst2Wrapper::getGetTailSize()
{
    // No tail maps to 1. An infinite tail, or one beyond VstInt32, maps to 0. Any other length is
    // passed through.
    const uint32 tail = wrapped->tailSamples();
    if (tail == kNoTail)
        return 1;
    if (tail == kInfiniteTail || tail > static_cast<uint32>(std::numeric_limits<VstInt32>::max()))
        return 0;
    return static_cast<VstInt32>(tail);
}

VstInt32 Vst2Wrapper::getNumMidiInputChannels()
{
    return wrapped->hasEventInput() ? kMidiChannels : 0;
}

VstInt32 Vst2Wrapper::getNumMidiOutputChannels()
{
    return wrapped->hasEventOutput() ? kMidiChannels : 0;
}

void Vst2Wrapper::hostIdle()
{
    wrapped->idle();
}

//--- the controller's edits, told to the host -----------------------------------------------

void Vst2Wrapper::onBeginEdit(int32 index)
{
    beginEdit(index);
}

void Vst2Wrapper::onPerformEdit(int32 index, double value)
{
    // A performed edit reaches the host as automation of a float value.
    callHost(audioMasterAutomate, index, 0, nullptr, static_cast<float>(value));
}

void Vst2Wrapper::onEndEdit(int32 index)
{
    endEdit(index);
}

void Vst2Wrapper::onRestart(int32 flags)
{
    // A latency change re-reads the latency with the same 2^30 cap. Latency or I/O changes notify
    // the host, and changed values ask it to refresh its display.
    if (flags & kLatencyChanged)
        setInitialDelay(static_cast<VstInt32>(std::min<uint32>(wrapped->latencySamples(), 1u << 30)));
    if (flags & (kLatencyChanged | kIoChanged))
        ioChanged();
    if (flags & kParamValuesChanged)
        updateDisplay();
}

}  // namespace Vst
}  // namespace Steinberg
