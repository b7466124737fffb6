// Server texts, dialogue, chat and emotes through the dispatcher, with the UI controller and the in-world side
// recording and a string table written by the data generator.
#include "HeldNames.h"
#include "OfflineGame.h"
#include "TextFixture.h"

#include "platform/core/DebugOutput.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// kSpeaker is a character other than the player (0x10000021) whose name the tests cache or leave
// uncached.
constexpr uint32_t kSpeaker = 0x10000077;

// RecordAnnouncement takes its colour in this unsigned decimal form, so expected call strings are
// built with it.
std::string Decimal(uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", colour);
    return text;
}

struct Payload {
    explicit Payload(size_t size) : bytes(size, 0) {}
    Payload& U8(size_t at, uint8_t v) { bytes[at] = v; return *this; }
    Payload& U16(size_t at, uint16_t v) { bytes[at] = static_cast<uint8_t>(v); bytes[at + 1] = static_cast<uint8_t>(v >> 8); return *this; }
    Payload& U32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i)); return *this; }
    Payload& Text(size_t at, const std::u16string& text) { for (size_t i = 0; i < text.size(); ++i) U16(at + 2 * i, text[i]); return *this; }
    std::vector<uint8_t> bytes;
};

// The table's templates put each %s's kind after the bracket, so 41 and 46 take a player's name,
// 42 a buffer and 43 three values.
struct TextGame : OfflineGame {
    TextGame() {
        LoadTexts(*game, folder,
                  {{40, u"Hey!"}, {41, u"(%s came) PLAYER"}, {42, u"(Buffer %s) BUFFER"}, {43, u"(%s %s %s) VAL,VAL,VAL"},
                   {44, u"Quest answer"}, {45, u"Line two"}, {46, u"(%s is here) PLAYER"}});
        StandInForHeldNames(*game, ports);
    }
    void Dispatch(uint16_t id, const Payload& p) {
        game->SetReceived(id, p.bytes.data(), static_cast<uint16_t>(p.bytes.size()));
        EXPECT_EQ(game->ProcessGameMessage(), 1);
    }
    WorkFolder folder;
};

// The colour each string type is expected to show in. Unknown types, 9 among them, fall back to
// 0xFFFFFFFF.
uint32_t TypeColour(uint8_t type)
{
    switch (type) {
    case 0: return 0xFFFF00FF;
    case 1: return 0xFF00FF00;
    case 2: return 0xFFFFFF00;
    case 3: case 4: case 8: return 0xFFFF7F00;
    case 5: case 6: return 0xFFFFFFE5;
    case 7: return 0xFFFFE5E5;
    case 0xF0: case 0xF1: case 0xFF: return 0xFFFFFF00;
    default: return 0xFFFFFFFF;
    }
}

} // namespace

TEST(TextMessages, StringShowsEachTypeWhereItBelongs)
{
    const uint8_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF0, 0xF1, 0xFF};
    for (uint16_t id : {0x8005, 0x8051}) {
        for (uint8_t type : types) {
            SCOPED_TRACE("id " + std::to_string(id) + " type " + std::to_string(type));
            TextGame g;
            plat::DebugOutputCapture debug;
            // The string id is at offset 0 and the type at offset 12.
            g.Dispatch(id, Payload(16).U16(0, 40).U8(12, type));
            const std::string colour = Decimal(TypeColour(type));
            std::vector<std::string> calls;
            // Type 6 goes to both the info window and the message lines, types 0xF0, 0xF1 and 0xFF
            // to the info window only, and the rest to a message line. Types 5 to 7, and every
            // type under id 0x8051, are also announced in the type's colour.
            if (type == 6)
                calls = {"AddInfoLine 4,0,0,1", "ShowInfoWindow 1,1,0", "AddMessageLine 1"};
            else if (type == 0xF0 || type == 0xF1 || type == 0xFF)
                calls = {"AddInfoLine 4,0,0,1", "ShowInfoWindow 1,1,0"};
            else
                calls = {"AddMessageLine 1"};
            if ((type >= 5 && type <= 7) || id == 0x8051)
                calls.push_back("RecordAnnouncement 4," + colour);
            EXPECT_EQ(g.ports.calls, calls);
            // Types shown only in the info window record no message colour, so there is nothing to
            // compare.
            if (!g.ports.messageColours.empty()) {
                EXPECT_EQ(g.ports.messageColours.front(), TypeColour(type));
            }
            // Type 9 is logged as invalid, yet it is still written as a message line.
            EXPECT_EQ(debug.Text(), type == 9 ? "Invalid string type!\n" : "");
        }
    }
}

