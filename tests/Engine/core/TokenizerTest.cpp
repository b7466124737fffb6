/*
 * Checks the text tokenizer against fixed cases and against a slow model that applies the rules
 * one by one. NextToken copies one word into a caller's buffer and returns how far it moved, and
 * CountTokens, FindToken and SkipComment must agree with it. ReadLine copies up to CR LF, and
 * CZPH_TextWords walks the same words either as buffer copies or in place. RuleSkipComment and
 * RuleTokens restate the rules: blank, tab, CR and LF separate words, and a '//' where a word
 * would start hides everything up to the next CR LF. That lets every short input and thousands of
 * seeded longer ones be compared byte for byte.
 */
#include "Engine/core/TextWords.h"
#include "Engine/core/Tokenizer.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace {

// The input exactly as long as the text, with no terminator behind it, as the file locator hands it over.
std::vector<char> Bytes(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

// The reader's loop: every token with the result NextToken gave for it.
struct Token { std::string text; size_t result; };
// Each call starts where the last result points, so results are advances relative to the call's
// own start, and a result of 0 means no word is left. The walk is also capped at 100 tokens, more
// than any input here yields.
std::vector<Token> ReadAll(const std::vector<char>& data) {
    std::vector<Token> tokens;
    size_t offset = 0;
    char token[kTokenBufferSize];
    while (offset < data.size() && tokens.size() < 100) {
        const size_t step = NextToken(data.data() + offset, token, sizeof token, data.size() - offset);
        if (step == 0) break;
        // The token buffer is read as a C string, so a word is recorded only up to its first zero
        // byte.
        tokens.push_back({token, step});
        offset += step;
    }
    return tokens;
}

std::vector<std::string> Texts(const std::vector<Token>& tokens) {
    std::vector<std::string> out;
    for (const auto& t : tokens) out.push_back(t.text);
    return out;
}

} // namespace

// Each input is checked twice: the words ReadAll collects, and CountTokens over the same bytes,
// which must give the same number.
TEST(Tokenizer, SplitsWordsAndSkipsComments) {
    struct Case { const char* what; std::string input; std::vector<std::string> tokens; };
    // Comments end only at CR LF, so "// note\nA\nB" is all one comment, and in "// a\rb\r\nC" the
    // lone CR does not end it. '//' opens a comment only where a word would start, so "a//b" stays
    // one word. Brackets and quotes get no special handling, and bytes from 0x80 up count as word
    // bytes.
    const Case cases[] = {
        {"empty", "", {}},
        {"only whitespace", " \t\r\n  \r\n", {}},
        {"blank, tab, CR and LF all separate", "a b\tc\rd\ne", {"a", "b", "c", "d", "e"}},
        {"brackets are words", "( 1 2.5 ) { }", {"(", "1", "2.5", ")", "{", "}"}},
        {"brackets stick to words", "f(x)", {"f(x)"}},
        {"quotes are kept", "\"two words\"", {"\"two", "words\""}},
        {"comment line", "// note\r\nA", {"A"}},
        {"comment after words", "X // note\r\nY", {"X", "Y"}},
        {"comment after a value", "SIZE 50 // big\r\nNEXT", {"SIZE", "50", "NEXT"}},
        {"slashes inside a word", "a//b c", {"a//b", "c"}},
        {"single slash", "/x /", {"/x", "/"}},
        {"comments with blank lines between", "// one\r\n\r\n  // two\r\n\t\r\n// three\r\nZ", {"Z"}},
        {"bare LF does not end a comment", "// note\nA\nB", {}},
        {"unterminated comment at the end", "A B // tail without line end", {"A", "B"}},
        {"only a comment", "// nothing else", {}},
        {"comment ends at CR LF only", "// a\rb\r\nC", {"C"}},
        {"high bytes are word bytes", "\x80\xFF \x7F", {"\x80\xFF", "\x7F"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = Bytes(c.input);
        EXPECT_EQ(Texts(ReadAll(data)), c.tokens);
        EXPECT_EQ(CountTokens(data.data(), data.size()), c.tokens.size());
    }
}

// A result counts the whitespace skipped before a word plus the word itself. "  MESH" gives 2 + 4
// = 6, then "\tfoo.zpm" gives 1 + 7 = 8. The trailing CR LF holds no word, so the walk ends with
// two tokens after 14 of the 16 bytes.
TEST(Tokenizer, ResultIsTheOffsetJustPastTheWord) {
    const auto data = Bytes("  MESH\tfoo.zpm\r\n");
    ASSERT_EQ(data.size(), 16u);
    const auto tokens = ReadAll(data);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].text, "MESH");
    EXPECT_EQ(tokens[0].result, 6u);
    EXPECT_EQ(tokens[1].text, "foo.zpm");
    EXPECT_EQ(tokens[1].result, 8u);

    const auto tail = Bytes(" END");
    char token[kTokenBufferSize];
    // With one leading blank, " END" gives 1 + 3 = 4, and the token holds the word without the
    // blank.
    EXPECT_EQ(NextToken(tail.data(), token, sizeof token, tail.size()), 4u);
    EXPECT_STREQ(token, "END");
}

