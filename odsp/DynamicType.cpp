// Attribute records: registration, marking, layout strategies, copies.
#include "odsp/DynamicType.h"

#include "platform/Assert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ODSP {

namespace {

// Spare bytes at which a shrinking layout is compacted in place instead of moved.
constexpr TSize kCompactSlack = 81;

TSize AlignUp(TSize offset, TSize align)
{
    return align > 1 ? (offset + align - 1) / align * align : offset;
}

void* AllocateBlock(TSize size)
{
    // The global allocator's alignment covers every attribute type (at most 8 here).
    return ::operator new(static_cast<std::size_t>(std::max<TSize>(size, 1)));
}

void FreeBlock(void* block)
{
    ::operator delete(block);
}

} // namespace

DynamicType::DynamicType(unsigned attributeCount) : mAttributeCount(attributeCount)
{
    mSlots = new AttributeSlot[attributeCount + 1];
    for (unsigned i = 0; i <= attributeCount; ++i)
        mSlots[i] = {-1, 0};
    mSlots[attributeCount].offset = 1;
}

DynamicType::DynamicType(const DynamicType& source, bool shareData, bool deep)
    : Component(source), mAttributeTable(source.mAttributeTable),
      mAttributeCount(source.mAttributeCount)
{
    if (!source.mData) {
        mPresentCount = source.mPresentCount;
        mDataSize = source.mDataSize;
        mAllocatedSize = source.mAllocatedSize;
        mFullSize = source.mFullSize;
        mPreallocateAll = source.mPreallocateAll;
        mSlots = source.mSlots;
        ++mSlots[mAttributeCount].offset;
    } else if (shareData) {
        ShareFrom(source);
    } else if (deep) {
        DeepCopyFrom(source);
    } else {
        CopyFrom(source);
    }
}

DynamicType::DynamicType(const DynamicType& source, RecordStorage& storage)
    : Component(source), mAttributeTable(source.mAttributeTable),
      mAttributeCount(source.mAttributeCount)
{
    CopyValuesFrom(source, true, &storage);
}

DynamicType::~DynamicType()
{
    DestroyAttributes();
}

void DynamicType::RegisterAttribute(unsigned index, const char* name, TSize size, TSize align,
                                    const char* typeName, bool isPointer, ConstructFn construct,
                                    CopyConstructFn copyConstruct, DestroyFn destroy)
{
    AttributeInfo& info = mAttributeTable[index];
    std::snprintf(info.name, sizeof info.name, "%s", name);
    std::snprintf(info.typeName, sizeof info.typeName, "%s", typeName);
    info.size = size;
    info.align = align;
    info.offset = -1;
    info.construct = construct;
    info.copyConstruct = copyConstruct;
    info.destroy = destroy;
    info.placedCopy = nullptr;
    info.flags = isPointer ? kPointerFlag : 0u;
}

void DynamicType::LayOut()
{
    TSize offset = 0;
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        offset = AlignUp(offset, mAttributeTable[i].align);
        mAttributeTable[i].offset = offset;
        offset += mAttributeTable[i].size;
    }
    mFullSize = offset;
}

void DynamicType::TakeFullSize()
{
    mFullSize = mAttributeCount == 0 ? 0
                                     : mAttributeTable[mAttributeCount - 1].offset +
                                           mAttributeTable[mAttributeCount - 1].size;
}

void DynamicType::MakeSlotTablePrivate()
{
    if (mSlots[mAttributeCount].offset <= 1)
        return;
    --mSlots[mAttributeCount].offset;
    AttributeSlot* fresh = new AttributeSlot[mAttributeCount + 1];
    std::copy(mSlots, mSlots + mAttributeCount + 1, fresh);
    fresh[mAttributeCount].offset = 1;
    mSlots = fresh;
}

void DynamicType::ReleaseSlotTable()
{
    if (!mSlots)
        return;
    if (--mSlots[mAttributeCount].offset <= 0)
        delete[] mSlots;
    mSlots = nullptr;
}

