#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/os/ProcessMemory.h"
#include "platform/os/ZeroedMemory.h"

namespace skinthunder::os {
namespace {

// Reserved memory takes no pages until written, and then only the pages written; it reads
// as zeros; release gives the pages back (zeros again); populate makes every page
// resident without changing what the block holds.
TEST(ZeroedMemory, TakesPagesOnlyWhereWrittenAndReadsAsZeros) {
    const size_t page = pageBytes();
    ZeroedMemory memory(64 * page + 1);
    ASSERT_FALSE(memory.empty());
    EXPECT_EQ(memory.size(), 65 * page) << "whole pages";
    EXPECT_EQ(residentBytesOf(memory.data(), memory.size()), 0u) << "nothing written yet";

    auto* bytes = memory.as<unsigned char>();
    bytes[3 * page + 5] = 7;
    bytes[40 * page] = 9;
    EXPECT_EQ(residentBytesOf(memory.data(), memory.size()), 2 * page);
    size_t nonZero = 0;
    for (size_t i = 0; i < memory.size(); ++i)
        nonZero += bytes[i] != 0 ? 1 : 0;
    EXPECT_EQ(nonZero, 2u) << "everything else reads as zeros";

    // Kernels before 5.14 cannot populate; the pages then keep arriving on first write.
    if (memory.populate()) {
        EXPECT_EQ(residentBytesOf(memory.data(), memory.size()), memory.size());
        EXPECT_EQ(bytes[3 * page + 5], 7) << "populating keeps the contents";
        EXPECT_EQ(bytes[40 * page], 9);
    }

    memory.release();
    EXPECT_EQ(residentBytesOf(memory.data(), memory.size()), 0u) << "released";
    EXPECT_EQ(bytes[3 * page + 5], 0) << "and zeros again";
}

TEST(ZeroedMemory, MovesOwnershipAndAnEmptyBlockHoldsNothing) {
    ZeroedMemory none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    EXPECT_FALSE(none.populate());
    EXPECT_TRUE(ZeroedMemory(0).empty());

    ZeroedMemory first(pageBytes());
    first.as<int32_t>()[0] = 42;
    void* const data = first.data();
    ZeroedMemory second(std::move(first));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second.data(), data);
    EXPECT_EQ(second.as<int32_t>()[0], 42);
    ZeroedMemory third;
    third = std::move(second);
    EXPECT_EQ(third.data(), data);
    EXPECT_TRUE(second.empty());
}

// The peak counts what was resident at once, and stays when the memory is given back.
TEST(ProcessMemory, ThePeakKeepsTheMostThatWasEverResident) {
    constexpr size_t kBlock = size_t{64} << 20;
    ASSERT_GT(peakResidentBytes(), 0u);
    ZeroedMemory memory(kBlock);
    ASSERT_FALSE(memory.empty());
    std::memset(memory.data(), 1, memory.size());
    const size_t resident = residentBytes();
    ASSERT_GE(resident, kBlock);
    EXPECT_GE(peakResidentBytes(), kBlock);
    memory.release();
    const size_t after = residentBytes();
    EXPECT_LE(after + kBlock / 2, resident) << "given back";
    EXPECT_GE(peakResidentBytes(), after + kBlock / 2) << "the peak stays";
}

}  // namespace
}  // namespace skinthunder::os
