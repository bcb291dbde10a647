// SkinthunderNKS as a VST2 host meets it: what the effect declares, its parameters, program,
// pins, capabilities and the NKS hosts' vendor calls, and every opcode through buffers guarded
// by canaries.

#include "tests/editor/CommaDecimalLocale.h"
#include "tests/vst2/NksHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace skinthunder::nkstest {
namespace {

using namespace skinthunder::vst2host;

TEST(NksIdentityTest, TheHostSeesTheInstrumentItDeclares) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    const AEffect& e = *plugin.effect();
    EXPECT_EQ(e.magic, 0x56737450) << "'VstP'";
    EXPECT_EQ(e.uniqueID, kUniqueId);
    // The unique id is also checked against its four characters packed with the first one in the
    // top byte, so the constant in NksIds cannot drift from the packing a host would compute.
    EXPECT_EQ(e.uniqueID, ('V' << 24) | ('l' << 16) | ('k' << 8) | '2');
    EXPECT_EQ(e.version, 1);
    EXPECT_EQ(e.numInputs, 0);
    EXPECT_EQ(e.numOutputs, kOutputCount);
    EXPECT_EQ(e.numParams, kParameterCount);
    EXPECT_EQ(e.numPrograms, 1);
    // The flags are compared whole, so any extra or missing flag bit fails here.
    EXPECT_EQ(e.flags, kFlags);
    EXPECT_EQ(e.ioRatio, 1.0f);
    EXPECT_EQ(e.initialDelay, 0);

    EXPECT_EQ(plugin.textOf(effGetEffectName), "Tallowgong");
    EXPECT_EQ(plugin.textOf(effGetVendorString), "Marrowfeld");
    EXPECT_EQ(plugin.textOf(effGetProductString), "Tallowgong VST");
    EXPECT_EQ(plugin.dispatch(effGetVendorVersion), 1101);
    EXPECT_EQ(plugin.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin.dispatch(effGetPlugCategory), kPlugCategSynth);

    ERect* rect = nullptr;
    // effEditGetRect writes a pointer to the effect's rectangle into the ERect* passed by address;
    // the test only reads through it and never frees it.
    ASSERT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    // 932 by 576 is the editor's size, the same size the hostile-files test gives its parent
    // window.
    EXPECT_EQ(rect->bottom, 576);
    EXPECT_EQ(rect->right, 932);
    // With nowhere to store the pointer, the call answers 0 instead of writing through null.
    EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, nullptr), 0);
}

