// Base of every data and configuration record: named, typed attributes that may each be
// present or absent at run time, packed into one heap data block.
//
// Callers mark attributes with Add<Attr>/Remove<Attr> (or AddAttribute/RemoveAttribute) and
// then call UpdateLayout once; records are read, copied and stored only with no marks pending.
// Copies share the slot table until one of them marks something (copy-on-write). Records are
// built and used on one thread; the per-class attribute tables are filled on first use.
//
// Offsets are aligned to each attribute type's alignment and sizes are this build's sizeof, so
// every value sits at a properly aligned address; for attributes that share one alignment the
// offsets are plain running sums of the sizes.
#pragma once

#include "odsp/Component.h"
#include "odsp/RecordStorage.h"
#include "odsp/StoredForm.h"
#include "platform/Assert.h"

#include <cstdint>
#include <new>
#include <type_traits>

namespace ODSP {

// Index tag that chains the generated per-attribute members in attribute order.
template <int I> struct AttrIndex
{ };

class DynamicType : public Component
{
public:
    using ConstructFn = void (*)(void* place);
    using CopyConstructFn = void (*)(void* place, const void* source);
    using DestroyFn = void (*)(void* place);
    using PlacedCopyFn = void (*)(void* place, const void* source, RecordStorage& storage);

    enum : unsigned
    {
        kComponentFlag = 1u << 0,
        kDynamicTypeFlag = 1u << 2,
        kPointerFlag = 1u << 3
    };
    enum : unsigned char
    {
        kAddMark = 1u << 0,
        kRemoveMark = 1u << 1
    };

    struct AttributeInfo
    {
        char name[120];
        char typeName[120];
        TSize size;
        TSize align;
        TSize offset; // canonical offset in the full layout; -1 until laid out
        ConstructFn construct;
        CopyConstructFn copyConstruct;
        DestroyFn destroy;
        // A copy that takes what it holds from a record storage; null: copyConstruct.
        PlacedCopyFn placedCopy;
        unsigned flags;
    };

    struct AttributeSlot
    {
        TSize offset; // in the data block; -1 when absent
        unsigned char flags;
    };

    explicit DynamicType(unsigned attributeCount);
    DynamicType(const DynamicType& source, bool shareData = false, bool deep = true);
    // A deep copy whose data block and the values it holds (records and arrays, as deep as
    // they go) are taken from the storage; what the storage cannot hold goes on the heap. The
    // copy frees none of the storage's pieces: the storage must outlive it.
    DynamicType(const DynamicType& source, RecordStorage& storage);
    DynamicType& operator=(const DynamicType& source)
    {
        DeepCopyFrom(source);
        return *this;
    }
    ~DynamicType() override;

    Component* ShallowCopy() const override { return Clone(false, false); }
    Component* DeepCopy() const override { return Clone(false, true); }
    void WriteTo(Storage& storage) const override { WriteAttributes(storage); }
    void ReadFrom(Storage& storage) override { ReadAttributes(storage); }
    const char* GetClassName() const override { return nullptr; }

    // Fills the class's attribute table; the base only lays out (full size 0).
    virtual void RegisterAttributes() { LayOut(); }
    virtual void RegisterAttribute(unsigned index, const char* name, TSize size, TSize align,
                                   const char* typeName, bool isPointer, ConstructFn construct,
                                   CopyConstructFn copyConstruct, DestroyFn destroy);
    virtual DynamicType* Clone(bool shareData = false, bool deep = true) const = 0;
    // Every present attribute as an element named after it, in attribute order.
    virtual void WriteAttributes(Storage&) const { }
    // Leaves the record holding exactly the attributes whose elements the storage supplied.
    virtual bool ReadAttributes(Storage&) { return UpdateLayout(); }

    // Adding a present attribute, or removing an absent one, leaves the record as it is.
    void AddAttribute(unsigned index, TSize size);
    void RemoveAttribute(unsigned index);
    void AddAllAttributes();
    // Applies the pending marks; false when nothing was pending.
    bool UpdateLayout();

    void DeepCopyFrom(const DynamicType& source);
    void CopyFrom(const DynamicType& source);
    // Uses the source's block without owning it; the sharer must not outlive that block.
    void ShareFrom(const DynamicType& source);
    void DestroyAttributes();

