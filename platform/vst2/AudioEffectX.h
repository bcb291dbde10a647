#pragma once

// The 2.x operations of a VST2 plug-in on top of AudioEffect: events, pins, identity texts,
// capabilities, vendor calls, the host's idle, and the calls a plug-in makes of its host (time
// info, window size, host texts, automation brackets).
//
// Texts follow AudioEffect's staging rule: effect name at most kVstMaxEffectNameLen bytes,
// vendor and product kVstMaxVendorStrLen / kVstMaxProductStrLen, indexed program names
// kVstMaxProgNameLen characters; pin properties are copied whole with both labels
// zero-terminated. Pin queries with a negative index answer false without a call.

#include "platform/vst2/AudioEffect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    //--- events: `events` is never null here; entries may be (see MidiEvents.h)
    virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }

    //--- parameters and programs
    virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
    // `text` holds at most kStagingTextSize - 1 characters.
    virtual bool string2parameter(VstInt32 /*index*/, char* /*text*/) { return false; }
    virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) { return false; }

    //--- pins (index >= 0)
    virtual bool getInputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }

    //--- identity
    // Synth when the synth flag is set, otherwise unknown.
    virtual VstPlugCategory getPlugCategory();
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }

    //--- capabilities and vendor calls
    // 1 yes, -1 no, 0 don't know; `text` holds at most kStagingTextSize - 1 characters.
    virtual VstInt32 canDo(char* /*text*/) { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32 /*index*/, VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/) {
        return 0;
    }

    //--- processing
    // 0 unknown, 1 no tail, otherwise frames.
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual bool setBypass(bool /*onOff*/) { return false; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    // True for the precisions the plug-in processes; the base offers 32-bit only.
    virtual bool setProcessPrecision(VstInt32 precision) { return precision == kVstProcessPrecision32; }
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }
    // effIdle: the host's periodic main-thread call, also without an open editor.
    virtual void hostIdle() {}

    //--- set-up, for constructors
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

    //--- host calls
    // The host's transport, or null when it gives none. `filter`: the VstTimeInfoFlags needed.
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    // audioMasterWantMidi: asks the host for MIDI events.
    bool wantEvents(VstInt32 filter = 1);
    bool sendVstEventsToHost(VstEvents* events);
    // Asks the host to resize the editor's window; true when it did.
    bool sizeWindow(VstInt32 width, VstInt32 height);
    // The host's texts into `text`, which holds kVstMaxVendorStrLen / kVstMaxProductStrLen bytes;
    // false (and an empty text) when the host gives none.
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    VstInt32 getHostVendorVersion();
    VstInt32 canHostDo(const char* text);
    bool ioChanged();
    bool updateDisplay();
    bool beginEdit(VstInt32 index);
    bool endEdit(VstInt32 index);
    VstInt32 getCurrentProcessLevel();
};
