// The VST2 entries of Skinthunder and SkinthunderAAX, loaded as a VST2 host loads them: who the
// effect says it is, what a host that wants no plug-in gets, and every opcode through buffers
// guarded by canaries.

#include "tests/plugin/entries/DeliverableHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skinthunder::entrytest {
namespace {

using namespace skinthunder::vst2host;

// Parameterized over the two deliverables, so each test below runs once against each binary, as
// instantiated at the end of the file.
class WrappedEntryTest : public ::testing::TestWithParam<Deliverable> {};

// Loads through the default entry and checks what a host reads first: the AEffect fields, the name
// and version strings, the category, the capabilities, the parameter names and defaults, and the
// output pins.
TEST_P(WrappedEntryTest, TheEffectIsTheWrappedInstrument) {
    Loaded loaded(GetParam());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    const AEffect& e = *plugin.effect();
    EXPECT_EQ(e.magic, 0x56737450);
    EXPECT_EQ(e.uniqueID, kUniqueId);
    EXPECT_EQ(e.uniqueID, 0x736B6E74) << "'sknt'";
    EXPECT_EQ(e.numInputs, 0);
    EXPECT_EQ(e.numOutputs, kOutputCount) << "16 stereo buses";
    EXPECT_EQ(e.numParams, kParameterCount) << "the 1157 parameters of ids 0..1183";
    EXPECT_EQ(e.numPrograms, 1);
    EXPECT_EQ(e.initialDelay, 0);
    // Editor, replacing, chunks, synth.
    EXPECT_EQ(e.flags, 0x1 | 0x10 | 0x20 | 0x100);
    EXPECT_EQ(plugin.textOf(effGetEffectName), "Skinthunder");
    EXPECT_EQ(plugin.textOf(effGetVendorString), "Marrowfeld");
    EXPECT_EQ(plugin.textOf(effGetProductString), "Skinthunder");
    EXPECT_EQ(plugin.dispatch(effGetVendorVersion), 1100) << "1.1.0";
    EXPECT_EQ(plugin.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(plugin.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin.canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(plugin.canDo("receiveVstTimeInfo"), 1);

    // Parameters in the order the controller lists them: strip 1's eleven first, "middleC" last.
    const char* const firstEleven[] = {"Volume 1", "Pitch 1",     "Pan 1",        "Attack 1",    "Release 1", "Mute 1",
                                       "Solo 1",   "Out index 1", "Resmp mode 1", "samplezoom1", "samplepos1"};
    // Parameter indices run from 0 in the controller's order, so index i must carry the i-th name
    // of strip 1.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(plugin.textOf(effGetParamName, i), firstEleven[i]) << i;
    EXPECT_EQ(plugin.textOf(effGetParamName, kParameterCount - 1), "middleC");
    // indexOf scans every parameter name for an exact match, so "Volume" does not find "Volume 1";
    // it returns -1 when nothing matches, hence the ASSERT before the index is used.
    const int volume = loaded.indexOf("Volume");
    ASSERT_GE(volume, 0);
    EXPECT_EQ(plugin.textOf(effGetParamLabel, volume), "dB");
    // Values are normalized, so 1.0 is the top of the Volume range and 0.5 is the middle of
    // Tune's.
    EXPECT_EQ(plugin.getParameter(volume), 1.0f);
    EXPECT_EQ(plugin.getParameter(loaded.indexOf("Tune")), 0.5f);
    EXPECT_EQ(plugin.dispatch(effCanBeAutomated, volume), 1);
    EXPECT_EQ(plugin.dispatch(effCanBeAutomated, loaded.indexOf("SelectPad")), 0) << "hidden";

    // Pins: bus k's left and right.
    VstPinProperties pin{};
    // Pins come in pairs per bus: pin 0 is bus 1's left, and only the left pin of a pair carries
    // the stereo flag.
    ASSERT_EQ(plugin.dispatch(effGetOutputProperties, 0, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Out 1 L");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    // Pin 31 is 2 x 15 + 1, the right side of bus 16, the last valid pin.
    ASSERT_EQ(plugin.dispatch(effGetOutputProperties, 31, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Out 16 R");
    EXPECT_EQ(pin.flags, kVstPinIsActive);
    // One past the end and a negative index must both be refused with 0.
    EXPECT_EQ(plugin.dispatch(effGetOutputProperties, 32, 0, &pin), 0);
    EXPECT_EQ(plugin.dispatch(effGetOutputProperties, -1, 0, &pin), 0);
}

// Loads through each exported entry name ("main" only in the Skinthunder binary) and expects the
// same effect from each. It then loads the module directly and has a host that reports version 0
// ask for an effect.
TEST_P(WrappedEntryTest, EveryEntryNameGivesTheEffectAndAVersionZeroHostGetsNone) {
    std::vector<std::string> names{"VSTPluginMain", "MAIN"};
    if (std::string(GetParam().name) == "Skinthunder")
        names.push_back("main");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Loaded loaded(GetParam(), name);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        EXPECT_EQ(loaded.plugin->effect()->uniqueID, kUniqueId);
    }
    // Without a Loaded, the test sets up its own settings folder for the engine here.
    test::ScopedDataHome home;
    std::string error;
    auto module = Module::load(GetParam().binary, error);
    ASSERT_TRUE(module) << error;
    Host host;
    host.version = 0;
    EXPECT_EQ(Plugin::create(*module, host, error), nullptr);
    // The host logs each callback it receives; only the version query may arrive before the entry
    // gives up.
    EXPECT_EQ(host.calls().size(), 1u) << "the version request, nothing else";
    // Calling the entry with no host callback at all must also yield no effect.
    EXPECT_EQ(module->entry()(nullptr), nullptr);
}

// Sends every opcode through buffers that have canaries on both sides. A write past the promised
// size, or a string left unterminated, fails the test.
TEST_P(WrappedEntryTest, EveryOpcodeRespectsTheBufferItIsGiven) {
    Loaded loaded(GetParam());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 256);
    // Text opcodes through buffers of the sizes the interface promises, for every parameter.
    for (VstInt32 index = -1; index <= kParameterCount; ++index) {
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
            const GuardedText text = plugin.text(opcode, index, kVstExtMaxParamStrLen);
            ASSERT_TRUE(text.intact && text.terminated) << opcode << " " << index;
        }
    }
    // Each name opcode gets a buffer of the size the interface promises for that string.
    for (const auto& [opcode, size] : std::vector<std::pair<VstInt32, size_t>>{{effGetEffectName, 32},
                                                                               {effGetVendorString, 64},
                                                                               {effGetProductString, 64},
                                                                               {effGetProgramName, 25},
                                                                               {effGetProgramNameIndexed, 25}}) {
        const GuardedText text = plugin.text(opcode, 0, size);
        EXPECT_TRUE(text.intact && text.terminated) << opcode;
    }
    // Every opcode with odd arguments and a guarded buffer, and with none.
    for (VstInt32 opcode = 0; opcode <= kVstLastEffectOpcode + 5; ++opcode) {
        if (opcode == effClose || opcode == effEditOpen)
            continue;
        // Index 0, a negative index, the last pin index and a value far beyond every range.
        for (VstInt32 index : {0, -1, 31, 1 << 20}) {
            GuardedBuffer buffer(512);
            plugin.dispatch(opcode, index, 0, buffer.data(), 0.0f);
            EXPECT_TRUE(buffer.intact()) << opcode << " " << index;
            // The same opcode a second time with a null pointer and negative values, which must
            // not crash.
            plugin.dispatch(opcode, index, -1, nullptr, -1.0f);
        }
    }
    // The editor cannot open in a window that does not exist; its size is the base size.
    int window = 1;
    // A pointer to a plain int is no window, so opening the editor must fail with 0.
    EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, &window), 0);
    ERect* rect = nullptr;
    // effEditGetRect writes a pointer to the effect's own rectangle into rect rather than filling
    // a buffer.
    EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 932);
    EXPECT_EQ(rect->bottom - rect->top, 576);
    // After every opcode, the effect must still report its own id.
    EXPECT_EQ(plugin.effect()->uniqueID, kUniqueId);
}

// The name generator uses each deliverable's name as the test suffix.
INSTANTIATE_TEST_SUITE_P(Deliverables, WrappedEntryTest, ::testing::Values(kSkinthunder, kSkinthunderAax),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skinthunder::entrytest