TEST(NksIdentityTest, BothEntryNamesGiveTheEffectAndAHostWithoutVersionGetsNone) {
    // Either exported entry name must give the same effect, shown by its unique id.
    for (const char* entry : {"VSTPluginMain", "main"}) {
        SCOPED_TRACE(entry);
        Loaded loaded(entry);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        EXPECT_EQ(loaded.plugin->effect()->uniqueID, kUniqueId);
    }
    test::ScopedDataHome home;
    std::string error;
    // The module is loaded by hand here, not through Loaded, so the host's version can be set to 0
    // before the effect is made; the ScopedDataHome above still gives this load a settings folder
    // of its own.
    auto module = Module::load(SKINTHUNDER_NKS_BINARY, error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(module->symbol("MAIN"), nullptr) << "this deliverable exports VSTPluginMain and main only";
    Host host;
    // A host that reports version 0 gets no effect, and the host's log holds exactly one call, the
    // version request, so the effect asks nothing further before it refuses.
    host.version = 0;
    EXPECT_EQ(Plugin::create(*module, host, error), nullptr);
    EXPECT_EQ(host.calls().size(), 1u) << "the version request, nothing else";
    // Calling the entry straight with no host callback must also give no effect.
    EXPECT_EQ(module->entry()(nullptr), nullptr) << "no host callback";
}

// Every id has the same descriptor: "Default", no unit, automatable; past the end the name is
// "Err out of range" and nothing else is answered. Texts land in buffers of the size hosts
// reserve for them, zero-terminated.
TEST(NksIdentityTest, EveryParameterIsADefaultAndTheRestIsOutOfRange) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    for (VstInt32 index : {-1, 0, 1, 191, 1000, 1183, 1184, 1 << 20}) {
        SCOPED_TRACE(index);
        const bool inside = index >= 0 && index < kParameterCount;
        // Each text must fit the size hosts reserve for parameter texts, leave the guard behind
        // the buffer intact and end with a zero.
        const GuardedText name = plugin.text(effGetParamName, index, kVstExtMaxParamStrLen);
        EXPECT_TRUE(name.intact && name.terminated);
        EXPECT_EQ(name.text, inside ? "Default" : "Err out of range");
        const GuardedText label = plugin.text(effGetParamLabel, index, kVstExtMaxParamStrLen);
        EXPECT_TRUE(label.intact && label.terminated);
        EXPECT_EQ(label.text, "");
        EXPECT_EQ(plugin.dispatch(effCanBeAutomated, index), inside ? 1 : 0);
        // Only ids outside the list are checked this way: they read 0 and display nothing.
        if (!inside) {
            EXPECT_EQ(plugin.getParameter(index), 0.0f);
            EXPECT_EQ(plugin.textOf(effGetParamDisplay, index), "");
        }
    }
    // The sweep covers every id; ASSERT stops at the first wrong name, so one fault does not flood
    // the report.
    for (VstInt32 index = 0; index < kParameterCount; ++index)
        ASSERT_EQ(plugin.textOf(effGetParamName, index), "Default") << index;
}

TEST(NksIdentityTest, ValuesDisplayWithThreeDecimalsAndAPointInEveryLocale) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.25f, "0.250"}, {0.5f, "0.500"},    {0.0f, "0.000"},
                 {1.0f, "1.000"},  {0.1234f, "0.123"}, {0.9996f, "1.000"}};
    for (const auto& c : cases) {
        plugin.setParameter(kPan1, c.value);
        EXPECT_EQ(plugin.textOf(effGetParamDisplay, kPan1), c.text) << c.value;
    }
    // With a decimal-comma locale active, the same value must still show "0.250" with a point.
    test::CommaDecimalLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma";
    plugin.setParameter(kPan1, 0.25f);
    EXPECT_EQ(plugin.textOf(effGetParamDisplay, kPan1), "0.250") << comma.localeName();
}

// Values outside 0..1, values that are no numbers and ids past the list change nothing.
TEST(NksIdentityTest, OnlyValuesFromZeroToOneOfExistingIdsAreTaken) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    // Starting at 0.75 makes every refused value visible as an unchanged 0.75.
    plugin.setParameter(kPan1, 0.75f);
    const float refused[] = {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float value : refused) {
        plugin.setParameter(kPan1, value);
        EXPECT_EQ(plugin.getParameter(kPan1), 0.75f) << value;
    }
    // Both ends, 0 and 1, are taken.
    plugin.setParameter(kPan1, 0.0f);
    EXPECT_EQ(plugin.getParameter(kPan1), 0.0f);
    plugin.setParameter(kPan1, 1.0f);
    EXPECT_EQ(plugin.getParameter(kPan1), 1.0f);
    // The state is snapshotted first, so writes to ids outside the list, among them the smallest
    // and largest VstInt32, are compared byte for byte against it.
    const std::vector<uint8_t> before = plugin.getChunk();
    for (VstInt32 index : {-1, 1184, std::numeric_limits<VstInt32>::min(), std::numeric_limits<VstInt32>::max()})
        plugin.setParameter(index, 0.5f);
    EXPECT_EQ(plugin.getChunk(), before) << "no id outside 0..1183 reaches the state";
}

