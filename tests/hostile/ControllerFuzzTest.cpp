// The bundle's edit controller called the way a hostile host calls it: ids that have no
// parameter or no meaning, values that are no numbers or far outside 0..1, texts without an
// end and with broken UTF-16, indexes outside every list, streams that are null or garbage.
// Every call answers; nothing is written past the host's 128 characters; every parameter
// keeps a value in 0..1.

#include "tests/hostile/HostileSupport.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstmidilearn.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace skinthunder::hostile {
namespace {

using namespace Steinberg;
using plugintest::PluginHost;

// Marker written into every slot of a GuardedText; any slot from 128 on that no longer holds it
// was written by the plug-in past the host's String128.
constexpr Vst::TChar kGuard = 0x7777;

// A host's String128 with a guard band after it, to see any write past its end.
struct GuardedText {
    // 512 characters: the first 128 are the host's buffer, the other 384 are the guard band that
    // intact() checks.
    std::vector<Vst::TChar> buffer = std::vector<Vst::TChar>(512, kGuard);
    Vst::TChar* text() { return buffer.data(); }
    bool intact() const {
        for (size_t k = 128; k < buffer.size(); ++k)
            if (buffer[k] != kGuard)
                return false;
        return true;
    }
};

TEST(HostileController, EveryEntryPointWithHostileArguments) {
    // Prints the seed in every failure message, so the same sequence replays through
    // SKINTHUNDER_HOSTILE_SEED.
    SCOPED_TRACE("SKINTHUNDER_HOSTILE_SEED=" + std::to_string(seed()));
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    Vst::IEditController* controller = host.instance->controller();
    FUnknownPtr<Vst::IEditController2> controller2(controller);
    FUnknownPtr<Vst::IUnitInfo> units(controller);
    FUnknownPtr<Vst::IMidiMapping> midiMapping(controller);
    FUnknownPtr<Vst::IMidiLearn> midiLearn(controller);
    // Every case below calls through one of these four interfaces, so the test stops at once if
    // the controller lacks any of them.
    ASSERT_TRUE(controller2 && units && midiMapping && midiLearn);
    // Offset by two so that this sequence differs from a generator seeded with seed() itself.
    Random random(seed() + 2);

    // One id in three each: a real parameter below param::kCount, a hostile integer narrowed to 32
    // bits (so (1 << 32) | 3 becomes the real id 3), or any 32-bit value.
    const auto anyId = [&]() -> Vst::ParamID {
        switch (random.below(3)) {
            case 0:
                return static_cast<Vst::ParamID>(random.below(param::kCount));
            case 1:
                return static_cast<Vst::ParamID>(random.of(hostileIntegers()));
            default:
                return random.next();
        }
    };
    // Narrows a hostile 64-bit integer to int32; on two's-complement targets (1 << 32) - 1 arrives
    // as -1 and the int64 minimum as 0.
    const auto anyIndex = [&]() { return static_cast<int32>(random.of(hostileIntegers())); };

    for (int round = 0; round < rounds(20000); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Half the rounds pass a hostile double such as NaN, an infinity or a value outside 0..1;
        // the other half pass an ordinary value in [0, 1).
        const double value = random.chance(2) ? random.of(hostileDoubles()) : random.unit();
        // Fourteen draws for ten explicit cases: draws 10..13 all reach the default, so it runs in
        // about 4 rounds of 14.
        switch (random.below(14)) {
            case 0: {
                Vst::ParameterInfo info{};
                controller->getParameterInfo(anyIndex(), info);
                // A second lookup with a non-negative index that may land inside the list or past
                // it; neither result is checked, the calls only have to return.
                controller->getParameterInfo(static_cast<int32>(random.below(1157)), info);
                break;
            }
            case 1: {
                GuardedText text;
                // The length is checked only when the controller claims success, since a failing
                // call may leave the buffer unwritten.
                if (controller->getParamStringByValue(anyId(), value, text.text()) == kResultTrue) {
                    ASSERT_TRUE(std::char_traits<Vst::TChar>::length(text.text()) < 128);
                }
                ASSERT_TRUE(text.intact()) << value;
                break;
            }
            case 2: {
                // 128 characters with no end, some of them halves of UTF-16 pairs.
                std::vector<Vst::TChar> text(128);
                // About one character in eight is a lone surrogate half in 0xD800..0xDFFF; the
                // rest are digits, signs and letters that form number, exponent, "nan" and "inf"
                // fragments.
                for (Vst::TChar& c : text)
                    c = random.chance(8) ? static_cast<Vst::TChar>(0xD800 + random.below(0x800))
                                         : static_cast<Vst::TChar>(random.of(std::vector<int>{
                                               '0', '1', '.', 'e', '-', '9', 'n', 'a', 'i', 'f', 'O', 'N'}));
                // Half the time a zero ends the text at a random place; otherwise no zero lies
                // within its 128 characters.
                if (random.chance(2))
                    text[random.below(128)] = 0;
                // Starts outside 0..1, so a call that reports success without writing a value
                // fails the range check below.
                Vst::ParamValue parsed = -7.0;
                if (controller->getParamValueByString(anyId(), text.data(), parsed) == kResultTrue) {
                    ASSERT_TRUE(parsed >= 0.0 && parsed <= 1.0) << parsed;
                }
                break;
            }
            case 3: {
                // The two conversions use independent ids; a plain value need only be finite,
                // since its range is the parameter's own.
                const double plain = controller->normalizedParamToPlain(anyId(), value);
                ASSERT_TRUE(std::isfinite(plain)) << value;
                const double normalised = controller->plainParamToNormalized(anyId(), value);
                ASSERT_TRUE(normalised >= 0.0 && normalised <= 1.0) << value;
                break;
            }
            case 4: {
                const Vst::ParamID id = anyId();
                // The value may be NaN or far outside 0..1, yet what the controller then holds for
                // any id must lie in 0..1.
                controller->setParamNormalized(id, value);
                const double stored = controller->getParamNormalized(id);
                ASSERT_TRUE(stored >= 0.0 && stored <= 1.0) << id << " " << value;
                break;
            }
            case 5: {
                Vst::UnitInfo unit{};
                // The results of the unit and program-list queries are ignored; only the three
                // text buffers are checked for writes past their end.
                units->getUnitInfo(anyIndex(), unit);
                Vst::ProgramListInfo list{};
                units->getProgramListInfo(anyIndex(), list);
                GuardedText name;
                units->getProgramName(anyIndex(), anyIndex(), name.text());
                ASSERT_TRUE(name.intact());
                GuardedText info;
                units->getProgramInfo(anyIndex(), anyIndex(), "name", info.text());
                ASSERT_TRUE(info.intact());
                units->hasProgramPitchNames(anyIndex(), anyIndex());
                GuardedText pitch;
                units->getProgramPitchName(anyIndex(), anyIndex(), static_cast<int16>(random.next()), pitch.text());
                ASSERT_TRUE(pitch.intact());
                Vst::UnitID unitId = 0;
                units->getUnitByBus(static_cast<Vst::MediaType>(random.below(3)),
                                    static_cast<Vst::BusDirection>(random.below(3)), anyIndex(), anyIndex(), unitId);
                units->selectUnit(anyIndex());
                units->getUnitCount();
                units->getProgramListCount();
                break;
            }
            case 6: {
                Vst::ParamID mapped = 0;
                midiMapping->getMidiControllerAssignment(anyIndex(), static_cast<int16>(random.next()),
                                                         static_cast<Vst::CtrlNumber>(random.next()), mapped);
                midiLearn->onLiveMIDIControllerInput(anyIndex(), static_cast<int16>(random.next()),
                                                     static_cast<Vst::CtrlNumber>(random.next()));
                break;
            }
            case 7:
                controller2->setKnobMode(anyIndex());
                controller2->openHelp(random.chance(2));
                controller2->openAboutBox(random.chance(2));
                break;
            case 8: {
                // Up to 99 random bytes, written into a memory stream and rewound so that the
                // controller reads them from the first byte.
                const std::vector<uint8_t> garbage = random.bytes(random.below(100));
                MemoryStream stream;
                int32 written = 0;
                stream.write(const_cast<uint8_t*>(garbage.data()), static_cast<int32>(garbage.size()), &written);
                stream.seek(0, IBStream::kIBSeekSet, nullptr);
                // One call in four gets a null stream instead; setState reads on from wherever
                // setComponentState left the shared stream.
                controller->setComponentState(random.chance(4) ? nullptr : &stream);
                controller->setState(random.chance(4) ? nullptr : &stream);
                // Asking for the state with no stream to write into must be refused with
                // kResultFalse.
                EXPECT_EQ(controller->getState(nullptr), kResultFalse);
                break;
            }
            case 9: {
                const char* names[] = {nullptr, "", "editor2", "Editor", "\xff"};
                // Null, empty, unknown, wrongly cased and non-UTF-8 names: the test expects no
                // view for any of them.
                IPlugView* view = controller->createView(names[random.below(5)]);
                EXPECT_EQ(view, nullptr);
                break;
            }
            default:
                controller->getParamNormalized(anyId());
                controller->getParameterCount();
                break;
        }
    }
    // After all the rounds, every parameter the controller lists must still be describable and
    // hold a value in 0..1.
    for (int32 index = 0; index < controller->getParameterCount(); ++index) {
        Vst::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(index, info), kResultTrue);
        const double stored = controller->getParamNormalized(info.id);
        ASSERT_TRUE(stored >= 0.0 && stored <= 1.0) << info.id << " holds " << stored;
    }
    ASSERT_TRUE(expectHealthy(host, "hostile controller calls"));
}

}  // namespace
}  // namespace skinthunder::hostile