// The length argument bounds the scan, not the data behind it. Only "ABC D" is offered, so the
// second word comes out as "D". A length of 0 returns 0 and leaves the buffer as it was.
TEST(Tokenizer, StaysWithinTheGivenLength) {
    const auto data = Bytes("ABC DEF");
    EXPECT_EQ(Texts(ReadAll(std::vector<char>(data.begin(), data.begin() + 5))), (std::vector<std::string>{"ABC", "D"}));
    char token[kTokenBufferSize] = "untouched";
    EXPECT_EQ(NextToken(data.data(), token, sizeof token, 0), 0u);
    EXPECT_STREQ(token, "untouched");
}

// A word longer than the buffer keeps bufferSize - 1 bytes plus a terminator and sets the cut
// flag. It still returns the whole word's length, so the next call starts at the following word.
// 255 bytes fit kTokenBufferSize exactly and are not cut; 256 are.
TEST(Tokenizer, ATooLongWordIsCutAndReported) {
    struct Case { const char* what; size_t length; size_t bufferSize; std::string kept; bool cut; };
    const Case cases[] = {
        {"fits the readers' buffer exactly", 255, kTokenBufferSize, std::string(255, 'w'), false},
        {"one too many", 256, kTokenBufferSize, std::string(255, 'w'), true},
        {"far too long", 5000, kTokenBufferSize, std::string(255, 'w'), true},
        {"small buffer", 10, 4, "www", true},
        {"room for the terminator only", 3, 1, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = Bytes(std::string(c.length, 'w') + " next");
        // Eight guard bytes of '#' past bufferSize reveal any write beyond the buffer.
        std::vector<char> token(c.bufferSize + 8, '#');
        // The flag starts at the opposite of the expected value, so the check proves NextToken
        // wrote it.
        bool cut = !c.cut;
        EXPECT_EQ(NextToken(data.data(), token.data(), c.bufferSize, data.size(), &cut), c.length);
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(std::string(token.data()), c.kept);
        for (size_t i = c.bufferSize; i < token.size(); ++i) EXPECT_EQ(token[i], '#') << "written past the buffer at " << i;
        // The reader goes on with the next word.
        char next[kTokenBufferSize];
        // Starting right after the cut word, the next call skips the blank and finds "next".
        EXPECT_GT(NextToken(data.data() + c.length, next, sizeof next, data.size() - c.length), 0u);
        EXPECT_STREQ(next, "next");
    }
    // With a buffer size of 0 nothing is written, not even a terminator. The 3 bytes of the word
    // are still consumed and reported as cut.
    const auto data = Bytes("abc");
    char none = '#';
    bool cut = false;
    EXPECT_EQ(NextToken(data.data(), &none, 0, data.size(), &cut), 3u);
    EXPECT_TRUE(cut);
    EXPECT_EQ(none, '#');
}

// SkipComment returns how many bytes to skip when leading whitespace is followed by '//', else 0.
// Its search for CR LF starts at the first byte it was given, not at the slashes. So in "\r\n//
// x\r\nA" it stops after the first CR LF at 2, leaving the comment to the next call. A comment
// without CR LF runs to the end, so " //" gives 3.
TEST(Tokenizer, SkipCommentOnlyAtTheStart) {
    struct Case { const char* what; std::string input; size_t skip; };
    const Case cases[] = {
        {"too short", "/", 0},
        {"whitespace only", " \t", 0},
        {"whitespace then one slash", "  /", 0},
        {"comment to CR LF", "// x\r\nA", 6},
        {"whitespace before the comment", " \t// x\r\nA", 8},
        {"CR LF before the comment ends the skip there", "\r\n// x\r\nA", 2},
        {"comment to the end", " //", 3},
        {"word first", "a // x\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = Bytes(c.input);
        EXPECT_EQ(SkipComment(data.data(), data.size()), c.skip);
    }
}

// ReadLine returns the bytes consumed, CR LF included, and copies the line without them. A bare LF
// or a final lone CR stays in the line. A line too long for the buffer keeps bufferSize - 1 bytes
// but is still consumed whole, so "abcdefghij\r\n" consumes 12.
TEST(Tokenizer, ReadLineCopiesUpToCrLf) {
    struct Case { const char* what; std::string input; size_t bufferSize; std::string line; size_t consumed; bool cut; };
    const Case cases[] = {
        {"line and rest", "ab\r\ncd", 64, "ab", 4, false},
        {"no line end", "abc", 64, "abc", 3, false},
        {"empty line", "\r\nx", 64, "", 2, false},
        {"bare LF stays in the line", "a\nb\r\n", 64, "a\nb", 5, false},
        {"CR alone at the end", "ab\r", 64, "ab\r", 3, false},
        {"too long for the buffer", "abcdefghij\r\nz", 4, "abc", 12, true},
        {"empty input", "", 8, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = Bytes(c.input);
        std::vector<char> line(c.bufferSize + 4, '#');
        bool cut = !c.cut;
        EXPECT_EQ(ReadLine(data.data(), line.data(), c.bufferSize, data.size(), &cut), c.consumed);
        EXPECT_EQ(std::string(line.data()), c.line);
        EXPECT_EQ(cut, c.cut);
        // The byte at bufferSize stays '#', so the terminator always lands inside the buffer.
        EXPECT_EQ(line[c.bufferSize], '#');
    }
}

namespace {

// The rules written out step by step, with no shortcut: comments are skipped one SkipComment-sized step at a
// time, each searching for its CR LF from the step's own start.
size_t RuleSkipComment(const std::string& in, size_t from) {
    // n counts the bytes from `from` to the end; fewer than two cannot hold '//'.
    const size_t n = in.size() - from;
    if (n < 2) return 0;
    size_t p = 0;
    while (p < n - 1 && (in[from + p] == ' ' || in[from + p] == '\t' || in[from + p] == '\r' || in[from + p] == '\n')) ++p;
    // Whitespace is skipped only while at least one byte stays behind, so p == n - 1 means there
    // is no room left for two slashes.
    if (p == n - 1 || in[from + p] != '/' || in[from + p + 1] != '/') return 0;
    // The CR LF search starts at k = 0, the step's own start, so a CR LF in the leading whitespace
    // ends the step before the comment. With no CR LF the step runs to the end.
    for (size_t k = 0; k + 1 < n; ++k)
        if (in[from + k] == '\r' && in[from + k + 1] == '\n') return k + 2;
    return n;
}

// A word is a maximal run of bytes that are not blank, tab, CR or LF. Before each word, comment
// steps are taken until one returns 0, then any whitespace left is skipped. When ends is given,
// the offset just past each word is recorded in step with the words.
std::vector<std::string> RuleTokens(const std::string& in, std::vector<size_t>* ends = nullptr) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < in.size()) {
        size_t p = at;
        while (p < in.size()) {
            const size_t skip = RuleSkipComment(in, p);
            if (skip == 0) break;
            p += skip;
        }
        while (p < in.size() && space(in[p])) ++p;
        if (p >= in.size()) break;
        const size_t start = p;
        while (p < in.size() && !space(in[p])) ++p;
        tokens.push_back(in.substr(start, p - start));
        if (ends) ends->push_back(p);
        at = p;
    }
    return tokens;
}

} // namespace

// Every input of up to six bytes made of blanks, line-end bytes, slashes and a letter: the tokenizer finds
// the words the rules find, at the same offsets, and FindToken points at them.
TEST(Tokenizer, AgreesWithTheRulesOnEveryShortInput) {
    // These six bytes cover blanks, both line-end bytes, the slash and one letter, which is enough
    // to form every comment, separator and word shape.
    const char alphabet[] = {' ', '\r', '\n', '/', 'a', '\t'};
    constexpr size_t kLetters = sizeof alphabet;
    size_t checked = 0;
    for (size_t length = 0; length <= 6; ++length) {
        size_t combinations = 1;
        // combinations is 6^length, so lengths 0 to 6 give 1 + 6 + 36 + 216 + 1296 + 7776 + 46656
        // = 55987 inputs, the count checked at the end.
        for (size_t i = 0; i < length; ++i) combinations *= kLetters;
        for (size_t n = 0; n < combinations; ++n) {
            std::string text;
            // n is read as a base-6 number with its lowest digit as the first byte, so each n
            // names a different input.
            for (size_t i = 0, rest = n; i < length; ++i, rest /= kLetters) text += alphabet[rest % kLetters];
            const auto data = Bytes(text);
            const auto expected = RuleTokens(text);
            const auto found = ReadAll(data);
            ASSERT_EQ(Texts(found), expected) << "input of " << length << " bytes, number " << n;
            size_t offset = 0;
            for (const auto& t : found) {
                size_t start = 0;
                // Like NextToken, FindToken returns the advance just past the word, and it sets
                // start to where the word begins. So the slice from start to result must be the
                // word itself.
                ASSERT_EQ(FindToken(data.data() + offset, data.size() - offset, &start), t.result);
                ASSERT_EQ(std::string(data.data() + offset + start, t.result - start), t.text);
                offset += t.result;
            }
            ASSERT_EQ(CountTokens(data.data(), data.size()), expected.size());
            // SkipComment is compared from every offset, not only at word starts, including
            // offsets inside comments and words.
            for (size_t from = 0; from < text.size(); ++from)
                ASSERT_EQ(SkipComment(data.data() + from, data.size() - from), RuleSkipComment(text, from));
            ++checked;
        }
    }
    EXPECT_EQ(checked, 55987u);
}

// The words in place are what the readers' token buffers held: the same text, cut at 255 bytes and at a zero
// byte, while the walk goes on past the whole word.
TEST(TextWords, WordsInPlaceMatchTheTokenBuffers) {
    struct Case { const char* what; std::string input; };
    const Case cases[] = {
        {"words and a comment", "ITEM 0\r\n// note\r\n( MESH a.zpm )"},
        {"a zero byte inside a word", std::string("MESH\0junk m2", 13)},
        {"a word of zero bytes", std::string("a \0\0 b", 6)},
        {"a word longer than the buffer", std::string(300, 'w') + " next"},
        {"a word of exactly 255", std::string(255, 'w') + "\tnext"},
        {"nothing", " \r\n "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = Bytes(c.input);
        // Both walkers read the same bytes. One copies each word into a token buffer; the other
        // points into the data. The in-place word must equal the copy, which is cut at 255 bytes
        // and at the first zero byte. So "MESH\0junk" shows as "MESH", and a word of zero bytes
        // shows as empty text.
        CZPH_TextWords copies(data.data(), data.size());
        CZPH_TextWords inPlace(data.data(), data.size());
        char token[kTokenBufferSize];
        TextWord word;
        size_t count = 0;
        while (copies.Next(token)) {
            ASSERT_TRUE(inPlace.Next(word));
            EXPECT_EQ(std::string(word.text, word.length), std::string(token));
            EXPECT_EQ(inPlace.AtEnd(), copies.AtEnd());
            ++count;
        }
        EXPECT_FALSE(inPlace.Next(word));
        // The number of words matches CountTokens, so a word made of zero bytes still counts.
        EXPECT_EQ(count, CountTokens(data.data(), data.size()));
    }
}

// Longer inputs, where words and blank runs pass sixteen bytes and zero bytes stand inside words: the words
// in place are the rules' words as a token buffer shows them, and each ends where the rules end it.
TEST(Tokenizer, AgreesWithTheRulesOnLongerInputs) {
    // The zero byte is in the alphabet so words can hold it. The fixed seed makes each of the 3000
    // inputs the same on every run.
    const char alphabet[] = {' ', '\r', '\n', '/', 'a', 'b', '\t', '\0', 'c', 'd', 'e'};
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> letter(0, sizeof alphabet - 1), length(0, 300), run(1, 40);
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        // Each append is a single byte unless a draw lands above 30 (10 of its 40 values). Then a
        // run of 1 to 40 copies of one byte is added, so words and blank runs longer than sixteen
        // bytes appear.
        const size_t size = length(rng);
        while (text.size() < size) text.append(run(rng) > 30 ? run(rng) : 1, alphabet[letter(rng)]);
        std::vector<size_t> ends;
        const auto expected = RuleTokens(text, &ends);
        const auto data = Bytes(text);
        CZPH_TextWords words(data.data(), data.size());
        TextWord word;
        size_t offset = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            size_t start = 0;
            // FindToken's result is relative to offset, so adding it must land on the end the
            // rules recorded.
            ASSERT_EQ(offset + FindToken(data.data() + offset, data.size() - offset, &start), ends[i]) << "input " << n << ", word " << i;
            offset = ends[i];
            ASSERT_TRUE(words.Next(word));
            // c_str() followed by the char* constructor cuts the expected word at its first zero
            // byte, and substr cuts it at kTokenBufferSize - 1 bytes. That gives what a token
            // buffer would show.
            const std::string shown = std::string(expected[i].c_str()).substr(0, kTokenBufferSize - 1);
            ASSERT_EQ(std::string(word.text, word.length), shown) << "input " << n << ", word " << i;
        }
        EXPECT_FALSE(words.Next(word)) << "input " << n;
        EXPECT_EQ(CountTokens(data.data(), data.size()), expected.size());
    }
}
