// The chat entry box, the chat layouts and held names as the running client drives them: keys through the
// game's input handler, clicks and typing through its own UI controller on the datagen game project, and
// received messages through its dispatcher.
#include "CommandRig.h"
#include "GameWindowsRig.h"

#include "Engine/engine/RegistryEntry.h"
#include "tests/client/protocol/TextFixture.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kEntryBox = 946;
constexpr uint32_t kChatBoxes[3] = {78, 1049, 1068};
constexpr uint32_t kLayoutButtons[3] = {80, 1052, 1071};
constexpr uint32_t kEnter = 13, kEscape = 27, kTab = 9;
constexpr uint32_t kAnn = 0x10000100, kBob = 0x10000200;
constexpr uint16_t kChat = 0x6010, kCharName = 0xD005, kString = 0x8005;

// The game in a world with its controller, as its own in-world side, the chat texts, a player target named
// Ann and a tell partner slot free.
struct ChatRig : GameWindowsRig {
    explicit ChatRig(bool prompt = true) {
        std::vector<std::pair<uint32_t, std::u16string>> texts = {
            {1502, u"Master"}, {616, u"General"}, {147, u"Unknown command"}, {41, u"(%s came) PLAYER"},
            {42, u"(%s founded) GUILD"}, {43, u"(%s spoke) NAME"}, {44, u"(%s met %s) PLAYER, PLAYER"}};
        if (prompt) texts.push_back({960, u"Talk"});
        LoadTexts(*game, folder, texts);
        game->ActivateChatInput(1);              // the line as the world entry leaves it: the prompt shown
        game->m_inWorld = true;
        game->m_data.m_settings.Language = 1;
        game->m_data.m_own.record.id = 0x10000021;
        ann.kind = CZPH_RegistryEntry::kPlayerCharacter;
        ann.id = kAnn;
        MVL_CharacterRecord* a = game->m_data.CreateCharacter(kAnn);
        a->engineHandle = &ann;
        std::copy_n(u"Ann", 3, a->displayName);
        a->displayNameLength = 3;
    }

    void Press(uint32_t character) { game->OnChar(nullptr, character); }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) Press(static_cast<uint8_t>(*c));
    }
    std::string Entry() { return Narrow(BoxText(kEntryBox)); }
    bool EntryFocused() { return Ui().GetFocus() == Ui().FindObject(kEntryBox); }
    // The box draws its caret while it knows itself focused.
    bool EntryCaret() { return Ui().FindObject(kEntryBox)->IsFocused() != 0; }
    void Target(uint32_t id) { game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = id; }
    void SelectPartner(const char16_t* name, uint32_t length) {
        MVL_TellPartners& p = game->m_data.m_tellPartners;
        std::copy_n(name, length, p.names[1]);
        p.lengths[1] = length;
        p.replyTarget = 1;
    }
    // The requests sent since the last call as the peer decodes them.
    Lines Sent() {
        Lines out;
        for (const ScriptedMessages::Sent& s : net.sent) out.push_back(CommandRig::Decode(s));
        net.sent.clear();
        return out;
    }
    void Receive(uint16_t id, const std::vector<uint8_t>& payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        game->ProcessGameMessage();
    }
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

    CZPH_RegistryEntry ann;
};

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutText(std::vector<uint8_t>& out, size_t at, const char* text) {
    for (size_t i = 0; text[i]; ++i) out[at + 2 * i] = static_cast<uint8_t>(text[i]);
}

std::vector<uint8_t> ChatMessage(uint32_t speaker, const char* text, uint32_t type, uint32_t level, uint32_t rank) {
    std::vector<uint8_t> m(180, 0);
    PutU32(m, 0, speaker);
    PutText(m, 4, text);
    PutU32(m, 168, type);
    PutU32(m, 172, level);
    PutU32(m, 176, rank);
    return m;
}

std::vector<uint8_t> NameReply(uint32_t id, const char* name) {
    std::vector<uint8_t> m(44, 0);
    PutU32(m, 0, id);
    PutText(m, 4, name);
    return m;
}

} // namespace