TEST(TextMessages, BufferStringShowsItsBufferAndAnnouncesOnlyOneId)
{
    struct Case { uint16_t id; uint8_t type; bool announced; };
    // Id 0x8023 never announces, even for type 5, while 0x8050 announces for every type tried.
    const Case cases[] = {{0x8023, 0, false}, {0x8023, 5, false}, {0x8050, 0, true}, {0x8050, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " type " + std::to_string(c.type));
        TextGame g;
        // The buffer fills its whole 20 characters: no terminating 0 is read past it.
        g.Dispatch(c.id, Payload(56).Text(0, u"AnnAnnAnnAnnAnnAnnAn").U16(40, 42).U8(52, c.type));
        EXPECT_EQ(g.ports.messageLines, std::vector<std::string>{"Buffer AnnAnnAnnAnnAnnAnnAn"});
        EXPECT_EQ(g.ports.announcements.size(), c.announced ? 1u : 0u);
    }
}

TEST(TextMessages, VarStringTakesItsValuesByCount)
{
    for (uint32_t k = 0; k <= 16; ++k) {
        SCOPED_TRACE("k " + std::to_string(k));
        TextGame g;
        g.game->SetRecvLogLevel(1);
        g.Console();
        // With no values the type byte sits at offset 2 in a 4-byte body. Otherwise the k values
        // fill offsets 4 to 4 + 4k and the type byte follows them, so the body grows by 4 per
        // value.
        Payload p(k == 0 ? 4 : 8 + 4 * k);
        p.U16(0, 43).U8(k == 0 ? 2 : 4 + 4 * k, 1);
        for (uint32_t i = 0; i < k; ++i)
            p.U32(4 + 4 * i, 10 + i);
        // Each count has its own id, 0x800D plus k, so ids run from 0x800D to 0x801D.
        g.Dispatch(static_cast<uint16_t>(0x800D + k), p);
        const auto lines = g.Console();
        ASSERT_EQ(lines.size(), 1 + k);
        EXPECT_EQ(lines[0], "CLIENT:: Received multi-var message, STRING=43 TYPE=1 COUNT=" + std::to_string(k) + " ");
        if (k >= 1) {
            EXPECT_EQ(lines[1], "CLIENT::    String Param 1 ::    10 ");
        }
        ASSERT_EQ(g.ports.messageLines.size(), 1u);
        // Text 43 has three %s, so from k = 3 the first three values fill it.
        if (k >= 3) {
            EXPECT_EQ(g.ports.messageLines[0], "10 11 12");
        }
    }
}

TEST(TextMessages, StoryQuestAnswerNeedsItsPendingQuest)
{
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "pending quest" : "no pending quest");
        TextGame g;
        g.ports.coloursInLines = true;
        // Entry 1 ties quest 77 to text 44. The count of 2 puts it within the entries read.
        g.game->m_storyQuests.entries[1] = {77, 44, 2};
        g.game->m_storyQuests.count = 2;
        g.game->m_data.m_own.pendingStoryQuest = pending ? 77 : 0;
        g.Dispatch(0x800D, Payload(4).U16(0, 40).U8(2, 0xF1));
        std::vector<std::string> info;
        if (pending)
            info = {"Quest answer|FF00FF00", "  |FFFFFFFF"};
        info.push_back("Hey!|FFFFFFFF");
        EXPECT_EQ(g.ports.infoLines, info);
        // The window shows either way, and the pending quest is cleared whether or not it matched.
        EXPECT_EQ(g.ports.calls.back(), "ShowInfoWindow 1,1,1");
        EXPECT_EQ(g.game->m_data.m_own.pendingStoryQuest, 0u);
    }
}

TEST(TextMessages, MultiStrWritesEveryTextTheFirstClearing)
{
    TextGame g;
    Payload p(22);
    // 999 has no text and 0 is no text, so ten ids give eight lines and eight announcements.
    const uint16_t ids[10] = {40, 45, 999, 0, 40, 45, 40, 45, 40, 45};
    for (int i = 0; i < 10; ++i)
        p.U16(2 * i, ids[i]);
    p.U8(20, 5);
    g.Dispatch(0x8039, p);
    EXPECT_EQ(g.ports.infoLines.size(), 8u);
    EXPECT_EQ(g.ports.calls.front(), "AddInfoLine 4,0,1,1");
    EXPECT_EQ(g.ports.announcements.size(), 8u);
    // Box position 670 is set just before the window shows.
    EXPECT_EQ(g.ports.calls[g.ports.calls.size() - 2], "SetTextBoxPos 670,1,1");
    EXPECT_EQ(g.ports.calls.back(), "ShowInfoWindow 1,1,1");
}

