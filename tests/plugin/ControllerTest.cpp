// The edit controller as a host sees it: initialisation, the parameter list, the unit, its
// own state, the views it offers, its interfaces and its text trace.

#include "plugin/core/ParameterTable.h"
#include "plugin/vst3/SkinthunderController.h"
#include "tests/plugin/ControllerTestSupport.h"

#include "base/source/fstreamer.h"
#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstmidilearn.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using skinthunder::ParameterEntry;
using skinthunder::ParameterTable;
using skinthunder::SkinthunderController;
using skinthunder::test::ControllerHost;
using skinthunder::test::RecordingEditor;
using skinthunder::test::toUtf8;

// Copies the whole written contents of the stream into a vector, so a test can check the saved
// state byte by byte.
std::vector<char> streamBytes(MemoryStream& stream) {
    return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
}

// memcpy reads a T from any byte offset without needing alignment. offset + sizeof(T) must lie
// within bytes.
template <class T>
T readAt(const std::vector<char>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// A stream that takes at most `capacity` bytes in all, as a full disk would.
class ShortStream : public IBStream {
public:
    // capacity is the total the stream ever accepts across all writes. For example, 28 holds the
    // 8-byte count and two 8-byte doubles, then only 4 bytes of the third double.
    explicit ShortStream(int32 capacity) : room(capacity) {}
    // Reading always fails with zero bytes read, because this stream is only a sink for getState.
    tresult PLUGIN_API read(void*, int32, int32* numBytesRead) override {
        if (numBytesRead)
            *numBytesRead = 0;
        return kResultFalse;
    }
    // Takes min(numBytes, room) and still answers kResultOk, so only numBytesWritten shows the
    // shortfall. With room 28 and 8-byte writes, the fourth write takes 4 bytes and every later
    // write takes 0.
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        const int32 taken = numBytes < room ? numBytes : room;
        bytes.insert(bytes.end(), static_cast<char*>(buffer), static_cast<char*>(buffer) + taken);
        room -= taken;
        if (numBytesWritten)
            *numBytesWritten = taken;
        return kResultOk;
    }
    // The seek target is ignored; the reported position is always the end of the accepted bytes.
    tresult PLUGIN_API seek(int64, int32, int64* result) override {
        if (result)
            *result = static_cast<int64>(bytes.size());
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override {
        if (pos)
            *pos = static_cast<int64>(bytes.size());
        return kResultOk;
    }
    // The stream exposes no further interfaces, and *obj is cleared so the caller gets no stale
    // pointer.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Reference counting does nothing, because instances live on the test's stack and are never
    // freed through release.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // Every byte actually accepted, in order; tests check its size to see how far the writer got.
    std::vector<char> bytes;

private:
    // Bytes still accepted. It drops by each write's taken count and stops at zero.
    int32 room;
};

//--- Initialisation and parameters -------------------------------------------------------

TEST(ControllerTest, SecondInitializeIsRefusedAndCreatesNothingMore) {
    // ControllerHost has already run initialize once, and the parameter list now holds all 1157
    // entries of the host order.
    ControllerHost host;
    ASSERT_EQ(host.initResult, kResultOk);
    EXPECT_EQ(host.controller->getParameterCount(), 1157);
    // A second initialize is refused with kResultFalse instead of rebuilding, so the parameter and
    // unit counts stay the same.
    EXPECT_EQ(host.controller->initialize(host.context.unknown()), kResultFalse);
    EXPECT_EQ(host.controller->getParameterCount(), 1157);
    EXPECT_EQ(host.controller->getUnitCount(), 1);
}

// Index i of the controller's list must give the i-th entry of the table's host order, with every
// field copied from that entry.
TEST(ControllerTest, HostListsEveryParameterOfTheTableInOrderWithItsInfo) {
    ControllerHost host;
    const auto& entries = ParameterTable::get().hostOrder();
    ASSERT_EQ(host.controller->getParameterCount(), static_cast<int32>(entries.size()));
    for (size_t index = 0; index < entries.size(); ++index) {
        const ParameterEntry& entry = entries[index];
        // Adds the parameter's title to any failure inside the loop, so a mismatch names its
        // parameter.
        SCOPED_TRACE(entry.title);
        Vst::ParameterInfo info{};
        ASSERT_EQ(host.controller->getParameterInfo(static_cast<int32>(index), info), kResultTrue);
        EXPECT_EQ(info.id, static_cast<Vst::ParamID>(entry.id));
        EXPECT_EQ(toUtf8(info.title), entry.title);
        EXPECT_EQ(toUtf8(info.units), entry.units);
        // The info carries the published default, while getParamNormalized below must give
        // initialValue. For a few parameters the two differ.
        EXPECT_EQ(info.defaultNormalizedValue, entry.defaultValue);
        EXPECT_EQ(info.flags, entry.flags);
        EXPECT_EQ(info.stepCount, entry.stepCount);
        EXPECT_EQ(info.unitId, Vst::kRootUnitId);
        EXPECT_EQ(host.controller->getParamNormalized(info.id), entry.initialValue);
    }
    Vst::ParameterInfo info{};
    // 1157 is one past the last index and -1 is before the first, so both are refused.
    EXPECT_EQ(host.controller->getParameterInfo(1157, info), kResultFalse);
    EXPECT_EQ(host.controller->getParameterInfo(-1, info), kResultFalse);
}

// The parameters start at the engine's starting values, which are their defaults except for
// SYNTHVERB's dry and wet and OVERDRIVE's gain, whose published defaults stay 0.5, 0.2 and 0.
TEST(ControllerTest, StartValuesAreTheEnginesStartingValues) {
    ControllerHost host;
    struct Case {
        Vst::ParamID id;
        double value;
        double published;
    };
    // Each case is id, starting value and published default. They differ for 547 (1.0 against
    // 0.5), 563 (0.6 against 0.2) and 890 (0.5 against 0).
    const Case cases[] = {{0, 1.0, 1.0},       {16, 0.5, 0.5},   {208, 1.0 / 3.0, 1.0 / 3.0},
                          {224, 1.0, 1.0},     {223, 0.0, 0.0},  {304, 1.0, 1.0},
                          {181, 1.0, 1.0},     {1183, 1.0, 1.0}, {191, 0.0, 0.0},
                          {547, 1.0, 0.5},     {563, 0.6, 0.2},  {883 + 7, 0.5, 0.0}};
    for (const Case& c : cases) {
        // The 1e-7 tolerance absorbs rounding of values such as 1/3.
        EXPECT_NEAR(host.controller->getParamNormalized(c.id), c.value, 1e-7) << c.id;
        Vst::ParameterInfo info{};
        // getParameterInfo takes a list index, not an id, so the id goes through hostIndexOf
        // first.
        ASSERT_EQ(host.controller->getParameterInfo(ParameterTable::get().hostIndexOf(static_cast<int>(c.id)), info),
                  kResultTrue);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, c.published) << c.id;
    }
}

