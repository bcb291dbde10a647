#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ParameterIds.h"
#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"

namespace skinthunder::test {

// One rendered block of one bus.
struct Block {
    std::vector<float> left;
    std::vector<float> right;
};

// An engine with its own empty settings folder, prepared for 44100 Hz and 256 frames.
class EngineFixture : public ::testing::Test {
protected:
    ScopedDataHome home;
    std::unique_ptr<SkinthunderSynth> engine = std::make_unique<SkinthunderSynth>();

    void SetUp() override { engine->prepare(44100.0, 256); }

    Block render(int count = 256, int bus = 0, int channels = 2) {
        Block block{std::vector<float>(count, 7.0f), std::vector<float>(count, 7.0f)};
        float* outputs[2] = {block.left.data(), block.right.data()};
        engine->beginBlock();
        engine->setOutputChannels(channels);
        engine->renderBlock(outputs, count, bus);
        engine->endBlock(count);
        return block;
    }

    // One block of a bus into caller-owned buffers: nothing allocated here.
    void renderInto(float* left, float* right, int count = 256, int bus = 0) {
        float* outputs[2] = {left, right};
        engine->beginBlock();
        engine->setOutputChannels(2);
        engine->renderBlock(outputs, count, bus);
        engine->endBlock(count);
    }

    // Renders n blocks of bus 0 and returns the left channel of all of them in a row.
    std::vector<float> renderLeft(int blocks, int count = 256, int bus = 0) {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b) {
            Block block = render(count, bus);
            out.insert(out.end(), block.left.begin(), block.left.end());
        }
        return out;
    }

    std::string writeWav(const std::string& name, int frames, const std::function<float(int)>& value,
                         int rate = 44100) {
        const std::string path = home.dataHome() + "/" + name;
        EXPECT_TRUE(writeMonoWav(path, rate, frames, value));
        return path;
    }

    // Loads a mono float file into a strip, played without interpolation.
    void loadStrip(int strip, int frames, const std::function<float(int)>& value, int rate = 44100) {
        const std::string path = writeWav("strip" + std::to_string(strip) + "-" + std::to_string(serial++) + ".wav",
                                          frames, value, rate);
        ASSERT_TRUE(engine->loadSampleIntoStrip(path, strip, false));
        engine->applyParameter(param::kResampleMode + strip, 0.0);
    }

    void set(int id, double value) { engine->applyParameter(id, value); }

    int serial = 0;
};

}  // namespace skinthunder::test
