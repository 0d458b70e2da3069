// Little- and big-endian access over byte spans, with bounds that are never crossed.
#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

using platform::ByteReader;
using platform::ByteWriter;

// Known byte patterns decode to the same numbers in both orders, for every width and signedness.
TEST(Endian, DecodesKnownPatterns)
{
    // The last byte 0x88 has its top bit set, so signed reads that end on it come out negative.
    const std::array<uint8_t, 8> b{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    EXPECT_TRUE(platform::LoadLE(std::span<const uint8_t>(b), 0, u16));
    EXPECT_EQ(u16, 0x0201);
    EXPECT_TRUE(platform::LoadBE(std::span<const uint8_t>(b), 0, u16));
    EXPECT_EQ(u16, 0x0102);
    EXPECT_TRUE(platform::LoadLE(std::span<const uint8_t>(b), 0, u32));
    EXPECT_EQ(u32, 0x04030201u);
    EXPECT_TRUE(platform::LoadBE(std::span<const uint8_t>(b), 0, u32));
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_TRUE(platform::LoadBE(std::span<const uint8_t>(b), 0, u64));
    EXPECT_EQ(u64, 0x0102030405060788ull);
    // From offset 6, little-endian reads 0x07 then 0x88, giving 0x8807, which as int16 is -30713.
    EXPECT_TRUE(platform::LoadLE(std::span<const uint8_t>(b), 6, i16));
    EXPECT_EQ(i16, static_cast<int16_t>(0x8807));
    // From offset 4, big-endian reads 05 06 07 88; the leading 0x05 keeps the int32 positive.
    EXPECT_TRUE(platform::LoadBE(std::span<const uint8_t>(b), 4, i32));
    EXPECT_EQ(i32, 0x05060788);
}

// Floats travel as their IEEE bits: 1.0f is 3F 80 00 00 big-endian, 00 00 80 3F little-endian.
TEST(Endian, FloatsRoundTripBitExact)
{
    std::array<uint8_t, 8> b{};
    // The big-endian store at 0 and the little-endian store at 4 do not overlap, so both are
    // checked in one array.
    EXPECT_TRUE(platform::StoreBE(std::span<uint8_t>(b), 0, 1.0f));
    EXPECT_TRUE(platform::StoreLE(std::span<uint8_t>(b), 4, 1.0f));
    EXPECT_EQ(b, (std::array<uint8_t, 8>{0x3f, 0x80, 0, 0, 0, 0, 0x80, 0x3f}));

    // The bit patterns are compared, because == treats -0.0f and 0.0f as equal. The list also
    // covers the largest float and the smallest denormal.
    const float values[] = {0.0f,
                            -0.0f,
                            1e-7f,
                            -3.5f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min()};
    for (float v : values) {
        // One buffer is reused: each store overwrites all four bytes before its load.
        std::array<uint8_t, 4> w{};
        float le = 0, be = 0;
        ASSERT_TRUE(platform::StoreLE(std::span<uint8_t>(w), 0, v));
        ASSERT_TRUE(platform::LoadLE(std::span<const uint8_t>(w), 0, le));
        ASSERT_TRUE(platform::StoreBE(std::span<uint8_t>(w), 0, v));
        ASSERT_TRUE(platform::LoadBE(std::span<const uint8_t>(w), 0, be));
        EXPECT_EQ(std::bit_cast<uint32_t>(le), std::bit_cast<uint32_t>(v));
        EXPECT_EQ(std::bit_cast<uint32_t>(be), std::bit_cast<uint32_t>(v));
    }
}

// An access that does not fit (also with an offset near the top of size_t) touches nothing.
TEST(Endian, OutOfBoundsAccessTouchesNothing)
{
    std::array<uint8_t, 6> b{1, 2, 3, 4, 5, 6};
    // Offset 3 leaves only three bytes; 5 to 7 are at or past the end. Near size_t's maximum,
    // offset plus four wraps past zero, and these accesses must still fail.
    const size_t offsets[] = {
        3, 5, 6, 7, std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() - 2};
    for (size_t off : offsets) {
        // A sentinel shows that a failed load leaves its output unwritten.
        uint32_t v = 0xdeadbeef;
        EXPECT_FALSE(platform::LoadLE(std::span<const uint8_t>(b), off, v)) << off;
        EXPECT_FALSE(platform::LoadBE(std::span<const uint8_t>(b), off, v)) << off;
        EXPECT_EQ(v, 0xdeadbeefu);
        EXPECT_FALSE(platform::StoreLE(std::span<uint8_t>(b), off, uint32_t{0})) << off;
        EXPECT_FALSE(platform::StoreBE(std::span<uint8_t>(b), off, uint32_t{0})) << off;
    }
    // No failed store wrote any byte.
    EXPECT_EQ(b, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    uint16_t last = 0;
    // Offset 4 plus two bytes ends exactly at size 6, the last access that fits.
    EXPECT_TRUE(platform::LoadBE(std::span<const uint8_t>(b), 4, last));
    EXPECT_EQ(last, 0x0506);
    uint8_t none = 9;
    // An empty span fails even a one-byte read at offset 0.
    EXPECT_FALSE(platform::LoadLE(std::span<const uint8_t>(), 0, none));
    EXPECT_EQ(none, 9);
}

// A writer and a reader agree on a mixed record; the reader fails at the end and stays failed.
TEST(Endian, CursorsRoundTripAndFailStickily)
{
    // The record takes 4 + 4 + 2 + 4 = 14 bytes, leaving one byte of the 15.
    std::array<uint8_t, 15> buf{};
    ByteWriter w(std::span<uint8_t>{buf});
    EXPECT_TRUE(
        w.WriteBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("CcnK"), 4)));
    // 155652 is 0x00026004, stored as 00 02 60 04.
    EXPECT_TRUE(w.WriteBE(uint32_t{155652}));
    EXPECT_TRUE(w.WriteLE(int16_t{-2}));
    EXPECT_TRUE(w.WriteLE(0.5f));
    EXPECT_EQ(w.Remaining(), 1u);
    // Two bytes do not fit in the one left. The write fails, marks the writer failed and leaves
    // the position at 14 with buf[14] unwritten.
    EXPECT_FALSE(w.WriteLE(uint16_t{0xffff}));
    EXPECT_FALSE(w.Ok());
    EXPECT_EQ(w.Position(), 14u);
    EXPECT_EQ(buf[14], 0);
    // After the failure, a fill that fits still writes its byte.
    EXPECT_TRUE(w.Fill(1, 0x7f));
    EXPECT_EQ(buf[14], 0x7f);

    ByteReader r(buf.data(), buf.size());
    std::array<uint8_t, 4> magic{};
    uint32_t size = 0;
    int16_t s = 0;
    float f = 0;
    EXPECT_TRUE(r.ReadBytes(magic));
    EXPECT_EQ(std::string(magic.begin(), magic.end()), "CcnK");
    EXPECT_TRUE(r.ReadBE(size));
    EXPECT_EQ(size, 155652u);
    EXPECT_TRUE(r.ReadLE(s));
    EXPECT_EQ(s, -2);
    EXPECT_TRUE(r.ReadLE(f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_TRUE(r.Ok());

    uint32_t tooBig = 42;
    // Four bytes do not fit in one: the read fails, leaves the value and keeps the position at 14.
    EXPECT_FALSE(r.ReadLE(tooBig));
    EXPECT_EQ(tooBig, 42u);
    EXPECT_EQ(r.Position(), 14u);
    uint8_t lastByte = 0;
    EXPECT_TRUE(r.ReadLE(lastByte));
    EXPECT_EQ(lastByte, 0x7f);
    EXPECT_FALSE(r.Ok()); // the earlier failure is remembered
    // After the last byte the position is 15, so nothing is left to skip.
    EXPECT_FALSE(r.Skip(1));
    EXPECT_TRUE(r.Seek(0));
    // 16 is past the 15-byte buffer; the failed seek leaves the position at 0 from the seek
    // before.
    EXPECT_FALSE(r.Seek(16));
    EXPECT_EQ(r.Position(), 0u);

    // A null pointer yields an empty reader whatever size is given.
    ByteReader empty(nullptr, 10);
    EXPECT_EQ(empty.Size(), 0u);
}
