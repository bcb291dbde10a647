// Every command of the protocol sent to the processor with hostile payloads and paths: sizes
// around each record's, random bytes, strips and indexes out of range, texts without their
// end, and paths that name pipes, folders, devices, link loops, huge sparse files and
// nothing at all; then strip folders full of such entries stepped, picked at random and
// undone; messages a host made badly; and reports to the controller with hostile values.
// Nothing may crash, hang (a pipe's trap reports any reader it had to release) or leave
// the plug-in unhealthy.

#include "tests/hostile/HostileSupport.h"

#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace skinthunder::hostile {
namespace {

using namespace Steinberg;
using plugintest::PluginHost;

// The commands the processor's editor side sends, by carrier.
const char* const kBinaryCommands[] = {
    command::kNeedUpdateDisplay, command::kImportCustomWav, command::kSelectFolder, command::kChangeStripName,
    command::kChangeStripColor,  command::kChangeLeftColor, command::kProcessPeak,  command::kProcessPeak2,
    command::kSetIsRandom,       command::kSamplePreview,   command::kLoadPreset,   command::kSetPresetNameFromPath,
    command::kChangePresetName,  command::kAssignNote,      command::kUpdateNotes,  command::kLoadPresetFile,
    command::kSyncParam,         command::kScopeData,
};
const char* const kIntCommands[] = {
    command::kPlaySound,
    command::kStopSound,
    command::kPressMomentary,
    command::kWaitForMidi,
    command::kStopWaitForMidi,
    command::kGetMidiAssign,
    command::kRemoveSample,
    command::kRandomAll,
    command::kRandomSample,
    command::kPreviousSample,
    command::kNextSample,
    command::kUndoRandom,
    command::kRedoRandom,
    command::kAutoNameStrip,
    command::kResetNameStrip,
    command::kSaveCurrentPresetIndex,
    command::kGetCurrentPresetIndex,
    command::kGetChunk,
};
// Commands whose text is a path.
const char* const kPathCommands[] = {command::kImportCustomWav, command::kSelectFolder};
const char* const kPathTextCommands[] = {command::kSamplePreview, command::kSetPresetNameFromPath,
                                         command::kLoadPresetFile};

// The sizes a payload of each record may wrongly have, around the right one.
std::vector<size_t> sizesAround(size_t exact) {
    std::vector<size_t> sizes = {0, 1, 7, 8, 9, exact};
    if (exact > 0)
        sizes.push_back(exact - 1);
    sizes.push_back(exact + 1);
    sizes.push_back(2 * exact + 3);
    return sizes;
}

std::vector<uint8_t> textRecord(int32_t strip, int32_t flag, const std::string& text, bool terminated) {
    std::vector<uint8_t> bytes;
    bytes.reserve(8 + text.size() + 1);
    const auto put = [&](int32_t value) {
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + 4);
    };
    put(strip);
    put(flag);
    for (char c : text)
        bytes.push_back(static_cast<uint8_t>(c));
    if (terminated)
        bytes.push_back(0);
    return bytes;
}

struct MessageHost {
    MessageHost() : paths(dir.path() + "/paths") {}

    test::TempDir dir;  // outlives the plug-in: its pipes report what the plug-in did to them
    HostilePaths paths;
};