TEST(ControllerTest, HolesHaveNoParameterAndRefuseValues) {
    ControllerHost host;
    // Ids inside gaps of the id range have no parameter object, and setParamNormalized refuses
    // them instead of storing a value.
    for (Vst::ParamID id : {183u, 186u, 187u, 189u, 995u, 1010u, 1171u, 1177u, 1184u}) {
        EXPECT_EQ(host.controller->getParameterObject(id), nullptr) << id;
        EXPECT_EQ(host.controller->setParamNormalized(id, 0.5), kResultFalse) << id;
    }
}

TEST(ControllerTest, AntiAliasTextsAreItsListEntries) {
    ControllerHost host;
    Vst::String128 text{};
    // Parameter 181 is a two-entry list, so normalised 0 and 1 give its first and second texts.
    ASSERT_EQ(host.controller->getParamStringByValue(181, 0.0, text), kResultTrue);
    EXPECT_EQ(toUtf8(text), "OFF");
    ASSERT_EQ(host.controller->getParamStringByValue(181, 1.0, text), kResultTrue);
    EXPECT_EQ(toUtf8(text), "ON");

    // The text must match a list entry exactly: "ON" gives 1.0, and the later table shows "on" is
    // refused.
    Vst::String128 on{'O', 'N', 0};
    Vst::ParamValue value = -1.0;
    ASSERT_EQ(host.controller->getParamValueByString(181, on, value), kResultTrue);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(host.controller->normalizedParamToPlain(181, 1.0), 1.0);
}