// Enter in the world starts the chat line the game chooses and gives the entry box the focus; a prompt the
// box showed goes, so that what the player types is the line.
TEST(ChatInput, EnterStartsTheLine) {
    struct Case { const char* what; bool prompt; const char16_t* partner; int32_t broadcast; const char* entry; };
    const Case cases[] = {
        {"the prompt goes", true, nullptr, 0, ""},
        {"no prompt text: the box empty", false, nullptr, 0, ""},
        {"a tell partner", true, u"Bob", 0, "/Bob> "},
        {"broadcast mode", false, nullptr, 1, "/gm broadcast "},
        {"broadcast mode replaces the prompt", true, nullptr, 1, "/gm broadcast "},
        {"a partner before broadcast mode", true, u"Bob", 1, "/Bob> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChatRig rig(c.prompt);
        if (c.partner) rig.SelectPartner(c.partner, 3);
        rig.game->m_commandSettings.broadcastMode = c.broadcast;
        rig.Press(kEnter);
        EXPECT_EQ(rig.Entry(), c.entry);
        EXPECT_TRUE(rig.EntryFocused());
        EXPECT_FALSE(rig.game->IsChatInputActive()) << "no prompt shown while the line is typed";
    }
}

// A line typed into the chat entry box reaches the interpreter through the controller and leaves as the
// request the peer decodes; the box shows the prompt again. Enter or a click empties the prompt for typing,
// Escape puts it back, Tab types the target's name.
TEST(ChatInput, TypedLinesReachTheInterpreter) {
    ChatRig rig;
    ASSERT_EQ(rig.Entry(), "Talk");
    rig.Press(kEnter);
    EXPECT_EQ(rig.Entry(), "");
    EXPECT_FALSE(rig.game->IsChatInputActive());
    rig.Type("/say hello");
    EXPECT_EQ(rig.Entry(), "/say hello");
    rig.Press(kEnter);
    EXPECT_EQ(rig.Sent(), (Lines{"REQ_CHAT PARAM1=0 PARAM2=0 TYPE=1 TEXT=hello"}));
    EXPECT_EQ(rig.Entry(), "Talk");
    EXPECT_TRUE(rig.game->IsChatInputActive());
    EXPECT_FALSE(rig.EntryFocused());
    EXPECT_FALSE(rig.EntryCaret()) << "the sent line's box lets its caret go with the focus";

    rig.Ui().SetFocus(kEntryBox);
    rig.Click(kEntryBox);
    rig.Type("/zap");
    rig.Press(kEnter);
    EXPECT_EQ(rig.Sent(), Lines{});
    EXPECT_EQ(ChatRig::Narrow(rig.BoxText(68)), "Unknown command");

    rig.Ui().SetFocus(kEntryBox);
    rig.Click(kEntryBox);
    rig.Target(kAnn);
    rig.Type("hi ");
    rig.Press(kTab);
    EXPECT_EQ(rig.Entry(), "hi Ann ");
    EXPECT_TRUE(rig.EntryCaret());
    rig.Press(kEscape);
    EXPECT_EQ(rig.Entry(), "Talk");
    EXPECT_TRUE(rig.game->IsChatInputActive());
    EXPECT_FALSE(rig.EntryCaret());
}

// Menu actions type their command prefix and the pending list entry's name (forgotten once taken) or the
// player target's name.
TEST(ChatInput, MenuActionsTypePrefixes) {
    constexpr uint32_t kGuild = 0x40000000u;
    struct Case { const char* what; uint32_t code; bool listEntry; bool target; const char* entry; };
    const Case cases[] = {
        {"tell with the target", 551, false, true, "/tell Ann "},
        {"say takes no name", 554, true, true, "/say "},
        {"party invite from the list", 167, true, false, "/party invite Bob"},
        {"the list entry before the target", 551, true, true, "/tell Bob "},
        {"clan rank expel", 512, true, false, "/clan rank expel Bob"},
        {"guild rank expel", kGuild | 512, true, false, "/guild rank expel Bob"},
        {"friend with nobody", 592, false, false, "/friend "},
        {"clan unban", 39, true, false, "/clan unbar Bob"},
        {"chat forgets the list entry", 594, true, false, "/chat "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChatRig rig;
        MVL_ListRow row;
        row.id = kBob;
        std::copy_n(u"Bob", 3, row.columns[0]);
        row.columnLengths[0] = 3;
        rig.game->m_data.AddListWindowEntry(row, 1);
        if (c.listEntry) rig.game->m_pendingListName = kBob;
        if (c.target) rig.Target(kAnn);
        if (c.code == 512 || c.code == 39 || c.code == (kGuild | 512)) {
            rig.game->StartChatWithPrefix(c.code);     // with a player target these act at once instead
        } else {
            rig.game->m_contextMenu.codes[0] = c.code;
            rig.game->ExecuteMenuAction(1);
        }
        EXPECT_EQ(rig.Entry(), c.entry);
        EXPECT_TRUE(rig.EntryFocused());
        EXPECT_EQ(rig.game->m_pendingListName, c.code == 554 ? kBob : 0u) << "only yell, whisper and say leave it";
    }
}

// A social list entry typed on its own: its name and a blank after what the box holds.
TEST(ChatInput, AListEntryAloneTypesItsName) {
    ChatRig rig;
    rig.game->ActivateChatInput(0);
    rig.game->m_pendingListName = kAnn;
    MVL_ListRow row;
    row.id = kAnn;
    std::copy_n(u"Annabel", 7, row.columns[0]);
    row.columnLengths[0] = 7;
    rig.game->m_data.AddListWindowEntry(row, 1);
    rig.game->StartChatWithPrefix(0);
    EXPECT_EQ(rig.Entry(), "Annabel ");
}

// The layout button steps through the three layouts; each shows the chat lines of the selected channel and
// is kept for the screen width (the 1024 value, else the other).
TEST(ChatInput, LayoutsCycleAndAreKept) {
    for (int32_t width : {800, 1024}) {
        SCOPED_TRACE(width);
        ChatRig rig;
        CMVL_Game::ScreenView view;
        view.screenWidth = width;
        rig.game->SetScreenView(view);
        rig.game->m_data.m_chatTabMasks[0] = 1;
        rig.game->m_chatLines.AddLine(u"hello", 5, 1, u"Ann: ", 5, 0xFF00FF00);
        rig.game->m_chatLines.AddLine(u"clan", 4, 16, u"Cid: ", 5, 0xFF00FF00);
        rig.Ui().ShowChatWindow(1, 1, 0);
        const size_t kept = width == 1024 ? 1 : 0;
        for (int32_t step = 1; step <= 3; ++step) {
            const int32_t from = (step - 1) % 3;
            rig.Click(kLayoutButtons[from]);
            const int32_t layout = step % 3;
            EXPECT_EQ(rig.Ui().State().chatLayout, layout);
            EXPECT_EQ(rig.game->m_data.m_windowLayout.chatLayouts[kept], static_cast<uint32_t>(layout));
            EXPECT_EQ(ChatRig::Narrow(rig.BoxText(kChatBoxes[layout])), "Ann: hello");
            EXPECT_TRUE(rig.Shown(kChatBoxes[layout]));
        }
        EXPECT_EQ(rig.game->m_data.m_windowLayout.chatLayouts[1 - kept], 1u) << "the other width's value stays";
        rig.game->CycleChatLayout(-1);
        EXPECT_EQ(rig.Ui().State().chatLayout, 2) << "back from 0 to 2";
        EXPECT_EQ(rig.game->m_data.m_windowLayout.chatLayouts[kept], 2u);
    }
}

// A chat line from a character whose name is not known yet is held and the name asked for; the reply shows
// it with its sender prefix (filtered) in the chat box and the chat lines. A line waiting for another name
// stays held.
TEST(ChatInput, HeldChatLinesShowAfterTheNameReply) {
    ChatRig rig;
    rig.game->m_data.m_settings.ChatFiltering = 1;
    ASSERT_EQ(rig.game->m_chatFilter.AddUserWord(u"darn", 4), 1);
    rig.Receive(kChat, ChatMessage(kAnn + 1, "darn it", 16, 1600, 2));
    rig.Receive(kChat, ChatMessage(kBob, "later", 1, 1, 0));
    EXPECT_EQ(rig.game->m_heldMessages.Count(), 2);
    EXPECT_EQ(rig.Sent(), (Lines{"REQ_CHAR_NAME ID=268435713", "REQ_CHAR_NAME ID=268435968"}));
    EXPECT_EQ(ChatRig::Narrow(rig.BoxText(kChatBoxes[0])), "");

    rig.Receive(kCharName, NameReply(kAnn + 1, "Cid"));
    const std::string shown = ChatRig::Narrow(rig.BoxText(kChatBoxes[0]));
    ASSERT_EQ(shown.size(), 21u) << shown;
    EXPECT_EQ(shown.substr(0, 14), "*Cid(Master): ");
    EXPECT_EQ(shown.substr(14, 4).find_first_of("darn"), std::string::npos) << "masked: " << shown;
    EXPECT_EQ(shown.substr(18), " it");
    EXPECT_EQ(rig.game->m_heldMessages.Count(), 1) << "Bob's line waits";
    EXPECT_EQ(rig.game->m_chatLines.Count(), 1);
    EXPECT_EQ(rig.Sent(), Lines{});
}

// A line the replay holds again, for another name it misses, waits at the end of the list: the replay
// asks for that name once, goes on to the later lines of the name that came, and the other reply shows it.
TEST(ChatInput, ALineHeldAgainDuringTheReplayWaitsForItsOtherName) {
    constexpr uint32_t kCid = kAnn + 1, kDan = kAnn + 2;
    ChatRig rig;
    std::vector<uint8_t> met(16, 0);
    met[0] = 44;
    PutU32(met, 4, kDan);
    PutU32(met, 8, kCid);   // the text table reports the last name it missed: Cid's
    rig.Receive(kChat, ChatMessage(kCid, "hi", 1, 1, 0));
    rig.Receive(kString, met);
    rig.Receive(kChat, ChatMessage(kBob, "later", 1, 1, 0));
    rig.Receive(kChat, ChatMessage(kCid, "bye", 1, 1, 0));
    EXPECT_EQ(rig.game->m_heldMessages.Count(), 4);
    rig.Sent();

    rig.Receive(kCharName, NameReply(kCid, "Cid"));
    EXPECT_EQ(rig.Sent(), Lines{"REQ_CHAR_NAME ID=268435714"}) << "Dan's name asked once";
    EXPECT_EQ(ChatRig::Narrow(rig.BoxText(kChatBoxes[0])), "Cid: hiCid: bye") << "both of Cid's chat lines, in order";
    EXPECT_EQ(ChatRig::Narrow(rig.BoxText(68)), "");
    EXPECT_EQ(rig.game->m_heldMessages.Count(), 2) << "Bob's line and the one held again";

    rig.Receive(kCharName, NameReply(kDan, "Dan"));
    EXPECT_EQ(ChatRig::Narrow(rig.BoxText(68)), "Dan met Cid");
    EXPECT_EQ(rig.game->m_heldMessages.Count(), 1) << "Bob's line waits";
    EXPECT_EQ(rig.Sent(), Lines{});
}

// What the text table missed decides what is held: a player or a character named by NAME waits for the
// character's name, a guild for the guild's; another NAME (a non-player) is not held.
TEST(ChatInput, MissingNamesHoldTheirMessages) {
    struct Case { const char* what; uint16_t text; uint32_t value; int32_t held; const char* request; const char* shown; };
    const Case cases[] = {
        {"a player", 41, 0x10000300, 1, "REQ_CHAR_NAME ID=268436224", ""},
        {"a character by NAME", 43, 0x40000300, 1, "REQ_CHAR_NAME ID=1073742592", ""},
        {"a guild", 42, 0x777, 1, "REQ_GUILD_NAME ID=1911", ""},
        {"a non-player by NAME: the text table's own mark", 43, 0x20000300, 0, nullptr, "ERROR spoke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChatRig rig;
        std::vector<uint8_t> m(16, 0);
        m[0] = static_cast<uint8_t>(c.text);
        PutU32(m, 4, c.value);
        rig.Receive(kString, m);
        EXPECT_EQ(rig.game->m_heldMessages.Count(), c.held);
        EXPECT_EQ(rig.Sent(), c.request ? Lines{c.request} : Lines{});
        EXPECT_EQ(ChatRig::Narrow(rig.BoxText(68)), c.shown);
    }
}

// A rank's text is whatever the string table holds for the number the server sends. In the languages that
// keep it whole, a text too long for the sender prefix keeps what fits before ")" and ": ".
TEST(ChatInput, ALongRankTextIsCutToTheSenderPrefix) {
    for (uint32_t language : {1u, 2u}) {
        SCOPED_TRACE(language);
        ChatRig rig;
        LoadTexts(*rig.game, rig.folder, {{1503, std::u16string(250, u'R')}});
        rig.game->m_data.m_settings.Language = language;
        rig.Receive(kCharName, NameReply(kAnn, "Ann"));
        rig.Receive(kChat, ChatMessage(kAnn, "hi", 16, 1600, 3));
        ASSERT_EQ(rig.game->m_chatLines.Count(), 1);
        char16_t line[256];
        uint32_t kind = 0, colour = 0;
        int32_t prefix = 0;
        rig.game->m_chatLines.Rewind();
        ASSERT_GT(rig.game->m_chatLines.NextLine(line, 256, kind, prefix, colour), 0);
        ASSERT_EQ(prefix, 256);
        EXPECT_EQ(std::u16string(line, 256), u"*Ann(" + std::u16string(248, u'R') + u"): ");
        const std::string shown = ChatRig::Narrow(rig.BoxText(kChatBoxes[0]));
        ASSERT_GE(shown.size(), 6u);
        EXPECT_EQ(shown.substr(shown.size() - 6), "R): hi") << "the box shows the cut prefix and the text";
    }
}
