#pragma once

// A scene that the tests of every deliverable play through its binary: clicks on "RANDOM!"
// (random-button mode) as a host delivers them, with the host saving the state at each
// point of the click, and the random kits they make counted. The instance's settings put
// strip 1 in the random kit with a folder of one sound file, so that every kit reads that
// file: the opens of the file, which the kernel reports, count the kits.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/FileOpenCounter.h"
#include "tests/support/SoundFiles.h"
#include "tools/vst2host/Plugin.h"

namespace skinthunder::test {

// One instance of a deliverable as the scene drives it.
class ClickHost {
public:
    virtual ~ClickHost() = default;
    // Where the instance reads its settings file when it is made.
    virtual std::string settingsFolder() const = 0;
    // Makes the instance, prepared for 44100 Hz and blocks of 256 frames and running.
    virtual bool start(std::string& error) = 0;
    // The host's value of "RANDOM!" for the coming block.
    virtual void setRandom(double value) = 0;
    // One block of 256 frames.
    virtual void block() = 0;
    // The host's idle call on its main thread.
    virtual void idle() = 0;
    // The instance's state as the host saves it.
    virtual std::vector<uint8_t> save() = 0;
};

// A VST2 host's instance: `Loaded` keeps the settings home and the effect, which `load`
// makes from the module; `indexOf` finds the VST2 index of "RANDOM!".
template <class Loaded>
class Vst2ClickHost final : public ClickHost {
public:
    Vst2ClickHost(std::function<void(Loaded&)> load, std::function<int(Loaded&)> indexOf)
        : loaded(typename Loaded::Later{}), loadInto(std::move(load)), find(std::move(indexOf)) {}
    ~Vst2ClickHost() override {
        if (loaded.ok())
            loaded.plugin->suspend();
    }
    std::string settingsFolder() const override { return loaded.home.settingsFolder(); }
    bool start(std::string& error) override {
        loadInto(loaded);
        error = loaded.error;
        if (!loaded.ok())
            return false;
        index = find(loaded);
        loaded.plugin->prepare(44100.0, 256);
        loaded.plugin->resume();
        return index >= 0;
    }
    void setRandom(double value) override { loaded.plugin->setParameter(index, static_cast<float>(value)); }
    void block() override { loaded.plugin->process(256); }
    void idle() override { loaded.plugin->idle(); }
    std::vector<uint8_t> save() override { return loaded.plugin->getChunk(); }

private:
    Loaded loaded;
    std::function<void(Loaded&)> loadInto;
    std::function<int(Loaded&)> find;
    int index = -1;
};

// Clicks on "RANDOM!", each as a script of host steps:
//   1  the host sets 1.0, 0 it sets 0.0 (both before the coming block)
//   |  a block, then the host's idle call, which may start a random kit
//   S  the host saves the state
// Every script is played with the save put before each step, after the last, and at every
// point at once, on a fresh instance each time; each must make one random kit, as many as a
// click without a save makes. (Hosts that take an undo snapshot at the end of an edit save
// while the press is still held.)
inline void expectEveryRandomKitClickToMakeOneKit(const std::function<std::unique_ptr<ClickHost>()>& make) {
    // The random kit reads its file on a worker that the main thread's timer (10 ms) starts
    // at an idle call; it has ended long before the next one.
    const auto settle = [](ClickHost& host) {
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        host.idle();
    };
    const auto opensOf = [&](const std::string& script) {
        std::unique_ptr<ClickHost> host = make();
        const std::string folder = host->settingsFolder() + "/Kit";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(writeMonoWav(folder + "/tom.wav", 44100, 2000,
                                 [](int i) { return 0.5f * static_cast<float>((i % 50) - 25) / 25.0f; }));
        std::ofstream(host->settingsFolder() + "/Skinthunder.conf")
            << "[Plugin]\nrandom=1\nisrandom0=1\nsamplepath0=" << folder << "\n";
        FileOpenCounter counter(folder);
        EXPECT_TRUE(counter.ok());
        std::string error;
        if (!host->start(error)) {
            ADD_FAILURE() << "no instance: " << error;
            return -1;
        }
        host->block();
        settle(*host);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int before = counter.count();
        for (const char step : script) {
            switch (step) {
                case '1': host->setRandom(1.0); break;
                case '0': host->setRandom(0.0); break;
                case '|':
                    host->block();
                    settle(*host);
                    break;
                case 'S': {
                    const std::vector<uint8_t> saved = host->save();
                    double stored = -1.0;
                    if (saved.size() >= 16 + 8 * 192)
                        std::memcpy(&stored, saved.data() + 16 + 8 * 191, 8);
                    EXPECT_EQ(stored, 0.0) << "a saved state holds RANDOM! as 0";
                    break;
                }
            }
        }
        for (int k = 0; k < 4; ++k) {
            host->block();
            settle(*host);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return counter.count() - before;
    };

    const int oneKit = opensOf("1|0||");
    ASSERT_GT(oneKit, 0) << "a click reads the strip's file";
    EXPECT_EQ(opensOf("1|0||1|0||"), 2 * oneKit) << "two clicks make two kits";
    EXPECT_EQ(opensOf("||||"), 0) << "no click, no kit";

    const struct {
        const char* name;
        const char* script;
    } clicks[] = {
        {"pressed and released before one block", "10|||"},
        {"pressed and released in blocks of their own", "1|0||"},
        {"released a block after the press was taken", "1||0||"},
        {"pressed again in every block it is held", "1|1|1|0||"},
    };
    for (const auto& click : clicks) {
        const std::string script = click.script;
        std::vector<std::string> variants;
        for (size_t at = 0; at <= script.size(); ++at)
            variants.push_back(script.substr(0, at) + 'S' + script.substr(at));
        std::string everywhere = "S";
        for (const char step : script)
            everywhere += std::string(1, step) + 'S';
        variants.push_back(everywhere);
        for (const std::string& variant : variants) {
            SCOPED_TRACE(std::string(click.name) + ": " + variant);
            EXPECT_EQ(opensOf(variant), oneKit) << "one random kit";
        }
    }
}

}  // namespace skinthunder::test
