// Attribute records: marking, the layout strategies, copy-on-write and copies.
#include "odsp/DynamicType.h"
#include "odsp/Frame.h"
#include "odsp/List.h"
#include "odsp/ProcessingData.h"
#include "odsp/SMSAnalysisConfig.h"
#include "odsp/Spectrum.h"

#include "RecordTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace ODSP;

class ThreeInts : public ProcessingData
{
    ODSP_DYNAMIC_TYPE(ThreeInts, 3, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, TSize, A)
    ODSP_DYN_ATTRIBUTE(1, TSize, B)
    ODSP_DYN_ATTRIBUTE(2, TSize, C)
};
void ThreeInts::InitDefaults() { }

// A 20-byte value with byte alignment, so 15 of them make a 300-byte record.
struct Blob20
{
    char bytes[20] = {};
};

class FifteenBlobs : public ProcessingData
{
    ODSP_DYNAMIC_TYPE(FifteenBlobs, 15, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, Blob20, B0)
    ODSP_DYN_ATTRIBUTE(1, Blob20, B1)
    ODSP_DYN_ATTRIBUTE(2, Blob20, B2)
    ODSP_DYN_ATTRIBUTE(3, Blob20, B3)
    ODSP_DYN_ATTRIBUTE(4, Blob20, B4)
    ODSP_DYN_ATTRIBUTE(5, Blob20, B5)
    ODSP_DYN_ATTRIBUTE(6, Blob20, B6)
    ODSP_DYN_ATTRIBUTE(7, Blob20, B7)
    ODSP_DYN_ATTRIBUTE(8, Blob20, B8)
    ODSP_DYN_ATTRIBUTE(9, Blob20, B9)
    ODSP_DYN_ATTRIBUTE(10, Blob20, B10)
    ODSP_DYN_ATTRIBUTE(11, Blob20, B11)
    ODSP_DYN_ATTRIBUTE(12, Blob20, B12)
    ODSP_DYN_ATTRIBUTE(13, Blob20, B13)
    ODSP_DYN_ATTRIBUTE(14, Blob20, B14)
};
void FifteenBlobs::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    for (unsigned i = 0; i < kAttributeCount; ++i)
        std::memset(AttributeData(i), static_cast<int>('a' + i), sizeof(Blob20));
}

char BlobTag(const FifteenBlobs& r, unsigned i)
{
    return static_cast<const char*>(r.AttributeData(i))[0];
}

// Mixed alignments and values that own heap memory.
class Mixed : public ProcessingData
{
    ODSP_DYNAMIC_TYPE(Mixed, 5, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, bool, Flag)
    ODSP_DYN_ATTRIBUTE(1, TTime, Time)
    ODSP_DYN_ATTRIBUTE(2, short, Small)
    ODSP_DYN_ATTRIBUTE(3, DataArray, Values)
    ODSP_DYN_ATTRIBUTE(4, Text, Label)
};
void Mixed::InitDefaults()
{
    AddFlag();
    AddLabel();
    UpdateLayout();
}

TEST(DynamicType, MarkingRules)
{
    // Marks are idempotent, cancel each other before an update, and ignore absent attributes.
    ThreeInts r;
    EXPECT_FALSE(r.HasDataBlock());
    r.RemoveA(); // absent, no block
    EXPECT_EQ(r.GetPresentCount(), 0);
    EXPECT_FALSE(r.UpdateLayout());

    r.AddB();
    r.AddB();
    EXPECT_EQ(r.GetPresentCount(), 1);
    EXPECT_EQ(r.GetDataSize(), 4);
    EXPECT_FALSE(r.HasB()); // not before the update
    r.RemoveB();
    EXPECT_EQ(r.GetPresentCount(), 0);
    EXPECT_EQ(r.GetDataSize(), 0);
    EXPECT_EQ(r.GetSummaryMarks(), 0);

    r.AddC();
    EXPECT_TRUE(r.UpdateLayout());
    EXPECT_TRUE(r.HasC());
    const void* block = r.GetDataBlock();
    r.AddC(); // present already
    EXPECT_EQ(r.GetPresentCount(), 1);
    EXPECT_FALSE(r.UpdateLayout());
    EXPECT_EQ(r.GetDataBlock(), block);

    r.RemoveC();
    r.RemoveC();
    EXPECT_EQ(r.GetPresentCount(), 0);
    EXPECT_FALSE(r.HasC());
    EXPECT_TRUE(r.IsAttributeInstantiated(2)); // still built until the update
    r.AddC();                                  // cancels the removal
    EXPECT_EQ(r.GetPresentCount(), 1);
    EXPECT_EQ(r.GetDataSize(), 4);
    EXPECT_TRUE(r.HasC());
    EXPECT_EQ(r.GetSummaryMarks(), 0);
}