// Whatever a host passes to the value entry points: nothing is written past its 128
// characters, nothing is stored or answered outside 0..1, and no exception gets out.
TEST(ControllerTest, ValueEntryPointsClampOrRefuseWhatTheHostPasses) {
    // Both variants must give the same answer for every case below.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (auto variant : {SkinthunderController::Variant::Vst3, SkinthunderController::Variant::Aax}) {
        ControllerHost host(new SkinthunderController(variant));
        SkinthunderController& controller = *host.controller;
        SCOPED_TRACE(variant == SkinthunderController::Variant::Aax ? "AAX" : "VST3");

        // Texts of values: an out-of-range value reads as the nearest end; a value that is
        // not a number has no text. The host's text is a String128 with a guard band after it.
        const auto textOf = [&](Vst::ParamID id, double value, tresult& result) {
            // Fills 512 characters with a marker. The host's String128 ends at 128, so a changed
            // character from index 128 on means the controller wrote too far.
            std::vector<Vst::TChar> buffer(512, 0x7777);
            result = controller.getParamStringByValue(id, value, buffer.data());
            for (size_t k = 128; k < buffer.size(); ++k)
                EXPECT_EQ(buffer[k], 0x7777) << "written past the host's text at " << k;
            // A refusal maps to "<refused>", so texts and refusals compare in one table.
            return result == kResultTrue ? toUtf8(buffer.data()) : std::string("<refused>");
        };
        tresult result = kResultFalse;
        // Captures the texts for 0.0 and 1.0 first, so the clamping cases compare against them
        // without hard-coding the number format.
        const std::string one = textOf(0, 1.0, result);
        ASSERT_EQ(result, kResultTrue);
        const std::string zero = textOf(0, 0.0, result);
        struct ValueCase {
            Vst::ParamID id;
            double value;
            std::string text;
        };
        // Finite out-of-range values read as the nearest end: 1e300 and 1.5 give 1.0's text,
        // -1e300 gives 0.0's. Infinities and NaN are refused. On list 181, -1.0 reads OFF and 7.0
        // reads ON.
        const ValueCase values[] = {
            {0, 1e300, one},       {0, -1e300, zero},       {0, 1.5, one},
            {0, inf, "<refused>"}, {0, nan, "<refused>"},   {181, -1.0, "OFF"},
            {181, 7.0, "ON"},      {181, nan, "<refused>"}, {181, -inf, "<refused>"},
        };
        for (const ValueCase& c : values)
            EXPECT_EQ(textOf(c.id, c.value, result), c.text) << c.id << " " << c.value;
        EXPECT_EQ(controller.getParamStringByValue(0, 0.5, nullptr), kResultFalse);

        // Values from texts.
        struct TextCase {
            Vst::ParamID id;
            const char* text;
            tresult result;
            double value;
        };
        // Numbers are parsed and clamped: "1e300" gives 1.0 and "-3" gives 0.0. "inf", "nan",
        // "-inf", non-numbers and the wrong-case "on" are refused and leave value at -1.0.
        const TextCase texts[] = {
            {0, "0.25", kResultTrue, 0.25},  {0, "1e300", kResultTrue, 1.0}, {0, "-3", kResultTrue, 0.0},
            {0, "inf", kResultFalse, -1.0},  {0, "nan", kResultFalse, -1.0}, {0, "-inf", kResultFalse, -1.0},
            {0, "loud", kResultFalse, -1.0}, {181, "ON", kResultTrue, 1.0},  {181, "on", kResultFalse, -1.0},
        };
        for (const TextCase& c : texts) {
            Vst::String128 text{};
            // Widens the ASCII text into the zero-filled String128; the terminator comes from that
            // zero fill.
            for (size_t k = 0; c.text[k]; ++k)
                text[k] = static_cast<Vst::TChar>(c.text[k]);
            // -1.0 marks "not written", so the test can see that a refusal leaves value alone.
            Vst::ParamValue value = -1.0;
            EXPECT_EQ(controller.getParamValueByString(c.id, text, value), c.result) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        }
        // A text without a terminator is read to its 128th character and no further.
        std::vector<Vst::TChar> unterminated(128, static_cast<Vst::TChar>('9'));
        Vst::ParamValue value = -1.0;
        // 128 nines with no terminator parse as a huge number, which clamps to 1.0; the read stops
        // at the 128th character.
        EXPECT_EQ(controller.getParamValueByString(0, unterminated.data(), value), kResultTrue);
        EXPECT_EQ(value, 1.0);
        EXPECT_EQ(controller.getParamValueByString(0, nullptr, value), kResultFalse);

        // Stored values.
        EXPECT_EQ(controller.setParamNormalized(16, 0.25), kResultTrue);
        // NaN and infinity are refused and keep the stored 0.25. Finite out-of-range values are
        // accepted and clamped: 5.0 stores 1.0 and -5.0 stores 0.0.
        EXPECT_EQ(controller.setParamNormalized(16, nan), kResultFalse);
        EXPECT_EQ(controller.getParamNormalized(16), 0.25);
        EXPECT_EQ(controller.setParamNormalized(16, inf), kResultFalse);
        EXPECT_EQ(controller.getParamNormalized(16), 0.25);
        EXPECT_EQ(controller.setParamNormalized(16, 5.0), kResultTrue);
        EXPECT_EQ(controller.getParamNormalized(16), 1.0);
        EXPECT_EQ(controller.setParamNormalized(16, -5.0), kResultTrue);
        EXPECT_EQ(controller.getParamNormalized(16), 0.0);

        // Conversions always answer a number in range.
        EXPECT_EQ(controller.normalizedParamToPlain(181, nan), 0.0);
        // The conversions never refuse. NaN and -inf give 0, and finite out-of-range inputs give
        // the nearest end; for example, plain 1e9 on 181 gives 1.0 and -2.0 on 0 gives 0.0.
        EXPECT_EQ(controller.normalizedParamToPlain(181, 7.0), 1.0);
        EXPECT_EQ(controller.normalizedParamToPlain(0, -inf), 0.0);
        EXPECT_EQ(controller.plainParamToNormalized(181, 1e9), 1.0);
        EXPECT_EQ(controller.plainParamToNormalized(0, nan), 0.0);
        EXPECT_EQ(controller.plainParamToNormalized(0, -2.0), 0.0);

        // Units outside the one there is.
        Vst::UnitInfo unit{};
        // The only unit has index 0, so 1, -1 and the largest int32 are all refused.
        EXPECT_EQ(controller.getUnitInfo(1, unit), kResultFalse);
        EXPECT_EQ(controller.getUnitInfo(-1, unit), kResultFalse);
        EXPECT_EQ(controller.getUnitInfo(0x7FFFFFFF, unit), kResultFalse);
    }
}

