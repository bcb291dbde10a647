// A small VST3 instrument on the SDK layer with a VST2 entry through our wrapper: every answer
// chosen to show what the wrapper did with the host's call (see WrapPluginIds.h).

#include "tests/platform/vst3/wrapper/wrapplugin/WrapPluginIds.h"

#include "platform/vst2/PluginEntry.h"
#include "platform/vst3/AudioEffect.h"
#include "platform/vst3/HostRunLoop.h"
#include "platform/vst3/PluginFactory.h"
#include "platform/vst3/Timer.h"
#include "platform/vst3/wrapper/Vst2Wrapper.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/pluginview.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace skinthunder::wraptest {

using namespace Steinberg;

namespace {

FUID uidOf(const uint32 (&words)[4]) {
    return FUID(words[0], words[1], words[2], words[3]);
}

bool isMessage(Vst::IMessage* message, const char* id) {
    return message && message->getMessageID() && std::strcmp(message->getMessageID(), id) == 0;
}

constexpr const char* kTickMessage = "Tick";

}  // namespace

class WrapProcessor : public Vst::AudioEffect, public ITimerCallback {
public:
    WrapProcessor() {
        // Names the controller class that pairs with this component, taken from the same word
        // array the factory registers.
        setControllerClass(uidOf(kControllerUid));
        // The interval is 10, which the ids header gives as 10 ms; the processor is its own
        // callback, so onTimer keeps firing until the destructor releases the timer.
        timer = Timer::create(this, 10);
    }
    ~WrapProcessor() override {
        // The check covers a timer that could not be created.
        if (timer)
            timer->release();
    }

    // Casting to IAudioProcessor first gives one unambiguous FUnknown pointer, because the class
    // reaches FUnknown through more than one base.
    static FUnknown* createInstance(void*) { return static_cast<Vst::IAudioProcessor*>(new WrapProcessor); }

    tresult PLUGIN_API initialize(FUnknown* context) override {
        const tresult result = AudioEffect::initialize(context);
        if (result != kResultOk)
            return result;
        // Buses are added only after the base initialize succeeded; output order fixes the indices
        // process reads: 0 Main, 1 Aux, 2 Position.
        addEventInput(STR16("Events In"), 16);
        addEventOutput(STR16("Events Out"), 16);
        addAudioOutput(STR16("Main"), Vst::SpeakerArr::kStereo);
        addAudioOutput(STR16("Aux"), Vst::SpeakerArr::kStereo, Vst::kAux);
        addAudioOutput(STR16("Position"), Vst::SpeakerArr::kStereo, Vst::kAux);
        return kResultOk;
    }

    uint32 PLUGIN_API getLatencySamples() override { return kLatency; }

    tresult PLUGIN_API process(Vst::ProcessData& data) override {
        // Keeps the largest numSamples seen over all calls, which getState writes out as the
        // state's last field.
        largestBlock = std::max(largestBlock.load(), data.numSamples);
        // Collected before the early return so the gain still follows the host's points in blocks
        // where no buffers are written.
        takeGainPoints(data.inputParameterChanges);
        int32 nextPoint = 0;
        // Without all three output buses, or with 64-bit samples, no audio is written and only the
        // block's last gain point is applied.
        if (data.numOutputs < 3 || data.symbolicSampleSize != Vst::kSample32) {
            if (gainPointCount > 0)
                gain.store(gainPoints[gainPointCount - 1].value);
            return kResultOk;
        }
        float** main = data.outputs[0].channelBuffers32;
        float** aux = data.outputs[1].channelBuffers32;
        float** position = data.outputs[2].channelBuffers32;
        const Vst::ProcessContext* context = data.processContext;
        // A tempo of 120 gives 0.12 on the right Aux channel; -1 marks a block without a process
        // context.
        const float tempo = context ? static_cast<float>(context->tempo / 1000.0) : -1.0f;
        const float ppq = context ? static_cast<float>(context->projectTimeMusic) : -1.0f;

        const int32 eventCount = data.inputEvents ? data.inputEvents->getEventCount() : 0;
        int32 next = 0;
        for (int32 k = 0; k < data.numSamples; ++k) {
            Vst::Event event{};
            // Events are drained up to frame k before it is written, so a note-on at offset 5
            // already sets level on frame 5; an event that fails to read also stops later events
            // in this block, since next never passes it.
            while (next < eventCount && data.inputEvents->getEvent(next, event) == kResultOk &&
                   event.sampleOffset <= k) {
                handle(event, data.outputEvents);
                ++next;
            }
            // Gain points are applied the same way, each from its own frame on.
            while (nextPoint < gainPointCount && gainPoints[nextPoint].offset <= k)
                gain.store(gainPoints[nextPoint++].value);
            // level persists across blocks, so a held note keeps Main at its velocity until the
            // matching note-off.
            main[0][k] = main[1][k] = level;
            aux[0][k] = static_cast<float>(gain.load());
            aux[1][k] = tempo;
            // A block starting at project sample 1000 writes 1000 on frame 0 and 1003 on frame 3;
            // the sum passes through float.
            position[0][k] = context ? static_cast<float>(context->projectTimeSamples + k) : -1.0f;
            position[1][k] = ppq;
        }
        // Leaves gain at the block's final point, including points whose offset lies past
        // numSamples.
        if (gainPointCount > 0)
            gain.store(gainPoints[gainPointCount - 1].value);
        return kResultOk;
    }

