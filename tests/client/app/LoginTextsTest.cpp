/*
 * Checks the client's login text helpers, using libcrypt's crypt_r as an independent reference.
 * UnixCrypt is the DES crypt, and HashPassword is crypt salted with the password's own first two
 * characters. The name check, the dotted-address parser and the server-name list cursor are tested
 * too. Each hash goes through a small wrapper that fills a 14-byte buffer, 13 characters plus the
 * terminator, so every check compares whole strings.
 */
#include "client/app/LoginTexts.h"
#include "client/app/ServerNameList.h"
#include "client/app/UnixCrypt.h"

#include <gtest/gtest.h>

#include <crypt.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// libcrypt's crypt(3), the independent reference; it takes only a two-character salt of the alphabet.
std::string Reference(const std::string& key, const std::string& salt) {
    // crypt_data is large, so it goes on the heap. crypt_r keeps its work and result in it rather
    // than in static storage.
    auto data = std::make_unique<crypt_data>();
    const char* result = crypt_r(key.c_str(), salt.c_str(), data.get());
    // libcrypt gives null for a salt it refuses. That becomes "(refused)" so the comparison fails
    // with readable text instead of building a string from null.
    return result ? result : "(refused)";
}

std::string Hash(const std::string& password) {
    // Fourteen bytes hold the 13-character hash and its terminator. The sanitizer test below
    // confirms that no more is written.
    char out[14];
    HashPassword(password.c_str(), out);
    return out;
}

std::string Crypt(const std::string& key, const std::string& salt) {
    char out[14];
    UnixCrypt(key.c_str(), salt.c_str(), out);
    return out;
}

TEST(UnixCrypt, PublishedVectors) {
    struct Case { const char* key; const char* salt; const char* expected; };
    // The traditional-DES vectors published with John the Ripper.
    const Case cases[] = {
        {"U*U*U*U*", "CC", "CCNf8Sbh3HDfQ"},
        {"U*U*U*U*ignored", "CC", "CCNf8Sbh3HDfQ"},
        {"U*U***U", "CC", "CCX.K.MFy4Ois"},
        {"U*U***U*", "CC", "CC4rMpbg9AMZ."},
        {"\xd5\xaa\xd5\xaa\xaa\xaa\xd5\xaa", "CC", "CC4rMpbg9AMZ."},
        {"*U*U*U*U", "XX", "XXxzOu6maQKqQ"},
        {"", "SD", "SDbsugeBiC58A"},
    };
    // The second case shows that key characters past the eighth leave the result unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Crypt(c.key, c.salt), c.expected);
    }
}