TEST(ControllerTest, OneRootUnitHoldsEveryParameter) {
    ControllerHost host;
    // Reaches IUnitInfo by querying through the IEditController base, the way a host asks for it.
    FUnknownPtr<Vst::IUnitInfo> units(static_cast<Vst::IEditController*>(host.controller.get()));
    ASSERT_TRUE(units);
    ASSERT_EQ(units->getUnitCount(), 1);
    Vst::UnitInfo info{};
    ASSERT_EQ(units->getUnitInfo(0, info), kResultTrue);
    EXPECT_EQ(info.id, 0);
    // Parent -1 and program list -1 mark a root unit with no program list.
    EXPECT_EQ(info.parentUnitId, -1);
    EXPECT_EQ(info.programListId, -1);
    EXPECT_EQ(toUtf8(info.name), "Root");
}

TEST(ControllerTest, TerminateDropsParametersAndEditorAndAllowsANewInitialize) {
    ControllerHost host;
    RecordingEditor editor;
    // An editor is attached before terminate, so the test can check that terminate detaches it.
    host.controller->setEditor(&editor);
    EXPECT_EQ(host.controller->terminate(), kResultOk);
    EXPECT_EQ(host.controller->getEditor(), nullptr);
    // terminate empties the parameter list, which lets the following initialize succeed where a
    // second initialize is otherwise refused.
    EXPECT_EQ(host.controller->getParameterCount(), 0);

    EXPECT_EQ(host.controller->initialize(host.context.unknown()), kResultOk);
    EXPECT_EQ(host.controller->getParameterCount(), 1157);
    EXPECT_EQ(host.controller->getUnitCount(), 1);
}