void DynamicType::RecomputeSummary(unsigned char mark)
{
    bool any = false;
    for (unsigned i = 0; i < mAttributeCount; ++i)
        any = any || (mSlots[i].flags & mark);
    if (any)
        mSlots[mAttributeCount].flags |= mark;
    else
        mSlots[mAttributeCount].flags &= static_cast<unsigned char>(~mark);
}

void DynamicType::AddAttribute(unsigned index, TSize size)
{
    TS_ASSERT(index < mAttributeCount);
    AttributeSlot& slot = mSlots[index];
    if (slot.flags & kAddMark)
        return;
    if (slot.flags & kRemoveMark) {
        // The slot table is private already: the mark was set through it.
        slot.flags &= static_cast<unsigned char>(~kRemoveMark);
        ++mPresentCount;
        mDataSize += size;
        RecomputeSummary(kRemoveMark);
        return;
    }
    if (slot.offset != -1)
        return;
    MakeSlotTablePrivate();
    ++mPresentCount;
    mDataSize += size;
    mSlots[index].flags |= kAddMark;
    mSlots[mAttributeCount].flags |= kAddMark;
}

void DynamicType::RemoveAttribute(unsigned index)
{
    TS_ASSERT(index < mAttributeCount);
    AttributeSlot& slot = mSlots[index];
    if (slot.flags & kRemoveMark)
        return;
    if (slot.flags & kAddMark) {
        slot.flags &= static_cast<unsigned char>(~kAddMark);
        --mPresentCount;
        mDataSize -= mAttributeTable[index].size;
        RecomputeSummary(kAddMark);
        return;
    }
    if (slot.offset == -1 || !mData)
        return;
    MakeSlotTablePrivate();
    --mPresentCount;
    mDataSize -= mAttributeTable[index].size;
    mSlots[index].flags |= kRemoveMark;
    mSlots[mAttributeCount].flags |= kRemoveMark;
}

void DynamicType::AddAllAttributes()
{
    for (unsigned i = 0; i < mAttributeCount; ++i)
        AddAttribute(i, mAttributeTable[i].size);
}

TSize DynamicType::PackedSizeInIndexOrder() const
{
    TSize offset = 0;
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        const AttributeSlot& s = mSlots[i];
        const bool stays = (s.offset != -1 && !(s.flags & kRemoveMark)) || (s.flags & kAddMark);
        if (stays)
            offset = AlignUp(offset, mAttributeTable[i].align) + mAttributeTable[i].size;
    }
    return offset;
}

// Order in which CompactLayout places the attributes: survivors by current offset, then
// additions in index order.
TSize DynamicType::PackedSizeCompacted() const
{
    std::vector<unsigned> order;
    for (unsigned i = 0; i < mAttributeCount; ++i)
        if (mSlots[i].offset != -1 && !(mSlots[i].flags & kRemoveMark))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return mSlots[a].offset < mSlots[b].offset; });
    for (unsigned i = 0; i < mAttributeCount; ++i)
        if (mSlots[i].flags & kAddMark)
            order.push_back(i);
    TSize offset = 0;
    for (unsigned i : order)
        offset = AlignUp(offset, mAttributeTable[i].align) + mAttributeTable[i].size;
    return offset;
}

bool DynamicType::PresentAtCanonicalOffsets() const
{
    for (unsigned i = 0; i < mAttributeCount; ++i)
        if (mSlots[i].offset != -1 && mSlots[i].offset != mAttributeTable[i].offset)
            return false;
    return true;
}

bool DynamicType::UpdateLayout()
{
    if (!mOwnsData) {
        TakeOwnData();
        return true;
    }
    if ((mSlots[mAttributeCount].flags & (kAddMark | kRemoveMark)) == 0)
        return false;
    if (mPreallocateAll)
        mDataSize = mFullSize;
    const bool full = mPreallocateAll || static_cast<unsigned>(mPresentCount) == mAttributeCount;
    if (!full && mData) {
        const TSize needed = PackedSizeCompacted();
        if (mAllocatedSize >= needed && mAllocatedSize - needed >= kCompactSlack) {
            CompactLayout();
            return true;
        }
    }
    if (full) {
        // A block of full size whose survivors were packed by a compaction is laid out anew:
        // constructing additions at canonical offsets would overwrite live values.
        if (mData && mAllocatedSize >= mFullSize && PresentAtCanonicalOffsets())
            ApplyInPlace();
        else
            ReallocateFull();
    } else {
        ReallocateCompact();
    }
    return true;
}

