/*
 * Checks the MD5 routines against known reference digests. It also checks that feeding the data in
 * pieces, passing zero or negative lengths, and overflowing the low word of the bit count all give
 * what one straight feed would. Digests are compared as lowercase hex strings.
 */
#include "diag/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Two lowercase hex digits per byte, first byte first, giving 32 characters.
std::string Hex(const uint8_t digest[16]) {
    std::string out;
    char two[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        out += two;
    }
    return out;
}

std::string DigestInPieces(const std::string& text, size_t piece) {
    Md5Context context;
    Md5Init(&context);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    // The last piece is shorter when the text length is not a multiple of piece.
    for (size_t pos = 0; pos < text.size(); pos += piece) {
        const size_t n = std::min(piece, text.size() - pos);
        Md5Update(&context, data + pos, static_cast<int32_t>(n));
    }
    uint8_t digest[16];
    Md5Final(&context, digest);
    return Hex(digest);
}

// One piece holding the whole text. An empty text gets a piece of 1, so the loop step is never
// zero.
std::string Digest(const std::string& text) { return DigestInPieces(text, text.empty() ? 1 : text.size()); }

} // namespace

TEST(Md5, GivesTheReferenceDigests) {
    struct Case { const char* text; const char* digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Digest(c.text), c.digest);
    }
}

TEST(Md5, PiecesGiveTheSameDigestAsOneFeed) {
    std::string text;
    // 1000 bytes of varied values, wrapping within char, so the pieces cross 64-byte block edges
    // at many offsets.
    for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 7 + i / 13);
    const std::string whole = Digest(text);
    // Pieces of 63, 64 and 65 bytes sit just below, at and just above the 64-byte MD5 block.
    for (size_t piece : {1u, 63u, 64u, 65u}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(DigestInPieces(text, piece), whole);
    }
}

TEST(Md5, NothingIsFedForLengthsOfZeroOrLess) {
    Md5Context context;
    Md5Init(&context);
    const uint8_t byte = 'a';
    Md5Update(&context, &byte, 0);
    Md5Update(&context, &byte, -1);
    uint8_t digest[16];
    Md5Final(&context, digest);
    // This is the digest of empty input, so neither call fed anything.
    EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, BitCountCarriesIntoItsHighWord) {
    Md5Context context;
    Md5Init(&context);
    // As after 0x1FFFFFFF bytes: the next byte overflows the low word.
    context.bits[0] = 0xFFFFFFF8u;
    const uint8_t bytes[2] = {1, 2};
    // Two bytes add 16 bits: 0xFFFFFFF8 + 16 = 0x1_00000008, which leaves 8 in the low word and
    // carries 1 into the high word.
    Md5Update(&context, bytes, 2);
    EXPECT_EQ(context.bits[0], 8u);
    EXPECT_EQ(context.bits[1], 1u);
}