TEST(ControllerTest, InitializeForgetsAnEditorSetBeforeIt) {
    // Built by hand, not through ControllerHost, so setEditor can run before initialize. The
    // update handler still has to be started first.
    skinthunder::test::ensureUpdateHandler();
    skinthunder::vst3host::HostContext context;
    IPtr<SkinthunderController> controller = owned(new SkinthunderController());
    RecordingEditor editor;
    controller->setEditor(&editor);
    ASSERT_EQ(controller->initialize(context.unknown()), kResultOk);
    // initialize clears the editor pointer, so an editor set before initialisation does not
    // survive it.
    EXPECT_EQ(controller->getEditor(), nullptr);
    // Without a ControllerHost, nothing else terminates this controller.
    controller->terminate();
}

//--- State --------------------------------------------------------------------------------

TEST(ControllerTest, StateIsTheCountThreeAndThreeZeroDoublesInThirtyTwoBytes) {
    ControllerHost host;
    MemoryStream stream;
    ASSERT_EQ(host.controller->getState(&stream), kResultOk);
    const std::vector<char> bytes = streamBytes(stream);
    // An int64 count of 3 followed by three doubles: 8 + 3 × 8 = 32 bytes.
    ASSERT_EQ(bytes.size(), 32u);
    const char expectedCount[8] = {3, 0, 0, 0, 0, 0, 0, 0};  // little-endian int64
    EXPECT_EQ(std::memcmp(bytes.data(), expectedCount, 8), 0);
    // A fresh controller's hidden values are 0.0, whose IEEE-754 encoding is all zero bytes.
    for (size_t i = 8; i < 32; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    // A null stream is refused with kResultFalse.
    EXPECT_EQ(host.controller->getState(nullptr), kResultFalse);
}

TEST(ControllerTest, StateIsRefusedWhenAValueIsNotWrittenWhole) {
    ControllerHost host;
    ShortStream full(28);  // the count and two values fit, the third only half
    // With 28 bytes of room the third double is cut to 4 bytes, so getState must report failure.
    // The 28 accepted bytes remain in the sink.
    EXPECT_EQ(host.controller->getState(&full), kResultFalse);
    EXPECT_EQ(full.bytes.size(), 28u);
    // 32 bytes is exactly the state's size, so every write goes through whole.
    ShortStream enough(32);
    EXPECT_EQ(host.controller->getState(&enough), kResultOk);
}

// The controller's own state is taken back without being read (hosts count a refusal as a state
// they failed to load), and its hidden values are never restored.
TEST(ControllerTest, TheControllersOwnStateIsTakenBackUnread) {
    ControllerHost host;
    MemoryStream stream;
    // Writes a well-formed state with non-zero values, so any restoring would show as non-zero
    // doubles in the later getState.
    IBStreamer writer(&stream, kLittleEndian);
    writer.writeInt64(3);
    for (double v : {0.25, 0.5, 0.75})
        writer.writeDouble(v);
    // Rewinds to 0, so a position still at 0 afterwards proves setState read nothing.
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(host.controller->setState(&stream), kResultOk);
    int64 position = -1;
    stream.tell(&position);
    EXPECT_EQ(position, 0) << "nothing read";
    // A null stream gives kInvalidArgument here, unlike getState's kResultFalse.
    EXPECT_EQ(host.controller->setState(nullptr), kInvalidArgument);

    MemoryStream out;
    ASSERT_EQ(host.controller->getState(&out), kResultOk);
    const std::vector<char> bytes = streamBytes(out);
    ASSERT_EQ(bytes.size(), 32u);
    // Offsets 8, 16 and 24 are the three doubles after the count, and all are still 0.0.
    for (size_t offset : {8u, 16u, 24u})
        EXPECT_EQ(readAt<double>(bytes, offset), 0.0) << "hidden values are never restored";
}

// The processor's state, as a host hands it to the controller after restoring the processor:
// the controller takes its parameter values (the engine's version and count, then the values,
// each taken at the nearest end of 0..1), except "RANDOM!", before any of the samples' audio
// that follows. A state whose values cannot be read changes nothing.
TEST(ControllerTest, TheProcessorsStateGivesTheParameterValues) {
    // Writes, little-endian, an int64 version, an int64 count, count doubles from value(id), then
    // an int32 zero. If keptBytes is 0 or more, the stream is truncated to that length.
    const auto stateHead = [](int64 version, int64 count, const std::function<double(int)>& value,
                              int64 keptBytes = -1) {
        // The false argument makes the IPtr adopt the new stream's initial reference without
        // adding another.
        IPtr<MemoryStream> stream(new MemoryStream, false);
        IBStreamer writer(stream, kLittleEndian);
        writer.writeInt64(version);
        writer.writeInt64(count);
        for (int id = 0; id < count; ++id)
            writer.writeDouble(value(id));
        writer.writeInt32(0);  // the first strip's audio follows
        if (keptBytes >= 0)
            stream->setSize(keptBytes);
        // Rewound so setComponentState reads from the head.
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
        return stream;
    };
    // Cycles 0, 0.5, 1 by id; for example, id 16 gives 16 % 3 = 1, so 0.5.
    const auto third = [](int id) { return (id % 3) / 2.0; };  // 0, 0.5, 1

    ControllerHost host;
    // A version 8 state with 1184 values is accepted. The ids checked run from 0 to 1183.
    ASSERT_EQ(host.controller->setComponentState(stateHead(8, 1184, third)), kResultOk);
    for (int id : {0, 1, 2, 16, 181, 547, 883, 1183})
        EXPECT_EQ(host.controller->getParamNormalized(id), third(id)) << id;
    // third(191) would be 191 % 3 = 2, so 1.0, yet 191 stays at its start value 0.0.
    EXPECT_EQ(host.controller->getParamNormalized(191), 0.0) << "RANDOM! is never taken";

    // An older state with fewer values: the ids it holds; values outside 0..1 at the nearest end.
    ASSERT_EQ(host.controller->setComponentState(stateHead(6, 3, [](int id) { return id == 0 ? 2.0 : -1.0; })),
              kResultOk);
    // The version 6 state holds only ids 0 to 2. Id 0's 2.0 clamps to 1.0, id 1's -1.0 clamps to
    // 0.0, and id 16 keeps its value from the first state.
    EXPECT_EQ(host.controller->getParamNormalized(0), 1.0);
    EXPECT_EQ(host.controller->getParamNormalized(1), 0.0);
    EXPECT_EQ(host.controller->getParamNormalized(16), third(16)) << "beyond the state's values";

    struct Refused {
        const char* what;
        IPtr<MemoryStream> stream;
    };
    // Refused cases: version 5, one value too many, NaN at id 700, and a stream cut to 100 bytes.
    // That cut leaves (100 − 16) / 8 = 10.5, so it ends partway through the eleventh value.
    const Refused refused[] = {
        {"version 5", stateHead(5, 1184, [](int) { return 0.25; })},
        {"1185 values", stateHead(8, 1185, [](int) { return 0.25; })},
        {"a value that is not a number", stateHead(8, 1184, [](int id) { return id == 700 ? std::nan("") : 0.25; })},
        {"cut short", stateHead(8, 1184, third, 100)},
    };
    for (const Refused& r : refused) {
        // The cut-short state would set id 0 to third(0) = 0, so id 0 staying at 1.0 shows nothing
        // was taken from it.
        EXPECT_EQ(host.controller->setComponentState(r.stream), kResultFalse) << r.what;
        EXPECT_EQ(host.controller->getParamNormalized(0), 1.0) << r.what;
        EXPECT_EQ(host.controller->getParamNormalized(5), third(5)) << r.what;
    }
    // A null stream gives kInvalidArgument.
    EXPECT_EQ(host.controller->setComponentState(nullptr), kInvalidArgument);
}

//--- Views ----------------------------------------------------------------------------------

// Records what createView asks of the editor seam.
class ViewSeamController : public SkinthunderController {
public:
    int requests = 0;
    ViewRect lastRect;

protected:
    // createView calls this once it accepts the name. The override counts the call and keeps the
    // rectangle, and returns no view.
    IPlugView* createEditorView(const ViewRect& rect) override {
        ++requests;
        lastRect = rect;
        return nullptr;
    }
};

TEST(ControllerTest, OnlyTheEditorViewNameAsksForAnEditorAt932By576) {
    // A raw pointer is kept to read the counters; ControllerHost owns the object.
    auto* seam = new ViewSeamController();
    ControllerHost host(seam);
    // Only the exact name "editor" reaches the seam, with a rectangle from the origin to 932 ×
    // 576.
    EXPECT_EQ(host.controller->createView("editor"), nullptr) << "the seam made no view";
    EXPECT_EQ(seam->requests, 1);
    EXPECT_EQ(seam->lastRect.left, 0);
    EXPECT_EQ(seam->lastRect.top, 0);
    EXPECT_EQ(seam->lastRect.right, 932);
    EXPECT_EQ(seam->lastRect.bottom, 576);

    EXPECT_EQ(host.controller->createView(nullptr), nullptr);
    // Matching is exact and case-sensitive. None of these names reach the seam, so requests stays
    // at 1.
    EXPECT_EQ(host.controller->createView("Editor"), nullptr);
    EXPECT_EQ(host.controller->createView("editor2"), nullptr);
    EXPECT_EQ(host.controller->createView(""), nullptr);
    EXPECT_EQ(seam->requests, 1);
}

//--- Interfaces -------------------------------------------------------------------------

TEST(ControllerTest, AnswersItsInterfacesAndMapsNoMidiControllers) {
    ControllerHost host;
    // Converting through IEditController gives one FUnknown pointer to query from, the way a host
    // holds it.
    FUnknown* unknown = static_cast<Vst::IEditController*>(host.controller.get());
    EXPECT_TRUE(FUnknownPtr<Vst::IEditController>(unknown));
    EXPECT_TRUE(FUnknownPtr<Vst::IEditController2>(unknown));
    EXPECT_TRUE(FUnknownPtr<Vst::IConnectionPoint>(unknown));
    EXPECT_TRUE(FUnknownPtr<IPluginBase>(unknown));

    FUnknownPtr<Vst::IMidiMapping> mapping(unknown);
    ASSERT_TRUE(mapping);
    // Every controller number on bus 0, channel 0 has no mapping. The 12345 is only a starting
    // marker.
    for (Vst::CtrlNumber cc = 0; cc < Vst::kCountCtrlNumber; ++cc) {
        Vst::ParamID id = 12345;
        EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, cc, id), kResultFalse) << cc;
    }
    FUnknownPtr<Vst::IMidiLearn> learn(unknown);
    ASSERT_TRUE(learn);
    // Live MIDI learn is refused.
    EXPECT_EQ(learn->onLiveMIDIControllerInput(0, 0, 7), kResultFalse);

    EXPECT_EQ(host.controller->openHelp(false), kResultFalse);
    EXPECT_EQ(host.controller->openAboutBox(false), kResultFalse);

    // isA gives the class name, and isTypeOf must accept each class in this chain.
    EXPECT_STREQ(host.controller->isA(), "SkinthunderController");
    for (const char* name : {"SkinthunderController", "EditController", "ComponentBase", "FObject"})
        EXPECT_TRUE(host.controller->isTypeOf(name)) << name;
}