TEST(NksIdentityTest, TheOneProgramIsNamedAfterThePreset) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    EXPECT_EQ(plugin.dispatch(effGetProgram), 0);
    // The program number travels in the value argument; 1 and -1 name no program, so program 0
    // stays current.
    plugin.dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(plugin.dispatch(effGetProgram), 0) << "program 1 does not exist";
    plugin.dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(plugin.dispatch(effGetProgram), 0);

    // A writable array, since dispatch takes a non-const pointer.
    char kit[] = "Dusty Kit";
    EXPECT_EQ(plugin.dispatch(effSetProgramName, 0, 0, kit), 1);
    // kVstMaxProgNameLen + 1 leaves room for a 24-character name and its zero.
    const GuardedText name = plugin.text(effGetProgramName, 0, kVstMaxProgNameLen + 1);
    EXPECT_TRUE(name.intact && name.terminated);
    EXPECT_EQ(name.text, "Dusty Kit");
    const GuardedText indexed = plugin.text(effGetProgramNameIndexed, 0, kVstMaxProgNameLen + 1);
    EXPECT_EQ(indexed.result, 1);
    EXPECT_EQ(indexed.text, "Dusty Kit");
    // Program 1 does not exist: the answer is 0 and the buffer keeps every fill byte.
    const GuardedText second = plugin.text(effGetProgramNameIndexed, 1, kVstMaxProgNameLen + 1);
    EXPECT_EQ(second.result, 0);
    EXPECT_TRUE(second.untouched);
    EXPECT_EQ(plugin.dispatch(effGetProgramNameIndexed, 0, 0, nullptr), 0);

    // A name longer than a program name is read up to 24 characters and no further: the text
    // below has no terminating zero within its first 40 bytes' reach of the effect.
    GuardedBuffer longName(40);
    // Forty 'x' with no zero inside the buffer; reading past 24 would run into the guard.
    std::memset(longName.data(), 'x', 40);
    EXPECT_EQ(plugin.dispatch(effSetProgramName, 0, 0, longName.data()), 1);
    EXPECT_EQ(plugin.textOf(effGetProgramName), std::string(24, 'x'));
}

TEST(NksIdentityTest, ThePinsAreTheThirtyTwoOutputsAndThereIsNoInput) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    for (VstInt32 pin = 0; pin < kOutputCount; ++pin) {
        SCOPED_TRACE(pin);
        VstPinProperties properties{};
        ASSERT_EQ(plugin.dispatch(effGetOutputProperties, pin, 0, &properties), 1);
        EXPECT_EQ(std::string(properties.label), "sknt out " + std::to_string(pin + 1));
        // Only pins 0 and 1 carry the stereo flag, as the first pair; every pin is active.
        EXPECT_EQ(properties.flags, pin < 2 ? kVstPinIsActive | kVstPinIsStereo : kVstPinIsActive);
    }
    VstPinProperties properties{};
    // The last pin is checked again with a plain flag value of 1, so the check does not rest on
    // the constants alone.
    ASSERT_EQ(plugin.dispatch(effGetOutputProperties, 31, 0, &properties), 1);
    EXPECT_STREQ(properties.label, "sknt out 32");
    EXPECT_EQ(properties.flags, 1);
    // Pins past 31 or below 0 answer 0 and leave the buffer untouched.
    for (VstInt32 pin : {32, -1, 1 << 20}) {
        GuardedBuffer buffer(sizeof(VstPinProperties));
        EXPECT_EQ(plugin.dispatch(effGetOutputProperties, pin, 0, buffer.data()), 0) << pin;
        EXPECT_TRUE(buffer.untouched()) << pin;
    }
    EXPECT_EQ(plugin.dispatch(effGetOutputProperties, 0, 0, nullptr), 0);
    // There are no inputs, so even input pin 0 answers 0.
    EXPECT_EQ(plugin.dispatch(effGetInputProperties, 0, 0, &properties), 0);
}