void DynamicType::MoveValue(unsigned index, void* to, void* from)
{
    const AttributeInfo& info = mAttributeTable[index];
    info.copyConstruct(to, from);
    info.destroy(from);
}

void DynamicType::ReallocateCompact()
{
    const TSize size = PackedSizeInIndexOrder();
    void* fresh = AllocateBlock(size);
    TSize running = 0;
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        AttributeSlot& s = mSlots[i];
        const AttributeInfo& info = mAttributeTable[i];
        if (s.offset != -1 && (s.flags & kRemoveMark)) {
            info.destroy(Block(s.offset));
            s.offset = -1;
        } else if (s.offset != -1) {
            running = AlignUp(running, info.align);
            MoveValue(i, static_cast<char*>(fresh) + running, Block(s.offset));
            s.offset = running;
            running += info.size;
        } else if (s.flags & kAddMark) {
            running = AlignUp(running, info.align);
            info.construct(static_cast<char*>(fresh) + running);
            s.offset = running;
            running += info.size;
        }
        s.flags = 0;
    }
    FreeData();
    mData = fresh;
    mAllocatedSize = size;
    mSlots[mAttributeCount].flags = 0;
}

void DynamicType::ReallocateFull()
{
    void* fresh = AllocateBlock(mFullSize);
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        AttributeSlot& s = mSlots[i];
        const AttributeInfo& info = mAttributeTable[i];
        void* canonical = static_cast<char*>(fresh) + info.offset;
        if (s.offset == -1 && (s.flags & kAddMark)) {
            info.construct(canonical);
            s.offset = info.offset;
        } else if (s.offset != -1 && (s.flags & kRemoveMark)) {
            info.destroy(Block(s.offset));
            s.offset = -1;
        } else if (s.offset != -1) {
            MoveValue(i, canonical, Block(s.offset));
            s.offset = info.offset;
        }
        s.flags = 0;
    }
    FreeData();
    mData = fresh;
    mAllocatedSize = mFullSize;
    mSlots[mAttributeCount].flags = 0;
}

void DynamicType::ApplyInPlace()
{
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        AttributeSlot& s = mSlots[i];
        const AttributeInfo& info = mAttributeTable[i];
        if (s.offset == -1 && (s.flags & kAddMark)) {
            info.construct(Block(info.offset));
            s.offset = info.offset;
        } else if (s.offset != -1 && (s.flags & kRemoveMark)) {
            info.destroy(Block(s.offset));
            s.offset = -1;
        }
        s.flags = 0;
    }
    mSlots[mAttributeCount].flags = 0;
}

void DynamicType::CompactLayout()
{
    std::vector<unsigned> order;
    for (unsigned i = 0; i < mAttributeCount; ++i)
        if (mSlots[i].offset != -1)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return mSlots[a].offset < mSlots[b].offset; });
    TSize running = 0;
    for (unsigned i : order) {
        AttributeSlot& s = mSlots[i];
        const AttributeInfo& info = mAttributeTable[i];
        if (s.flags & kRemoveMark) {
            info.destroy(Block(s.offset));
            s.offset = -1;
            s.flags = 0;
            continue;
        }
        running = AlignUp(running, info.align);
        if (s.offset != running) {
            // Source and target may overlap: move through a temporary.
            void* temp = AllocateBlock(info.size);
            MoveValue(i, temp, Block(s.offset));
            MoveValue(i, Block(running), temp);
            FreeBlock(temp);
            s.offset = running;
        }
        running += info.size;
    }
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        AttributeSlot& s = mSlots[i];
        if (s.flags & kAddMark) {
            const AttributeInfo& info = mAttributeTable[i];
            running = AlignUp(running, info.align);
            info.construct(Block(running));
            s.offset = running;
            running += info.size;
        }
        s.flags = 0;
    }
    mSlots[mAttributeCount].flags = 0;
}

