/*
 * Wraps one VST3 processor and controller, held in a WrappedPlugin, as an AAX effect.
 * createAaxEffect calls makeEffect inside a catch-all. makeEffect takes the chosen variant, opens
 * the factory, creates the WrappedPlugin and keeps it only when the plugin's output buses match
 * the variant. AaxWrappedEffect then passes the host's parameter, MIDI, render, chunk and idle
 * calls to the plugin. Prepare records the sample rate that later transports carry. A transport
 * stored by SetTransport is used by the next Render only.
 */
#include "platform/vst3/wrapper/AaxWrapper.h"

#include "platform/aax/AaxObject.h"
#include "platform/vst3/wrapper/WrappedPlugin.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Steinberg
{
namespace Vst
{
namespace
{

// The auxOutputs list ends at the first entry with a null name, and a null list means no auxiliary
// outputs; a main output of 2 with auxiliary outputs of 2 and 1 gives 5.
int32 variantOutputChannels(const AaxPluginVariant& variant)
{
    int32 total = variant.outputChannels;
    for (const AaxAuxOutputDescription* aux = variant.auxOutputs; aux && aux->name; ++aux)
        total += aux->channels;
    return total;
}

// The processor's buses are the variant's outputs: the main one first, then each auxiliary one.
bool busesMatch(const WrappedPlugin& plugin, const AaxPluginVariant& variant)
{
    // Bus 0 must be the main output; if it is not, the later checks are skipped.
    if (plugin.busChannelCount(0) != variant.outputChannels)
        return false;
    // Auxiliary outputs start at bus 1, so after the loop `bus` is one more than the auxiliary
    // count, and any extra processor bus fails the final test.
    int32 bus = 1;
    for (const AaxAuxOutputDescription* aux = variant.auxOutputs; aux && aux->name; ++aux, ++bus)
        if (plugin.busChannelCount(bus) != aux->channels)
            return false;
    return bus == plugin.outputBusCount() && plugin.outputChannelCount() == variantOutputChannels(variant);
}

// The VST3 transport of an AAX one, at `sampleRate`: each field the host gave, with its flag.
ProcessContext contextOf(const AaxTransportInfo& transport, double sampleRate)
{
    // Value-initialised, so no state flag is set unless a field below passes its check;
    // projectTimeSamples is copied with no flag.
    ProcessContext c{};
    c.sampleRate = sampleRate;
    if (transport.playing != 0)
        c.state |= ProcessContext::kPlaying;
    c.projectTimeSamples = transport.songPositionSamples;
    if (std::isfinite(transport.songPositionQuarters))
    {
        c.projectTimeMusic = transport.songPositionQuarters;
        c.state |= ProcessContext::kProjectTimeMusicValid;
    }
    if (std::isfinite(transport.barStartQuarters))
    {
        c.barPositionMusic = transport.barStartQuarters;
        c.state |= ProcessContext::kBarPositionValid;
    }
    // A tempo of zero or below, or a non-finite one, is left out instead of being passed on.
    if (transport.tempo > 0.0 && std::isfinite(transport.tempo))
    {
        c.tempo = transport.tempo;
        c.state |= ProcessContext::kTempoValid;
    }
    if (transport.timeSigNumerator > 0 && transport.timeSigDenominator > 0)
    {
        c.timeSigNumerator = transport.timeSigNumerator;
        c.timeSigDenominator = transport.timeSigDenominator;
        c.state |= ProcessContext::kTimeSigValid;
    }
    return c;
}

class AaxWrappedEffect final : public aax::AaxObject<IAaxEffect>
{
public:
    AaxWrappedEffect(IPtr<IPluginFactory> factory, IPtr<WrappedPlugin> plugin)
        : AaxObject(IID_IAaxEffect), factory(factory), plugin(plugin)
    {
    }

    // The plugin is closed while both references are still held, then released before the factory
    // it came from.
    ~AaxWrappedEffect() override
    {
        plugin->close();
        plugin = nullptr;
        factory = nullptr;
    }

    ACFRESULT GetParameterCount(acfUInt32* count) override
    {
        if (!count)
            return ACF_E_POINTER;
        *count = static_cast<acfUInt32>(plugin->parameterCount());
        return ACF_OK;
    }

    ACFRESULT GetParameterId(acfUInt32 index, acfUInt32* id) override
    {
        if (!id)
            return ACF_E_POINTER;
        // Ids are looked up by position in the controller's parameter list.
        if (index >= static_cast<acfUInt32>(plugin->parameterCount()))
            return ACF_E_INVALIDARG;
        *id = plugin->parameterInfo(static_cast<int32>(index)).id;
        return ACF_OK;
    }

    ACFRESULT SetParameterNormalized(acfUInt32 id, double value) override
    {
        const int32 index = plugin->indexOf(id);
        // Only finite normalized values in [0, 1] for a known id are accepted.
        if (index < 0 || !std::isfinite(value) || value < 0.0 || value > 1.0)
            return ACF_E_INVALIDARG;
        // The controller decides first: a refused value returns ACF_FALSE and never reaches the
        // processor's value.
        if (plugin->controller()->setParamNormalized(id, value) != kResultOk)
            return ACF_FALSE;
        plugin->setValue(index, value, false);
        return ACF_OK;
    }

    ACFRESULT GetParameterNormalized(acfUInt32 id, double* value) override
    {
        if (!value)
            return ACF_E_POINTER;
        const int32 index = plugin->indexOf(id);
        if (index < 0)
            return ACF_E_INVALIDARG;
        *value = plugin->getValue(index);
        return ACF_OK;
    }

    ACFRESULT Prepare(double sampleRate, acfSInt32 maxFrames) override
    {
        // On failure preparedRate keeps its old value.
        if (!plugin->activate(sampleRate, maxFrames))
            return ACF_E_INVALIDARG;
        preparedRate = sampleRate;
        return ACF_OK;
    }

    ACFRESULT AddMidi(acfSInt32 frame, uint8_t status, uint8_t data1, uint8_t data2) override
    {
        return plugin->addMidi(frame, status, data1, data2) ? ACF_OK : ACF_E_INVALIDARG;
    }

    ACFRESULT Render(float* const* outputs, acfSInt32 channels, acfSInt32 frames) override
    {
        // A transport describes the one call that follows it.
        const bool withTransport = hasHostTime;
        // The flag is cleared before validation, so even a rejected Render uses up the pending
        // transport.
        hasHostTime = false;
        // The channel count must equal the plugin's total across all output buses; zero frames are
        // allowed.
        if (channels != plugin->outputChannelCount() || frames < 0)
            return ACF_E_INVALIDARG;
        plugin->process(const_cast<float**>(outputs), frames, withTransport ? &hostTime : nullptr);
        return ACF_OK;
    }

    ACFRESULT SetTransport(const AaxTransportInfo* transport) override
    {
        if (!transport)
            return ACF_E_POINTER;
        hostTime = contextOf(*transport, preparedRate);
        hasHostTime = true;
        return ACF_OK;
    }

    ACFRESULT GetChunkSize(acfUInt32* size) override
    {
        if (!size)
            return ACF_E_POINTER;
        // The whole state is serialized only to learn its size; GetChunk serializes it again.
        std::vector<uint8> bytes;
        if (!plugin->getState(bytes))
            return ACF_E_UNEXPECTED;
        *size = static_cast<acfUInt32>(bytes.size());
        return ACF_OK;
    }

    ACFRESULT GetChunk(void* data, acfUInt32 capacity, acfUInt32* size) override
    {
        if (!data || !size)
            return ACF_E_POINTER;
        std::vector<uint8> bytes;
        if (!plugin->getState(bytes))
            return ACF_E_UNEXPECTED;
        *size = static_cast<acfUInt32>(bytes.size());
        if (bytes.size() > capacity)
            return ACF_E_INVALIDARG;
        std::memcpy(data, bytes.data(), bytes.size());
        return ACF_OK;
    }

    ACFRESULT SetChunk(const void* data, acfUInt32 size) override
    {
        if (!data)
            return ACF_E_POINTER;
        return plugin->setState(data, size) ? ACF_OK : ACF_FALSE;
    }

    ACFRESULT Idle() override
    {
        plugin->idle();
        return ACF_OK;
    }

private:
    IPtr<IPluginFactory> factory;
    IPtr<WrappedPlugin> plugin;
    // Used as the transport's rate if SetTransport arrives before any successful Prepare.
    double preparedRate = 44100.0;
    // The host's transport for the next Render (audio thread).
    ProcessContext hostTime{};
    bool hasHostTime = false;
};

IAaxEffect* makeEffect(GetFactoryFunction getFactory, const AaxEffectDescription& description, acfUInt32 variant)
{
    const AaxPluginVariant& chosen = description.variants[variant];
    // Only mono or stereo main outputs are wrapped.
    if (!getFactory || (chosen.outputChannels != 1 && chosen.outputChannels != 2))
        return nullptr;
    // owned() adopts the reference that getFactory returns, so the IPtr releases it.
    IPtr<IPluginFactory> factory = owned(getFactory());
    if (!factory)
        return nullptr;
    WrappedPlugin::Options options;
    options.hostName = "AAX host";
    // Every bus, auxiliary ones included, is asked for the main output's channel count.
    options.channelsPerBus = chosen.outputChannels;
    TUID processorClass;
    // The description stores the class id as raw bytes; they are copied into a TUID.
    std::memcpy(processorClass, description.vst3ClassId, sizeof processorClass);
    std::string error;
    IPtr<WrappedPlugin> plugin = WrappedPlugin::create(factory, processorClass, options, error);
    if (!plugin)
        return nullptr;
    // A plugin whose buses differ is closed before its reference is dropped.
    if (!busesMatch(*plugin, chosen))
    {
        plugin->close();
        return nullptr;
    }
    // The effect keeps both the factory and the plugin references.
    return new AaxWrappedEffect(factory, plugin);
}

}  // namespace

IAaxEffect* createAaxEffect(GetFactoryFunction getFactory, const AaxEffectDescription& description, acfUInt32 variant)
{
    // Nothing may escape into the host: a failure anywhere is no effect.
    try
    {
        return makeEffect(getFactory, description, variant);
    }
    catch (...)
    {
        return nullptr;
    }
}

}  // namespace Vst
}  // namespace Steinberg