TEST(DynamicType, GrowingRecordIsPackedInIndexOrder)
{
    // Adding the third, then the first, then the second attribute: packed blocks of 4 and 8
    // bytes, then the full layout at canonical offsets.
    ThreeInts r;
    struct Step
    {
        void (ThreeInts::*add)();
        TSize allocated;
        TSize offsets[3];
    } steps[] = {
        {&ThreeInts::AddC, 4, {-1, -1, 0}},
        {&ThreeInts::AddA, 8, {0, -1, 4}},
        {&ThreeInts::AddB, 12, {0, 4, 8}},
    };
    TSize value = 1;
    for (const Step& s : steps) {
        (r.*s.add)();
        ASSERT_TRUE(r.UpdateLayout());
        EXPECT_EQ(r.GetAllocatedSize(), s.allocated);
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(r.GetAttributeOffset(i), s.offsets[i]) << i;
        if (r.HasC() && value == 1)
            r.SetC(value++);
        if (r.HasA() && value == 2)
            r.SetA(value++);
    }
    EXPECT_EQ(r.GetDataSize(), r.GetFullSize());
    EXPECT_EQ(r.GetC(), 1); // values survive every move
    EXPECT_EQ(r.GetA(), 2);
    EXPECT_EQ(r.GetB(), 0);
}

TEST(DynamicType, ShrinkingCompactsInPlaceOrReallocates)
{
    // From a full 300-byte block, removing 100 bytes compacts in place; removing 80 moves the
    // survivors into an exact 220-byte block. Survivors keep their values and order.
    struct Case
    {
        unsigned removed;
        TSize allocated;
        bool sameBlock;
    } cases[] = {{5, 300, true}, {4, 220, false}};
    for (const Case& c : cases) {
        FifteenBlobs r;
        ASSERT_EQ(r.GetAllocatedSize(), 300);
        const void* block = r.GetDataBlock();
        for (unsigned i = 0; i < c.removed; ++i)
            r.RemoveAttribute(2 * i + 1); // 1, 3, 5, ...
        ASSERT_TRUE(r.UpdateLayout());
        EXPECT_EQ(r.GetAllocatedSize(), c.allocated);
        EXPECT_EQ(r.GetDataBlock() == block, c.sameBlock);
        EXPECT_EQ(r.GetDataSize(), 300 - 20 * static_cast<TSize>(c.removed));
        TSize expectOffset = 0;
        for (unsigned i = 0; i < 15; ++i) {
            const bool removed = i % 2 == 1 && i < 2 * c.removed;
            EXPECT_EQ(r.IsAttributePresent(i), !removed);
            if (removed)
                continue;
            EXPECT_EQ(r.GetAttributeOffset(i), expectOffset) << i;
            EXPECT_EQ(BlobTag(r, i), static_cast<char>('a' + i));
            expectOffset += 20;
        }
    }
}

