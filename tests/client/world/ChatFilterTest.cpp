// The chat word filter: masking, user words and the three word files.
#include "client/world/ChatFilter.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ChatFileWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char16_t kMaskSet[] = u"!@#$%^&*()";

// Builds a word file with only its word list set; the malformed-file cases below change magic,
// count or version one at a time on top of it.
datagen::WordFile Words(std::vector<std::u16string> words) {
    datagen::WordFile f;
    f.words = std::move(words);
    return f;
}

// A filter over the files given (absent ones not written).
struct FilterRig {
    // The system and exception files are always written, even when their lists are empty, while
    // userflt.dat is written only when user words are given, so an empty user list means no user
    // file at all; LoadFiles runs after the writes so that it reads them.
    FilterRig(std::vector<std::u16string> system, std::vector<std::u16string> exceptions,
              std::vector<std::u16string> user = {}) {
        folder.Write("filters.dat", datagen::WordFileBytes(Words(std::move(system))));
        folder.Write("ignore.dat", datagen::WordFileBytes(Words(std::move(exceptions))));
        if (!user.empty()) folder.Write("userflt.dat", datagen::WordFileBytes(Words(std::move(user))));
        filter.LoadFiles();
    }
    // Takes the text by value and masks the copy in place, so callers still hold the original to
    // compare with.
    std::u16string Filter(std::u16string text) {
        filter.FilterLine(text.data(), static_cast<int32_t>(text.size()));
        return text;
    }
    int32_t Add(const std::u16string& w) { return filter.AddUserWord(w.data(), static_cast<int32_t>(w.size())); }
    int32_t Remove(const std::u16string& w) { return filter.RemoveUserWord(w.data(), static_cast<int32_t>(w.size())); }
    // The 64 slots match the user word limit the UserWords test reaches; each text and length pair
    // is copied into an owned string as soon as it is listed.
    std::vector<std::u16string> UserWords() {
        const char16_t* texts[64];
        int32_t lengths[64];
        const int32_t n = filter.ListUserWords(texts, lengths, 64);
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < n; ++i) out.emplace_back(texts[i], static_cast<size_t>(lengths[i]));
        return out;
    }
    WorkFolder folder;
    CMVL_ChatFilter filter;
};

// The text with every masked character replaced by '#', after checking it is one of the mask set.
std::u16string Masks(const std::u16string& filtered, const std::u16string& original) {
    // Compares position by position, so this relies on the filter masking one character for one
    // and keeping the length, e.g. "classic bass" comes back as "classic b###".
    std::u16string out = filtered;
    for (size_t i = 0; i < out.size(); ++i) {
        // Unchanged characters pass through, so each '#' marks exactly one character that the
        // filter replaced.
        if (out[i] == original[i]) continue;
        EXPECT_NE(std::u16string_view(kMaskSet).find(out[i]), std::u16string_view::npos) << "position " << i;
        out[i] = u'#';
    }
    return out;
}

} // namespace