    tresult PLUGIN_API getState(IBStream* state) override {
        // Writes 4 tag bytes, an 8-byte little-endian double and a 4-byte int32, 16 bytes in all,
        // matching kStateSize; a null stream or any short write gives kResultFalse.
        IBStreamer streamer(state, kLittleEndian);
        const bool written = state && streamer.writeRaw("WrPl", 4) == 4 && streamer.writeDouble(gain.load()) &&
                             streamer.writeInt32(largestBlock.load());
        return written ? kResultOk : kResultFalse;
    }

    tresult PLUGIN_API setState(IBStream* state) override {
        if (!state)
            return kResultFalse;
        // One byte more than a state is asked for so a longer stream is told apart from an exact
        // one: it reads 17 and is rejected.
        char bytes[kStateSize + 1] = {};
        int32 read = 0;
        if (state->read(bytes, sizeof bytes, &read) != kResultOk || read != kStateSize ||
            std::memcmp(bytes, "WrPl", 4) != 0)
            return kResultFalse;
        double value = 0.0;
        // The 8 bytes after the tag are copied as a native double; the block-size field is read
        // but not restored.
        std::memcpy(&value, bytes + 4, sizeof value);
        // NaN fails both comparisons and is rejected too; a rejected value leaves the current gain
        // untouched.
        if (!(value >= 0.0 && value <= 1.0))
            return kResultFalse;
        gain.store(value);
        return kResultOk;
    }

    void onTimer(Timer*) override {
        // allocateMessage returns null when the host context cannot create messages; then this
        // tick is dropped.
        IPtr<Vst::IMessage> message = owned(allocateMessage());
        if (!message)
            return;
        message->setMessageID(kTickMessage);
        sendMessage(message);
    }

private:
    // The gain's points of the block, in order.
    void takeGainPoints(Vst::IParameterChanges* changes) {
        // Reset each block so points from an earlier block are never replayed.
        gainPointCount = 0;
        if (!changes)
            return;
        for (int32 i = 0; i < changes->getParameterCount(); ++i) {
            Vst::IParamValueQueue* queue = changes->getParameterData(i);
            if (!queue || queue->getParameterId() != kGainId)
                continue;
            // At most 16 points over all gain queues are kept; further ones are dropped, and a
            // point that fails to read takes no slot.
            for (int32 p = 0; p < queue->getPointCount() && gainPointCount < kMaxGainPoints; ++p) {
                GainPoint& point = gainPoints[gainPointCount];
                if (queue->getPoint(p, point.offset, point.value) == kResultOk)
                    ++gainPointCount;
            }
        }
    }

    void handle(const Vst::Event& event, Vst::IEventList* out) {
        if (event.type == Vst::Event::kNoteOnEvent) {
            pitch = event.noteOn.pitch;
            level = event.noteOn.velocity;
            if (out) {
                Vst::Event echo = event;
                // An octave up, capped at 127: pitch 120 is echoed as 127.
                echo.noteOn.pitch = static_cast<int16>(std::min(127, event.noteOn.pitch + 12));
                out->addEvent(echo);
            }
        } else if (event.type == Vst::Event::kNoteOffEvent && event.noteOff.pitch == pitch) {
            level = 0.0f;
        }
    }

    struct GainPoint {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
    };
    static constexpr int32 kMaxGainPoints = 16;

    Timer* timer = nullptr;
    GainPoint gainPoints[kMaxGainPoints];
    int32 gainPointCount = 0;
    // Written by process and setState and read by getState.
    std::atomic<double> gain{kDefaultGain};
    std::atomic<int32> largestBlock{0};
    int16 pitch = -1;
    float level = 0.0f;
};

// Editor view of fixed size that accepts only the X11 embed platform type and, once attached, asks
// its frame for a larger size.
class WrapView : public CPluginView {
public:
    WrapView() { setRect(ViewRect(0, 0, kViewWidth, kViewHeight)); }

    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override {
        return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override {
        const tresult result = CPluginView::attached(parent, type);
        ViewRect wanted(0, 0, kResizedWidth, kResizedHeight);
        // The resize is requested only when the base accepted the parent and a frame is set; the
        // frame decides whether to apply it.
        if (result == kResultOk && plugFrame)
            plugFrame->resizeView(this, &wanted);
        return result;
    }
};

class WrapController : public Vst::EditController {
public:
    // Same single-base cast as the processor's factory function.
    static FUnknown* createInstance(void*) { return static_cast<Vst::IEditController*>(new WrapController); }

