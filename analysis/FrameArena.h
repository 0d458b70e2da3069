// Storage for the arrays of an analysis's stored frames: cut in turn from large blocks taken a
// few per analysis, never freed one by one.
//
// On a machine where every first touch of a 4 KiB page is costly (virtual machines), the stored
// frames' arrays, a few kilobytes a hop, faulted the heap in a page at a time: most of a sound's
// analysis went on it. The blocks are taken on huge-page boundaries (one fault per 2 MiB where
// the system allows) and kept across passes, so a second pass writes into memory already in use.
//
// User-interface thread only. Take may map memory; nothing here frees a piece on its own.
#pragma once

#include "odsp/RecordStorage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CFrameArena final : public ODSP::RecordStorage
{
public:
    // A block holds this much unless a single piece needs more.
    static constexpr std::size_t kBlockBytes = std::size_t{8} << 20;

    CFrameArena() = default;
    ~CFrameArena();
    CFrameArena(const CFrameArena&) = delete;
    CFrameArena& operator=(const CFrameArena&) = delete;

    // Room for `bytes` bytes aligned to 64, valid until the next Recycle or Release; null when
    // out of memory (or for 0 bytes).
    void* Take(std::size_t bytes) override;
    // Every piece taken may be handed out again: nothing may refer to one any more. The blocks
    // stay.
    void Recycle();
    // Gives back the blocks after the one pieces are cut from now: a pass that took less than
    // the one before it keeps only what it used. Pieces taken stay valid.
    void Trim();
    // Gives the blocks back to the system; the same promise as Recycle.
    void Release();
    // What the blocks take.
    std::uint64_t Bytes() const { return mBytes; }

private:
    struct Block
    {
        unsigned char* data;
        std::size_t size;
    };
    std::vector<Block> mBlocks;
    std::size_t mCurrent = 0; // the block pieces are cut from
    std::size_t mUsed = 0;    // bytes cut from it
    std::uint64_t mBytes = 0;
};