void DynamicType::TakeOwnData()
{
    const void* shared = mData;
    mOwnsData = true;
    MakeSlotTablePrivate();
    const TSize size = PackedSizeInIndexOrder();
    void* fresh = AllocateBlock(size);
    TSize running = 0;
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        AttributeSlot& s = mSlots[i];
        const AttributeInfo& info = mAttributeTable[i];
        if (shared && s.offset != -1 && !(s.flags & kRemoveMark)) {
            running = AlignUp(running, info.align);
            info.copyConstruct(static_cast<char*>(fresh) + running,
                               static_cast<const char*>(shared) + s.offset);
            s.offset = running;
            running += info.size;
        } else if (s.flags & kAddMark) {
            running = AlignUp(running, info.align);
            info.construct(static_cast<char*>(fresh) + running);
            s.offset = running;
            running += info.size;
        } else {
            s.offset = -1;
        }
        s.flags = 0;
    }
    mSlots[mAttributeCount].flags = 0;
    mData = fresh;
    mAllocatedSize = size;
}

void DynamicType::FreeData()
{
    if (mData && !mBlockPlaced)
        FreeBlock(mData);
    mData = nullptr;
    mBlockPlaced = false;
}

void DynamicType::CopyValuesFrom(const DynamicType& source, bool deep, RecordStorage* storage)
{
    mAttributeTable = source.mAttributeTable;
    mAttributeCount = source.mAttributeCount;
    mPresentCount = source.mPresentCount;
    mDataSize = source.mDataSize;
    mAllocatedSize = source.mAllocatedSize;
    mFullSize = source.mFullSize;
    mPreallocateAll = source.mPreallocateAll;
    mSlots = source.mSlots;
    ++mSlots[mAttributeCount].offset;
    mOwnsData = true;
    if (!source.mData)
        return;
    const auto bytes = static_cast<std::size_t>(std::max<TSize>(source.mAllocatedSize, 1));
    mData = storage ? storage->Take(bytes) : nullptr;
    mBlockPlaced = mData != nullptr;
    if (!mBlockPlaced)
        mData = AllocateBlock(source.mAllocatedSize);
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        if (!source.IsAttributePresent(i))
            continue;
        const AttributeInfo& info = mAttributeTable[i];
        void* to = Block(mSlots[i].offset);
        const void* from = source.Block(mSlots[i].offset);
        if (deep && (info.flags & kComponentFlag) && (info.flags & kPointerFlag)) {
            const Component* pointed = *static_cast<const Component* const*>(from);
            *static_cast<Component**>(to) = pointed ? pointed->DeepCopy() : nullptr;
        } else if (storage && info.placedCopy) {
            info.placedCopy(to, from, *storage);
        } else {
            info.copyConstruct(to, from);
        }
    }
}

void DynamicType::DeepCopyFrom(const DynamicType& source)
{
    if (&source == this)
        return;
    DestroyAttributes();
    CopyValuesFrom(source, true);
}

void DynamicType::CopyFrom(const DynamicType& source)
{
    if (&source == this)
        return;
    DestroyAttributes();
    CopyValuesFrom(source, false);
}

void DynamicType::ShareFrom(const DynamicType& source)
{
    if (&source == this)
        return;
    DestroyAttributes();
    mAttributeTable = source.mAttributeTable;
    mAttributeCount = source.mAttributeCount;
    mPresentCount = source.mPresentCount;
    mDataSize = source.mDataSize;
    mAllocatedSize = source.mAllocatedSize;
    mFullSize = source.mFullSize;
    mPreallocateAll = source.mPreallocateAll;
    mSlots = source.mSlots;
    ++mSlots[mAttributeCount].offset;
    mData = source.mData;
    mOwnsData = false;
}

void DynamicType::DestroyAttributes()
{
    if (mData && mOwnsData) {
        for (unsigned i = 0; i < mAttributeCount; ++i)
            if (mSlots[i].offset != -1)
                mAttributeTable[i].destroy(Block(mSlots[i].offset));
        FreeData();
    }
    mData = nullptr;
    mBlockPlaced = false;
    ReleaseSlotTable();
}

} // namespace ODSP
