// The AAX description record itself: every value the host registers, the lists' ends, and the
// class id the getter writes before every use.

#include "plugin/aax/AaxDescription.h"

#include "platform/aax/AaxModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace skinthunder::entrytest {
namespace {

// "VSTskntSkinthund": the processor's class id as its 16 bytes.
const uint8_t kProcessorClassBytes[16] = {'V', 'S', 'T', 's', 'k', 'n', 't', 'S',
                                          'k', 'i', 'n', 't', 'h', 'u', 'n', 'd'};

// Reads the record through the getter and checks each identity field, that no page table file is
// named and that the class id matches the 16 bytes above. It ends by having aax::validate accept
// the whole record, printing its reason when it refuses.
TEST(AaxDescriptionTest, TheRecordHoldsThePluginsIdentity) {
    const AaxEffectDescription* d = getAaxEffectDescription();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->manufacturerName, "Marrowfeld");
    EXPECT_STREQ(d->productName, "Skinthunder");
    EXPECT_EQ(d->manufacturerId, 0x4D525746u) << "'MRWF', first character in the most significant byte";
    EXPECT_EQ(d->productId, 0x534B4E54u) << "'SKNT'";
    EXPECT_STREQ(d->category, "Instrument");
    EXPECT_EQ(d->version, 1);
    EXPECT_EQ(d->pageTableFile, nullptr);
    // kProcessorClassBytes has no terminating zero, so the id is compared by length over all 16
    // bytes rather than as a string.
    EXPECT_EQ(std::memcmp(d->vst3ClassId, kProcessorClassBytes, 16), 0);
    std::string reason;
    EXPECT_TRUE(aax::validate(*d, reason)) << reason;
}

// The getter hands out a const pointer, so the test casts the const away and fills the class id
// with 0xEE bytes. A second call must return the same record with the 16 bytes written back, which
// shows the id is rewritten on each call and not just once.
TEST(AaxDescriptionTest, TheClassIdIsWrittenBeforeEveryUse) {
    AaxEffectDescription* d = const_cast<AaxEffectDescription*>(getAaxEffectDescription());
    std::memset(d->vst3ClassId, 0xEE, sizeof d->vst3ClassId);
    EXPECT_EQ(getAaxEffectDescription(), d);
    EXPECT_EQ(std::memcmp(d->vst3ClassId, kProcessorClassBytes, 16), 0);
}

// Walks the variants array: index 0 is the mono variant, index 1 the stereo one, and index 2 must
// be the all-zero entry that ends the list.
TEST(AaxDescriptionTest, AMonoAndAStereoVariantWithSixteenOutputsEachThenTheAllZeroEnd) {
    const AaxEffectDescription* d = getAaxEffectDescription();
    const struct {
        const char* effectId;
        uint32_t nativeId;
        uint32_t audioSuiteId;
        int32_t channels;
    } expected[] = {{"com.marrowfeld.skinthunder.mono", 0x534B4E31u, 0x534B4131u, 1},     // 'SKN1', 'SKA1'
                    {"com.marrowfeld.skinthunder.stereo", 0x534B4E32u, 0x534B4132u, 2}};  // 'SKN2', 'SKA2'
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const AaxPluginVariant& v = d->variants[i];
        EXPECT_STREQ(v.effectId, expected[i].effectId);
        EXPECT_STREQ(v.name, "Skinthunder");
        EXPECT_EQ(v.nativeId, expected[i].nativeId);
        EXPECT_EQ(v.audioSuiteId, expected[i].audioSuiteId);
        EXPECT_EQ(v.inputChannels, 0);
        EXPECT_EQ(v.outputChannels, expected[i].channels);
        EXPECT_EQ(v.sideChainInputChannels, 0);
        EXPECT_EQ(v.meters, nullptr);
        EXPECT_EQ(v.latency, 0);
        // ASSERT rather than EXPECT here and before the other two lists, because the indexing that
        // follows would read through a null pointer.
        ASSERT_NE(v.midiInputs, nullptr);
        EXPECT_STREQ(v.midiInputs[0].name, "Skinthunder MIDI In");
        EXPECT_EQ(v.midiInputs[0].channelMask, 0xFFFFu);
        // Each MIDI list holds one port, and its end is an entry whose name is null.
        EXPECT_EQ(v.midiInputs[1].name, nullptr);
        ASSERT_NE(v.midiOutputs, nullptr);
        EXPECT_STREQ(v.midiOutputs[0].name, "Skinthunder MIDI Out");
        EXPECT_EQ(v.midiOutputs[0].channelMask, 0xFFFFu);
        EXPECT_EQ(v.midiOutputs[1].name, nullptr);
        ASSERT_NE(v.auxOutputs, nullptr);
        int total = v.outputChannels;
        // The main output is bus 1, so the 15 auxiliary outputs are named Out 2 to Out 16, each as
        // wide as the main one.
        for (int k = 0; k < 15; ++k) {
            EXPECT_EQ(std::string(v.auxOutputs[k].name), "Out " + std::to_string(k + 2));
            EXPECT_EQ(v.auxOutputs[k].channels, expected[i].channels);
            total += v.auxOutputs[k].channels;
        }
        EXPECT_EQ(v.auxOutputs[15].name, nullptr) << "15 auxiliary outputs, then the end";
        // Mono gives 1 + 15 x 1 = 16 channels; stereo gives 2 + 15 x 2 = 32.
        EXPECT_EQ(total, 16 * expected[i].channels) << "the processor's 16 buses";
    }
    // The end of the list: every field zero.
    const AaxPluginVariant& end = d->variants[2];
    EXPECT_EQ(end.effectId, nullptr);
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.nativeId, 0u);
    EXPECT_EQ(end.audioSuiteId, 0u);
    EXPECT_EQ(end.outputChannels, 0);
    EXPECT_EQ(end.midiInputs, nullptr);
    EXPECT_EQ(end.midiOutputs, nullptr);
    EXPECT_EQ(end.auxOutputs, nullptr);
    EXPECT_EQ(end.meters, nullptr);
    EXPECT_EQ(end.latency, 0);
    // aax::variantCount must stop at that zero entry and report 2.
    EXPECT_EQ(aax::variantCount(d), 2u);
}

}  // namespace
}  // namespace skinthunder::entrytest