TEST(ControllerTest, CreateInstanceGivesAnEditControllerWithOneReference) {
    // createInstance returns one reference. The query adds a second, so the first release leaves 1
    // and the second reaches 0.
    FUnknown* created = SkinthunderController::createInstance(nullptr);
    ASSERT_NE(created, nullptr);
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ(created->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller)), kResultOk);
    // The interface pointer equals the created pointer, so the instance is handed out as its
    // IEditController.
    EXPECT_EQ(static_cast<FUnknown*>(controller), created);
    EXPECT_EQ(controller->release(), 1u);
    EXPECT_EQ(created->release(), 0u);
}

TEST(ControllerTest, TextMessagesAreTracedToStandardError) {
    ControllerHost host;
    // A "TextMessage" with a "Text" string attribute is written to standard error as one line.
    auto message = host.context.createMessage("TextMessage");
    const Vst::TChar text[] = {'h', 'e', 'l', 'l', 'o', 0};
    message->getAttributes()->setString("Text", text);
    // gtest's capture redirects stderr, so the exact traced text can be compared.
    testing::internal::CaptureStderr();
    const tresult result = host.controller->notify(message);
    const std::string traced = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, kResultOk);
    EXPECT_EQ(traced, "[SourcrateController] received: hello\n");

    testing::internal::CaptureStderr();
    // A null text answers kResultOk and prints nothing.
    EXPECT_EQ(host.controller->receiveText(nullptr), kResultOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The format glue picks the variant: the VST3 factory's create function gives a controller
// without a value cache, the AAX deliverable's one with it.
TEST(ControllerTest, EachCreateFunctionGivesItsVariant) {
    struct Case {
        const char* name;
        FUnknown* (*create)(void*);
        SkinthunderController::Variant variant;
        tresult zeroAnswer;  // setting parameter 0 to 0.0 right after creation
        double valueAfter;   // parameter 0 afterwards (default 1.0)
    };
    // VST3 accepts setting parameter 0 to 0.0 and stores it. AAX answers kResultFalse, and
    // parameter 0 keeps its default of 1.0.
    const Case cases[] = {
        {"VST3", &SkinthunderController::createInstance, SkinthunderController::Variant::Vst3, kResultOk, 0.0},
        {"AAX", &SkinthunderController::createAaxInstance, SkinthunderController::Variant::Aax, kResultFalse, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FUnknown* created = c.create(nullptr);
        ASSERT_NE(created, nullptr);
        FUnknownPtr<Vst::IEditController> editController(created);
        // dynamic_cast recovers the concrete class, so variant() and valueCache() can be called.
        auto* controller = dynamic_cast<SkinthunderController*>(editController.get());
        ASSERT_NE(controller, nullptr);
        ControllerHost host(controller);  // takes over the created reference
        ASSERT_EQ(host.initResult, kResultOk);
        EXPECT_EQ(host.controller->variant(), c.variant);
        // Only the AAX variant has a value cache.
        EXPECT_EQ(host.controller->valueCache() != nullptr, c.variant == SkinthunderController::Variant::Aax);
        EXPECT_EQ(host.controller->setParamNormalized(0, 0.0), c.zeroAnswer);
        EXPECT_EQ(host.controller->getParamNormalized(0), c.valueAfter);
    }
}

}  // namespace
