// Large blocks: aligned, zeroed, and given back whole, whatever their size.
#include "platform/LargeBlock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>

namespace {

// The process's mapped address space in bytes (the first figure of /proc/self/statm, in pages).
std::uint64_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool IsAllZero(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

// A thousand blocks of each size allocated and freed leave the mapped address space as it was
// (within a few huge pages): a size that is not whole pages once left the rest of its alignment
// span mapped, up to 2 MiB a block. Every block is aligned, zeroed and writable to its last byte.
TEST(LargeBlock, FreedBlocksOfAnySizeGiveBackTheirAddressSpace)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t sizes[] = {
        1,
        4000, // an analysed sound of 1,000 frames
        page - 1,
        page,
        page + 1,
        3 * page + 17,
        platform::kLargeBlockBytes - 1,
        platform::kLargeBlockBytes,
        platform::kLargeBlockBytes + 1,
        2 * platform::kLargeBlockBytes,
    };
    constexpr int kBlocks = 1000;
    // What the allocator or the sanitizers map for themselves on the way, not the blocks.
    constexpr std::uint64_t kSlack = 4 * platform::kLargeBlockBytes;
    for (const std::size_t bytes : sizes) {
        SCOPED_TRACE(testing::Message() << bytes << " bytes");
        const std::uint64_t before = MappedBytes();
        for (int i = 0; i < kBlocks; ++i) {
            auto* block = static_cast<unsigned char*>(platform::AllocateLargeBlock(bytes));
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % platform::kLargeBlockBytes, 0u);
            // The first and last bytes of every block, the whole of the first few.
            ASSERT_EQ(block[0], 0);
            ASSERT_EQ(block[bytes - 1], 0);
            if (i < 3) {
                ASSERT_TRUE(IsAllZero(block, bytes));
            }
            block[0] = 1;
            block[bytes - 1] = 1;
            platform::FreeLargeBlock(block, bytes);
        }
        const std::uint64_t after = MappedBytes();
        EXPECT_LE(after, before + kSlack) << "grew by " << (after - before) << " bytes";
    }
}

// A block asked for with no bytes is null, and freeing null or no bytes does nothing.
TEST(LargeBlock, NothingAskedIsNull)
{
    EXPECT_EQ(platform::AllocateLargeBlock(0), nullptr);
    platform::FreeLargeBlock(nullptr, 4000);
    platform::FreeLargeBlock(nullptr, 0);
}