TEST(TextMessages, NpcMessageFormsAndScrolling)
{
    struct Case { const char* what; uint32_t size; bool shownBefore; bool windowOpen; bool scrolls; int32_t clearFirst; };
    const Case cases[] = {
        {"short form, first dialogue, window closed", 144, false, false, true, 0},
        {"short form, first dialogue, window open", 144, false, true, false, 0},
        {"long form, second dialogue", 216, true, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextGame g;
        g.game->m_dialogueShown = c.shownBefore;
        g.ports.infoWindowOpen = c.windowOpen;
        Payload p(c.size);
        // The label 9 is at offset 4, the two text ids at 8 and 10, and the option text 40 at 108,
        // written with a "- " prefix. The 216-byte long form reads the same fields as the 144-byte
        // short one.
        p.U32(0, 0x40000001).U32(4, 9).U16(8, 40).U16(10, 45).U16(108, 40).U16(126, 3);
        g.Dispatch(0x8006, p);
        EXPECT_EQ(g.game->m_data.m_own.dialogueLabel, 9u);
        EXPECT_TRUE(g.game->m_dialogueShown);
        EXPECT_EQ(g.ports.infoLines, (std::vector<std::string>{"Hey!", "Line two", "  ", "- Hey!", "  "}));
        // The first info line clears the window only when a dialogue was shown before.
        EXPECT_EQ(g.ports.calls.front(), "AddInfoLine 4,0," + std::to_string(c.clearFirst) + ",1");
        EXPECT_EQ(g.ports.calls[3], "AddInfoLine 6,3,0,1");
        // The box scrolls to 670 except on a first dialogue while the info window is already open.
        const bool scrolled = g.ports.calls[g.ports.calls.size() - 2] == "SetTextBoxPos 670,1,1";
        EXPECT_EQ(scrolled, c.scrolls);
        EXPECT_EQ(g.ports.calls.back(), "ShowInfoWindow 1,1,0");
    }
}

TEST(TextMessages, ChatColoursPrefixAndText)
{
    struct Case { uint32_t type; uint32_t colour; };
    // Each single-bit type has its own text colour. Type 3 mixes bits 1 and 2 and takes the same
    // colour as type 1.
    const Case cases[] = {{1, 0xFF00FF00}, {2, 0xFF007FFF}, {4, 0xFFFF00FF}, {8, 0xFFFF0000}, {16, 0xFFFF7F00},
                          {32, 0xFFFFFFFF}, {64, 0xFFE5F20C}, {128, 0xFFFFB6DA}, {256, 0xFFBF7F7F}, {512, 0xFFFFBF7F},
                          {3, 0xFF00FF00}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        TextGame g;
        g.ports.coloursInLines = true;
        g.game->m_data.SetGuildName(kSpeaker, kCharacterName, u"Ann", 3);
        g.Dispatch(0x6010, Payload(180).U32(0, kSpeaker).Text(4, u"hello").U32(168, c.type));
        char colour[16];
        std::snprintf(colour, sizeof colour, "|%08X", c.colour);
        // The "Ann: " prefix keeps its own colour whatever the type, and only the text takes the
        // type's colour.
        EXPECT_EQ(g.ports.chatLines, (std::vector<std::string>{"Ann: |FF7FFFFF", std::string("hello") + colour}));
        ASSERT_EQ(g.ports.chatLog.size(), 1u);
    }
}

TEST(TextMessages, ChatOfEightyTwoCharactersWithoutItsEnd)
{
    TextGame g;
    g.game->m_data.SetGuildName(kSpeaker, kCharacterName, u"Ann", 3);
    const std::u16string text(82, u'x');
    // Eighty-two characters fill offsets 4 to 168, where the type begins, so no terminator follows
    // the text and all 82 are still shown.
    g.Dispatch(0x6010, Payload(180).U32(0, kSpeaker).Text(4, text).U32(168, 1));
    ASSERT_EQ(g.ports.chatLines.size(), 2u);
    EXPECT_EQ(g.ports.chatLines[1], std::string(82, 'x'));
}

TEST(TextMessages, TellSetsTheReplyTargetAndBroadcastPopsUp)
{
    TextGame g;
    g.game->m_data.SetGuildName(kSpeaker, kCharacterName, u"Ann", 3);
    // Type 64 is the tell that makes its speaker the reply target.
    g.Dispatch(0x6010, Payload(180).U32(0, kSpeaker).Text(4, u"psst").U32(168, 64));
    EXPECT_EQ(std::u16string(g.game->m_replyTarget.name, g.game->m_replyTarget.length), u"Ann");
    // A tell of the player's own does not make the player the reply target.
    g.game->m_data.SetGuildName(0x10000021, kCharacterName, u"Me", 2);
    g.Dispatch(0x6010, Payload(180).U32(0, 0x10000021).Text(4, u"psst").U32(168, 64));
    EXPECT_EQ(std::u16string(g.game->m_replyTarget.name, g.game->m_replyTarget.length), u"Ann");

    for (bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "pop-up on" : "pop-up off");
        TextGame b;
        b.ports.broadcastPopup = popup;
        b.game->m_data.SetGuildName(kSpeaker, kCharacterName, u"GM", 2);
        // Type 128 goes to the info window as a pop-up only when the pop-up setting is on.
        b.Dispatch(0x6010, Payload(180).U32(0, kSpeaker).Text(4, u"Server restart").U32(168, 128));
        EXPECT_EQ(b.ports.infoLines, popup ? (std::vector<std::string>{"GM: ", "Server restart"}) : std::vector<std::string>{});
    }
}