TEST(HostileMessages, EveryCommandWithHostilePayloadsAndPaths) {
    SCOPED_TRACE("SKINTHUNDER_HOSTILE_SEED=" + std::to_string(seed()));
    MessageHost fixture;
    {
        PluginHost host;
        ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
        Random random(seed());

        // Binary payloads of every size around the records', random or extreme.
        const size_t recordSizes[] = {8, 136, 1128, 9472, 16392, 131136, 24, 512};
        for (int round = 0; round < rounds(2); ++round) {
            for (const char* name : kBinaryCommands) {
                SCOPED_TRACE(name);
                for (size_t exact : recordSizes) {
                    for (size_t size : sizesAround(exact)) {
                        std::vector<uint8_t> bytes = random.bytes(size);
                        if (random.chance(3))
                            std::fill(bytes.begin(), bytes.end(), uint8_t{0xFF});
                        host.sendBinary(name, bytes.data(), bytes.size());
                    }
                }
                const std::vector<uint8_t> large = random.bytes(1 << 20);
                host.sendBinary(name, large.data(), large.size());
                host.sendBinary(name, nullptr, 0);
            }
            ASSERT_TRUE(expectHealthy(host, "random binary payloads"));
        }

        // Text records: strips out of range, texts without their end, every hostile path.
        for (const char* name : {command::kImportCustomWav, command::kSelectFolder, command::kChangeStripName,
                                 command::kChangeStripColor, command::kChangeLeftColor}) {
            SCOPED_TRACE(name);
            for (int64_t strip : hostileIntegers())
                for (bool terminated : {true, false}) {
                    const std::vector<uint8_t> bytes =
                        textRecord(static_cast<int32_t>(strip), 1, fixture.paths.goodSound(), terminated);
                    host.sendBinary(name, bytes.data(), bytes.size());
                }
            const std::vector<uint8_t> huge = textRecord(1, 0, std::string(300000, 'x'), false);
            host.sendBinary(name, huge.data(), huge.size());
        }
        for (const std::string& path : fixture.paths.all()) {
            SCOPED_TRACE(path.substr(0, 120));
            for (const char* name : kPathCommands)
                for (int32_t strip : {0, 5, 15})
                    for (bool terminated : {true, false}) {
                        const std::vector<uint8_t> bytes = textRecord(strip, strip % 2, path, terminated);
                        host.sendBinary(name, bytes.data(), bytes.size());
                    }
            for (const char* name : kPathTextCommands) {
                host.sendBinary(name, path.data(), path.size());  // no end
                const std::vector<uint8_t> terminated = encodeTerminatedText(path);
                host.sendBinary(name, terminated.data(), terminated.size());
            }
            ASSERT_TRUE(expectHealthy(host, "path " + path.substr(0, 120)));
        }

        // Every integer command with every hostile integer, one message each and all at once.
        for (const char* name : kIntCommands)
            for (int64_t value : hostileIntegers())
                host.sendInt(name, value);
        for (int64_t value : hostileIntegers()) {
            IPtr<Vst::IMessage> all = host.newMessage(carrier::kInt);
            for (const char* name : kIntCommands)
                all->getAttributes()->setInt(name, value);
            host.send(all);
        }
        for (const char* name : kBinaryCommands)
            for (double value : hostileDoubles())
                host.sendFloat(name, value);
        ASSERT_TRUE(expectHealthy(host, "integer and float commands"));

        // Strips whose folders hold special entries named like sounds: stepping, picks and
        // random kits meet only the one good sound.
        for (int32_t strip = 0; strip < 16; ++strip) {
            ASSERT_EQ(host.sendText(command::kSelectFolder, StripTextRecord{strip, 0, fixture.paths.specialFolder()}),
                      kResultOk);
        }
        for (int round = 0; round < rounds(3); ++round) {
            for (int32_t strip = 0; strip < 16; ++strip) {
                host.sendInt(command::kNextSample, strip);
                host.sendInt(command::kPreviousSample, strip);
                host.sendInt(command::kRandomSample, strip);
            }
            host.sendInt(command::kRandomAll, 1);
            host.sendInt(command::kUndoRandom, 1);
            host.sendInt(command::kRedoRandom, 1);
            host.sendInt(command::kGetChunk, 1);
            ASSERT_TRUE(expectHealthy(host, "steps in special folders"));
        }
    }  // the plug-in is gone: any task it ran has ended
    EXPECT_FALSE(fixture.paths.aReaderWasHeld()) << "a pipe held a reader of the plug-in";
}

