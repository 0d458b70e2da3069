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

// Rounds up to the next multiple of the alignment, and an alignment of 0 or 1 leaves the offset as
// it is. For example, offset 5 with alignment 4 gives (5+3)/4*4 = 8.
TSize AlignUp(TSize offset, TSize align)
{
    return align > 1 ? (offset + align - 1) / align * align : offset;
}

// Asks for at least one byte, so a layout of size 0 still yields a block that FreeBlock can
// release.
void* AllocateBlock(TSize size)
{
    // The global allocator's alignment covers every attribute type (at most 8 here).
    return ::operator new(static_cast<std::size_t>(std::max<TSize>(size, 1)));
}

// Where the next value of the attribute starts in a block packed in order; moves the running
// size past it.
TSize TakeNextOffset(TSize& running, const DynamicType::AttributeInfo& info)
{
    const TSize offset = AlignUp(running, info.align);
    running = offset + info.size;
    return offset;
}

void FreeBlock(void* block)
{
    ::operator delete(block);
}

} // namespace

// The slot table has one entry per attribute plus a trailing summary entry. The summary's offset
// counts the records sharing the table, and its flags gather the marks pending on any attribute.
// Every attribute starts absent and unmarked.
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
    // A source without a data block passes on only its layout, whatever the flags ask. Otherwise
    // sharing takes precedence over deep, and deep over a plain copy.
    if (!source.mData) {
        ShareLayout(source);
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
    // snprintf cuts names longer than the 119 characters the fields hold and always terminates
    // them.
    std::snprintf(info.name, sizeof info.name, "%s", name);
    std::snprintf(info.typeName, sizeof info.typeName, "%s", typeName);
    info.size = size;
    info.align = align;
    info.offset = -1;
    info.construct = construct;
    info.copyConstruct = copyConstruct;
    info.destroy = destroy;
    info.placedCopy = nullptr;
    // Flags are reset here, so SetAttributeFlags and SetAttributePlacedCopy must run after
    // registration, as the generated Register members do.
    info.flags = isPointer ? kPointerFlag : 0u;
}

void DynamicType::LayOut()
{
    // Attributes are placed in index order, each at its alignment. A float (size 4) followed by a
    // double (size 8) lands at 0 and then at AlignUp(4, 8) = 8, for a full size of 16.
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
    // The last attribute ends the full layout because LayOut places attributes in index order.
    // This avoids laying out again when an earlier record already filled the class table.
    mFullSize = mAttributeCount == 0 ? 0
                                     : mAttributeTable[mAttributeCount - 1].offset +
                                           mAttributeTable[mAttributeCount - 1].size;
}

void DynamicType::MakeSlotTablePrivate()
{
    // This is copy-on-write: when this record is the only sharer, the table is written in place.
    // Otherwise the record leaves the shared table (one sharer fewer) and writes a copy that only
    // it holds.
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
    // The last sharer frees the table, and the record then has none until it takes a layout again.
    if (--mSlots[mAttributeCount].offset <= 0)
        delete[] mSlots;
    mSlots = nullptr;
}

void DynamicType::RecomputeSummary(unsigned char mark)
{
    bool any = false;
    // A summary bit stays set while any slot still carries that mark.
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
    // The mark applies only to an absent attribute, and the given size is counted into the data
    // size.
    SetMark(index, kAddMark, mSlots[index].offset == -1, 1, size);
}

void DynamicType::RemoveAttribute(unsigned index)
{
    TS_ASSERT(index < mAttributeCount);
    // The mark applies only to an instantiated attribute of a record that has a block.
    SetMark(index, kRemoveMark, mSlots[index].offset != -1 && mData, -1,
            mAttributeTable[index].size);
}