TEST(NksIdentityTest, CanDoAnswersYesForItsFiveCapabilitiesAndNoOtherwise) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    for (const char* yes :
         {"NKSCallbacks", "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent"})
        EXPECT_EQ(plugin.canDo(yes), 1) << yes;
    // The match is exact: case, a trailing space and the empty text all get -1.
    for (const char* no :
         {"receiveVstTimeInfo", "sendVstTimeInfo", "offline", "bypass", "", "nkscallbacks", "NKSCallbacks "})
        EXPECT_EQ(plugin.canDo(no), -1) << no;
    // A null text gets 0, neither yes (1) nor no (-1).
    EXPECT_EQ(plugin.dispatch(effCanDo, 0, 0, nullptr), 0) << "no text, no answer";
}

// The vendor calls of NKS hosts, each with and without a pointer: the answer, the bytes
// written (a 9-byte window under a canary) and the line on standard output.
TEST(NksIdentityTest, NksVendorCallsAnswerWriteAndTraceAsAgreed) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    // The three families differ only in their high 16 bits; the call number (12, 13 or 32) sits in
    // the low bits.
    constexpr VstInt32 NI = 0x4E49 << 16, Ni = 0x4E69 << 16, ni = 0x6E69 << 16;
    const std::vector<uint8_t> untouched(9, GuardedBuffer::kFill);
    // le builds an expected 9-byte window: the first size bytes hold value low byte first, the
    // rest keep the fill, and a flag of 0 or more goes in byte 8; le(3, 4, -1) is 03 00 00 00 then
    // five fill bytes.
    const auto le = [](uint64_t value, size_t size, int flag) {
        std::vector<uint8_t> bytes(9, GuardedBuffer::kFill);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        if (flag >= 0)
            bytes[8] = static_cast<uint8_t>(flag);
        return bytes;
    };
    const struct Case {
        const char* what;
        VstInt32 index;
        VstIntPtr value;
        std::vector<uint8_t> input;  // the pointer's bytes before the call; empty: no pointer
        VstIntPtr answer;
        std::vector<uint8_t> after;
        const char* trace;
    } cases[] = {
        {"NI 12", NI | 12, 0, untouched, 1, le(3, 4, -1), ""},
        {"NI 12, no pointer", NI | 12, 0, {}, 0, {}, ""},
        {"NI 13", NI | 13, 0, untouched, 1, le(0, 4, -1), ""},
        {"NI 13, no pointer", NI | 13, 0, {}, 0, {}, ""},
        {"NI 32", NI | 32, 0, untouched, 1, le(1, 8, -1), ""},
        {"NI 32, no pointer", NI | 32, 0, {}, 0, {}, ""},
        {"NI 14", NI | 14, 0, untouched, 0, untouched, ""},
        {"Ni 12", Ni | 12, 0, untouched, 1, le(4, 8, 0), ""},
        {"Ni 12, no pointer", Ni | 12, 0, {}, 1, {}, ""},
        {"Ni 13", Ni | 13, 0, untouched, 1, le(4, 8, 1), ""},
        {"Ni 13, no pointer", Ni | 13, 0, {}, 1, {}, ""},
        {"Ni 32", Ni | 32, 0, untouched, 1, le(8, 8, 1), ""},
        {"Ni 32, no pointer", Ni | 32, 0, {}, 1, {}, ""},
        {"ni 13 compact", ni | 13, 4, le(2, 4, -1), 1, le(2, 4, -1), "Set the plugin to compact view\n"},
        {"ni 13 big", ni | 13, 4, le(1, 4, -1), 1, le(1, 4, -1), "Set the plugin to big view\n"},
        {"ni 13 other", ni | 13, 4, le(7, 4, -1), 1, le(7, 4, -1), "Set the plugin to not embedded view\n"},
        {"ni 13, value 8", ni | 13, 8, le(2, 4, -1), 0, le(2, 4, -1), ""},
        {"ni 13, no pointer", ni | 13, 4, {}, 0, {}, ""},
        {"ni 32", ni | 32, 8, le(0x200000003ull, 8, -1), 1, le(0x200000003ull, 8, -1),
         "Current nks version of the host is: 8589934595\n"},
        {"ni 32, value 4", ni | 32, 4, le(3, 8, -1), 0, le(3, 8, -1), ""},
        {"ni 32, no pointer", ni | 32, 8, {}, 0, {}, ""},
        {"nI 12", (0x6E49 << 16) | 12, 0, untouched, 0, untouched, ""},
        {"family 0x4E4A", (0x4E4A << 16) | 12, 0, untouched, 0, untouched, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Standard output is captured anew for each case, so one case's trace cannot spill into
        // the next.
        StdoutCapture out;
        if (c.input.empty()) {
            EXPECT_EQ(plugin.dispatch(effVendorSpecific, c.index, c.value, nullptr), c.answer);
        } else {
            GuardedBuffer buffer(9);
            // The window is preset to the case's input bytes before the call.
            std::memcpy(buffer.data(), c.input.data(), 9);
            EXPECT_EQ(plugin.dispatch(effVendorSpecific, c.index, c.value, buffer.data()), c.answer);
            EXPECT_TRUE(buffer.intact());
            const auto* bytes = static_cast<const uint8_t*>(buffer.data());
            EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 9), c.after);
        }
        EXPECT_EQ(out.text(), c.trace);
    }
}

