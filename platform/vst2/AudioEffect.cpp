/*
 * Implements the base plug-in object that fills an AEffect record for a VST2 host and turns the
 * host's C entry points back into calls on that object. Each static entry first checks the record
 * with fromAeffect, then filters its arguments (indexes, finite values, null buffers, size ranges)
 * before a virtual operation sees them. The dispatcher moves texts through a zeroed staging buffer
 * and handles the life cycle, editor and chunk opcodes. effMainsChanged prepares the sub-block
 * buffers and the resumed flag that the audio path reads, and runProcessReplacing splits host
 * blocks into sub-blocks of the size fixed at resume or writes silence while suspended.
 */
#include "platform/vst2/AudioEffect.h"

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/HostText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Rates a host may reasonably run at; anything else is a broken call.
constexpr float kMaxSampleRate = 8.0e6f;

// True when a pointer-sized host value narrows to VstInt32 unchanged; on 64-bit builds a value
// such as 2^32 fails, and callers treat it as invalid.
bool fitsInt32(VstIntPtr value) {
    return value >= std::numeric_limits<VstInt32>::min() && value <= std::numeric_limits<VstInt32>::max();
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(std::max(0, numPrograms)), numParams(std::max(0, numParams)) {
    // Zeroing first leaves every field the constructor does not set, such as flags, uniqueID and
    // initialDelay, at 0.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &AudioEffect::dispatchEntry;
    cEffect.process = &AudioEffect::processEntry;
    cEffect.setParameter = &AudioEffect::setParameterEntry;
    cEffect.getParameter = &AudioEffect::getParameterEntry;
    cEffect.numPrograms = this->numPrograms;
    cEffect.numParams = this->numParams;
    // Default layout of one input and two outputs; derived constructors change it with
    // setNumInputs and setNumOutputs.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Links the record back to this instance; fromAeffect reads it only after checking magic and
    // the dispatcher pointer.
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = &AudioEffect::processReplacingEntry;
    cEffect.processDoubleReplacing = &AudioEffect::processDoubleEntry;
}

AudioEffect::~AudioEffect() {
    destroyEditor();
    // A host that still holds the record finds no object behind it.
    cEffect.object = nullptr;
    cEffect.magic = 0;
}

AudioEffect* AudioEffect::fromAeffect(AEffect* effect) {
    // Checking the dispatcher pointer as well as magic rejects records filled elsewhere with the
    // same magic; after the destructor magic is 0, so a stale record yields null.
    if (!effect || effect->magic != kEffectMagic || effect->dispatcher != &AudioEffect::dispatchEntry)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::setNumInputs(VstInt32 inputs) {
    cEffect.numInputs = std::max(0, inputs);
}

void AudioEffect::setNumOutputs(VstInt32 outputs) {
    cEffect.numOutputs = std::max(0, outputs);
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    // The host learns of an editor only through effFlagsHasEditor, which this keeps in step with
    // the pointer.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::destroyEditor() {
    AEffEditor* old = editor;
    // The editor is detached before it is closed and deleted, so getEditor and the editor opcodes
    // see null from here on.
    setEditor(nullptr);
    if (!old)
        return;
    if (old->isOpen())
        old->close();
    delete old;
}

void AudioEffect::setProgram(VstInt32 program) {
    // Out-of-range numbers, including any number when numPrograms is 0, leave curProgram
    // unchanged.
    if (program >= 0 && program < numPrograms)
        curProgram = program;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    setParameter(index, value);
    // The plug-in's own value is set before the host hears of it; the value travels in opt.
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion() {
    const VstIntPtr version = callHost(audioMasterVersion);
    // Host results outside the 32-bit range count as no version, like a missing host.
    return fitsInt32(version) ? static_cast<VstInt32>(version) : 0;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // Without a host callback every request answers 0, which callers read as no or not supported.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

//--- the host's calls ---------------------------------------------------------------------

VstIntPtr AudioEffect::dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt) {
    AudioEffect* self = fromAeffect(effect);
    return self ? self->dispatcher(opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::processEntry(AEffect* /*effect*/, float** /*inputs*/, float** /*outputs*/, VstInt32 /*frames*/) {
    // The accumulating call adds this plug-in's output to the host's buffers. Hosts use
    // processReplacing with plug-ins that offer it; here nothing is added.
}

void AudioEffect::processReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffect* self = fromAeffect(effect))
        self->runProcessReplacing(inputs, outputs, frames);
}

void AudioEffect::processDoubleEntry(AEffect* effect, double** /*inputs*/, double** outputs, VstInt32 frames) {
    AudioEffect* self = fromAeffect(effect);
    // The 64-bit path never processes: it only clears numOutputs channels of frames samples each,
    // skipping null ones.
    if (!self || !outputs || frames <= 0)
        return;
    for (VstInt32 c = 0; c < self->cEffect.numOutputs; ++c)
        if (outputs[c])
            std::fill(outputs[c], outputs[c] + frames, 0.0);
}

void AudioEffect::setParameterEntry(AEffect* effect, VstInt32 index, float value) {
    AudioEffect* self = fromAeffect(effect);
    // NaN and infinite values are dropped without notice, so derived setParameter only sees finite
    // values at valid indexes.
    if (self && index >= 0 && index < self->numParams && std::isfinite(value))
        self->setParameter(index, value);
}

float AudioEffect::getParameterEntry(AEffect* effect, VstInt32 index) {
    AudioEffect* self = fromAeffect(effect);
    if (!self || index < 0 || index >= self->numParams)
        return 0.0f;
    return self->getParameter(index);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // Zeroed so an operation that writes nothing still hands the host an empty, terminated text.
    char staging[kStagingTextSize] = {};
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            // The object is deleted here and nothing after it touches members; the host must not
            // use the record again.
            delete this;
            return 1;
        case effSetProgram:
            if (fitsInt32(value))
                setProgram(static_cast<VstInt32>(value));
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (!ptr)
                return 0;
            // The host's name is read into staging up to kVstMaxProgNameLen characters plus
            // terminator, so setProgramName never sees a longer string.
            vst2::copyText(staging, static_cast<const char*>(ptr), kVstMaxProgNameLen + 1);
            setProgramName(staging);
            return 1;
        case effGetProgramName:
            if (!ptr)
                return 0;
            getProgramName(staging);
            vst2::copyText(static_cast<char*>(ptr), staging, kVstMaxProgNameLen + 1);
            return 1;
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
            if (!ptr)
                return 0;
            if (opcode == effGetParamLabel)
                getParameterLabel(index, staging);
            else if (opcode == effGetParamDisplay)
                getParameterDisplay(index, staging);
            else
                getParameterName(index, staging);
            // The operation may fill up to kStagingTextSize bytes, but the host receives at most
            // kVstExtMaxParamStrLen.
            vst2::copyText(static_cast<char*>(ptr), staging, kVstExtMaxParamStrLen);
            return 1;
        case effSetSampleRate:
            // Accepts rates in (0, kMaxSampleRate]: 48000 passes, while 0, a negative rate, NaN or
            // 1e7 answer 0 and leave sampleRate unchanged.
            if (!std::isfinite(opt) || opt <= 0.0f || opt > kMaxSampleRate)
                return 0;
            setSampleRate(opt);
            return 1;
        case effSetBlockSize:
            // value is pointer-sized, so the range check runs before narrowing; only
            // 1..kMaxBlockSize reaches setBlockSize.
            if (value <= 0 || value > kMaxBlockSize)
                return 0;
            setBlockSize(static_cast<VstInt32>(value));
            return 1;
        case effMainsChanged:
            mainsChanged(value != 0);
            return 0;
        case effEditGetRect: {
            if (!ptr)
                return 0;
            auto** out = static_cast<ERect**>(ptr);
            *out = nullptr;
            ERect* rect = nullptr;
            if (!editor || !editor->getRect(&rect) || !rect)
                return 0;
            *out = rect;
            return 1;
        }
        case effEditOpen:
            return editor && editor->open(ptr) ? 1 : 0;
        case effEditClose:
            if (!editor)
                return 0;
            editor->close();
            return 1;
        case effEditIdle:
            if (!editor)
                return 0;
            editor->idle();
            return 1;
        case effGetChunk: {
            if (!ptr)
                return 0;
            void** out = static_cast<void**>(ptr);
            *out = nullptr;
            // A nonzero index asks for the current program only rather than the whole bank.
            const VstInt32 size = getChunk(out, index != 0);
            // A chunk counts only with a positive size and a non-null block; otherwise the host
            // gets null and 0.
            if (size <= 0 || !*out) {
                *out = nullptr;
                return 0;
            }
            return size;
        }
        case effSetChunk:
            // value carries the chunk's byte size and must be positive and fit in VstInt32.
            if (!ptr || value <= 0 || value > std::numeric_limits<VstInt32>::max())
                return 0;
            return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        default:
            return 0;
    }
}

//--- audio --------------------------------------------------------------------------------

void AudioEffect::setLargestBlock(VstInt32 frames) {
    // Takes effect at the next resume, where preparedBlockSize is computed; 0 becomes 1 and 2^21
    // becomes kMaxBlockSize.
    largestBlock = std::clamp(frames, 1, kMaxBlockSize);
}

void AudioEffect::mainsChanged(bool on) {
    if (on == isResumed())
        return;
    if (!on) {
        // The flag drops before suspend, so the audio thread writes silence instead of calling
        // processReplacing while the plug-in suspends.
        resumed.store(false, std::memory_order_release);
        suspend();
        return;
    }
    // Everything the audio thread needs, made before it may run.
    preparedBlockSize = std::clamp(blockSize, 1, largestBlock);
    // Sized to the channel counts at resume; runProcessReplacing compares them with the current
    // counts and writes silence if the layout has changed since.
    inputPointers.assign(static_cast<size_t>(cEffect.numInputs), nullptr);
    outputPointers.assign(static_cast<size_t>(cEffect.numOutputs), nullptr);
    scratchOutput.assign(static_cast<size_t>(preparedBlockSize), 0.0f);
    silentInput.assign(static_cast<size_t>(preparedBlockSize), 0.0f);
    subBlockOffset = 0;
    resume();
    // Set only after resume returns and the buffers exist; the release store pairs with the
    // acquire load in isResumed.
    resumed.store(true, std::memory_order_release);
}

void AudioEffect::writeSilence(float** outputs, VstInt32 frames) const {
    for (VstInt32 c = 0; c < cEffect.numOutputs; ++c)
        if (outputs[c])
            std::fill(outputs[c], outputs[c] + frames, 0.0f);
}

void AudioEffect::runProcessReplacing(float** inputs, float** outputs, VstInt32 frames) {
    if (!outputs || frames <= 0)
        return;
    if (!isResumed() || outputPointers.size() != static_cast<size_t>(cEffect.numOutputs) ||
        inputPointers.size() != static_cast<size_t>(cEffect.numInputs)) {
        writeSilence(outputs, frames);
        return;
    }
    bool inputsTouched = false;
    hostBlockFrames = frames;
    // frames 1000 with preparedBlockSize 256 gives calls at offsets 0, 256, 512 and 768 of 256,
    // 256, 256 and 232 frames.
    for (VstInt32 offset = 0; offset < frames; offset += preparedBlockSize) {
        const VstInt32 count = std::min(preparedBlockSize, frames - offset);
        for (size_t c = 0; c < outputPointers.size(); ++c)
            outputPointers[c] = outputs[c] ? outputs[c] + offset : scratchOutput.data();
        for (size_t c = 0; c < inputPointers.size(); ++c) {
            const bool present = inputs && inputs[c];
            inputPointers[c] = present ? inputs[c] + offset : silentInput.data();
            // Once any input was missing, the flag stays set for the rest of the host block.
            inputsTouched = inputsTouched || !present;
        }
        // A plug-in that writes into its inputs must not leave noise in the silent channel.
        if (inputsTouched)
            std::fill(silentInput.begin(), silentInput.begin() + count, 0.0f);
        subBlockOffset = offset;
        processReplacing(inputPointers.data(), outputPointers.data(), count);
    }
    // Reset so getSubBlockOffset and getHostBlockFrames read 0 outside processing.
    subBlockOffset = 0;
    hostBlockFrames = 0;
}
