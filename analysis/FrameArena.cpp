// Pieces cut from large blocks in turn, kept until the analysis's frames go.
#include "analysis/FrameArena.h"

#include "analysis/AnalysisBudget.h"
#include "platform/LargeBlock.h"

#include <new>

namespace {
constexpr std::size_t kAlign = 64;
// The blocks of the longest analysis the memory budget allows.
constexpr std::size_t kReservedBlocks = CAnalysisBudget::kBytes / CFrameArena::kBlockBytes;

std::size_t RoundUp(std::size_t bytes, std::size_t to)
{
    return (bytes + to - 1) / to * to;
}
} // namespace

CFrameArena::~CFrameArena()
{
    Release();
}

void* CFrameArena::Take(std::size_t bytes)
{
    if (bytes == 0 || bytes > kBlockBytes * 64)
        return nullptr;
    const std::size_t size = RoundUp(bytes, kAlign);
    // The current block, or the next one already taken that can hold the piece.
    while (mCurrent < mBlocks.size()) {
        Block& block = mBlocks[mCurrent];
        if (block.size - mUsed >= size) {
            void* piece = block.data + mUsed;
            mUsed += size;
            return piece;
        }
        ++mCurrent;
        mUsed = 0;
    }
    const std::size_t blockSize =
        RoundUp(size > kBlockBytes ? size : kBlockBytes, platform::kLargeBlockBytes);
    auto* data = static_cast<unsigned char*>(platform::AllocateLargeBlock(blockSize));
    if (data == nullptr)
        return nullptr;
    try {
        // The block list is taken once, so that a longer sound makes no more allocations.
        if (mBlocks.empty())
            mBlocks.reserve(kReservedBlocks);
        mBlocks.push_back(Block{data, blockSize});
    } catch (const std::bad_alloc&) {
        platform::FreeLargeBlock(data, blockSize);
        return nullptr;
    }
    mBytes += blockSize;
    mCurrent = mBlocks.size() - 1;
    mUsed = size;
    return data;
}

void CFrameArena::Recycle()
{
    mCurrent = 0;
    mUsed = 0;
}

void CFrameArena::Trim()
{
    // Nothing cut yet: even the current block is unused.
    const std::size_t keep = mCurrent == 0 && mUsed == 0 ? 0 : mCurrent + 1;
    while (mBlocks.size() > keep) {
        const Block& block = mBlocks.back();
        platform::FreeLargeBlock(block.data, block.size);
        mBytes -= block.size;
        mBlocks.pop_back();
    }
    if (mBlocks.empty()) {
        mCurrent = 0;
        mUsed = 0;
    }
}

void CFrameArena::Release()
{
    for (const Block& block : mBlocks)
        platform::FreeLargeBlock(block.data, block.size);
    mBlocks.clear();
    mCurrent = 0;
    mUsed = 0;
    mBytes = 0;
}