    // Introspection.
    unsigned GetNAttributes() const { return mAttributeCount; }
    const AttributeInfo& GetAttributeInfo(unsigned index) const { return mAttributeTable[index]; }
    // Inline: the analysis reads attributes element by element in its inner loops.
    bool IsAttributePresent(unsigned index) const
    {
        return mData && mSlots[index].offset != -1 &&
               (mSlots[index].flags & (kAddMark | kRemoveMark)) == 0;
    }
    bool IsAttributeInstantiated(unsigned index) const { return mSlots[index].offset != -1; }
    TSize GetAttributeOffset(unsigned index) const { return mSlots[index].offset; }
    unsigned char GetAttributeMarks(unsigned index) const { return mSlots[index].flags; }
    unsigned char GetSummaryMarks() const { return mSlots[mAttributeCount].flags; }
    TSize GetShareCount() const { return mSlots[mAttributeCount].offset; }
    const AttributeSlot* GetSlotTable() const { return mSlots; }
    TSize GetPresentCount() const { return mPresentCount; }
    TSize GetDataSize() const { return mDataSize; }
    TSize GetFullSize() const { return mFullSize; }
    TSize GetAllocatedSize() const { return mAllocatedSize; }
    bool HasDataBlock() const { return mData != nullptr; }
    bool OwnsData() const { return mOwnsData; }
    // Whether the data block was taken from a record storage (and is never freed by the record).
    bool IsBlockPlaced() const { return mBlockPlaced; }
    const void* GetDataBlock() const { return mData; }
    // The value of a present attribute (asserted).
    void* AttributeData(unsigned index) const
    {
        TS_ASSERT(index < mAttributeCount && mData && mSlots[index].offset != -1);
        return static_cast<char*>(mData) + mSlots[index].offset;
    }

protected:
    void SetAttributeTable(AttributeInfo* table) { mAttributeTable = table; }
    void SetAttributeFlags(unsigned index, unsigned flags)
    {
        mAttributeTable[index].flags |= flags;
    }
    void SetAttributePlacedCopy(unsigned index, PlacedCopyFn placedCopy)
    {
        mAttributeTable[index].placedCopy = placedCopy;
    }
    // Canonical offsets and full size from the registered sizes.
    void LayOut();
    // Full size of an already laid-out class.
    void TakeFullSize();
    void SetPreallocateAllAttributes(bool on) { mPreallocateAll = on; }

private:
    void MakeSlotTablePrivate();
    void ReleaseSlotTable();
    void RecomputeSummary(unsigned char mark);
    // Sets an add or remove mark where it applies, counting the attribute in (step 1) or out
    // (step -1); a pending opposite mark is cleared instead, and a pending same mark stays.
    void SetMark(unsigned index, unsigned char mark, bool applies, TSize step, TSize size);
    TSize PackedSizeInIndexOrder() const;
    TSize PackedSizeCompacted() const;
    bool PresentAtCanonicalOffsets() const;
    // Takes the source's attribute table, sizes and slot table (counting one more sharer).
    void ShareLayout(const DynamicType& source);
    // Into a fresh block from the storage (the heap when it is null or has no room).
    void CopyValuesFrom(const DynamicType& source, bool deep, RecordStorage* storage = nullptr);
    // Frees the data block unless it was taken from a record storage.
    void FreeData();
    void* Block(TSize offset) const { return static_cast<char*>(mData) + offset; }
    void MoveValue(unsigned index, void* to, void* from);
    // Destroys a present attribute's value and marks it absent.
    void DestroyValue(unsigned index);
    // Carries out an add mark (constructing the value at its canonical offset in the block)
    // or a remove mark; false when the attribute has neither to carry out. Leaves the marks.
    bool ApplyMark(unsigned index, void* block);
    // Frees the old block and takes the fresh one; clears the summary marks.
    void AdoptBlock(void* fresh, TSize size);

    void TakeOwnData();
    // Packs the kept attributes in index order into a fresh block, moving their values out of
    // the old block when the record owns it (and destroying the removed ones) or copying them
    // out of a shared block; constructs the added ones.
    void ReallocateCompact(bool valuesOwned);
    void ReallocateFull();
    void ApplyInPlace();
    void CompactLayout();