TEST(ChatFilter, MasksFilterWordsOutsideExceptions) {
    struct Case { const char* what; std::u16string text; std::u16string masked; };
    FilterRig rig({u"ass", u"Hello", u"\u010Dau"}, {u"class", u"loc"});
    const Case cases[] = {
        {"the exception protects class, bass is masked", u"classic bass", u"classic b###"},
        {"an ASCII word in any case", u"HELLO hello HeLlO", u"##### ##### #####"},
        {"a word inside a word", u"ahelloa", u"a#####a"},
        {"a word running into an exception does not match", u"helloc", u"helloc"},
        {"a non-ASCII word exactly", u"\u010Dau \u010CAU", u"### \u010CAU"},
        {"an ASCII word never meets a unit whose low byte matches", u"\u0148ello \u0161ss", u"\u0148ello \u0161ss"},
        {"nothing to mask", u"good day", u"good day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Masks(rig.Filter(c.text), c.text), c.masked);
    }
}

TEST(ChatFilter, OnlyTheFirst1024CharactersAreMasked) {
    FilterRig rig({u"ass"}, {});
    std::u16string text;
    while (text.size() < 2000) text += u"ass ";
    text.resize(2000);
    std::u16string copy = text;
    // A 2000-unit line returns 1024. Since 1024 is a multiple of 4, the word at 1020 to 1022 is
    // the last one masked, and the "ass" starting at 1024 stays as it is.
    EXPECT_EQ(rig.filter.FilterLine(copy.data(), 2000), 1024);
    const std::u16string masked = Masks(copy, text);
    EXPECT_EQ(masked.find(u"ass"), 1024u) << "the first unmasked word starts at 1024";
    EXPECT_EQ(masked.substr(1020, 4), u"### ");
}

TEST(ChatFilter, UserWords) {
    FilterRig rig({u"ass"}, {u"class"}, {u"old"});
    // Adding is refused for a case-insensitive duplicate of a system or user word, for an empty
    // word and for a word of 257 characters.
    EXPECT_EQ(rig.Add(u"ASS"), 0) << "equal to a system word";
    EXPECT_EQ(rig.Add(u"OLD"), 0) << "equal to a user word";
    EXPECT_EQ(rig.Add(u""), 0);
    EXPECT_EQ(rig.Add(std::u16string(257, u'x')), 0);
    // Makes "wx" through "w" followed by 63 x's, which are 63 distinct words of lengths 2 to 64,
    // and with "old" they fill all 64 slots.
    for (int i = 1; i < 64; ++i) ASSERT_EQ(rig.Add(u"w" + std::u16string(static_cast<size_t>(i), u'x')), 1);
    EXPECT_EQ(rig.filter.UserWordCount(), 64);
    EXPECT_EQ(rig.UserWords().front(), u"old");
    // A 65th word is still accepted, and it drops the oldest word, "old", so "wx" becomes first
    // while the count stays at 64.
    ASSERT_EQ(rig.Add(u"newest"), 1) << "the 65th";
    EXPECT_EQ(rig.filter.UserWordCount(), 64);
    EXPECT_EQ(rig.filter.SystemWordCount(), 1);
    EXPECT_EQ(rig.UserWords().front(), u"wx") << "the oldest user word went";
    EXPECT_EQ(rig.UserWords().back(), u"newest");
    EXPECT_EQ(Masks(rig.Filter(u"NEWEST ass"), u"NEWEST ass"), u"###### ###");
    // Removal touches only user words and matches case-insensitively, so "Newest" removes "newest"
    // and a second try finds nothing.
    EXPECT_EQ(rig.Remove(u"ass"), 0) << "a system word is not the player's";
    EXPECT_EQ(rig.Remove(u"Newest"), 1);
    EXPECT_EQ(rig.Remove(u"newest"), 0);
    EXPECT_EQ(rig.filter.UserWordCount(), 63);
}

TEST(ChatFilter, UserWordsSurviveARestartAndSoDoesTheirRemoval) {
    WorkFolder folder;
    {
        CMVL_ChatFilter filter;
        filter.LoadFiles();
        filter.SaveUserWords();
        // A filter that never held user words writes no file.
        EXPECT_FALSE(folder.Exists("userflt.dat")) << "never any user words: nothing written";
        filter.AddUserWord(u"one", 3);
        filter.AddUserWord(u"two", 3);
        filter.SaveUserWords();
    }
    // The saved bytes equal the datagen writer's output for the same words in the order they were
    // added.
    EXPECT_EQ(folder.Bytes("userflt.dat"), datagen::WordFileBytes(Words({u"one", u"two"})));
    {
        CMVL_ChatFilter filter;
        filter.LoadFiles();
        EXPECT_EQ(filter.UserWordCount(), 2);
        filter.RemoveUserWord(u"one", 3);
        filter.RemoveUserWord(u"two", 3);
        filter.SaveUserWords();
    }
    // Removing every word writes an empty word file rather than leaving the old one, so the next
    // LoadFiles finds zero words.
    EXPECT_EQ(folder.Bytes("userflt.dat"), datagen::WordFileBytes(Words({})));
    CMVL_ChatFilter filter;
    filter.LoadFiles();
    EXPECT_EQ(filter.UserWordCount(), 0) << "the removed words stay removed";
}

TEST(ChatFilter, WordFilesTruncatedOrMalformedKeepTheWordsBefore) {
    // The cut offsets follow from each word taking two bytes per character plus two more, e.g.
    // "ab" takes 12 + 4 + 2 = 18.
    const std::vector<uint8_t> whole = datagen::WordFileBytes(Words({u"ab", u"cde", u"fghi"}));
    // Cuts: header 12 bytes; "ab" ends at 18, "cde" at 26, "fghi" at 36.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        WorkFolder folder;
        folder.Write("filters.dat", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        CMVL_ChatFilter filter;
        filter.LoadFiles();
        // A word counts only when all of its bytes are present, e.g. a cut at 25 keeps only "ab".
        const int32_t expected = cut >= 36 ? 3 : cut >= 26 ? 2 : cut >= 18 ? 1 : 0;
        EXPECT_EQ(filter.SystemWordCount(), expected);
    }
    struct Case { const char* what; datagen::WordFile file; int32_t words; };
    datagen::WordFile wrongMagic = Words({u"x"});
    wrongMagic.magic = 0x049B1A9C;
    datagen::WordFile hugeCount = Words({u"x", u"y"});
    hugeCount.count = 0xFFFFFFFF;
    datagen::WordFile longWord = Words({u"a", std::u16string(257, u'w'), u"b"});
    datagen::WordFile fullWord = Words({std::u16string(256, u'w')});
    datagen::WordFile otherVersion = Words({u"x"});
    otherVersion.version = 9;
    // A wrong magic loads nothing. A count past the end keeps the words present. A 257-unit word
    // stops loading, so "b" after it is lost too. 256 units is still accepted, and another version
    // still loads.
    const Case cases[] = {
        {"wrong magic", wrongMagic, 0},
        {"a count past the words", hugeCount, 2},
        {"a word over 256 ends the file", longWord, 1},
        {"a word of 256", fullWord, 1},
        {"another version", otherVersion, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write("ignore.dat", datagen::WordFileBytes(c.file));
        CMVL_ChatFilter filter;
        filter.LoadFiles();
        EXPECT_EQ(filter.ExceptionWordCount(), c.words);
    }
}

TEST(ChatFilter, CompareWord) {
    struct Case { const char16_t* text; const char16_t* word; int32_t length; int32_t result; };
    const Case cases[] = {
        {u"Hello", u"hELLO", 5, 0},
        {u"Hellp", u"hello", 5, 1},
        {u"H\u00E9llo", u"h\u00E9llo", 5, -1},
        {u"Hel", u"Hex", 2, 0},
    };
    // "Hellp" against "hello" gives 1, since 'p' comes after 'o'. With é present the H/h
    // difference counts and gives -1. With length 2 only "He" is compared.
    for (const Case& c : cases) EXPECT_EQ(CMVL_ChatFilter::CompareWord(c.text, c.word, c.length), c.result);
}

TEST(ChatFilter, TheSampleWordsMaskAsTheyShould) {
    WorkFolder folder;
    folder.Write("filters.dat", datagen::WordFileBytes(datagen::SampleFilterWords()));
    folder.Write("ignore.dat", datagen::WordFileBytes(datagen::SampleExceptionWords()));
    CMVL_ChatFilter filter;
    filter.LoadFiles();
    std::u16string text = u"pass the checkered glass, you scoundrel";
    const std::u16string original = text;
    filter.FilterLine(text.data(), static_cast<int32_t>(text.size()));
    // Of the sample lists, only "scoundrel" is masked, while "pass", "checkered" and "glass" are
    // left as they are.
    EXPECT_EQ(Masks(text, original), u"pass the checkered glass, you #########");
}