// A message a host made badly: no identifier, no attribute list, a binary attribute that
// answers no data with a size, or a text message whose text fills its buffer to the end.
class BadAttributes final : public Vst::IAttributeList {
public:
    tresult PLUGIN_API setInt(AttrID, int64) override { return kResultFalse; }
    tresult PLUGIN_API getInt(AttrID, int64& value) override {
        value = std::numeric_limits<int64>::min();
        return kResultOk;
    }
    tresult PLUGIN_API setFloat(AttrID, double) override { return kResultFalse; }
    tresult PLUGIN_API getFloat(AttrID, double& value) override {
        value = std::nan("");
        return kResultOk;
    }
    tresult PLUGIN_API setString(AttrID, const Vst::TChar*) override { return kResultFalse; }
    tresult PLUGIN_API getString(AttrID, Vst::TChar* string, uint32 sizeInBytes) override {
        // Fills the whole buffer and leaves no end.
        for (uint32 k = 0; k < sizeInBytes / sizeof(Vst::TChar); ++k)
            string[k] = static_cast<Vst::TChar>('A' + k % 26);
        return kResultOk;
    }
    tresult PLUGIN_API setBinary(AttrID, const void*, uint32) override { return kResultFalse; }
    tresult PLUGIN_API getBinary(AttrID, const void*& data, uint32& sizeInBytes) override {
        data = nullptr;
        sizeInBytes = 4096;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class BadMessage final : public Vst::IMessage {
public:
    BadMessage(const char* messageId, Vst::IAttributeList* list) : id(messageId), attributes(list) {}
    FIDString PLUGIN_API getMessageID() override { return id; }
    void PLUGIN_API setMessageID(FIDString) override {}
    Vst::IAttributeList* PLUGIN_API getAttributes() override { return attributes; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    const char* id;
    Vst::IAttributeList* attributes;
};

TEST(HostileMessages, MessagesAHostMadeBadlyReachNeitherSideUnchecked) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    BadAttributes bad;
    Vst::IConnectionPoint* sides[] = {host.processorConnection(), host.controllerConnection()};
    for (Vst::IConnectionPoint* side : sides) {
        for (const char* id : {static_cast<const char*>(nullptr), carrier::kBinary, carrier::kInt, carrier::kFloat,
                               "TextMessage", "", "\xff\xfe"}) {
            for (Vst::IAttributeList* list :
                 {static_cast<Vst::IAttributeList*>(nullptr), static_cast<Vst::IAttributeList*>(&bad)}) {
                BadMessage message(id, list);
                side->notify(&message);
            }
        }
        EXPECT_EQ(side->notify(nullptr), kInvalidArgument);
    }
    ASSERT_TRUE(expectHealthy(host, "badly made messages"));
}

// What the processor reports, as a hostile host or a damaged peer could deliver it to the
// controller: parameter values that are no numbers, scope records for strips that do not
// exist, note tables and events with any content. The controller's values stay in 0..1.
TEST(HostileMessages, ControllerReportsWithHostileValues) {
    SCOPED_TRACE("SKINTHUNDER_HOSTILE_SEED=" + std::to_string(seed()));
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    Vst::IConnectionPoint* controller = host.controllerConnection();
    FUnknownPtr<Vst::IEditController> edit(host.instance->controller());
    ASSERT_TRUE(controller && edit);
    Random random(seed());
    const auto sendTo = [&](const char* name, const void* bytes, size_t size) {
        return sendBinaryMessage(controller, host.context.unknown(), name, bytes, static_cast<uint32_t>(size));
    };

    for (int round = 0; round < rounds(40); ++round) {
        std::vector<double> values(param::kCount);
        for (double& value : values)
            value = random.chance(2) ? random.of(hostileDoubles()) : random.unit();
        sendTo(command::kSyncParam, values.data(), values.size() * sizeof(double));

        ScopeDataRecord scope{};
        scope.strip = static_cast<int32_t>(random.of(hostileIntegers()));
        scope.count = static_cast<int32_t>(random.of(hostileIntegers()));
        sendTo(command::kScopeData, &scope, sizeof scope);
        const std::vector<uint8_t> noise = random.bytes(random.below(70000));
        for (const char* name : {command::kAudioData, command::kSetMidiAssign, command::kMidiNote,
                                 command::kSetSampleInfoData, command::kCopyComponentChunk, command::kUpdateDisplay,
                                 command::kMasterVuMeter, command::kSetSampleData, command::kUpdateSampleDisplay})
            sendTo(name, noise.data(), noise.size());
        for (const char* name : {command::kPlayHead, command::kUpdateSeqPlayBar, command::kStopSeqPlayBar})
            sendFloatMessage(controller, host.context.unknown(), name, random.of(hostileDoubles()));
        for (const char* name : {command::kHostPlaying, command::kSendCurrentPresetIndex})
            sendIntMessage(controller, host.context.unknown(), name, random.of(hostileIntegers()));
    }
    for (int32_t id = 0; id < param::kCount; ++id) {
        const double value = edit->getParamNormalized(static_cast<Vst::ParamID>(id));
        ASSERT_TRUE(value >= 0.0 && value <= 1.0) << "parameter " << id << " holds " << value;
    }
    ASSERT_TRUE(expectHealthy(host, "hostile reports"));
}

}  // namespace
}  // namespace skinthunder::hostile
