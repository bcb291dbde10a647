// Edits the editor makes of parameters that hosts cannot automate (the effect types, the
// selected strip, the pages and tabs, the waveform's zoom and position) reach the processor
// and the state the host saves, also in a host that drops the controller's edits of every
// parameter it does not list, as some Linux hosts do; the edits of the other parameters stay
// the host's, so its automation keeps them. The processor, the controller and the editor's
// VST3 link run in this process, so the engine's values can be read at every step.

#include "engine/ParameterIds.h"
#include "plugin/core/MessageProtocol.h"
#include "plugin/core/ParameterTable.h"
#include "plugin/vst3/ControllerEditorLink.h"
#include "plugin/vst3/SkinthunderController.h"
#include "plugin/vst3/Vellumkit3.h"
#include "plugin/vst3/Vst3Messages.h"
#include "tests/plugin/ConnectedPlugin.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/ComponentHandler.h"
#include "tools/vst3host/HostContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;

constexpr int32_t kBlock = 256;
constexpr int32_t kReverb = 2;  // EffectType

std::vector<int32_t> unautomatableIds() {
    std::vector<int32_t> ids;
    for (const ParameterEntry& entry : ParameterTable::get().hostOrder())
        if (!(entry.flags & paramflags::kAutomatable))
            ids.push_back(entry.id);
    return ids;
}

// The connected processor and controller, prepared for blocks of 256 frames, in a host that
// passes the controller's edits to the next block, drops those of the parameters it does not
// list (the ones its controller's parameter information says cannot be automated), or drops
// every edit.
class Rig : public ConnectedPlugin {
public:
    enum class Host { PassesEveryEdit, DropsUnlistedEdits, DropsEveryEdit };

    explicit Rig(Host kind) : ConnectedPlugin(kBlock) {
        handler.setPerformSink([this](Vst::ParamID id, Vst::ParamValue value) { block.changes.addChange(id, 0, value); });
        std::vector<Vst::ParamID> dropped;
        for (int32 i = 0; i < controller->getParameterCount(); ++i) {
            Vst::ParameterInfo info{};
            EXPECT_EQ(controller->getParameterInfo(i, info), kResultOk);
            if (kind == Host::DropsEveryEdit || !(info.flags & Vst::ParameterInfo::kCanAutomate))
                dropped.push_back(info.id);
        }
        if (kind != Host::PassesEveryEdit)
            handler.dropEditsOf(dropped);
    }

    // A complete edit as the editor makes one for a menu or a tab.
    void edit(int32_t id, double value) {
        link->beginEdit(id);
        EXPECT_TRUE(link->performEdit(id, value)) << id;
        link->endEdit(id);
    }
    double engineValue(int32_t id) { return processor->engine().parameter(id); }
    void run(int32_t blocks = 1) {
        for (int32_t k = 0; k < blocks; ++k)
            runBlock(kBlock);
    }
    std::vector<char> savedState() {
        const std::vector<uint8_t> bytes = saveState();
        return std::vector<char>(bytes.begin(), bytes.end());
    }
    tresult sendToProcessor(const void* bytes, uint32 size) {
        return sendBinaryMessage(processor.get(), context.unknown(), command::kParameterEdit, bytes, size);
    }
};

// Every parameter a host cannot automate, edited through the editor's link in a host that drops
// those edits: the engine holds the value at once, keeps it over the next blocks and saves it; the
// host was told of every edit and dropped each one.
TEST(UnautomatableEditsTest, EveryEditReachesTheEngineAndTheSavedStateThoughTheHostDropsIt) {
    const std::vector<int32_t> ids = unautomatableIds();
    ASSERT_EQ(ids.size(), 114u) << "the strips' zoom and position, the effect types, the tabs, SelectPad, leftTab";
    Rig rig(Rig::Host::DropsUnlistedEdits);
    rig.run();
    for (size_t k = 0; k < ids.size(); ++k) {
        const int32_t id = ids[k];
        // Distinct values, none a default: the wrong id taking a value shows.
        const double value = 0.05 + 0.9 * static_cast<double>(k) / static_cast<double>(ids.size());
        rig.edit(id, value);
        EXPECT_EQ(rig.engineValue(id), value) << "at once, before any block: id " << id;
    }
    rig.run(3);
    const std::vector<char> state = rig.savedState();
    for (size_t k = 0; k < ids.size(); ++k) {
        const double value = 0.05 + 0.9 * static_cast<double>(k) / static_cast<double>(ids.size());
        EXPECT_EQ(rig.engineValue(ids[k]), value) << ids[k];
        EXPECT_EQ(PluginHost::parameterInState(state, ids[k]), value) << ids[k];
    }
    EXPECT_EQ(rig.handler.droppedEdits(), ids.size());
}

// A host that does pass those edits on hands the processor the value it already has from the
// editor: both ways agree and the host drops nothing.
TEST(UnautomatableEditsTest, AHostThatPassesTheEditsTooEndsWithTheSameValues) {
    Rig rig(Rig::Host::PassesEveryEdit);
    rig.run();
    rig.edit(param::kFxType + 16 * 1 + 4, kReverb / 11.0);
    rig.edit(param::kSelectPad, 4.0 / 15.0);
    rig.run(2);
    EXPECT_EQ(rig.engineValue(param::kFxType + 16 * 1 + 4), kReverb / 11.0);
    EXPECT_EQ(rig.processor->engine().selectedStrip(), 4);
    EXPECT_EQ(rig.handler.droppedEdits(), 0u);
}

