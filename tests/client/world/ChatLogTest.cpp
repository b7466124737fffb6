// The in-memory chat log: its limit, its cuts and its walk.
#include "client/world/ChatLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One walked line: text holds the prefix and the message together, and prefixLength counts the
// prefix's units at its start.
struct Line {
    std::u16string text;
    uint32_t kind;
    int32_t prefixLength;
    uint32_t colour;
};

// Rewinds first, then reads until NextLine returns 0; each nonzero return is the number of units
// written into the buffer.
std::vector<Line> Walk(CMVL_ChatLog& log) {
    std::vector<Line> lines;
    log.Rewind();
    char16_t buffer[ChatLogLine::kChars];
    Line l{};
    while (int32_t n = log.NextLine(buffer, ChatLogLine::kChars, l.kind, l.prefixLength, l.colour)) {
        l.text.assign(buffer, static_cast<size_t>(n));
        lines.push_back(l);
    }
    return lines;
}

void Add(CMVL_ChatLog& log, const std::u16string& text, uint32_t kind = 1, const std::u16string& prefix = u"Ann: ") {
    log.AddLine(text.data(), static_cast<int32_t>(text.size()), kind, prefix.data(), static_cast<int32_t>(prefix.size()),
                0xFF00FF00);
}

} // namespace

TEST(ChatLog, TheHundredNinetyThirdLineDropsTheOldest) {
    CMVL_ChatLog log;
    for (int i = 0; i < 193; ++i) Add(log, u"line " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)), 1u << (i % 10));
    EXPECT_EQ(log.Count(), 192);
    const std::vector<Line> lines = Walk(log);
    ASSERT_EQ(lines.size(), 192u);
    EXPECT_EQ(lines.front().text, u"Ann: line 1") << "line 0 went";
    EXPECT_EQ(lines.front().kind, 2u);
    EXPECT_EQ(lines.back().text, u"Ann: line 2");
    EXPECT_EQ(lines.back().prefixLength, 5);
    EXPECT_EQ(lines.back().colour, 0xFF00FF00u);
}

TEST(ChatLog, CutsAndEmptyLines) {
    struct Case { const char* what; std::u16string prefix; std::u16string text; std::u16string kept; int32_t prefixKept; };
    // A line keeps at most 256 units: a prefix of 20 plus 236 of the 250 text units. Empty text
    // stores nothing even with a prefix. A prefix of 300 is cut to 256, so no text is left.
    const Case cases[] = {
        {"prefix 20, text 250", std::u16string(20, u'p'), std::u16string(250, u't'),
         std::u16string(20, u'p') + std::u16string(236, u't'), 20},
        {"empty text", u"Ann: ", u"", u"", 0},
        {"no prefix", u"", u"hi", u"hi", 0},
        {"prefix over 256", std::u16string(300, u'p'), u"text", std::u16string(256, u'p'), 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_ChatLog log;
        Add(log, c.text, 64, c.prefix);
        const std::vector<Line> lines = Walk(log);
        ASSERT_EQ(lines.size(), c.kept.empty() ? 0u : 1u);
        if (lines.empty()) continue;
        EXPECT_EQ(lines[0].text, c.kept);
        EXPECT_EQ(lines[0].prefixLength, c.prefixKept);
    }
}

TEST(ChatLog, AWalkAfterClearEndsAtOnce) {
    CMVL_ChatLog log;
    Add(log, u"one");
    Add(log, u"two");
    log.Rewind();
    // Clear after Rewind also resets the cursor, so the next read returns 0 at once.
    log.Clear();
    char16_t buffer[8];
    uint32_t kind = 0, colour = 0;
    int32_t prefix = 0;
    EXPECT_EQ(log.NextLine(buffer, 8, kind, prefix, colour), 0) << "the cursor went with the lines";
    EXPECT_TRUE(Walk(log).empty());
    Add(log, u"three");
    ASSERT_EQ(Walk(log).size(), 1u);
    // A short buffer takes the line's start.
    log.Rewind();
    // A 3-unit buffer gets the first three units of "Ann: three", and NextLine returns 3.
    EXPECT_EQ(log.NextLine(buffer, 3, kind, prefix, colour), 3);
    EXPECT_EQ(std::u16string(buffer, 3), u"Ann");
}
