// A person at the real Skinthunder.vst3's window in a host that lists only the parameters it can
// automate and drops the controller's edits of the others, as some Linux hosts do: selecting a
// strip, its STRIP FX page and an effect still reach the processor, sound, and come back from
// the state the host saves into a new instance, whose window shows them again. The screenshots
// are kept in the build folder (screenshots/).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ParameterIds.h"
#include "tests/editor/support/LiveEditorSession.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/ScreenshotChecks.h"

namespace skinthunder::test {
namespace {

using vst3host::Screenshot;

constexpr int kBlock = 256;
constexpr int kStrip = 2;    // strip 3
constexpr int kNote = 38;    // plays strip 3
constexpr int kReverb = 2;   // EffectType

// Window points at zoom 1.
constexpr int kStripX = 32 + 54 * kStrip + 27;  // inside strip 3 of the mixer, below its name
constexpr int kStripY = 240;
constexpr int kStripFxTabX = 682, kStripFxTabY = 22;
constexpr int kFirstSlotMenuX = 680, kFirstSlotMenuY = 50;
// The menu pops up below the slot's type menu: rows 18 high under a one-pixel frame from y 62.
constexpr int kMenuEntryX = 620;
int menuEntryY(int index) {
    return 62 + 1 + 18 * index + 9;
}

// The largest magnitude on output bus 1 in each block the audio thread rendered, by the block's
// place in the host's timeline. Fixed storage: the audio thread neither allocates nor locks.
class BlockPeaks {
public:
    vst3host::LiveAudio::BlockObserver observer() {
        return [this](const vst3host::PluginInstance& instance, std::int64_t firstSample) {
            const std::int64_t index = firstSample / kBlock;
            if (index < 0 || index >= kMax)
                return;
            float peak = 0.0f;
            bool finite = true;
            for (int c = 0; c < 2; ++c) {
                const float* samples = instance.outputChannel(0, c);
                for (int k = 0; samples && k < kBlock; ++k) {
                    finite = finite && std::isfinite(samples[k]);
                    peak = std::max(peak, std::fabs(samples[k]));
                }
            }
            peaks_[static_cast<size_t>(index)].store(finite ? peak : -1.0f, std::memory_order_relaxed);
            last_.store(index, std::memory_order_release);
        };
    }
    std::int64_t lastBlock() const { return last_.load(std::memory_order_acquire); }
    float peak(std::int64_t block) const { return peaks_[static_cast<size_t>(block)].load(std::memory_order_relaxed); }

    // How long a sound lasts from the first audible block after `fromBlock` to its last audible
    // block, in seconds (0 when nothing sounded).
    double ringSeconds(std::int64_t fromBlock) const {
        std::int64_t first = -1, last = -1;
        for (std::int64_t b = fromBlock; b <= lastBlock(); ++b) {
            if (peak(b) > 1e-3f) {
                first = first < 0 ? b : first;
                last = b;
            }
        }
        return first < 0 ? 0.0 : static_cast<double>(last - first + 1) * kBlock / 44100.0;
    }
    bool allFinite() const {
        for (std::int64_t b = 0; b <= lastBlock(); ++b)
            if (peak(b) < 0.0f)
                return false;
        return true;
    }

private:
    static constexpr std::int64_t kMax = 1 << 14;  // 95 s of blocks
    std::array<std::atomic<float>, kMax> peaks_{};
    std::atomic<std::int64_t> last_{-1};
};

// How long strip 3's sound rings when its note plays now.
double ringOfNote(LiveEditorSession& session, const BlockPeaks& peaks) {
    session.pump(300);
    const std::int64_t from = peaks.lastBlock() + 1;
    EXPECT_TRUE(session.audio().playNote(kNote, 127, 100));
    session.pump(3000);
    return peaks.ringSeconds(from);
}

using plugintest::PluginHost;

// The strip panel (the tabs and the page below them) as the window shows it.
int panelDifference(const Screenshot& a, const Screenshot& b) {
    return pixelsChanged(a, b, 466, 14, 894, 215);
}

TEST(UnautomatableEditsWindowTest, StripFxAndSelectionReachTheSoundAndTheSavedSession) {
    BlockPeaks peaks;
    LiveEditorSession::Options options;
    options.blockSize = kBlock;
    options.dropUnautomatableEdits = true;
    options.blockObserver = peaks.observer();
    std::vector<char> saved;
    Screenshot chosen;
    std::string error;
    {
        LiveEditorSession session(options);
        ASSERT_TRUE(session.ok()) << session.error();
        vst3host::EditorWindow& window = *session.window();
        const double dry = ringOfNote(session, peaks);
        EXPECT_GT(dry, 0.0) << "strip 3 plays its kit sound";

        ASSERT_TRUE(window.click(kStripX, kStripY));
        session.pump(200);
        ASSERT_TRUE(window.click(kStripFxTabX, kStripFxTabY));
        session.pump(200);
        ASSERT_TRUE(window.click(kFirstSlotMenuX, kFirstSlotMenuY));
        session.pump(200);
        ASSERT_TRUE(window.click(kMenuEntryX, menuEntryY(kReverb)));
        session.pump(500);
        ASSERT_TRUE(window.settledScreenshot(chosen, error)) << error;
        ASSERT_TRUE(chosen.writePng(screenshotPath("editor-unlisted-edits-reverb.png"), error)) << error;

        const double wet = ringOfNote(session, peaks);
        EXPECT_GT(wet, dry + 0.5) << "the reverb rings on after the dry sound (" << dry << " s)";
        EXPECT_TRUE(peaks.allFinite());
        EXPECT_GT(session.instance().componentHandler().droppedEdits(), 2u) << "the host dropped the edits";

        ASSERT_TRUE(session.instance().getComponentState(saved));
        EXPECT_FLOAT_EQ(static_cast<float>(PluginHost::parameterInState(saved, param::kSelectPad)), kStrip / 15.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(PluginHost::parameterInState(saved, param::kFxType + kStrip)), kReverb / 11.0f);
        EXPECT_GT(PluginHost::parameterInState(saved, 435 + kStrip), 0.0) << "strip 3's TabStrip shows STRIP FX";
    }

    // The session reopened: a new instance takes the saved state as a host restores it.
    BlockPeaks reopenedPeaks;
    options.blockObserver = reopenedPeaks.observer();
    LiveEditorSession reopened(options);
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    ASSERT_TRUE(reopened.instance().setComponentState(saved));
    reopened.pump(800);
    Screenshot shown;
    ASSERT_TRUE(reopened.window()->settledScreenshot(shown, error)) << error;
    ASSERT_TRUE(shown.writePng(screenshotPath("editor-unlisted-edits-reopened.png"), error)) << error;
    EXPECT_LT(panelDifference(chosen, shown), 50) << "strip 3's STRIP FX page with REVERB, as it was left";
    EXPECT_GT(ringOfNote(reopened, reopenedPeaks), 1.0) << "the reverb rings in the reopened session";
}

}  // namespace
}  // namespace skinthunder::test