TEST(DynamicType, RegrowingAfterCompactionLaysOutAnew)
{
    // A compacted record that grows back to every attribute gets the canonical layout instead
    // of constructing additions over its packed survivors.
    FifteenBlobs r;
    for (unsigned i = 0; i < 5; ++i)
        r.RemoveAttribute(i);
    ASSERT_TRUE(r.UpdateLayout());
    ASSERT_EQ(r.GetAllocatedSize(), 300);
    for (unsigned i = 0; i < 5; ++i)
        r.AddAttribute(i, 20);
    ASSERT_TRUE(r.UpdateLayout());
    EXPECT_EQ(r.GetAllocatedSize(), 300);
    for (unsigned i = 0; i < 15; ++i) {
        EXPECT_EQ(r.GetAttributeOffset(i), static_cast<TSize>(20 * i));
        EXPECT_EQ(BlobTag(r, i), i < 5 ? '\0' : static_cast<char>('a' + i)) << i;
    }
}

TEST(DynamicType, MixedAlignmentsStayAligned)
{
    // Every value sits at an address aligned for its type, in packed and full layouts.
    Mixed m;
    m.AddTime();
    m.AddValues();
    ASSERT_TRUE(m.UpdateLayout());
    m.GetValues().Append(1.5f);
    m.SetTime(2.5);
    m.SetLabel("label");
    for (int round = 0; round < 2; ++round) {
        for (unsigned i = 0; i < m.GetNAttributes(); ++i) {
            if (!m.IsAttributePresent(i))
                continue;
            const auto address = reinterpret_cast<std::uintptr_t>(m.AttributeData(i));
            EXPECT_EQ(address % static_cast<std::uintptr_t>(m.GetAttributeInfo(i).align), 0u) << i;
        }
        EXPECT_EQ(m.GetTime(), 2.5);
        EXPECT_EQ(m.GetValues()[0], 1.5f);
        EXPECT_EQ(m.GetLabel(), "label");
        m.AddSmall();
        m.UpdateLayout(); // full layout on the second round
    }
    EXPECT_EQ(m.GetAllocatedSize(), m.GetFullSize());
    m.RemoveFlag();
    m.RemoveSmall();
    m.UpdateLayout();
    EXPECT_EQ(m.GetLabel(), "label");
    EXPECT_FALSE(m.HasFlag());
}

TEST(DynamicType, CopiesShareSlotTableUntilMarked)
{
    // A copy shares the slot table; the first side to mark gets a private one.
    ThreeInts a;
    a.AddA();
    a.AddC();
    a.UpdateLayout();
    a.SetA(7);
    ThreeInts b(a);
    EXPECT_EQ(a.GetSlotTable(), b.GetSlotTable());
    EXPECT_EQ(a.GetShareCount(), 2);
    EXPECT_NE(a.GetDataBlock(), b.GetDataBlock());
    EXPECT_EQ(b.GetA(), 7);
    b.SetA(8);
    EXPECT_EQ(a.GetA(), 7);

    b.RemoveA();
    EXPECT_NE(a.GetSlotTable(), b.GetSlotTable());
    EXPECT_EQ(a.GetShareCount(), 1);
    EXPECT_EQ(b.GetShareCount(), 1);
    b.UpdateLayout();
    EXPECT_TRUE(a.HasA());
    EXPECT_FALSE(b.HasA());
    EXPECT_EQ(a.GetAttributeOffset(2), 4);

    ThreeInts empty;
    ThreeInts emptyCopy(empty);
    EXPECT_FALSE(emptyCopy.HasDataBlock());
    EXPECT_EQ(emptyCopy.GetSlotTable(), empty.GetSlotTable());
    EXPECT_EQ(empty.GetShareCount(), 2);
    emptyCopy.AddB();
    emptyCopy.UpdateLayout();
    EXPECT_TRUE(emptyCopy.HasB());
    EXPECT_FALSE(empty.HasB());
}

