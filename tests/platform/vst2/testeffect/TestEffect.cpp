// A small native VST2 plug-in on the layer's bases, for the layer's and the host's tests (see
// TestEffectIds.h for what it answers).

#include "tests/platform/vst2/testeffect/TestEffectIds.h"

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AudioEffectX.h"
#include "platform/vst2/HostText.h"
#include "platform/vst2/MidiEvents.h"
#include "platform/vst2/PluginEntry.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace skinthunder::testeffect {
namespace {

// Editor with a fixed rectangle. Its opens and idles are counted in the Stats it shares with the
// effect.
class TestEditor : public AEffEditor {
public:
    TestEditor(AudioEffect* effect, Stats& stats) : AEffEditor(effect), stats(stats) {
        rect = ERect{0, 0, kEditorHeight, kEditorWidth};
    }
    // Hands out a pointer to the member rectangle, so it stays valid only while the editor exists.
    bool getRect(ERect** out) override {
        *out = &rect;
        return true;
    }
    bool open(void* window) override {
        AEffEditor::open(window);
        ++stats.editorOpens;
        return true;
    }
    void idle() override { ++stats.editorIdles; }

private:
    ERect rect;
    Stats& stats;
};

class TestEffect : public AudioEffectX {
public:
    // Declares a synth that processes replacing and stores programs as chunks, which gives the
    // flags the identity test expects.
    explicit TestEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kProgramCount, kParameterCount) {
        setUniqueID(kUniqueId);
        setVersion(kVersion);
        setNumInputs(kInputCount);
        setNumOutputs(kOutputCount);
        isSynth();
        canProcessReplacing();
        programsAreChunks();
        // Each program slot starts as the default name cut to its staging size.
        for (auto& name : programNames)
            vst2::copyText(name.data(), kDefaultProgramName, name.size());
        setEditor(new TestEditor(this, stats));
    }

    void resume() override {
        ++stats.resumes;
        // Asks for MIDI on every resume, so each counted resume makes one host request.
        wantEvents();
    }
    void suspend() override { ++stats.suspends; }

    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override {
        ++stats.processCalls;
        stats.largestCall = std::max<int64_t>(stats.largestCall, frames);
        // The frame position of this sub-block within the host's block. Tempo is read only at
        // offset 0, once per host block.
        const VstInt32 offset = getSubBlockOffset();
        if (offset == 0) {
            const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
            stats.lastTempo = time && (time->flags & kVstTempoValid) ? time->tempo : 0.0;
        }
        size_t next = 0;
        for (VstInt32 k = 0; k < frames; ++k) {
            // Applies every queued message whose frame has been reached, measured from the start
            // of the host block. In the second 64-frame sub-block (offset 64), a message at frame
            // 100 takes effect at k = 36.
            while (next < pendingCount && pending[next].deltaFrames <= offset + k)
                apply(pending[next++]);
            // Outputs 0 and 1 carry the note level scaled by parameter 2, output 2 carries the
            // absolute frame index, and output 3 copies input 0.
            outputs[0][k] = outputs[1][k] = level * parameters[2];
            outputs[2][k] = static_cast<float>(offset + k);
            outputs[3][k] = inputs[0][k];
        }
        // Messages of later sub-blocks stay for them.
        std::copy(pending.begin() + static_cast<std::ptrdiff_t>(next),
                  pending.begin() + static_cast<std::ptrdiff_t>(pendingCount), pending.begin());
        pendingCount -= next;
    }

    // Queues messages in frame order by insertion into a fixed array. Once the 256 slots are full,
    // further messages are still counted but dropped.
    VstInt32 processEvents(VstEvents* events) override {
        // Kept in frame order (insertion keeps equal frames in list order; no allocation).
        vst2::forEachMidiMessage(events, [&](const vst2::MidiMessage& message) {
            ++stats.midiMessages;
            if (pendingCount == pending.size())
                return;
            size_t slot = pendingCount++;
            // Moves slots only while the earlier one has a strictly later frame, so messages at
            // equal frames keep their list order.
            for (; slot > 0 && pending[slot - 1].deltaFrames > message.deltaFrames; --slot)
                pending[slot] = pending[slot - 1];
            pending[slot] = message;
        });
        return 1;
    }

    void setParameter(VstInt32 index, float value) override { parameters[static_cast<size_t>(index)] = value; }
    float getParameter(VstInt32 index) override { return parameters[static_cast<size_t>(index)]; }
    void getParameterName(VstInt32 index, char* text) override {
        static const char* const names[kParameterCount] = {kLongParameterName, "Short", "Dc"};
        vst2::copyText(text, index >= 0 && index < kParameterCount ? names[index] : "Err out of range",
                       kStagingTextSize);
    }
    void getParameterLabel(VstInt32, char* text) override { vst2::copyText(text, kParameterLabel, kStagingTextSize); }
    void getParameterDisplay(VstInt32 index, char* text) override {
        // An index outside the list leaves the text as it was.
        if (index >= 0 && index < kParameterCount)
            std::snprintf(text, kStagingTextSize, "%.3f", static_cast<double>(getParameter(index)));
    }