    TSize mPresentCount = 0;
    void* mData = nullptr;
    AttributeSlot* mSlots = nullptr;
    AttributeInfo* mAttributeTable = nullptr;
    TSize mDataSize = 0;
    bool mOwnsData = true;
    bool mBlockPlaced = false;
    unsigned mAttributeCount = 0;
    TSize mFullSize = 0;
    TSize mAllocatedSize = 0;
    bool mPreallocateAll = false;
};

// How a value of type T lives in a data block.
template <class T> struct AttributeTraits
{
    static constexpr unsigned kFlags =
        (std::is_base_of_v<Component, T> ? DynamicType::kComponentFlag : 0u) |
        (std::is_base_of_v<DynamicType, T> ? DynamicType::kDynamicTypeFlag : 0u);
    static void Construct(void* p)
    {
        if constexpr (std::is_arithmetic_v<T>)
            new (p) T(0);
        else
            new (p) T();
    }
    static void CopyConstruct(void* p, const void* s) { new (p) T(*static_cast<const T*>(s)); }
    // Records and arrays copy into the storage; other values are copied as they are.
    static void PlacedCopy(void* p, const void* s, RecordStorage& storage)
    {
        if constexpr (std::is_constructible_v<T, const T&, RecordStorage&>)
            new (p) T(*static_cast<const T*>(s), storage);
        else
            new (p) T(*static_cast<const T*>(s));
    }
    static void Destroy(void* p) { static_cast<T*>(p)->~T(); }
    static void Set(void* p, const T& value)
    {
        if constexpr (std::is_base_of_v<Component, T>) {
            if (static_cast<const void*>(&value) == p)
                return;
            const T copy(value);
            Destroy(p);
            new (p) T(copy);
        } else {
            *static_cast<T*>(p) = value;
        }
    }
};

// Marks the attribute for adding when it should be present, for removing when not; add and
// remove are the record's generated Add<Attr> and Remove<Attr>.
template <class Record>
void AddOrRemove(Record& record, bool present, void (Record::*add)(), void (Record::*remove)())
{
    (record.*(present ? add : remove))();
}

namespace StoredForm {

template <class T>
void ReadAttribute(Storage& storage, const char* name, const char*, DynamicType& record,
                   unsigned index)
{
    if constexpr (std::is_base_of_v<Component, T> || kHasTextForm<T>) {
        T temporary{};
        bool loaded;
        if constexpr (std::is_base_of_v<Component, T>) {
            XMLComponentAdapter item(temporary, name, true);
            loaded = storage.Load(item);
        } else {
            XMLAdapter<T> item(temporary, name, true);
            loaded = storage.Load(item);
        }
        if (!loaded) {
            record.RemoveAttribute(index);
            return;
        }
        AttributeTraits<T>::Set(record.AttributeData(index), temporary);
    }
    // Values without a stored form stay as they are.
}

} // namespace StoredForm
} // namespace ODSP

// The members every record class declares: table, construction, copies, registration chain.
// The class supplies `void InitDefaults();`.
#define ODSP_DYNAMIC_TYPE_COMMON(Class, N, Base)                                                   \
public:                                                                                            \
    [[maybe_unused]] static constexpr unsigned kAttributeCount = N;                                \
    inline static ::ODSP::DynamicType::AttributeInfo sAttributeTable[(N) > 0 ? (N) : 1] = {};      \
    inline static bool sRegistered = false;                                                        \
    Class() : Base(N)                                                                              \
    {                                                                                              \
        MandatoryInit();                                                                           \
    }                                                                                              \
    ~Class() override = default;                                                                   \
    const char* GetClassName() const override                                                      \
    {                                                                                              \
        return #Class;                                                                             \
    }                                                                                              \
    void RegisterAttributes() override                                                             \
    {                                                                                              \
        RegisterStep(::ODSP::AttrIndex<0>{});                                                      \
        LayOut();                                                                                  \
    }                                                                                              \
    void WriteAttributes(::ODSP::Storage& storage) const override                                  \
    {                                                                                              \
        WriteStep(storage, ::ODSP::AttrIndex<0>{});                                                \
    }                                                                                              \
    bool ReadAttributes(::ODSP::Storage& storage) override                                         \
    {                                                                                              \
        AddAllAttributes();                                                                        \
        UpdateLayout();                                                                            \
        ReadStep(storage, ::ODSP::AttrIndex<0>{});                                                 \
        return UpdateLayout();                                                                     \
    }                                                                                              \
                                                                                                   \
