#include <gtest/gtest.h>

#include "engine/effects/EffectStorage.h"
#include "platform/os/ProcessMemory.h"
#include "platform/os/ZeroedMemory.h"

namespace skinthunder {
namespace {

size_t residentOf(const EffectStorage& storage) {
    return os::residentBytesOf(storage.data(), storage.size() * sizeof(float));
}

// Storage nothing has written is left untouched by clearing, resizing to its own size and
// populating: it takes no memory until an effect writes it. Written storage is zeroed by
// clearing and made resident in full by populating.
TEST(EffectStorage, OnlyWrittenStorageIsZeroedOrMadeResident) {
    constexpr size_t kFloats = 64 * 1024;
    EffectStorage storage(kFloats);
    ASSERT_EQ(storage.size(), kFloats);
    storage.clear();
    storage.resize(kFloats);
    storage.populateIfUsed();
    EXPECT_FALSE(storage.written());
    EXPECT_EQ(residentOf(storage), 0u) << "untouched";

    storage.markWritten();
    storage.data()[1000] = 0.5f;
    storage.data()[60000] = -0.25f;
    EXPECT_TRUE(storage.written());
    EXPECT_LE(residentOf(storage), 2 * os::pageBytes());
    storage.populateIfUsed();
    if (os::ZeroedMemory(os::pageBytes()).populate()) {  // kernels before 5.14 cannot
        EXPECT_EQ(residentOf(storage), kFloats * sizeof(float));
    }
    EXPECT_EQ(storage.data()[1000], 0.5f) << "populating keeps the values";

    storage.clear();
    EXPECT_FALSE(storage.written());
    EXPECT_EQ(storage.data()[1000], 0.0f);
    EXPECT_EQ(storage.data()[60000], 0.0f);

    storage.resize(2 * kFloats);
    EXPECT_EQ(residentOf(storage), 0u) << "a new size is a fresh reservation";
    EXPECT_EQ(storage.data()[2 * kFloats - 1], 0.0f);
}

}  // namespace
}  // namespace skinthunder
