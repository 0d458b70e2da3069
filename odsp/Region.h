// Streaming regions and the circular buffer they live in.
//
// A writing region (one per out port) owns a PhantomBuffer; every reading region (one per
// connected in port) reads its own window of it. A window of size elements advances by hop
// after each Do. The buffer's logical length L is a power of two and a mirrored (phantom)
// zone follows it, so every region is one contiguous run of elements.
#pragma once

#include "odsp/Component.h"
#include "odsp/SpectralPeakArray.h"

#include <algorithm>
#include <vector>

namespace ODSP {

// Copies one buffered element; peak arrays also carry their index flag between the zones.
template <class T> inline void CopyElement(T& to, const T& from)
{
    to = from;
}
template <>
inline void CopyElement<SpectralPeakArray>(SpectralPeakArray& to, const SpectralPeakArray& from)
{
    to = from;
    to.SetIndexUpToDate(from.IsIndexUpToDate());
}

// A new element: 0.0 for samples, a freshly constructed record for record types.
template <class T> inline T NewElement()
{
    if constexpr (std::is_arithmetic_v<T>)
        return T(0);
    else
        return T();
}

class Region
{
public:
    Region() = default;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    virtual ~Region() = default;

    TSize GetPos() const { return mPos; }
    void SetPos(TSize pos) { mPos = pos; }
    TSize GetSize() const { return mSize; }
    // Stores the size and reserves buffer room for it.
    void SetSize(TSize size)
    {
        mSize = size;
        SizeChanged();
    }
    TSize GetHop() const { return mHop; }
    void SetHop(TSize hop) { mHop = hop; }
    TIndex GetBeginIndex() const { return mBeginIndex; }
    void SetBeginIndex(TIndex index) { mBeginIndex = index; }

protected:
    virtual void SizeChanged() = 0;

private:
    TSize mPos = 0;
    TSize mSize = 1;
    TSize mHop = 1;
    TIndex mBeginIndex = 0;
};

template <class T> class WritingRegion;

template <class T> class PhantomBuffer
{
public:
    TSize LogicalSize() const { return mLogicalSize; }
    TSize PhysicalLength() const { return static_cast<TSize>(mElements.size()); }
    T& operator[](TIndex i) { return mElements[static_cast<std::size_t>(i)]; }
    const T& operator[](TIndex i) const { return mElements[static_cast<std::size_t>(i)]; }
    T* Data(TIndex i) { return mElements.data() + i; }

    // Makes room for a region of n elements anchored at the given writer: L grows to the
    // smallest power of two >= 2n, new elements are inserted before the writer's beginIndex,
    // and the phantom zone becomes 2n elements. Readers behind the insertion move up.
    void Reserve(TSize n, WritingRegion<T>& anchor);

    // After the writer filled its region: mirrors what lies in a mirrored zone, then advances.
    void Commit(Region& r)
    {
        const TIndex a = r.GetBeginIndex();
        const TIndex e = a + r.GetSize();
        const TIndex L = mLogicalSize;
        const TIndex P = PhysicalLength() - L;
        if (e > L && a < L) {
            for (TIndex i = L; i < e; ++i)
                CopyElement((*this)[i - L], (*this)[i]);
        } else if (e > L && a >= L) {
            for (TIndex i = a; i < e; ++i)
                CopyElement((*this)[i - L], (*this)[i]);
        } else if (e <= L && a < P) {
            const TIndex stop = std::min(P, e);
            for (TIndex i = a; i < stop; ++i)
                CopyElement((*this)[i + L], (*this)[i]);
        }
        Advance(r);
    }

    void Advance(Region& r)
    {
        TIndex b = r.GetBeginIndex() + r.GetHop();
        if (b >= mLogicalSize)
            b -= mLogicalSize;
        r.SetBeginIndex(b);
    }

private:
    std::vector<T> mElements;
    TSize mLogicalSize = 0;
};

template <class T> class ReadingRegion : public Region
{
public:
    ReadingRegion() = default;
    ~ReadingRegion() override;

    void UnlinkProducer()
    {
        mProducer = nullptr;
        mBuffer = nullptr;
    }
    WritingRegion<T>* GetProducer() const { return mProducer; }
    PhantomBuffer<T>* GetBuffer() const { return mBuffer; }
    void Link(WritingRegion<T>* producer, PhantomBuffer<T>* buffer)
    {
        mProducer = producer;
        mBuffer = buffer;
    }
    T& Element(TIndex i) { return (*mBuffer)[GetBeginIndex() + i]; }

protected:
    void SizeChanged() override;

private:
    PhantomBuffer<T>* mBuffer = nullptr;
    WritingRegion<T>* mProducer = nullptr;
};

template <class T> class WritingRegion : public Region
{
public:
    // A fresh region of size 1 reserves a logical size of 2 (physical length 4).
    WritingRegion() { mBuffer.Reserve(GetSize(), *this); }
    ~WritingRegion() override
    {
        for (ReadingRegion<T>* r : mReaders)
            r->UnlinkProducer();
        mReaders.clear();
    }

    const std::vector<ReadingRegion<T>*>& Readers() const { return mReaders; }
    PhantomBuffer<T>& Buffer() { return mBuffer; }
    const PhantomBuffer<T>& Buffer() const { return mBuffer; }
    T& Element(TIndex i) { return mBuffer[GetBeginIndex() + i]; }

    // The reader starts at this writer's position; it cannot consume until size elements
    // more are produced.
    void LinkReader(ReadingRegion<T>& r)
    {
        mReaders.push_back(&r);
        r.Link(this, &mBuffer);
        r.SetPos(GetPos());
        r.SetBeginIndex(GetBeginIndex());
        mBuffer.Reserve(r.GetSize(), *this);
    }

    // Removes every occurrence, then unlinks the reader.
    void RemoveReader(ReadingRegion<T>& r)
    {
        mReaders.erase(std::remove(mReaders.begin(), mReaders.end(), &r), mReaders.end());
        r.UnlinkProducer();
    }

    // Writing the region must not put this writer more than L ahead of the slowest reader.
    bool CanWrite() const
    {
        TSize m = GetPos();
        for (const ReadingRegion<T>* r : mReaders)
            m = std::min(m, r->GetPos());
        return GetSize() + GetPos() - m <= mBuffer.LogicalSize();
    }

    // Element i of the most recently produced region.
    T* GetLastWrittenData(TIndex i)
    {
        mLastWritten.Link(this, &mBuffer);
        mLastWritten.SetHop(GetHop());
        mLastWritten.SetPos(GetPos());
        mLastWritten.SetBeginIndex(GetBeginIndex());
        mLastWritten.SetSize(GetSize());
        mLastWritten.SetPos(GetPos() - GetHop());
        TIndex b = GetBeginIndex() - GetHop();
        if (b < 0)
            b += mBuffer.LogicalSize();
        mLastWritten.SetBeginIndex(b);
        return &mBuffer[b + i];
    }

    void ShiftReaderIndices(TSize difference)
    {
        for (ReadingRegion<T>* q : mReaders)
            if (q->GetBeginIndex() > GetBeginIndex() ||
                (q->GetBeginIndex() == GetBeginIndex() && q->GetPos() < GetPos()))
                q->SetBeginIndex(q->GetBeginIndex() + difference);
    }

protected:
    void SizeChanged() override { mBuffer.Reserve(GetSize(), *this); }

private:
    std::vector<ReadingRegion<T>*> mReaders;
    PhantomBuffer<T> mBuffer;
    ReadingRegion<T> mLastWritten;
};

template <class T> ReadingRegion<T>::~ReadingRegion()
{
    if (mProducer)
        mProducer->RemoveReader(*this);
}

template <class T> void ReadingRegion<T>::SizeChanged()
{
    if (mBuffer && mProducer)
        mBuffer->Reserve(GetSize(), *mProducer);
}

template <class T> void PhantomBuffer<T>::Reserve(TSize n, WritingRegion<T>& anchor)
{
    if (mLogicalSize >= 2 * n)
        return;
    TSize newL = 1;
    while (newL < 2 * n)
        newL *= 2;
    const TSize oldL = mLogicalSize;
    if (newL > oldL) {
        const TSize oldLength = PhysicalLength();
        const TIndex b = std::clamp<TIndex>(anchor.GetBeginIndex(), 0, oldLength);
        const TSize inserted = newL - oldL;
        const TSize appended = std::max<TSize>(oldL + 2 * n - oldLength, 0);
        // Built afresh so that records are copied element by element (with their flags).
        std::vector<T> grown(static_cast<std::size_t>(oldLength + inserted + appended),
                             NewElement<T>());
        for (TIndex i = 0; i < b; ++i)
            CopyElement(grown[static_cast<std::size_t>(i)], mElements[static_cast<std::size_t>(i)]);
        for (TIndex i = b; i < oldLength; ++i)
            CopyElement(grown[static_cast<std::size_t>(i + inserted)],
                        mElements[static_cast<std::size_t>(i)]);
        mElements.swap(grown);
        mLogicalSize = newL;
    }
    anchor.ShiftReaderIndices(newL - oldL);
}

} // namespace ODSP