// Every opcode with odd arguments, through a guarded buffer and with none: nothing is written
// past a buffer, and the effect is still itself afterwards.
TEST(NksIdentityTest, EveryOpcodeRespectsTheBufferItIsGiven) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    // Sample rate and block size are set first, so opcodes that depend on them run in a prepared
    // state.
    plugin.prepare(44100.0, 256);
    // Each opcode gets the buffer size hosts reserve for it, and each must also refuse a null
    // buffer.
    for (const auto& [opcode, size] : std::vector<std::pair<VstInt32, size_t>>{{effGetEffectName, 32},
                                                                               {effGetVendorString, 64},
                                                                               {effGetProductString, 64},
                                                                               {effGetProgramName, 25},
                                                                               {effGetProgramNameIndexed, 25},
                                                                               {effGetParamName, 32},
                                                                               {effGetParamLabel, 32},
                                                                               {effGetParamDisplay, 32}}) {
        const GuardedText text = plugin.text(opcode, 0, size);
        EXPECT_TRUE(text.intact && text.terminated) << opcode;
        EXPECT_EQ(plugin.dispatch(opcode, 0, 0, nullptr), 0) << "a null buffer is refused: " << opcode;
    }
    // The loop runs five opcodes past the last known one, so unknown opcodes are sent too.
    for (VstInt32 opcode = 0; opcode <= kVstLastEffectOpcode + 5; ++opcode) {
        // Opening the editor is the editor tests' (an X server and a real parent window).
        if (opcode == effClose || opcode == effEditOpen)
            continue;
        for (VstInt32 index : {0, -1, 31, 1 << 20}) {
            GuardedBuffer buffer(512);
            // Each opcode goes once with a 512-byte guarded buffer and zero arguments, then once
            // with no buffer and -1 for value and opt.
            plugin.dispatch(opcode, index, 0, buffer.data(), 0.0f);
            EXPECT_TRUE(buffer.intact()) << opcode << " " << index;
            plugin.dispatch(opcode, index, -1, nullptr, -1.0f);
        }
    }
    // Without a parent window the editor does not open.
    EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, nullptr), 0) << "no parent window";
    // After the sweep the effect still reports its own id and name.
    EXPECT_EQ(plugin.effect()->uniqueID, kUniqueId);
    EXPECT_EQ(plugin.textOf(effGetEffectName), "Tallowgong");
}

}  // namespace
}  // namespace skinthunder::nkstest