// Parameters a host can automate stay the host's: a host that drops every edit (or is told to
// leave a parameter alone by its automation) keeps the engine's value, and the processor hears
// of nothing from the editor.
TEST(UnautomatableEditsTest, EditsOfAutomatableParametersReachTheEngineOnlyThroughTheHost) {
    Rig rig(Rig::Host::DropsEveryEdit);
    rig.run();
    const int32_t ids[] = {param::kVolume + 2, param::kFxBypass + 5, param::kMasterVolume, param::kPhaserDepth + 15};
    for (int32_t id : ids) {
        const double before = rig.engineValue(id);
        rig.edit(id, before == 0.25 ? 0.5 : 0.25);
        rig.run();
        EXPECT_EQ(rig.engineValue(id), before) << id;
    }
    rig.edit(param::kFxType + 3, kReverb / 11.0);  // one that cannot be automated does arrive
    EXPECT_EQ(rig.engineValue(param::kFxType + 3), kReverb / 11.0);
}

// What strip 1 puts on bus 1 over `seconds` after note 36, in blocks of 256 frames: the largest
// magnitude from `fromSecond` on.
float tailAfterNote(Rig& rig, double seconds, double fromSecond) {
    rig.block.events.addNoteOn(0, 36, 1.0f);
    float tail = 0.0f;
    const int blocks = static_cast<int>(seconds * 44100.0 / kBlock);
    for (int b = 0; b < blocks; ++b) {
        rig.run();
        if (b * kBlock < fromSecond * 44100.0)
            continue;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t k = 0; k < kBlock; ++k) {
                const float x = rig.block.channel(0, c)[k];
                EXPECT_TRUE(std::isfinite(x));
                tail = std::max(tail, std::fabs(x));
            }
    }
    return tail;
}

// REVERB chosen for strip 1's first slot in the editor of a host that drops the edit: the kit's
// short sound rings on long after it ended, and so it does in a new instance given the saved
// state. Without the effect the strip is silent by then.
TEST(UnautomatableEditsTest, AnEffectChosenInTheEditorSoundsAndComesBackFromTheSavedState) {
    Rig plain(Rig::Host::DropsUnlistedEdits);
    plain.run();
    const float dryTail = tailAfterNote(plain, 2.0, 1.2);
    EXPECT_EQ(dryTail, 0.0f) << "the kit's first sound has ended after 1.2 s";

    Rig rig(Rig::Host::DropsUnlistedEdits);
    rig.run();
    rig.edit(param::kFxType, kReverb / 11.0);
    EXPECT_GT(tailAfterNote(rig, 2.0, 1.2), 1e-3f);
    const std::vector<char> state = rig.savedState();
    EXPECT_EQ(PluginHost::parameterInState(state, param::kFxType), kReverb / 11.0);

    Rig reopened(Rig::Host::DropsUnlistedEdits);
    reopened.restoreState(std::vector<uint8_t>(state.begin(), state.end()));
    reopened.run();
    EXPECT_EQ(reopened.engineValue(param::kFxType), kReverb / 11.0);
    EXPECT_GT(tailAfterNote(reopened, 2.0, 1.2), 1e-3f);
}

// The processor takes a copy of an edit only for a parameter hosts cannot automate, with a value
// in 0..1, in a record of exactly 16 bytes; anything else is refused and changes nothing.
TEST(UnautomatableEditsTest, TheProcessorTakesOnlyWellFormedCopies) {
    Rig rig(Rig::Host::DropsEveryEdit);
    rig.run();
    struct Case {
        const char* what;
        int32_t id;
        double value;
        uint32 size;
        bool taken;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"an effect type", param::kFxType + 16 * 2 + 9, 5.0 / 11.0, 16, true},
        {"the selected strip at 1", param::kSelectPad, 1.0, 16, true},
        {"a tab at 0", param::kTabFx + 3, 0.0, 16, true},
        {"a parameter hosts automate", param::kVolume + 1, 0.5, 16, false},
        {"RANDOM!", param::kRandomKit, 1.0, 16, false},
        {"an id without a parameter", 183, 0.5, 16, false},
        {"a negative id", -1, 0.5, 16, false},
        {"an id past the last", param::kCount, 0.5, 16, false},
        {"a value above 1", param::kFxType + 1, 1.5, 16, false},
        {"a value below 0", param::kFxType + 1, -0.1, 16, false},
        {"not a number", param::kFxType + 1, nan, 16, false},
        {"a byte short", param::kFxType + 1, 0.5, 15, false},
        {"a byte over", param::kFxType + 1, 0.5, 17, false},
    };
    for (const Case& c : cases) {
        uint8_t bytes[24] = {};
        std::memcpy(bytes, &c.id, 4);
        std::memcpy(bytes + 8, &c.value, 8);
        const bool valid = c.id >= 0 && c.id < param::kCount;
        const double before = valid ? rig.engineValue(c.id) : 0.0;
        const tresult answer = rig.sendToProcessor(bytes, c.size);
        EXPECT_EQ(answer, c.taken ? kResultOk : kResultFalse) << c.what;
        if (valid) {
            EXPECT_EQ(rig.engineValue(c.id), c.taken ? c.value : before) << c.what;
        }
    }
}

}  // namespace
}  // namespace skinthunder::plugintest