TEST(HashPassword, MatchesCryptWithThePasswordAsSalt) {
    struct Case { const char* what; std::string password; };
    const Case cases[] = {
        {"two characters", "ab"},
        {"eight characters", "secret12"},
        {"over eight characters", "longpassword"},
        {"twenty characters", "abcdefghijklmnopqrst"},
        {"high-bit characters after the salt", "ZZ\xe9\xff\x80\x7f"},
        {"alphabet edges", "./09AZaz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string hash = Hash(c.password);
        EXPECT_EQ(hash, Reference(c.password, c.password.substr(0, 2)));
        EXPECT_EQ(hash.size(), 13u);
    }
}

TEST(HashPassword, MatchesCryptOnRandomPasswords) {
    static const char kAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The fixed seed makes the 300 passwords the same on every run, so a failure reproduces from
    // its SCOPED_TRACE index.
    std::mt19937 random(37);
    for (int i = 0; i < 300; ++i) {
        std::string password;
        // The first two characters come from the 64-character salt alphabet, so libcrypt accepts
        // them as a salt.
        password += kAlphabet[random() % 64];
        password += kAlphabet[random() % 64];
        // Between 0 and 18 further bytes are added, each 1 to 255. They are never a terminator and
        // may have the high bit set.
        const size_t more = random() % 19;
        for (size_t k = 0; k < more; ++k) password += char(1 + random() % 255);
        SCOPED_TRACE(i);
        EXPECT_EQ(Hash(password), Reference(password, password.substr(0, 2)));
    }
}

TEST(HashPassword, OnlyTheFirstEightCharactersCount) {
    EXPECT_EQ(Hash("abcdefgh"), Hash("abcdefghXYZ"));
    EXPECT_EQ(Hash("abcdefgh"), Crypt("abcdefgh-other", "ab"));
    EXPECT_NE(Hash("abcdefgh"), Hash("abcdefgi"));
    // Seven characters against eight must differ: the missing eighth is not the same as any
    // character.
    EXPECT_NE(Hash("abcdefg"), Hash("abcdefgh"));
    // Seven bits a character: the eighth bit of a key character is dropped.
    EXPECT_EQ(Crypt("ab\xe3", "ab"), Crypt("abc", "ab"));
}

// A salt character outside the alphabet perturbs as the alphabet character of the same six bits (its
// offsets taken as for the alphabet, signed, cut to six bits); the text keeps the character as typed.
// A one-character password's second salt character is its terminator, whose six bits are those of 'G';
// the text repeats the first character.
TEST(HashPassword, SaltsOutsideTheAlphabet) {
    // referenceSalt is the alphabet salt with the same six bits, which libcrypt accepts where it
    // refuses the typed character. The expected hash is the typed two-character text followed by
    // the reference's last 11 characters.
    struct Case { const char* what; std::string password; const char* expectedText; std::string referenceSalt; };
    const Case cases[] = {
        {"exclamation mark", "!pass", "!p", "np"},
        {"number sign second", "a#word", "a#", "ap"},
        {"at sign", "@home", "@h", "9h"},
        {"bracket", "[x]", "[x", "Ux"},
        {"tilde", "~~", "~~", "11"},
        {"high-bit character", "\xe9t\xe9", "\xe9t", "vt"},
        {"one character", "x", "xx", "xG"},
        {"one exclamation mark", "!", "!!", "nG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reference = Reference(c.password, c.referenceSalt);
        ASSERT_EQ(reference.size(), 13u);
        // For example, "!pass" should hash to "!p" followed by characters 2 to 12 of
        // crypt("!pass", "np").
        EXPECT_EQ(Hash(c.password), c.expectedText + reference.substr(2));
    }
}

TEST(HashPassword, ReadsNothingPastThePasswordAndWritesFourteenBytes) {
    // Exactly sized heap copies: the address sanitizer reports any read behind them.
    for (const std::string password : {"", "q", "qz"}) {
        SCOPED_TRACE(password.size());
        auto text = std::make_unique<char[]>(password.size() + 1);
        std::memcpy(text.get(), password.c_str(), password.size() + 1);
        char out[16];
        // The '#' fill makes any write past the fourteenth byte show up at out[14].
        std::memset(out, '#', sizeof out);
        HashPassword(text.get(), out);
        EXPECT_EQ(out[13], '\0');
        EXPECT_EQ(out[14], '#');
        // An empty password yields an empty text, yet the terminator at out[13] is still written.
        EXPECT_EQ(std::string(out).size(), password.empty() ? 0u : 13u);
    }
}

TEST(HashPassword, KeepsNoStateBetweenCalls) {
    const std::string first = Hash("first1");
    // An unrelated crypt call sits between two hashes of the same password. If HashPassword kept
    // any state from it, the second hash would differ.
    EXPECT_EQ(Crypt("other", "zz"), Reference("other", "zz"));
    EXPECT_EQ(Hash("first1"), first);
}

TEST(IsValidName, RefusesBlankQuotePercentAndApostropheInEither) {
    struct Case { const char* what; const char* user; const char* password; int32_t expected; };
    const Case cases[] = {
        {"plain", "player", "secret", 1},
        {"exclamation, number, dollar, ampersand", "p!#$&", "!#$&", 1},
        {"empty texts", "", "", 1},
        {"blank in the name", "pla yer", "secret", 0},
        {"double quote in the name", "pla\"yer", "secret", 0},
        {"percent in the name", "player%", "secret", 0},
        {"apostrophe in the name", "'player", "secret", 0},
        {"blank in the password", "player", "sec ret", 0},
        {"double quote in the password", "player", "\"", 0},
        {"percent in the password", "player", "%s", 0},
        {"apostrophe in the password", "player", "it's", 0},
        {"tab is not a blank", "pla\tyer", "secret", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 1 accepts and 0 refuses. A tab passes, because only the blank is refused.
        EXPECT_EQ(IsValidName(c.user, c.password), c.expected);
    }
}

TEST(ParseDottedAddress, FourPartsEachCutToEightBits) {
    struct Case { const char* what; std::string text; uint32_t expected; };
    const Case cases[] = {
        {"plain", "10.0.0.7", 0x0A000007u},
        {"three parts", "10.0.7", 0u},
        {"empty", "", 0u},
        {"line feed ends the last part", "192.168.1.20\n", 0xC0A80114u},
        {"line feed separates", "1\n2\n3\n4", 0x01020304u},
        {"fifth part ignored", "1.2.3.4.5", 0x01020304u},
        {"empty parts skipped", ".1..2.3.4", 0x01020304u},
        {"leading blanks and a sign", " 7.+8.9. 10", 0x0708090Au},
        {"trailing letters", "1x.2.3.4port", 0x01020304u},
        {"letters only", "a.b.c.d", 0u},
        {"256 wraps", "256.1.1.1", 0x00010101u},
        {"300 keeps its low bits", "300.0.0.1", 0x2C000001u},
        {"minus one", "-1.0.0.0", 0xFF000000u},
        {"past 32 bits", "4294967296.0.0.1", 0x00000001u},
        {"eleven digits", "99999999999.0.0.1", 0xFF000001u},
        {"forty digits", std::string(40, '9') + ".1.1.1", 0xFF010101u},
        {"cut at 255 characters", std::string(250, '.') + "1.2.3.4", 0u},
        {"fits in 255 characters", std::string(248, '.') + "1.2.3.4", 0x01020304u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseDottedAddress(c.text.c_str()), c.expected);
    }
}

TEST(ServerNameList, ReadsEntriesThroughTheCursor) {
    MVL_ServerNameList list;
    // With no entries, both restarting and stepping return an empty text.
    EXPECT_STREQ(GetServerListName(list, 0), "");
    EXPECT_STREQ(GetServerListName(list, 1), "");
    for (const char* name : {"login1.example", "", "login3.example"}) {
        auto entry = std::make_unique<MVL_ServerName>();
        std::strcpy(entry->text, name);
        // release hands the entry to the list, so the unique_ptr no longer frees it.
        ASSERT_NE(list.PushBack(entry.release()), nullptr);
    }
    const struct { int32_t flag; const char* expected; } steps[] = {
        {0, "login1.example"}, {1, ""}, {1, "login3.example"}, {1, ""}, {1, ""},
        {0, "login1.example"}, {2, ""},
    };
    // Flag 0 rewinds to the first entry and returns it, and flag 1 returns the next. The empty
    // second entry reads as "", and so does every step past the third entry.
    for (const auto& s : steps) EXPECT_STREQ(GetServerListName(list, s.flag), s.expected);
}

}  // namespace