TEST(TextMessages, ChatFromAnUnknownSpeakerIsHeldUntilItsName)
{
    TextGame g;
    // The speaker's name is not cached, so the line is held instead of written.
    g.Dispatch(0x6010, Payload(180).U32(0, kSpeaker).Text(4, u"hi").U32(168, 1));
    EXPECT_TRUE(g.ports.chatLines.empty());
    EXPECT_EQ(g.game->m_heldMessages.Count(), 1);
    // The name message replays the held line, which then leaves the hold.
    g.Dispatch(0xD005, Payload(44).U32(0, kSpeaker).Text(4, u"Ann"));
    EXPECT_EQ(g.game->m_heldMessages.Count(), 0);
    EXPECT_EQ(g.ports.chatLines, (std::vector<std::string>{"Ann: ", "hi"}));
    // The name's own message is back in the receive record once the replay is over.
    EXPECT_EQ(g.game->ReceiveRecord().id, 0xD005);
}

TEST(TextMessages, StringNamingAnUncachedPlayerIsHeldAndReplayed)
{
    TextGame g;
    // Text 41 takes a player's name from offset 4. That name is unknown, so the whole string is
    // held until the name arrives.
    g.Dispatch(0x8005, Payload(16).U16(0, 41).U32(4, kSpeaker).U8(12, 1));
    EXPECT_TRUE(g.ports.messageLines.empty());
    EXPECT_EQ(g.game->m_heldMessages.Count(), 1);
    g.Dispatch(0xD005, Payload(44).U32(0, kSpeaker).Text(4, u"Bob"));
    EXPECT_EQ(g.ports.messageLines, std::vector<std::string>{"Bob came"});
}

TEST(TextMessages, FiveHundredHeldAndTheOldestGivesWay)
{
    TextGame g;
    // 501 different uncached speakers each leave one held line against a limit of 500.
    for (uint32_t i = 0; i < 501; ++i)
        g.Dispatch(0x6010, Payload(180).U32(0, 0x10001000 + i).Text(4, u"hi").U32(168, 1));
    EXPECT_EQ(g.game->m_heldMessages.Count(), 500);
    // The first speaker's line was given up: its name brings nothing back; the second's does.
    g.Dispatch(0xD005, Payload(44).U32(0, 0x10001000).Text(4, u"A"));
    EXPECT_TRUE(g.ports.chatLines.empty());
    g.Dispatch(0xD005, Payload(44).U32(0, 0x10001001).Text(4, u"B"));
    EXPECT_EQ(g.ports.chatLines, (std::vector<std::string>{"B: ", "hi"}));
}

// Another's emote writes its text in the emote colour; a four-text emote of another with no target writes none,
// nor does an emote number without texts.
TEST(TextMessages, GenericEmotePlaysAndWrites)
{
    TextGame g;
    // A second table load puts the two emote texts in place for the dispatches below.
    LoadTexts(*g.game, g.folder, {{2089, u"Someone waves"}, {2047, u"Someone bows"}});
    // Emote 30 from another with no target (offset 4 is zero) writes "Someone waves" in the emote
    // colour.
    g.Dispatch(0x8020, Payload(12).U32(0, kSpeaker).U32(4, 0).U16(8, 30));
    g.Dispatch(0x8020, Payload(12).U32(0, kSpeaker).U32(4, 0).U16(8, 26));
    g.Dispatch(0x8020, Payload(12).U32(0, kSpeaker).U32(4, 0x10000021).U16(8, 7));
    EXPECT_EQ(g.ports.messageLines, (std::vector<std::string>{"Someone waves"}));
    EXPECT_EQ(g.ports.messageColours, (std::vector<uint32_t>{0xFF7FFFFFu}));
}
