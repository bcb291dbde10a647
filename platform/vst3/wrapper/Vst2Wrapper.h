#pragma once

// The VST2 face of a VST3 plug-in: a VST2 effect (our AudioEffectX) around a WrappedPlugin.
//
// Mapping:
//   - parameters: VST2 index i is the controller's i-th parameter (the order a VST3 host lists
//     them); values, names and units as the controller gives them, texts of values through the
//     controller's own conversion;
//   - audio: every audio output bus of the processor is asked to be stereo, and the VST2 outputs
//     are the buses' channels in bus order (2k and 2k + 1 are bus k's left and right); no audio
//     inputs;
//   - MIDI: note-on (velocity 0 = note-off), note-off and polyphonic pressure go to the
//     processor's event input at their frames, velocity / 127; what the processor puts on its
//     event output goes to the host;
//   - transport: the host's time info becomes the process context of each block;
//   - state: the VST2 chunk is the processor's state, byte for byte (the controller keeps none);
//   - one program, named by the host;
//   - the module's timers and the controller's updates run on the host's idle (effIdle, and
//     effEditIdle while the editor is open);
//   - the editor: offered when the controller makes a view for "editor" (see Vst2WrapperEditor).
//
// The effect holds the module's factory and a module entry for its whole life.

#include "platform/vst2/AudioEffectX.h"
#include "platform/vst3/wrapper/WrappedPlugin.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <array>
#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{

class Vst2Wrapper final : public ::AudioEffectX, public WrappedPlugin::Listener
{
public:
    using GetFactory = IPluginFactory* (*)();

    /** The VST2 entry of a VST3 module. A missing host callback, or a host that answers 0 to
     *  audioMasterVersion, gets null before `getFactory` is called; otherwise the processor class
     *  `processorClass` of the factory is wrapped under the VST2 unique id `uniqueId`. Null when
     *  it cannot be made. */
    static AEffect* create(audioMasterCallback audioMaster, GetFactory getFactory, const TUID processorClass,
                           VstInt32 uniqueId);

    ~Vst2Wrapper() override;

    WrappedPlugin& plugin() { return *wrapped; }

    //--- AudioEffect
    void suspend() override;
    void resume() override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    //--- AudioEffectX
    VstInt32 processEvents(VstEvents* events) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool string2parameter(VstInt32 index, char* text) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return vendorVersion; }
    VstInt32 canDo(char* text) override;
    VstInt32 getGetTailSize() override;
    VstInt32 getNumMidiInputChannels() override;
    VstInt32 getNumMidiOutputChannels() override;
    void hostIdle() override;

    //--- WrappedPlugin::Listener
    void onBeginEdit(int32 index) override;
    void onPerformEdit(int32 index, double value) override;
    void onEndEdit(int32 index) override;
    void onRestart(int32 flags) override;

private:
    static constexpr size_t kMidiCapacity = 2048;

    Vst2Wrapper(audioMasterCallback audioMaster, IPluginFactory* factory, IPtr<WrappedPlugin> plugin,
                const TUID processorClass, VstInt32 uniqueId);

    bool validIndex(VstInt32 index) const { return index >= 0 && index < wrapped->parameterCount(); }
    void readTimeInfo();
    void deliverMidi(VstInt32 offset, VstInt32 frames, VstInt32 hostFrames);
    void sendOutputEvents(VstInt32 offset);

    IPtr<IPluginFactory> factory;
    IPtr<WrappedPlugin> wrapped;
    std::string effectName;
    std::string vendor;
    VstInt32 vendorVersion = 0;
    std::vector<std::string> parameterNames;
    std::vector<std::string> parameterUnits;
    std::array<char, kVstMaxProgNameLen + 1> programName{};
    std::vector<uint8> chunk;  // the last block handed out by getChunk

    // Audio thread: the host block's MIDI (in frame order), its transport, and the events the
    // processor sends back.
    struct Midi
    {
        VstInt32 frame;
        uint8 status;
        uint8 data1;
        uint8 data2;
    };
    std::array<Midi, kMidiCapacity> midi{};
    size_t midiCount = 0;
    ProcessContext hostTime{};
    bool hasHostTime = false;
    std::vector<VstMidiEvent> outgoingStorage;
    std::vector<uint8> outgoingList;
};

}  // namespace Vst
}  // namespace Steinberg