void DynamicType::SetMark(unsigned index, unsigned char mark, bool applies, TSize step, TSize size)
{
    const unsigned char opposite = mark == kAddMark ? kRemoveMark : kAddMark;
    AttributeSlot& slot = mSlots[index];
    // A mark that is already pending is not counted twice.
    if (slot.flags & mark)
        return;
    const bool cancels = (slot.flags & opposite) != 0;
    // A pending opposite mark is always undone, even where the new mark would not apply on its
    // own. Removing a present attribute and then adding it back restores the counts and clears the
    // remove mark, so UpdateLayout has nothing to do.
    if (!cancels && !applies)
        return;
    mPresentCount += step;
    mDataSize += step * size;
    if (cancels) {
        // The slot table is private already: the opposite mark was set through it.
        slot.flags &= static_cast<unsigned char>(~opposite);
        RecomputeSummary(opposite);
        return;
    }
    // Other records sharing the table must not see this mark, so the table is made private before
    // it is written.
    MakeSlotTablePrivate();
    mSlots[index].flags |= mark;
    mSlots[mAttributeCount].flags |= mark;
}

void DynamicType::AddAllAttributes()
{
    for (unsigned i = 0; i < mAttributeCount; ++i)
        AddAttribute(i, mAttributeTable[i].size);
}

TSize DynamicType::PackedSizeInIndexOrder() const
{
    // This is the size ReallocateCompact needs: attributes that stay or are being added, packed in
    // index order. For example, float, double, float gives 4, then AlignUp(4, 8) + 8 = 16, then
    // 20.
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
    // Survivors are ordered by their current offsets because CompactLayout only slides them toward
    // the start of the block.
    std::vector<unsigned> order;
    for (unsigned i = 0; i < mAttributeCount; ++i)
        if (mSlots[i].offset != -1 && !(mSlots[i].flags & kRemoveMark))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return mSlots[a].offset < mSlots[b].offset; });
    // Additions follow all survivors in index order, just as CompactLayout appends them.
    for (unsigned i = 0; i < mAttributeCount; ++i)
        if (mSlots[i].flags & kAddMark)
            order.push_back(i);
    TSize offset = 0;
    for (unsigned i : order)
        offset = AlignUp(offset, mAttributeTable[i].align) + mAttributeTable[i].size;
    return offset;
}

// Returns true when each instantiated attribute sits where LayOut put it, which ApplyInPlace
// requires before it constructs additions at canonical offsets.
bool DynamicType::PresentAtCanonicalOffsets() const
{
    for (unsigned i = 0; i < mAttributeCount; ++i)
        if (mSlots[i].offset != -1 && mSlots[i].offset != mAttributeTable[i].offset)
            return false;
    return true;
}

bool DynamicType::UpdateLayout()
{
    // A record sharing another's block first copies the values into a block of its own, applying
    // any pending marks. It reports a change even when nothing was pending.
    if (!mOwnsData) {
        TakeOwnData();
        return true;
    }
    if ((mSlots[mAttributeCount].flags & (kAddMark | kRemoveMark)) == 0)
        return false;
    // With preallocation the record holds a full-size block, so its data size counts every
    // attribute.
    if (mPreallocateAll)
        mDataSize = mFullSize;
    const bool full = mPreallocateAll || static_cast<unsigned>(mPresentCount) == mAttributeCount;
    if (!full && mData) {
        const TSize needed = PackedSizeCompacted();
        // Compaction in place is chosen only when the block already fits and keeps at least
        // kCompactSlack spare bytes. Allocated 200 with 100 needed leaves 100 spare and compacts
        // in place; allocated 150 leaves 50 and takes a fresh block.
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
        // A partial layout with little slack, or a record without a block, gets a fresh block
        // packed in index order.
        ReallocateCompact(true);
    }
    return true;
}

void DynamicType::MoveValue(unsigned index, void* to, void* from)
{
    const AttributeInfo& info = mAttributeTable[index];
    // Moving is done by copy-constructing and then destroying the source, so the type only needs
    // to be copyable.
    info.copyConstruct(to, from);
    info.destroy(from);
}