TEST(DynamicType, AssignmentAndClonesCopyDeeply)
{
    // Assignment, self-assignment and clones copy every value, nested records included.
    SMSAnalysisConfig source;
    source.GetSinSpectralAnalysis().GetWindowGenerator().SetSize(1024);
    source.SetprSamplingRate(48000);
    SMSAnalysisConfig copy;
    copy = source;
    copy.GetSinSpectralAnalysis().GetWindowGenerator().SetSize(77);
    EXPECT_EQ(source.GetSinSpectralAnalysis().GetWindowGenerator().GetSize(), 1024);
    EXPECT_EQ(copy.GetprSamplingRate(), 48000);

    const auto& same = source; // assigned to itself through a second name
    source = same;
    EXPECT_EQ(source.GetSinSpectralAnalysis().GetWindowGenerator().GetSize(), 1024);

    for (bool deep : {false, true}) {
        std::unique_ptr<DynamicType> clone(source.Clone(false, deep));
        auto* c = dynamic_cast<SMSAnalysisConfig*>(clone.get());
        ASSERT_NE(c, nullptr);
        c->GetSinSpectralAnalysis().GetWindowGenerator().SetSize(5);
        EXPECT_EQ(source.GetSinSpectralAnalysis().GetWindowGenerator().GetSize(), 1024);
    }
    std::unique_ptr<Component> deep(source.DeepCopy());
    std::unique_ptr<Component> shallow(source.ShallowCopy());
    EXPECT_STREQ(deep->GetClassName(), "SMSAnalysisConfig");
    EXPECT_STREQ(shallow->GetClassName(), "SMSAnalysisConfig");
}

TEST(DynamicType, SharedDataCopyTakesItsOwnBlockOnUpdate)
{
    // A shared-data clone reads the source's block until its first update gives it its own.
    Mixed source;
    source.SetLabel("shared");
    std::unique_ptr<DynamicType> sharer(source.Clone(true, false));
    auto& m = dynamic_cast<Mixed&>(*sharer);
    EXPECT_FALSE(m.OwnsData());
    EXPECT_EQ(m.GetDataBlock(), source.GetDataBlock());
    m.AddTime();
    EXPECT_TRUE(m.UpdateLayout());
    EXPECT_TRUE(m.OwnsData());
    EXPECT_NE(m.GetDataBlock(), source.GetDataBlock());
    EXPECT_EQ(m.GetLabel(), "shared");
    EXPECT_TRUE(m.HasTime());
    EXPECT_FALSE(source.HasTime());
    m.SetLabel("own");
    EXPECT_EQ(source.GetLabel(), "shared");
}

TEST(DynamicType, PreallocatedRecordKeepsCanonicalLayout)
{
    // A record that preallocates holds a full-size block with values at canonical offsets.
    class Prealloc : public Spectrum
    {
    public:
        Prealloc() { SetPreallocateAllAttributes(true); }
    } s;
    s.AddComplexArray();
    s.RemoveMagBuffer();
    s.UpdateLayout();
    EXPECT_EQ(s.GetAllocatedSize(), s.GetFullSize());
    const void* block = s.GetDataBlock();
    s.AddPolarArray();
    s.RemoveComplexArray();
    s.UpdateLayout();
    EXPECT_EQ(s.GetDataBlock(), block);
    for (unsigned i = 0; i < s.GetNAttributes(); ++i) {
        if (s.IsAttributePresent(i)) {
            EXPECT_EQ(s.GetAttributeOffset(i), s.GetAttributeInfo(i).offset) << i;
        }
    }
}

