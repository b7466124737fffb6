/*
 * Checks that ByteWriter and ByteReader round-trip fields in little-endian order, that a short
 * read fails and keeps the reader failed, and that fixed strings are cut to their field.
 */
#include "platform/core/ByteIO.h"

#include <gtest/gtest.h>

TEST(ByteIO, RoundTripsLittleEndianFields) {
    plat::ByteWriter w;
    w.U8(0x12); w.U16(0x3456); w.U32(0x789ABCDEu); w.I32(-2); w.F32(1.5f); w.FixedString("abcdef", 4);
    // 0x3456 is stored as 56 34 and 0x789ABCDE as DE BC 9A 78, low byte first.
    const std::vector<uint8_t> expectHead = {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78};
    ASSERT_GE(w.Size(), expectHead.size());
    EXPECT_TRUE(std::equal(expectHead.begin(), expectHead.end(), w.Data().begin()));

    plat::ByteReader r(w.Data().data(), w.Size());
    EXPECT_EQ(r.U8(), 0x12);
    EXPECT_EQ(r.U16(), 0x3456);
    EXPECT_EQ(r.U32(), 0x789ABCDEu);
    EXPECT_EQ(r.I32(), -2);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.FixedString(4), "abc");   // cut to the field, terminated
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteIO, ShortReadFailsAndStaysFailed) {
    const uint8_t data[3] = {1, 2, 3};
    plat::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.U16(), 0x0201);
    // Only one byte remains, so the four-byte read fails and returns 0.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.U8(), 0);       // even though one byte remains, a failed reader reads nothing more
    EXPECT_EQ(r.FixedString(1), "");
    // Even a zero-byte skip fails once the reader has failed.
    EXPECT_FALSE(r.Skip(0));
}

TEST(ByteIO, FixedStringWithoutTerminatorIsCutAtTheField) {
    const char data[4] = {'w', 'x', 'y', 'z'};
    plat::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.FixedString(4), "wxyz");
}
