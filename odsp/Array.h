// Growable array of plain values that owns its buffer or views a buffer owned elsewhere.
#pragma once

#include "odsp/Component.h"
#include "odsp/Complex.h"
#include "odsp/Point.h"
#include "odsp/Polar.h"
#include "odsp/RecordStorage.h"
#include "odsp/StoredForm.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace ODSP {

// A negative step marks a view: the buffer is not owned and never freed by the array. Views are
// made by their owners (the ports) and are not grown; a view that is resized or appended to
// takes ownership of the new buffer it allocates (the foreign one is never freed).
template <class T> class Array : public Component
{
public:
    Array() = default;
    // A view onto size elements of a foreign buffer.
    Array(T* buffer, TSize size) : mItems(buffer), mCapacity(size), mSize(size), mStep(-1) { }
    // An owning copy of the other's elements (a copied view owns its copy). The buffer is
    // filled by the copy alone: a frame's spectra are copied at every analysis step, and
    // clearing their buffers first cost as much as the copy itself.
    Array(const Array& other) { OwnCopyOf(other); }
    // A view onto a copy of the other's elements in the storage (an owning copy when the
    // storage has no room); nothing is taken for an empty array.
    Array(const Array& other, RecordStorage& storage)
    {
        // A view never destroys its elements: only those that need no destruction go there.
        const auto bytes = static_cast<std::size_t>(other.mSize) * sizeof(T);
        T* piece = std::is_trivially_destructible_v<T> && other.mSize > 0
                       ? static_cast<T*>(storage.Take(bytes))
                       : nullptr;
        if (piece != nullptr) {
            std::uninitialized_copy(other.mItems, other.mItems + other.mSize, piece);
            mItems = piece;
            mCapacity = other.mSize;
            mSize = other.mSize;
            mStep = -1;
            return;
        }
        OwnCopyOf(other);
    }
    ~Array() override
    {
        if (OwnsBuffer())
            delete[] mItems;
        mItems = nullptr;
        mCapacity = 0;
        mSize = 0;
    }

    Array& operator=(const Array& source)
    {
        if (this == &source)
            return *this;
        if (OwnsBuffer()) {
            if (source.mSize != mSize)
                Resize(source.mSize);
            mStep = source.mStep < 0 ? 1 : source.mStep;
        }
        const TSize common = std::min(mSize, source.mSize);
        CopyRange(0, common, source.mItems);
        CopyConstructRange(common, source.mSize, source.mItems);
        mSize = source.mSize;
        return *this;
    }

    // Exchanges the buffers, sizes and steps of the two arrays (views stay views), so that a
    // large buffer changes hands without a copy.
    void Swap(Array& other) noexcept
    {
        std::swap(mItems, other.mItems);
        std::swap(mCapacity, other.mCapacity);
        std::swap(mSize, other.mSize);
        std::swap(mStep, other.mStep);
    }

    // Makes this array a view onto size elements of a foreign buffer.
    void SetView(T* buffer, TSize size)
    {
        if (OwnsBuffer())
            delete[] mItems;
        mItems = buffer;
        mCapacity = size;
        mSize = size;
        mStep = -1;
    }

    void Resize(TSize n)
    {
        if (n <= 0) {
            if (OwnsBuffer())
                delete[] mItems;
            mItems = nullptr;
            n = 0;
        } else if (n != mCapacity) {
            Reallocate(n);
        }
        mCapacity = n;
        mSize = std::min(mSize, n);
    }

    void Reallocate(TSize n)
    {
        if (n == mCapacity)
            return;
        T* fresh = new T[n]();
        const TSize keep = std::min(mSize, n);
        for (TSize i = 0; i < keep; ++i)
            fresh[i] = mItems[i];
        if (OwnsBuffer())
            delete[] mItems;
        else
            mStep = 1;
        mItems = fresh;
    }

    // n must not exceed the capacity. An owning array zeroes the elements it brings into use.
    void SetSize(TSize n)
    {
        if (OwnsBuffer())
            for (TSize i = mSize; i < n; ++i)
                mItems[i] = T();
        mSize = n;
    }

    void Append(const T& value)
    {
        if (mSize >= mCapacity) {
            const T copy = value; // the value may live in this array's buffer
            Resize(mCapacity + (mStep > 0 ? mStep : 1));
            mItems[mSize++] = copy;
            return;
        }
        mItems[mSize++] = value;
    }

    void CopyRange(TSize a, TSize b, const T* source)
    {
        for (TSize i = a; i < b; ++i)
            mItems[i] = source[i];
    }
    void CopyConstructRange(TSize a, TSize b, const T* source) { CopyRange(a, b, source); }

    T& operator[](TSize i) { return mItems[i]; }
    const T& operator[](TSize i) const { return mItems[i]; }
    TSize Size() const { return mSize; }
    TSize GetSize() const { return mSize; }
    TSize AllocatedSize() const { return mCapacity; }
    TSize GetCapacity() const { return mCapacity; }
    TSize GetStep() const { return mStep; }
    void SetStep(TSize step) { mStep = step; }
    bool OwnsBuffer() const { return mStep >= 0; }
    T* GetPtr() { return mItems; }
    const T* GetPtr() const { return mItems; }

    void WriteTo(Storage& storage) const override
    {
        StoredForm::WriteArray(storage, mItems, mSize);
    }
    void ReadFrom(Storage& storage) override { StoredForm::ReadArray(storage, *this); }
    const char* GetClassName() const override { return nullptr; }

private:
    // Fills an empty array with an owning copy of the other's elements.
    void OwnCopyOf(const Array& other)
    {
        mStep = other.mStep < 0 ? 1 : other.mStep;
        if (other.mSize > 0) {
            mItems = new T[other.mSize];
            mCapacity = other.mSize;
            CopyConstructRange(0, other.mSize, other.mItems);
            mSize = other.mSize;
        }
    }

    T* mItems = nullptr;
    TSize mCapacity = 0;
    TSize mSize = 0;
    TSize mStep = 1;
};

using DataArray = Array<TData>;

// Array of indices under its own class name; no other difference.
class IndexArray : public Array<TIndex>
{
public:
    using Array<TIndex>::Array;
    IndexArray() = default;
    IndexArray(const IndexArray&) = default;
    IndexArray& operator=(const IndexArray&) = default;
};

} // namespace ODSP
