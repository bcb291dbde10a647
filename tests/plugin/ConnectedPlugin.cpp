/*
 * Wires the processor and the controller together as a host would, so that tests can drive blocks
 * and read both sides between them. The constructor writes the optional settings file into the
 * scoped data home before the processor exists. It then initializes both parts with the shared
 * host context, connects them both ways and routes the controller's edits to the recording
 * handler. Next it prepares 32-bit realtime processing at 44100 Hz, and it creates the editor link
 * last. The destructor undoes these steps in reverse. runBlock, saveState and restoreState talk to
 * the processor directly, through the DirectBlock and a MemoryStream.
 */
#include "tests/plugin/ConnectedPlugin.h"

#include "tests/plugin/ControllerTestSupport.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace skinthunder::plugintest {

using namespace Steinberg;

namespace {

// Yields whether a file was written; an empty text writes nothing and gives false.
bool writeSettings(const test::ScopedDataHome& home, const std::string& settings) {
    if (settings.empty())
        return false;
    std::filesystem::create_directories(home.settingsFolder());
    std::ofstream(home.settingsFolder() + "/Skinthunder.conf") << settings;
    return true;
}

}  // namespace

// Members initialize in declaration order, so home exists before writeSettings runs, and the file
// is on disk before the processor is constructed.
ConnectedPlugin::ConnectedPlugin(int32_t maxBlock, const std::string& settings)
    : settingsWritten(writeSettings(home, settings)),
      processor(owned(new Vellumkit3)),
      controller(owned(new SkinthunderController(SkinthunderController::Variant::Vst3))),
      block(maxBlock) {
    test::ensureUpdateHandler();
    EXPECT_EQ(processor->initialize(context.unknown()), kResultOk);
    EXPECT_EQ(controller->initialize(context.unknown()), kResultOk);
    processor->connect(controller);
    controller->connect(processor);
    controller->setComponentHandler(&handler);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, 44100.0};
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(processor->setActive(true), kResultOk);
    EXPECT_EQ(processor->setProcessing(true), kResultOk);
    // The link is made only after the controller is initialized, connected and given its handler.
    link = std::make_unique<ControllerEditorLink>(controller);
}

ConnectedPlugin::~ConnectedPlugin() {
    // The link goes first, before the controller it points at is disconnected and terminated.
    link.reset();
    processor->setProcessing(false);
    processor->setActive(false);
    controller->setComponentHandler(nullptr);
    processor->disconnect(controller);
    controller->disconnect(processor);
    controller->terminate();
    processor->terminate();
}

void ConnectedPlugin::runBlock(int32_t frames) {
    EXPECT_EQ(block.run(processor, frames), kResultOk);
    // Clearing keeps the next block from replaying this block's parameter changes and events.
    block.changes.clear();
    block.events.clear();
}

std::vector<uint8_t> ConnectedPlugin::saveState() {
    MemoryStream stream;
    EXPECT_EQ(processor->getState(&stream), kResultOk);
    int64 size = 0;
    // Seeking to the end reports the stream's length, which is how many bytes getData holds.
    stream.seek(0, IBStream::kIBSeekEnd, &size);
    const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
    return std::vector<uint8_t>(data, data + size);
}

void ConnectedPlugin::restoreState(const std::vector<uint8_t>& bytes) {
    MemoryStream stream;
    int32 written = 0;
    stream.write(const_cast<uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    // The write left the position at the end; without the rewind, setState would read nothing.
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(processor->setState(&stream), kResultOk);
}

}  // namespace skinthunder::plugintest