protected:                                                                                         \
    void InitDefaults();                                                                           \
                                                                                                   \
private:                                                                                           \
    void MandatoryInit()                                                                           \
    {                                                                                              \
        SetAttributeTable(sAttributeTable);                                                        \
        if (!sRegistered) {                                                                        \
            sRegistered = true;                                                                    \
            RegisterAttributes();                                                                  \
        } else {                                                                                   \
            TakeFullSize();                                                                        \
        }                                                                                          \
        InitDefaults();                                                                            \
    }                                                                                              \
    void RegisterStep(::ODSP::AttrIndex<N>) { }                                                    \
    void WriteStep(::ODSP::Storage&, ::ODSP::AttrIndex<N>) const { }                               \
    void ReadStep(::ODSP::Storage&, ::ODSP::AttrIndex<N>) { }                                      \
                                                                                                   \
public:

// A record class whose copies are plain attribute copies.
#define ODSP_DYNAMIC_TYPE(Class, N, Base)                                                          \
    ODSP_DYNAMIC_TYPE_COMMON(Class, N, Base)                                                       \
    Class(const Class& source, bool shareData = false, bool deep = true)                           \
        : Base(source, shareData, deep)                                                            \
    { }                                                                                            \
    Class(const Class& source, ::ODSP::RecordStorage& storage) : Base(source, storage) { }         \
    Class& operator=(const Class& source)                                                          \
    {                                                                                              \
        DeepCopyFrom(source);                                                                      \
        return *this;                                                                              \
    }                                                                                              \
    Class* Clone(bool shareData = false, bool deep = true) const override                          \
    {                                                                                              \
        return new Class(*this, shareData, deep);                                                  \
    }

// Attribute I of type Type named Name, with its generated members.
#define ODSP_DYN_ATTRIBUTE(I, Type, Name)                                                          \
public:                                                                                            \
    void Add##Name()                                                                               \
    {                                                                                              \
        AddAttribute(I, sAttributeTable[I].size);                                                  \
    }                                                                                              \
    void Remove##Name()                                                                            \
    {                                                                                              \
        RemoveAttribute(I);                                                                        \
    }                                                                                              \
    bool Has##Name() const                                                                         \
    {                                                                                              \
        return IsAttributePresent(I);                                                              \
    }                                                                                              \
    Type& Get##Name()                                                                              \
    {                                                                                              \
        return *static_cast<Type*>(AttributeData(I));                                              \
    }                                                                                              \
    const Type& Get##Name() const                                                                  \
    {                                                                                              \
        return *static_cast<const Type*>(AttributeData(I));                                        \
    }                                                                                              \
    void Set##Name(const Type& value)                                                              \
    {                                                                                              \
        ::ODSP::AttributeTraits<Type>::Set(AttributeData(I), value);                               \
    }                                                                                              \
    void Register##Name()                                                                          \
    {                                                                                              \
        using Traits = ::ODSP::AttributeTraits<Type>;                                              \
        RegisterAttribute(I, #Name, sizeof(Type), alignof(Type), #Type, false, &Traits::Construct, \
                          &Traits::CopyConstruct, &Traits::Destroy);                               \
        SetAttributeFlags(I, Traits::kFlags);                                                      \
        SetAttributePlacedCopy(I, &Traits::PlacedCopy);                                            \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    void RegisterStep(::ODSP::AttrIndex<I>)                                                        \
    {                                                                                              \
        Register##Name();                                                                          \
        RegisterStep(::ODSP::AttrIndex<(I) + 1>{});                                                \
    }                                                                                              \
    void WriteStep(::ODSP::Storage& storage, ::ODSP::AttrIndex<I>) const                           \
    {                                                                                              \
        if (Has##Name())                                                                           \
            ::ODSP::StoredForm::WriteAttribute(storage, #Name, #Type, Get##Name());                \
        WriteStep(storage, ::ODSP::AttrIndex<(I) + 1>{});                                          \
    }                                                                                              \
    void ReadStep(::ODSP::Storage& storage, ::ODSP::AttrIndex<I>)                                  \
    {                                                                                              \
        ::ODSP::StoredForm::ReadAttribute<Type>(storage, #Name, #Type, *this, I);                  \
        ReadStep(storage, ::ODSP::AttrIndex<(I) + 1>{});                                           \
    }                                                                                              \
                                                                                                   \
public:
