// Bounds-checked little- and big-endian reading and writing over byte spans.
//
// Stored formats mix byte orders (.fxp/.fxb headers are big-endian, the chunks inside them and
// most other files little-endian), so every access says its order and never depends on the
// host's. Every access checks its bounds: an access that does not fit reads or writes nothing
// and reports false. Header-only, allocation-free, usable on any thread.
//
//   uint32_t magic;
//   if (!platform::LoadBE(bytes, 0, magic)) ...              // random access by offset
//   platform::ByteReader in(bytes);                           // sequential, sticky failure
//   uint16_t w = 0; in.ReadLE(w); in.ReadBE(magic);
//   if (!in.Ok()) ...                                         // any read past the end so far
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace platform {

template <class T>
concept EndianValue = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> &&
                      (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

namespace detail {

template <class T>
using UnsignedOf =
    std::conditional_t<sizeof(T) == 1, uint8_t,
                       std::conditional_t<sizeof(T) == 2, uint16_t,
                                          std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

inline bool Fits(size_t size, size_t offset, size_t count)
{
    return offset <= size && count <= size - offset;
}

template <class T, bool Little> T Decode(const uint8_t* p)
{
    using U = UnsignedOf<T>;
    U u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        const size_t shift = Little ? i : sizeof(T) - 1 - i;
        u |= static_cast<U>(static_cast<U>(p[i]) << (8 * shift));
    }
    return std::bit_cast<T>(u);
}

template <class T, bool Little> void Encode(uint8_t* p, T value)
{
    using U = UnsignedOf<T>;
    const U u = std::bit_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        const size_t shift = Little ? i : sizeof(T) - 1 - i;
        p[i] = static_cast<uint8_t>(u >> (8 * shift));
    }
}

template <class T, bool Little> bool Load(std::span<const uint8_t> bytes, size_t offset, T& out)
{
    if (!Fits(bytes.size(), offset, sizeof(T)))
        return false;
    out = Decode<T, Little>(bytes.data() + offset);
    return true;
}

template <class T, bool Little> bool Store(std::span<uint8_t> bytes, size_t offset, T value)
{
    if (!Fits(bytes.size(), offset, sizeof(T)))
        return false;
    Encode<T, Little>(bytes.data() + offset, value);
    return true;
}

// The position and the sticky failure of a cursor over bytes (const for reading).
template <class Byte> class ByteCursor
{
public:
    size_t Position() const { return mPos; }
    size_t Size() const { return mBytes.size(); }
    size_t Remaining() const { return mBytes.size() - mPos; }
    bool Ok() const { return mOk; }

protected:
    explicit ByteCursor(std::span<Byte> bytes) : mBytes(bytes) { }

    bool Fits(size_t count) const { return detail::Fits(mBytes.size(), mPos, count); }
    // Moves on by count when the access fitted; marks the cursor failed when it did not.
    bool Take(bool fits, size_t count)
    {
        if (fits)
            mPos += count;
        else
            mOk = false;
        return fits;
    }

    std::span<Byte> mBytes;
    size_t mPos = 0;
    bool mOk = true;
};

} // namespace detail

// Random access at a byte offset. False (out unchanged, nothing written) when it does not fit.
template <EndianValue T> bool LoadLE(std::span<const uint8_t> bytes, size_t offset, T& out)
{
    return detail::Load<T, true>(bytes, offset, out);
}

// out.size() values stored one after another from a byte offset. False (out unchanged) when
// they do not all fit. On a little-endian host this is one copy, so large tables read fast.
template <EndianValue T>
bool LoadLEArray(std::span<const uint8_t> bytes, size_t offset, std::span<T> out)
{
    if (out.size() > SIZE_MAX / sizeof(T) ||
        !detail::Fits(bytes.size(), offset, out.size() * sizeof(T)))
        return false;
    if constexpr (std::endian::native == std::endian::little) {
        if (!out.empty())
            std::memcpy(out.data(), bytes.data() + offset, out.size() * sizeof(T));
    } else {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = detail::Decode<T, true>(bytes.data() + offset + i * sizeof(T));
    }
    return true;
}

template <EndianValue T> bool LoadBE(std::span<const uint8_t> bytes, size_t offset, T& out)
{
    return detail::Load<T, false>(bytes, offset, out);
}

template <EndianValue T> bool StoreLE(std::span<uint8_t> bytes, size_t offset, T value)
{
    return detail::Store<T, true>(bytes, offset, value);
}

// The values one after another from a byte offset. False (nothing written) when they do not
// all fit.
template <EndianValue T>
bool StoreLEArray(std::span<uint8_t> bytes, size_t offset, std::span<const T> values)
{
    if (values.size() > SIZE_MAX / sizeof(T) ||
        !detail::Fits(bytes.size(), offset, values.size() * sizeof(T)))
        return false;
    if constexpr (std::endian::native == std::endian::little) {
        if (!values.empty())
            std::memcpy(bytes.data() + offset, values.data(), values.size() * sizeof(T));
    } else {
        for (size_t i = 0; i < values.size(); ++i)
            detail::Encode<T, true>(bytes.data() + offset + i * sizeof(T), values[i]);
    }
    return true;
}

template <EndianValue T> bool StoreBE(std::span<uint8_t> bytes, size_t offset, T value)
{
    return detail::Store<T, false>(bytes, offset, value);
}

// A read cursor. A read that does not fit reads nothing, leaves its output unchanged, keeps the
// position, returns false and marks the reader failed (Ok() stays false from then on).
class ByteReader : public detail::ByteCursor<const uint8_t>
{
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteCursor(bytes) { }
    ByteReader(const void* data, size_t size)
        : ByteCursor({static_cast<const uint8_t*>(data), data ? size : 0})
    { }

    template <EndianValue T> bool ReadLE(T& out)
    {
        return Take(LoadLE(mBytes, mPos, out), sizeof(T));
    }
    template <EndianValue T> bool ReadBE(T& out)
    {
        return Take(LoadBE(mBytes, mPos, out), sizeof(T));
    }

    // Copies out.size() bytes as they are.
    bool ReadBytes(std::span<uint8_t> out)
    {
        const bool fits = Fits(out.size());
        if (fits && !out.empty())
            std::memcpy(out.data(), mBytes.data() + mPos, out.size());
        return Take(fits, out.size());
    }

    bool Skip(size_t count) { return Take(Fits(count), count); }

    // Moves to an absolute position (at most the size); false and failed beyond it.
    bool Seek(size_t position)
    {
        if (position > mBytes.size())
            return Take(false, 0);
        mPos = position;
        return true;
    }
};

// A write cursor over a fixed buffer; the same failure rules as ByteReader.
class ByteWriter : public detail::ByteCursor<uint8_t>
{
public:
    explicit ByteWriter(std::span<uint8_t> bytes) : ByteCursor(bytes) { }
    ByteWriter(void* data, size_t size) : ByteCursor({static_cast<uint8_t*>(data), data ? size : 0})
    { }

    template <EndianValue T> bool WriteLE(T value)
    {
        return Take(StoreLE(mBytes, mPos, value), sizeof(T));
    }
    template <EndianValue T> bool WriteBE(T value)
    {
        return Take(StoreBE(mBytes, mPos, value), sizeof(T));
    }

    bool WriteBytes(std::span<const uint8_t> in)
    {
        const bool fits = Fits(in.size());
        if (fits && !in.empty())
            std::memcpy(mBytes.data() + mPos, in.data(), in.size());
        return Take(fits, in.size());
    }

    // Writes count copies of value (zeros by default).
    bool Fill(size_t count, uint8_t value = 0)
    {
        const bool fits = Fits(count);
        if (fits && count)
            std::memset(mBytes.data() + mPos, value, count);
        return Take(fits, count);
    }
};

} // namespace platform