void DynamicType::DestroyValue(unsigned index)
{
    AttributeSlot& s = mSlots[index];
    // This uses the record's current block, so it must run before that block is freed.
    mAttributeTable[index].destroy(Block(s.offset));
    s.offset = -1;
}

bool DynamicType::ApplyMark(unsigned index, void* block)
{
    AttributeSlot& s = mSlots[index];
    const AttributeInfo& info = mAttributeTable[index];
    if (s.offset == -1 && (s.flags & kAddMark)) {
        // The value is constructed at the canonical offset, which is right only for a block laid
        // out in full.
        info.construct(static_cast<char*>(block) + info.offset);
        s.offset = info.offset;
        return true;
    }
    if (s.offset != -1 && (s.flags & kRemoveMark)) {
        DestroyValue(index);
        return true;
    }
    return false;
}

void DynamicType::AdoptBlock(void* fresh, TSize size)
{
    // Every value must already have left the old block, because FreeData only releases memory and
    // runs no destructors. Clearing per-slot marks is left to the caller.
    FreeData();
    mData = fresh;
    mAllocatedSize = size;
    mSlots[mAttributeCount].flags = 0;
}

void DynamicType::ReallocateCompact(bool valuesOwned)
{
    char* old = static_cast<char*>(mData);
    const TSize size = PackedSizeInIndexOrder();
    char* fresh = static_cast<char*>(AllocateBlock(size));
    TSize running = 0;
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        AttributeSlot& s = mSlots[i];
        const AttributeInfo& info = mAttributeTable[i];
        if (old && s.offset != -1 && !(s.flags & kRemoveMark)) {
            const TSize offset = TakeNextOffset(running, info);
            // Values in a block this record does not own are copied and left to their owner;
            // values in an owned block are moved out.
            if (valuesOwned)
                MoveValue(i, fresh + offset, old + s.offset);
            else
                info.copyConstruct(fresh + offset, old + s.offset);
            s.offset = offset;
        } else if (s.flags & kAddMark) {
            s.offset = TakeNextOffset(running, info);
            info.construct(fresh + s.offset);
        } else if (valuesOwned && s.offset != -1) {
            DestroyValue(i);
        } else {
            s.offset = -1;
        }
        s.flags = 0;
    }
    // An owned old block is freed, while a shared one stays with the record that owns it.
    if (valuesOwned) {
        AdoptBlock(fresh, size);
        return;
    }
    mSlots[mAttributeCount].flags = 0;
    mData = fresh;
    mAllocatedSize = size;
}

void DynamicType::ReallocateFull()
{
    // Each kept value moves to its canonical offset in a full-size block. ApplyMark constructs
    // additions in the fresh block and destroys removed values in the old one, which stays mData
    // until AdoptBlock.
    void* fresh = AllocateBlock(mFullSize);
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        AttributeSlot& s = mSlots[i];
        if (!ApplyMark(i, fresh) && s.offset != -1) {
            const TSize canonical = mAttributeTable[i].offset;
            MoveValue(i, static_cast<char*>(fresh) + canonical, Block(s.offset));
            s.offset = canonical;
        }
        s.flags = 0;
    }
    AdoptBlock(fresh, mFullSize);
}

void DynamicType::ApplyInPlace()
{
    // UpdateLayout calls this only when the block holds the full layout and every present value
    // already sits at its canonical offset.
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        ApplyMark(i, mData);
        mSlots[i].flags = 0;
    }
    mSlots[mAttributeCount].flags = 0;
}

