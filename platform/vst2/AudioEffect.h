#pragma once

// The base of a VST2 plug-in: owns the `AEffect` record it hands to the host and routes the
// host's calls through it to the virtual operations below.
//
// A plug-in derives from AudioEffectX (which adds the 2.x operations to this class), sets its
// identity in its constructor and returns `getAeffect ()` from its entry. The host's `effClose`
// closes the plug-in and deletes the object; the record is gone afterwards.
//
// What the base guarantees, whatever the derived class does:
//   - texts go into host buffers through a staging buffer of kStagingTextSize zeroed bytes that
//     the virtual operation writes into, and from there at most the interface's size for the
//     opcode (see AEffect.h), always zero-terminated; a null host buffer is refused (0) without
//     calling the operation; texts from the host are read up to their limit only;
//   - `setParameter` and `getParameter` see only indexes 0..numParams - 1 and finite values;
//   - `processReplacing` runs only between resume and suspend; before resume, and after
//     suspend, the host's outputs are written with silence. It never gets null channel
//     pointers (a scratch channel stands in for each) and never more frames than the block
//     size prepared at resume, which is the host's block size or the plug-in's largest block
//     (`setLargestBlock`), whichever is smaller: longer host blocks are rendered as consecutive
//     sub-blocks, and `getSubBlockOffset` tells the current one's first frame inside the
//     host's block;
//   - only 32-bit processing is offered: the 64-bit entry writes silence.
//
// Threads: `processReplacing` and the events come on the host's audio thread, the dispatcher
// on its main thread (hosts may also call setParameter/getParameter from any thread).

#include "platform/vst2/AEffect.h"

#include <atomic>
#include <vector>

class AEffEditor;

class AudioEffect {
public:
    // The size of the staging buffer each text operation writes into.
    static constexpr VstInt32 kStagingTextSize = 256;
    // Sample rate and block size until the host sets them.
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr VstInt32 kDefaultBlockSize = 1024;
    // The largest block size the base accepts from a host.
    static constexpr VstInt32 kMaxBlockSize = 1 << 20;

    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }
    // The object behind a record this base filled; null for any other record.
    static AudioEffect* fromAeffect(AEffect* effect);

    // Routes one host opcode. Derived classes that add opcodes handle theirs and pass the
    // rest on.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    //--- life cycle
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    bool isResumed() const { return resumed.load(std::memory_order_acquire); }

    //--- audio
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }
    // At most the block size prepared at resume; see the class comment.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    // The first frame of the current processReplacing call inside the host's block, and the
    // host block's length.
    VstInt32 getSubBlockOffset() const { return subBlockOffset; }
    VstInt32 getHostBlockFrames() const { return hostBlockFrames; }

    //--- parameters (index 0..numParams - 1, finite values)
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    // Sets the parameter and tells the host, which records it as automation.
    virtual void setParameterAutomated(VstInt32 index, float value);
    virtual void getParameterLabel(VstInt32 /*index*/, char* /*label*/) {}
    virtual void getParameterDisplay(VstInt32 /*index*/, char* /*text*/) {}
    virtual void getParameterName(VstInt32 /*index*/, char* /*text*/) {}

    //--- programs
    virtual VstInt32 getProgram() { return curProgram; }
    // The base keeps numbers 0..numPrograms - 1 and ignores others.
    virtual void setProgram(VstInt32 program);
    // `name` holds at most kVstMaxProgNameLen characters.
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* /*name*/) {}

    //--- state: a block the plug-in keeps valid until the next getChunk, setChunk or its end
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) { return 0; }

    //--- the editor: the base deletes it with itself (or earlier, in destroyEditor)
    void setEditor(AEffEditor* editor);
    AEffEditor* getEditor() const { return editor; }

    //--- identity and set-up, for constructors
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs);
    void setNumOutputs(VstInt32 outputs);
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void setVersion(VstInt32 version) { cEffect.version = version; }
    // The most frames one processReplacing call may get (clamped to 1..kMaxBlockSize);
    // kMaxBlockSize until set. A host may announce larger blocks: they come in pieces.
    void setLargestBlock(VstInt32 frames);

    //--- host calls
    audioMasterCallback getAudioMaster() const { return audioMaster; }
    // The host's interface version; 0 without a host.
    VstInt32 getMasterVersion();
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

protected:
    void setFlag(VstInt32 flag, bool state);
    // Closes the editor when it is open and deletes it; the effect then has no editor.
    void destroyEditor();

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = kDefaultSampleRate;
    VstInt32 blockSize = kDefaultBlockSize;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect;

private:
    static VstIntPtr dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);
    static void processEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
    static void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
    static void processDoubleEntry(AEffect* effect, double** inputs, double** outputs, VstInt32 frames);
    static void setParameterEntry(AEffect* effect, VstInt32 index, float value);
    static float getParameterEntry(AEffect* effect, VstInt32 index);

    void mainsChanged(bool on);
    void runProcessReplacing(float** inputs, float** outputs, VstInt32 frames);
    void writeSilence(float** outputs, VstInt32 frames) const;

    std::atomic<bool> resumed{false};
    VstInt32 largestBlock = kMaxBlockSize;
    VstInt32 preparedBlockSize = 0;
    VstInt32 subBlockOffset = 0;
    VstInt32 hostBlockFrames = 0;
    // Made at resume (main thread) for the audio thread: channel pointers of one sub-block,
    // a channel that takes what null output pointers would get, and a silent input channel.
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    std::vector<float> scratchOutput;
    std::vector<float> silentInput;
};