TEST(RecordClasses, AttributeTablesAndDefaults)
{
    // Every record class: class name, attribute names and type names in order, flags, and the
    // attributes a new record holds.
    const auto records = ExpectedRecords();
    EXPECT_EQ(records.size(), 35u);
    for (const ExpectedRecord& e : records) {
        std::unique_ptr<DynamicType> r(e.make());
        EXPECT_STREQ(r->GetClassName(), e.className);
        ASSERT_EQ(r->GetNAttributes(), e.attributes.size()) << e.className;
        TSize canonical = 0;
        for (unsigned i = 0; i < r->GetNAttributes(); ++i) {
            const auto& info = r->GetAttributeInfo(i);
            const ExpectedAttribute& x = e.attributes[i];
            SCOPED_TRACE(std::string(e.className) + "." + x.name);
            EXPECT_STREQ(info.name, x.name);
            EXPECT_STREQ(info.typeName, x.typeName);
            EXPECT_EQ((info.flags & DynamicType::kComponentFlag) != 0, x.component);
            EXPECT_EQ((info.flags & DynamicType::kDynamicTypeFlag) != 0, x.record);
            EXPECT_EQ(info.flags & (DynamicType::kPointerFlag | 2u), 0u);
            EXPECT_EQ(r->IsAttributePresent(i), x.byDefault);
            EXPECT_GE(info.offset, canonical);
            canonical = info.offset + info.size;
        }
        EXPECT_EQ(r->GetFullSize(), canonical) << e.className;
        std::unique_ptr<DynamicType> second(e.make()); // registered once, same layout
        EXPECT_EQ(second->GetFullSize(), r->GetFullSize());
    }
    Frame f;
    EXPECT_TRUE(f.HasCenterTime());
    EXPECT_TRUE(f.HasDuration());
    EXPECT_FALSE(f.HasSpectrum());
    EXPECT_EQ(f.GetPresentCount(), 2);
}

} // namespace

namespace {
// A record storage over a fixed buffer of `room` bytes, cut in 64-byte aligned pieces; it says
// whether a pointer lies in it.
class BufferStorage final : public RecordStorage
{
public:
    explicit BufferStorage(std::size_t room) : mBuffer(room + 64) { }
    void* Take(std::size_t bytes) override
    {
        const std::size_t rounded = (bytes + 63) / 64 * 64;
        auto* base = reinterpret_cast<unsigned char*>(
            (reinterpret_cast<std::uintptr_t>(mBuffer.data()) + 63) / 64 * 64);
        if (mUsed + rounded > mBuffer.size() - 64)
            return nullptr;
        void* piece = base + mUsed;
        mUsed += rounded;
        return piece;
    }
    bool Holds(const void* p) const
    {
        const auto* c = static_cast<const unsigned char*>(p);
        return c >= mBuffer.data() && c < mBuffer.data() + mBuffer.size();
    }

private:
    std::vector<unsigned char> mBuffer;
    std::size_t mUsed = 0;
};

// A frame with three peaks, two fundamental candidates and a residual of four magnitudes.
Frame FrameWithPeaks()
{
    Frame frame;
    frame.AddSpectralPeakArray();
    frame.AddFundamental();
    frame.AddResidualSpec();
    frame.UpdateLayout();
    frame.SetCenterTime(0.25f);
    SpectralPeakArray& peaks = frame.GetSpectralPeakArray();
    peaks.AddIndexArray();
    peaks.UpdateLayout();
    peaks.SetPeakCount(0);
    for (int i = 1; i <= 3; ++i) {
        peaks.GetFreqBuffer().Append(110.0f * static_cast<float>(i));
        peaks.GetMagBuffer().Append(-6.0f * static_cast<float>(i));
        peaks.GetIndexArray().Append(i);
    }
    frame.GetFundamental().AddElem(110.0f, 0.5f);
    frame.GetFundamental().AddElem(220.0f, 1.5f);
    DataArray& residual = frame.GetResidualSpec().GetMagBuffer();
    residual.Resize(4);
    residual.SetSize(4);
    for (int i = 0; i < 4; ++i)
        residual[i] = 0.125f * static_cast<float>(i);
    return frame;
}

void ExpectSameFrame(const Frame& copy, const Frame& source)
{
    EXPECT_EQ(copy.GetCenterTime(), source.GetCenterTime());
    const SpectralPeakArray& a = copy.GetSpectralPeakArray();
    const SpectralPeakArray& b = source.GetSpectralPeakArray();
    ASSERT_EQ(a.GetFreqBuffer().Size(), b.GetFreqBuffer().Size());
    for (TIndex i = 0; i < b.GetFreqBuffer().Size(); ++i) {
        EXPECT_EQ(a.GetFreqBuffer()[i], b.GetFreqBuffer()[i]);
        EXPECT_EQ(a.GetMagBuffer()[i], b.GetMagBuffer()[i]);
        EXPECT_EQ(a.GetIndexArray()[i], b.GetIndexArray()[i]);
    }
    EXPECT_EQ(copy.GetFundamental().GetnCandidates(), 2);
    EXPECT_EQ(copy.GetFundamental().GetFreq(1), 220.0f);
    EXPECT_EQ(copy.GetResidualSpec().GetMagBuffer()[3], 0.375f);
}
} // namespace