void DynamicType::CompactLayout()
{
    // Instantiated attributes are walked by ascending offset, so each survivor slides down or
    // stays put. A removed one is destroyed where it lies, freeing its room for the next survivor.
    std::vector<unsigned> order;
    for (unsigned i = 0; i < mAttributeCount; ++i)
        if (mSlots[i].offset != -1)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return mSlots[a].offset < mSlots[b].offset; });
    TSize running = 0;
    for (unsigned i : order) {
        AttributeSlot& s = mSlots[i];
        if (s.flags & kRemoveMark) {
            DestroyValue(i);
            s.flags = 0;
            continue;
        }
        // Example: with a removed attribute at 0, a float at 8 and a double at 16, the float moves
        // to 0 and the double to AlignUp(4, 8) = 8, leaving running at 16.
        const TSize offset = TakeNextOffset(running, mAttributeTable[i]);
        if (s.offset != offset) {
            // Source and target may overlap: move through a temporary.
            void* temp = AllocateBlock(mAttributeTable[i].size);
            MoveValue(i, temp, Block(s.offset));
            MoveValue(i, Block(offset), temp);
            FreeBlock(temp);
            s.offset = offset;
        }
    }
    // Additions are appended after the survivors in index order, matching PackedSizeCompacted. The
    // block and its allocated size stay as they were.
    for (unsigned i = 0; i < mAttributeCount; ++i) {
        AttributeSlot& s = mSlots[i];
        if (s.flags & kAddMark) {
            s.offset = TakeNextOffset(running, mAttributeTable[i]);
            mAttributeTable[i].construct(Block(s.offset));
        }
        s.flags = 0;
    }
    mSlots[mAttributeCount].flags = 0;
}

void DynamicType::TakeOwnData()
{
    mOwnsData = true;
    // The table is made private first because ReallocateCompact rewrites offsets and clears marks
    // in it. Values are copied, not moved, out of the block another record still owns.
    MakeSlotTablePrivate();
    ReallocateCompact(false);
}

void DynamicType::FreeData()
{
    if (mData && !mBlockPlaced)
        FreeBlock(mData);
    mData = nullptr;
    mBlockPlaced = false;
}

void DynamicType::ShareLayout(const DynamicType& source)
{
    mAttributeTable = source.mAttributeTable;
    mAttributeCount = source.mAttributeCount;
    mPresentCount = source.mPresentCount;
    mDataSize = source.mDataSize;
    mAllocatedSize = source.mAllocatedSize;
    mFullSize = source.mFullSize;
    mPreallocateAll = source.mPreallocateAll;
    mSlots = source.mSlots;
    // This adds one more sharer of the slot table. The data block pointer and ownership are left
    // to the caller.
    ++mSlots[mAttributeCount].offset;
}

void DynamicType::CopyValuesFrom(const DynamicType& source, bool deep, RecordStorage* storage)
{
    ShareLayout(source);
    mOwnsData = true;
    // A source without a block leaves the copy without one, though the copy owns its data from now
    // on.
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
        // The slot table is shared, so the copy uses the source's offsets within a block of the
        // source's allocated size.
        void* to = Block(mSlots[i].offset);
        const void* from = source.Block(mSlots[i].offset);
        // In a deep copy, attributes flagged as component pointers get a DeepCopy of the pointed
        // value, and a null pointer stays null. Other values use the placed copy when a storage is
        // given and copyConstruct otherwise.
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
    // A self-copy must return early, or DestroyAttributes would destroy the values about to be
    // copied. CopyFrom and ShareFrom check for this too.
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
    ShareLayout(source);
    mData = source.mData;
    // The sharer never destroys or frees this block. UpdateLayout copies the block into one of the
    // sharer's own before applying marks.
    mOwnsData = false;
}

void DynamicType::DestroyAttributes()
{
    // A record that only shares the block leaves the block and its values to their owner.
    if (mData && mOwnsData) {
        for (unsigned i = 0; i < mAttributeCount; ++i)
            if (mSlots[i].offset != -1)
                mAttributeTable[i].destroy(Block(mSlots[i].offset));
        FreeData();
    }
    mData = nullptr;
    mBlockPlaced = false;
    // The slot table share is released in every case, so the record needs a layout taken from
    // another record before it is used again.
    ReleaseSlotTable();
}

} // namespace ODSP