    tresult PLUGIN_API initialize(FUnknown* context) override {
        const tresult result = EditController::initialize(context);
        if (result != kResultOk)
            return result;
        // Listed in this order; the ids are not.
        parameters.addParameter(STR16("Gain"), STR16("dB"), 0, kDefaultGain, Vst::ParameterInfo::kCanAutomate, kGainId);
        parameters.addParameter(STR16("Trigger"), nullptr, 0, 0.0, Vst::ParameterInfo::kIsHidden, kTriggerId);
        parameters.addParameter(STR16("Ticks"), nullptr, 0, 0.0, Vst::ParameterInfo::kCanAutomate, kTicksId);
        return kResultOk;
    }

    // Takes bytes 4 to 11 of the processor's 16-byte state as the gain; the tag and the block-size
    // field are not checked.
    tresult PLUGIN_API setComponentState(IBStream* state) override {
        char bytes[kStateSize] = {};
        int32 read = 0;
        if (!state || state->read(bytes, kStateSize, &read) != kResultOk || read != kStateSize)
            return kResultFalse;
        double value = 0.0;
        std::memcpy(&value, bytes + 4, sizeof value);
        // Calls the base directly so the Trigger handling of this class's override is skipped.
        return EditController::setParamNormalized(kGainId, value);
    }

    tresult PLUGIN_API setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override {
        // Read before the update so only a rising edge edits Gain: setting Trigger to 0.7 twice
        // edits once; dropping below 0.5 and rising again edits again.
        const bool wasTriggered = getParamNormalized(kTriggerId) >= 0.5;
        const tresult result = EditController::setParamNormalized(id, value);
        if (id == kTriggerId && value >= 0.5 && !wasTriggered) {
            beginEdit(kGainId);
            // Updates the controller's own Gain first, then performEdit tells the host, bracketed
            // by begin and end as a single edit.
            EditController::setParamNormalized(kGainId, kEditedGain);
            performEdit(kGainId, kEditedGain);
            endEdit(kGainId);
        }
        return result;
    }

    tresult PLUGIN_API notify(Vst::IMessage* message) override {
        if (isMessage(message, kTickMessage)) {
            ++ticks;
            // Each tick adds 0.001, held at 1.0 from the 1000th tick on; the base setter avoids
            // re-entering the Trigger check.
            return EditController::setParamNormalized(kTicksId, std::min(1.0, ticks / 1000.0));
        }
        return EditController::notify(message);
    }

    IPlugView* PLUGIN_API createView(FIDString name) override {
        // Only the editor view type gets a view; any other name or null yields none.
        if (name && std::strcmp(name, Vst::ViewType::kEditor) == 0)
            return new WrapView;
        return nullptr;
    }

private:
    int64 ticks = 0;
};

}  // namespace skinthunder::wraptest

using skinthunder::wraptest::kControllerUid;
using skinthunder::wraptest::kProcessorUid;

// Registers processor and controller with the SDK factory; the GetPluginFactory this defines is
// what VSTPluginMain hands to the VST2 wrapper.
BEGIN_FACTORY_DEF(skinthunder::wraptest::kVendor, "https://tests.skinthunder.invalid",
                  "mailto:tests@skinthunder.invalid")
DEF_CLASS2(INLINE_UID(kProcessorUid[0], kProcessorUid[1], kProcessorUid[2], kProcessorUid[3]),
           PClassInfo::kManyInstances, kVstAudioEffectClass, skinthunder::wraptest::kProcessorName, Vst::kDistributable,
           "Instrument|Synth", skinthunder::wraptest::kVersion, kVstVersionString,
           skinthunder::wraptest::WrapProcessor::createInstance)
DEF_CLASS2(INLINE_UID(kControllerUid[0], kControllerUid[1], kControllerUid[2], kControllerUid[3]),
           PClassInfo::kManyInstances, kVstComponentControllerClass, "Wrap Test Controller", 0, "",
           skinthunder::wraptest::kVersion, kVstVersionString, skinthunder::wraptest::WrapController::createInstance)
END_FACTORY

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    // Static, so the id whose TUID is passed outlives this call.
    static const FUID processor = skinthunder::wraptest::uidOf(kProcessorUid);
    return Steinberg::Vst::Vst2Wrapper::create(audioMaster, &GetPluginFactory, processor.toTUID(),
                                               skinthunder::wraptest::kVst2UniqueId);
}

SKINTHUNDER_VST2_DEFINE_MAIN_UPPER
SKINTHUNDER_VST2_DEFINE_MAIN_LOWER