    void setProgramName(char* name) override {
        // Records the strlen of the name the effect receives, which the program-name test reads
        // back through the stats opcode.
        stats.lastProgramNameLength = static_cast<int64_t>(std::strlen(name));
        vst2::copyText(programNames[static_cast<size_t>(curProgram)].data(), name, kStagingTextSize);
    }
    void getProgramName(char* name) override {
        vst2::copyText(name, programNames[static_cast<size_t>(curProgram)].data(), kStagingTextSize);
    }
    bool getProgramNameIndexed(VstInt32, VstInt32 index, char* text) override {
        if (index < 0 || index >= kProgramCount)
            return false;
        vst2::copyText(text, programNames[static_cast<size_t>(index)].data(), kStagingTextSize);
        return true;
    }

    // Lays out a four-byte tag followed by the raw parameter floats in a member buffer. The
    // pointer stays valid until the next getChunk.
    VstInt32 getChunk(void** data, bool) override {
        std::memcpy(chunk.data(), "SkTe", 4);
        std::memcpy(chunk.data() + 4, parameters.data(), sizeof parameters);
        *data = chunk.data();
        return kChunkSize;
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool) override {
        // Refuses any block whose size differs from kChunkSize or whose tag does not match, before
        // copying any parameter.
        if (size != kChunkSize || std::memcmp(data, "SkTe", 4) != 0)
            return 0;
        std::memcpy(parameters.data(), static_cast<const char*>(data) + 4, sizeof parameters);
        return 1;
    }

    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override {
        if (index >= kOutputCount)
            return false;
        std::snprintf(properties->label, sizeof properties->label, "Test out %d", index + 1);
        // '1' + index gives the right digit only for indexes 0 to 8.
        const char shortLabel[3] = {'T', static_cast<char>('1' + index), '\0'};
        vst2::copyText(properties->shortLabel, shortLabel, sizeof properties->shortLabel);
        properties->flags = kVstPinIsActive | (index % 2 == 0 ? kVstPinIsStereo : 0);
        properties->arrangementType = kSpeakerArrStereo;
        return true;
    }

    bool getEffectName(char* name) override { return vst2::copyText(name, kEffectName, kStagingTextSize), true; }
    bool getVendorString(char* text) override { return vst2::copyText(text, kVendor, kStagingTextSize), true; }
    bool getProductString(char* text) override { return vst2::copyText(text, kProduct, kStagingTextSize), true; }
    VstInt32 getVendorVersion() override { return kVendorVersion; }
    VstInt32 canDo(char* text) override { return std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1; }
    void hostIdle() override { ++stats.hostIdles; }

    // Copies the whole Stats only for kStatsIndex with a non-null pointer, and otherwise writes
    // nothing and answers 0.
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr, void* ptr, float) override {
        if (index != kStatsIndex || !ptr)
            return 0;
        std::memcpy(ptr, &stats, sizeof stats);
        return 1;
    }

private:
    // A note on with velocity above 0 takes over the single voice. A note off, or a note on with
    // velocity 0, ends it only when its note matches the sounding one. Any other message kind is
    // ignored.
    void apply(const vst2::MidiMessage& message) {
        const uint8_t kind = message.status & 0xF0;
        if (kind == 0x90 && message.data2 > 0) {
            note = message.data1;
            level = message.data2 / 127.0f;
        } else if ((kind == 0x80 || kind == 0x90) && message.data1 == note) {
            note = -1;
            level = 0.0f;
        }
    }

    Stats stats{};
    std::array<float, kParameterCount> parameters{0.0f, 0.0f, 1.0f};
    std::array<std::array<char, kStagingTextSize>, kProgramCount> programNames{};
    std::array<char, kChunkSize> chunk{};
    // Holds at most 256 messages that arrived but have not yet been applied, kept across
    // sub-blocks.
    std::array<vst2::MidiMessage, 256> pending{};
    size_t pendingCount = 0;
    int note = -1;
    float level = 0.0f;
};

}  // namespace
}  // namespace skinthunder::testeffect

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    // A null callback or a host version of 0 is refused before any effect object is created.
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return (new skinthunder::testeffect::TestEffect(audioMaster))->getAeffect();
}

// These define the lower-case and upper-case entry names. The entry-name test expects each to give
// the same identity as VSTPluginMain.
SKINTHUNDER_VST2_DEFINE_MAIN_LOWER
SKINTHUNDER_VST2_DEFINE_MAIN_UPPER