TEST(DynamicType, CopiesInARecordStorageTakeNoHeapUntilChanged)
{
    // A list element copied into a record storage keeps its node, records and arrays there when
    // the storage has room and on the heap when it has none, reads the same either way, and
    // leaves the storage for the heap when it is later re-laid out or grown.
    struct Case
    {
        const char* name;
        std::size_t room;
        bool placed;
    };
    const Case cases[] = {{"room for all", 8192, true}, {"no room", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame source = FrameWithPeaks();
        BufferStorage storage(c.room);
        List<Frame> frames;
        frames.AppendIn(source, storage);
        frames.AppendIn(source, storage);
        ASSERT_EQ(frames.Size(), 2);
        Frame& copy = frames[1];
        ExpectSameFrame(copy, source);
        EXPECT_EQ(copy.IsBlockPlaced(), c.placed);
        EXPECT_EQ(storage.Holds(&copy), c.placed); // the node
        EXPECT_EQ(storage.Holds(copy.GetDataBlock()), c.placed);
        EXPECT_EQ(storage.Holds(copy.GetFundamental().GetDataBlock()), c.placed);
        SpectralPeakArray& peaks = copy.GetSpectralPeakArray();
        EXPECT_EQ(peaks.IsBlockPlaced(), c.placed);
        EXPECT_EQ(storage.Holds(peaks.GetFreqBuffer().GetPtr()), c.placed);
        EXPECT_EQ(peaks.GetFreqBuffer().OwnsBuffer(), !c.placed);
        EXPECT_EQ(storage.Holds(copy.GetFundamental().GetCandidatesErr().GetPtr()), c.placed);
        EXPECT_EQ(storage.Holds(copy.GetResidualSpec().GetMagBuffer().GetPtr()), c.placed);

        // Grown past its copy, an array takes a buffer of its own; a record re-laid out takes a
        // heap block; the source and the other copy keep their values.
        peaks.GetFreqBuffer().Append(440.0f);
        EXPECT_TRUE(peaks.GetFreqBuffer().OwnsBuffer());
        EXPECT_EQ(peaks.GetFreqBuffer()[3], 440.0f);
        EXPECT_EQ(peaks.GetFreqBuffer()[2], 330.0f);
        copy.AddDuration();
        copy.AddIsHarmonic();
        copy.UpdateLayout();
        EXPECT_FALSE(copy.IsBlockPlaced());
        EXPECT_FALSE(storage.Holds(copy.GetDataBlock()));
        EXPECT_EQ(copy.GetCenterTime(), 0.25f);
        EXPECT_EQ(copy.GetSpectralPeakArray().GetFreqBuffer()[3], 440.0f);
        EXPECT_EQ(source.GetSpectralPeakArray().GetFreqBuffer().Size(), 3);
        ExpectSameFrame(frames[0], source);

        // Copies of a stored frame are the heap's own.
        const Frame again(frames[0]);
        EXPECT_FALSE(again.IsBlockPlaced());
        EXPECT_TRUE(again.GetSpectralPeakArray().GetFreqBuffer().OwnsBuffer());
        ExpectSameFrame(again, source);
        frames.RemoveAt(0);
        EXPECT_EQ(frames.Size(), 1);
    }
}
