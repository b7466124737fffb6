// Lines typed into the chat input, slash first, as the requests the peer reads from them, the calls on the
// in-world side and the UI controller, and the lines the player sees.
#include "CommandRig.h"

#include "platform/window/MessageQueue.h"
#include "tests/client/OwnFlags.h"

#include <cmath>
#include <functional>

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kBob = 941824843;         // the name hash of "Bob": CRC-32 register of its UTF-16 bytes
constexpr uint32_t kNameOf20 = 2909782377;   // of "abcdefghijklmnopqrst"
constexpr uint32_t kOwn = FrameRig::kOwnId;
// The decimal text of 0xFFFF00FF, the colour that system-string lines print after their text id.
const std::string kMagenta = "4294902015";

// One typed line and every result it must produce, in order. An empty list means the line must
// leave nothing in the rig's log.
struct LineCase {
    const char* line;
    Lines results;
};

// Types each line into the same rig, so whatever a row leaves (a tell target, a macro, a setting)
// carries into the rows after it. SCOPED_TRACE tags each failure with the line that caused it.
void RunTable(CommandRig& rig, const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(rig.Type(c.line), c.results);
    }
}

// Builds the text the peer prints for a chat request. PARAM1 and PARAM2 default to 0, and in these
// tests only tells and friend chat set them: Chat(64, "hi", kBob, kOwn) gives PARAM1=941824843 and
// PARAM2 the own id.
std::string Chat(uint32_t type, const std::string& text, uint32_t p1 = 0, uint32_t p2 = 0) {
    return "REQ_CHAT PARAM1=" + std::to_string(p1) + " PARAM2=" + std::to_string(p2) + " TYPE=" + std::to_string(type) +
           " TEXT=" + text;
}

// The filter window shown (after the open one is hidden, when given) with its seven rows unticked.
Lines FilterWindow(const std::string& shown, const std::string& hidden = "") {
    Lines l;
    // When a filter window was already open, its hide call comes before the show; the empty
    // default leaves that call out.
    if (!hidden.empty()) l.push_back("ui: ShowFilterWindow " + hidden);
    l.push_back("ui: ShowFilterWindow " + shown);
    for (int row = 0; row < 7; ++row) l.push_back("ui: SetFilterRow " + std::to_string(row) + ",0");
    return l;
}

// The context menu of that many rows at the mouse, its labels written.
Lines PopupMenu(int32_t rows) {
    // Row labels are object ids stepping by two from 673, each written with 1, so two rows give
    // SetObjectText 673,1 and 675,1.
    Lines l{"ui: ShowPopupMenu 1," + std::to_string(rows) + ",0,0"};
    for (int32_t i = 0; i < rows; ++i) l.push_back("ui: SetObjectText " + std::to_string(673 + 2 * i) + ",1");
    return l;
}

// The emote request carries the command's number plus 25, so /wave, number 1, sends EMOTE=26;
// TARGET is 0 in every row here.
std::string Emote(uint32_t number) { return "REQ_EMOTE EMOTE=" + std::to_string(number + 25) + " TARGET=0"; }

} // namespace

// Rows run in order on one rig: the macros load for character 7, and /tell Bob sets up the tell
// that the later Name> rows depend on.
TEST(ChatCommands, EdgeCasesOfThePlayerCommands) {
    CommandRig rig;
    // The load is expected to return 1, after which slots 1 and 2 are filled directly: one with
    // blanks around its bar, one with a trailing bar.
    ASSERT_EQ(rig.game->m_macroList.LoadMacroFile(7), 1);
    const std::u16string spaced = u"say hi | wave", barred = u"say hi|wave|";
    rig.game->m_macroList.SetMacro(1, spaced.data(), static_cast<int32_t>(spaced.size()));
    rig.game->m_macroList.SetMacro(2, barred.data(), static_cast<int32_t>(barred.size()));
    // Blanks around a macro's bar are dropped, so /1 sends both the chat and the wave. In /2 the
    // trailing bar stops the wave, and the line ends as an unknown command. A Name> line is
    // refused until a /tell has been made; after that even a new name is taken, hashed on its
    // first 20 letters. Command words match in any case and trailing blanks are cut. A bad third
    // word to /sshot is reported, yet its event still gets queued.
    RunTable(rig, {
        {"/3", {"line: Unknown command"}},
        {"/s", {}},
        {"/1", {Chat(1, "hi"), Emote(1)}},
        {"/2", {Chat(1, "hi"), "line: Unknown command"}},
        {"/Bob> hi", {"line: Unknown command"}},
        {"/tell Bob", {"ShowSystemString 290," + kMagenta, "RefreshTellTargetLabel 1"}},
        {"/Bob> hi", {Chat(64, "hi", kBob, kOwn)}},
        {"/abcdefghijklmnopqrstuvwxyz> long", {Chat(64, "long", kNameOf20, kOwn)}},
        {"/Bob>", {}},
        {"/SAY hi", {Chat(1, "hi")}},
        {"/Say hi  ", {Chat(1, "hi")}},
        {"/zap", {"line: Unknown command"}},
        {"/unstuck", {"line: Unknown command"}},
        {"/ignore +", {"REQ_IGNORE_LIST IDX=0", "ui: ShowIgnoreWindow 0,1", "ui: ShowIgnoreWindow 1,1"}},
        {"/ignore -", {"REQ_IGNORE_LIST IDX=0", "ui: ShowIgnoreWindow 0,1", "ui: ShowIgnoreWindow 1,1"}},
        {"/sshot noui bogus", {"line: Bad argument 2"}},
    });
    // Peek is expected to return 0 with an event waiting and fills in its kind and two parameters;
    // kind 7 with a=1 is the /sshot noui shot, taken without the interface.
    uint32_t kind = 0, a = 0, b = 0;
    ASSERT_EQ(rig.game->m_events.Peek(kind, a, b), 0) << "the screenshot event is queued";
    EXPECT_EQ(kind, 7u);
    EXPECT_EQ(a, 1u) << "without the interface";
    // The reply target still names Bob: the later Name> tell to the 20-letter name, which starts
    // with 'a', did not move it.
    EXPECT_EQ(rig.game->m_data.m_tellPartners.names[rig.game->m_data.m_tellPartners.replyTarget][0], u'B');

    // Each value is typed, then read back. 1 is raised to 5000, a negative number and one too
    // large for 32 bits both leave 120000, and 60000 is kept as typed.
    struct Setting { const char* line; uint32_t timeout; };
    for (const Setting& s : {Setting{"/nettimeout 1", 5000}, Setting{"/nettimeout -5", 120000},
                             Setting{"/nettimeout 60000", 60000}, Setting{"/nettimeout 99999999999", 120000}}) {
        SCOPED_TRACE(s.line);
        EXPECT_EQ(rig.Type(s.line), Lines{});
        EXPECT_EQ(rig.game->m_data.m_settings.NetTimeOutValue, s.timeout);
    }
}

// The ignore list pages by 10 from the first index and total of the list window while it shows the ignore
// list.
TEST(ChatCommands, IgnorePagesFollowTheShownIgnoreList) {
    // kind is the list window's kind, 4 while it shows the ignore list. first and total go into
    // counters 3 and 2. next and previous are the IDX each page request must carry.
    struct Case { int32_t kind; uint32_t first, total; uint32_t next, previous; };
    // Next adds 10 to first only while the sum stays within total, else repeats first: 15 of 25
    // gives 25, while 20 of 25 stays at 20. Previous is first less 10, floored at 0, so 15 gives
    // 5. With kind 0 both ask for 0.
    const Case cases[] = {
        {4, 0, 0, 0, 0}, {4, 0, 25, 10, 0}, {4, 10, 25, 20, 0}, {4, 20, 25, 20, 10}, {4, 15, 25, 25, 5}, {0, 20, 40, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " of " + std::to_string(c.total));
        // A fresh rig for each case, so no window state from an earlier case remains.
        CommandRig rig;
        // Each request empties the list window until its answer fills it again.
        const auto shown = [&] {
            rig.game->m_data.m_listKind = c.kind;
            rig.game->m_data.m_listCounters[3] = c.first;
            rig.game->m_data.m_listCounters[2] = c.total;
        };
        shown();
        // Only the first result, the request itself, is compared; the window calls that follow are
        // not.
        EXPECT_EQ(rig.Type("/ignore +").front(), "REQ_IGNORE_LIST IDX=" + std::to_string(c.next));
        shown();
        EXPECT_EQ(rig.Type("/ignore -").front(), "REQ_IGNORE_LIST IDX=" + std::to_string(c.previous));
    }
}

// A game master may name the auction set with a word of two or more characters. A player's choice
// is ignored, and a bare /auction asks again for the stored set.
TEST(ChatCommands, AuctionSetsOfAGameMaster) {
    CommandRig rig;
    // Every ask is followed by the refresh and the shown window, whatever set it names.
    const Lines shown = {"RefreshAuctionWindow", "ui: ShowAuctionWindow 1,0"};
    const auto asked = [&](uint32_t set) {
        Lines l{"REQ_AUCTION_LIST SET=" + std::to_string(set)};
        l.insert(l.end(), shown.begin(), shown.end());
        return l;
    };
    // Set 3 is the stored set: every request sends it until a game master's word replaces it.
    rig.game->m_data.m_auction.set = 3;
    EXPECT_EQ(rig.Type("/auction 15"), asked(3)) << "a player cannot choose";
    // From here on, the own flags carry the game-master privilege.
    ReceiveOwnFlags(*rig.game, CMVL_Game::kGameMasterPrivilege);
    EXPECT_EQ(rig.Type("/auction 5"), asked(3)) << "a one-character argument is not taken";
    EXPECT_EQ(rig.Type("/auction 15"), asked(15));
    EXPECT_EQ(rig.Type("/auction"), asked(15)) << "the set last asked for";
}

TEST(ChatCommands, ChatWordsEmotesAndRequests) {
    CommandRig rig;
    // Chat types by word: say 1, whisper 2, yell and broadcast 4, pc 8, cc 16, fc and chat 32
    // (with the own id as PARAM2), gc and hc 256, oo and oc 512. An 85-character say is cut to 80
    // characters. Emotes take numbers 1 to 23, aliases sharing one number. Other words send a
    // single request or call the frame or the UI.
    const std::vector<LineCase> cases = {
        {"/s hi", {Chat(1, "hi")}},           {"/say hi", {Chat(1, "hi")}},
        {"/w hi", {Chat(2, "hi")}},           {"/whisper hi", {Chat(2, "hi")}},
        {"/y hi", {Chat(4, "hi")}},           {"/yell hi", {Chat(4, "hi")}},
        {"/broadcast hi", {Chat(4, "hi")}},   {"/pc hi", {Chat(8, "hi")}},
        {"/cc hi", {Chat(16, "hi")}},         {"/fc hi", {Chat(32, "hi", 0, kOwn)}},
        {"/chat hi", {Chat(32, "hi", 0, kOwn)}}, {"/gc hi", {Chat(256, "hi")}},
        {"/hc hi", {Chat(256, "hi")}},        {"/oo hi", {Chat(512, "hi")}},
        {"/oc hi", {Chat(512, "hi")}},
        {"/say 0123456789012345678901234567890123456789012345678901234567890123456789012345678901234",
         {Chat(1, "01234567890123456789012345678901234567890123456789012345678901234567890123456789")}},
        {"/wave", {Emote(1)}},      {"/salute", {Emote(2)}},   {"/greet", {Emote(3)}},   {"/beg", {Emote(4)}},
        {"/laugh", {Emote(5)}},     {"/lol", {Emote(5)}},      {"/jeer", {Emote(6)}},    {"/mock", {Emote(6)}},
        {"/taunt", {Emote(6)}},     {"/angry", {Emote(7)}},    {"/sigh", {Emote(8)}},    {"/victory", {Emote(9)}},
        {"/surrender", {Emote(10)}}, {"/yes", {Emote(11)}},    {"/no", {Emote(12)}},     {"/beckon", {Emote(13)}},
        {"/wait", {Emote(14)}},     {"/warn", {Emote(15)}},    {"/point", {Emote(16)}},  {"/cry", {Emote(17)}},
        {"/shrug", {Emote(18)}},    {"/kill", {Emote(19)}},    {"/chicken", {Emote(20)}}, {"/applaud", {Emote(21)}},
        {"/flex", {Emote(22)}},     {"/shoo", {Emote(23)}},
        {"/sit", {"REQ_ACTION ID=1"}}, {"/rest", {"REQ_ACTION ID=1"}}, {"/stand", {"REQ_ACTION ID=2"}},
        {"/stuck", {"REQ_STURC"}},  {"/r", {"REQ_RESPAWN"}},   {"/release", {"REQ_RESPAWN"}},
        {"/rating", {"REQ_CLAN_RATING"}}, {"/assist", {"REQ_ASSIST"}}, {"/bindloc", {"REQ_BIND_SCENE_INFO"}},
        {"/leave", {"REQ_LEAVE_SCENE"}}, {"/motd", {"REQ_MOTD_VERSION KEY=0"}}, {"/info", {"REQ_MOTD_LIST"}},
        {"/gmlist", {"REQ_GM_LIST IDX=0"}}, {"/gmwho", {"REQ_GM_LIST IDX=0"}},
        {"/findparty", {"REQ_PARTY_FINDER_LIST IDX=0", "ui: ShowWhoWindow 1,1"}},
        {"/chain", {"REQ_CHAIN_POWERS", "ShowChainPowers"}}, {"/chainpower", {"REQ_CHAIN_POWERS", "ShowChainPowers"}},
        {"/sysrefresh", {}},
        {"/ignore", {"REQ_IGNORE_LIST IDX=0", "ui: ShowIgnoreWindow 0,1", "ui: ShowIgnoreWindow 1,1"}},
        {"/ignore Bob", {"REQ_IGNORE_CHAT HASH=" + std::to_string(kBob)}},
        {"/ignore B", {}},
        {"/friend", {"REQ_FRIEND_LIST IDX=0", "ui: ShowFriendWindow 0,1", "ui: ShowFriendWindow 1,1"}},
        {"/friend Bob", {"REQ_MODIFY_FRIEND HASH=" + std::to_string(kBob)}},
        {"/whois Bob", {"REQ_WHOIS TARGET=" + std::to_string(kBob)}},
        {"/whois", {"line: Missing argument 1"}},
        {"/attack 0", {"REQ_STOP_ATTACK"}},
        {"/atkmode 3", {"ATTACK_MODE MODE=3"}}, {"/atkmode 6", {"line: Bad argument 1"}},
        {"/atkmode", PopupMenu(5)},
        {"/message", {"REQ_MAIL"}}, {"/msg Bob", {"line: Missing argument 1"}},
        {"/msg Bob see you", {"MAIL_SEND HASH=" + std::to_string(kBob) + " LENGTH=7 TEXT=see you"}},
        {"/brother", {"line: Missing argument 1"}}, {"/br leave", {"REQ_LEAVE_BROTHERHOOD"}},
        {"/br list", {"REQ_BROTHER_LIST IDX=0", "ui: ShowBrotherWindow 0,1", "ui: ShowBrotherWindow 1,1"}},
        {"/br kick Bob", {"REQ_KICK_BROTHER ID=" + std::to_string(kBob) + " TYPE=1"}},
        {"/br kick", {"ShowSystemString 1105," + kMagenta}}, {"/br invite", {}}, {"/br other", {}},
        {"/party leave", {"REQ_LEAVE_PARTY"}}, {"/py invite", {}}, {"/party", {}},
        {"/tf", PopupMenu(2)}, {"/tf f", FilterWindow("1,1,874,2,0")},
        {"/tf H", FilterWindow("1,1,875,2,0", "0,1,0,2,0")}, {"/tf 2", {"line: Bad argument 1"}},
        {"/forum", {"ToggleForumWindow"}},
        {"/announce", {"ShowAnnouncementHistory"}}, {"/hist", {"ShowAnnouncementHistory"}},
        {"/history", {"ShowAnnouncementHistory"}}, {"/face", {"FaceTarget"}}, {"/f", {"FaceTarget"}},
        {"/follow", {"FollowTarget 0"}}, {"/fps", {"ToggleEngineStatistics"}}, {"/map", {"ui: ShowMapWindow 1"}},
        {"/pos", {"line: At 10 -2 300"}},
        {"/popbr", {"line: Missing argument 1"}}, {"/autoface x", {"line: Bad argument 1"}},
        {"/autoface 0", {"line: autoface 0"}}, {"/autoface 7", {"line: autoface 1"}},
        {"/netlog 2", {"line: Bad argument 1"}}, {"/netlog", {}},
        {"/debug", {"line: Missing argument 1"}}, {"/debug zzz", {"line: Unknown command"}},
        {"/debug script 12", {"line: Unknown command"}}, {"/crash", {"line: Unknown command"}},
        {"/crash anything", {"line: Unknown command"}}, {"/macro 12 x", {"line: Bad argument 1"}},
    };
    // /pos prints the position cut toward zero, so 10.9, -2.7 and 300.2 show as 10 -2 300.
    rig.game->m_data.m_own.record.x = 10.9f;
    rig.game->m_data.m_own.record.y = -2.7f;
    rig.game->m_data.m_own.record.z = 300.2f;
    // These send nothing: /ignore B, /br invite, /br other, /py invite and a bare /party. /msg
    // needs text after the name and sends that text's length, 7 for "see you". /tf H matches in
    // any case and first hides the window that /tf f opened.
    RunTable(rig, cases);
    // The setting keeps the 7 that was typed, although the reply line showed it as 1.
    EXPECT_EQ(rig.game->m_data.m_settings.AutoFaceTarget, 7);
}

// "dir": the heading turned by a quarter to the east, in eight sectors.
TEST(ChatCommands, DirectionSectors) {
    // degrees is the heading to set; text is the id that the /dir line must print.
    struct Case { float degrees; uint32_t text; };
    // Sectors are 45 degrees wide and centred on multiples of 45, so 10 and 350 fall with 0, and
    // -45 and 810 wrap to 315 and 90.
    const Case cases[] = {{0, 114}, {10, 114}, {350, 114}, {45, 118}, {90, 117}, {135, 119},
                          {180, 115}, {225, 121}, {270, 116}, {315, 120}, {-45, 120}, {720 + 90, 117}};
    CommandRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // Converts to radians and takes off the quarter turn that /dir adds back, so 90 degrees is
        // stored as 0 and prints 117.
        rig.game->m_data.m_own.record.facing = c.degrees / 57.29578f - 1.5708f;
        EXPECT_EQ(rig.Type("/dir"), Lines{"line: Facing " + std::to_string(c.text)});
    }
}

TEST(ChatCommands, FilterAndChannelReplies) {
    CommandRig rig;
    // A bare /filter reports argument 2 missing. The uppercase + and the later - change nothing
    // visible: show lists a single 7-character entry, and once del removes it, show prints
    // nothing. /chn takes channel names in any case, clan as tab 1 and HALL as tab 5. /chn cfg gen
    // hides the filter window that the friend row opened.
    RunTable(rig, {
        {"/filter", {"line: Missing argument 2"}},
        {"/filter off", {"line: OFF"}},
        {"/flt 1", {"line: ON"}},
        {"/filter add darn it", {"line: OK"}},
        {"/filter + DARN IT", {}},
        {"/filter show", {"ui: AddInfoLine 7,0,1,1", "ui: ShowInfoWindow 1,1,1"}},
        {"/filter del darn it", {"line: OK"}},
        {"/filter - darn it", {}},
        {"/filter show", {}},
        {"/filter add", {}},
        {"/filter bogus", {"line: Bad argument 1"}},
        {"/chn", {}},
        {"/chn clan", {"ShowChatTab 1", "ui: SelectChatChannel 1,1", "ui: ShowChatWindow 1,1,1"}},
        {"/channel HALL", {"ShowChatTab 5", "ui: SelectChatChannel 5,1", "ui: ShowChatWindow 1,1,1"}},
        {"/chn bogus", {"line: Bad argument 1"}},
        {"/chn config friend", FilterWindow("1,1,152,0,0")},
        {"/chn cfg gen", FilterWindow("1,1,616,0,0", "0,1,0,0,0")},
        {"/chn config bogus", {"line: Bad argument 2"}},
        {"/chn config", {}},
    });
    // /flt 1 was the last switch typed, so filtering stays on.
    EXPECT_EQ(rig.game->m_data.m_settings.ChatFiltering, 1);
}

// A bug report address is taken only when the bug report's own check passes: a unit the 8-bit word cuts
// to a control character is refused with the word's position.
TEST(ChatCommands, BugReportAddressesAreChecked) {
    CommandRig rig;
    // A known address is set first, so a refused one can be seen to leave it unchanged.
    rig.game->m_data.m_bugReport.email = "old@example.com";
    // U+010D keeps only its low byte, 0x0D, in the 8-bit word, a control character. So the
    // address, word 2, is refused, though the quality 2 before it is already stored.
    EXPECT_EQ(rig.Type(u"/bug 2 me\u010D@example.com"), Lines{"line: Bad argument 2"});
    EXPECT_EQ(rig.game->m_data.m_bugReport.email, "old@example.com");
    EXPECT_EQ(rig.game->m_data.m_bugReport.imageQuality, 2);
    // With a single word, that word is the address, so its refusal names argument 1.
    EXPECT_EQ(rig.Type(u"/bug <me@example.com>"), Lines{"line: Bad argument 1"});
    // 7 is not a quality, yet the address in the same line is still taken.
    rig.Type("/bug 7 new@example.com");
    EXPECT_EQ(rig.game->m_data.m_bugReport.email, "new@example.com");
    EXPECT_EQ(rig.game->m_data.m_bugReport.imageQuality, 2) << "a quality outside 0-3 changes nothing";
    rig.Type("/bug nobody@");
    EXPECT_EQ(rig.game->m_data.m_bugReport.email, "new@example.com") << "no at sign before the last character";
}

// The developer commands: a script id only from 1 to 65535 and only for a game master; the crash word only
// when one is configured, and then only its log line.
TEST(ChatCommands, DeveloperCommands) {
    CommandRig rig;
    ReceiveOwnFlags(*rig.game, CMVL_Game::kGameMasterPrivilege);
    // 0, 65536, -1 and a missing number all fall outside the 1 to 65535 range.
    EXPECT_EQ(rig.Type("/debug script 0"), Lines{"line: Bad argument 1"});
    EXPECT_EQ(rig.Type("/debug script 65536"), Lines{"line: Bad argument 1"});
    EXPECT_EQ(rig.Type("/debug script -1"), Lines{"line: Bad argument 1"});
    EXPECT_EQ(rig.Type("/debug script"), Lines{"line: Bad argument 1"});
    // A valid id reaches the peer as a request it cannot decode. 40990 is 0xA01E, the id in that
    // line.
    EXPECT_EQ(rig.Type("/debug script 40990"), Lines{"undecoded A01E unknown id"});
    EXPECT_EQ(rig.Type("/debug string 147"), Lines{"line: Unknown command"});
    // String 1 reaches the lookup and is not found, while 147 was answered as an unknown command.
    EXPECT_EQ(rig.Type("/debug string 1"), Lines{"line: Error:: Cannot find or invalid string"});
    // The map command needs a third word. Its two errors depend on the numbers: 0 1 finds no item,
    // 5 7 gives a bad type.
    EXPECT_EQ(rig.Type("/debug map 0 1"), Lines{"line: Error:: Cannot find item"});
    EXPECT_EQ(rig.Type("/debug map 5 7"), Lines{"line: Error:: Invalid type ID"});
    EXPECT_EQ(rig.Type("/debug map 5"), Lines{"line: Missing argument 3"});
    EXPECT_EQ(rig.Type("/debug setitem 9"), (Lines{"ShowSetItemText 9", "ui: ShowInfoWindow 1,1,1"}));
    // With the frame reporting the set unknown, the text call still happens, and an error line
    // takes the place of the info window.
    rig.frame.setItemKnown = false;
    EXPECT_EQ(rig.Type("/debug setitem 9"), (Lines{"ShowSetItemText 9", "line: Error:: Cannot find or invalid set"}));
    EXPECT_EQ(rig.Type("/debug errorlevel 2"), Lines{});
    EXPECT_EQ(rig.game->m_textTable.GetDebugLevel(), 2u);

    // Only the full word matches; a prefix of it is an unknown command like any other word.
    rig.game->m_commandSettings.crashAccessWord = "letmecrashplease";
    EXPECT_EQ(rig.Type("/crash letmecrash"), Lines{"line: Unknown command"});
    EXPECT_EQ(rig.Type("/crash letmecrashplease"), Lines{}) << "the log line only; the client goes on";
}

// The splitter reused for every line: a short line after a long one does not see the long one's words,
// and the 64th word holds the rest of a longer line.
TEST(ChatCommands, SplitterLimits) {
    CommandRig rig;
    EXPECT_EQ(rig.Type("/say one two three four five"), Lines{Chat(1, "one two three four five")});
    EXPECT_EQ(rig.Type("/s"), Lines{}) << "the old words are gone";
    // Ten AddInfoLine calls of length 0, one per macro slot. Only the first has its third field at
    // 1, then the window is shown.
    Lines listed(10, "ui: AddInfoLine 3,0,0,1");
    listed.front() = "ui: AddInfoLine 3,0,1,1";
    listed.push_back("ui: ShowInfoWindow 1,1,1");
    EXPECT_EQ(rig.Type("/macro"), listed) << "ten empty macros, the first clearing the window";

    std::u16string line;
    // Seventy words, each being w followed by its index mod 10, so index 62 is w2 and index 63 is
    // w3.
    for (int i = 0; i < 70; ++i) line += (i ? u" w" : u"w") + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    CMVL_WordSplitter& s = rig.game->m_wordSplitter;
    s.Split(line.data(), static_cast<int32_t>(line.size()));
    // Splitting stops at 64 words, so the last one, index 63, starts at w3.
    EXPECT_EQ(s.WordCount(), 64);
    char word[256];
    EXPECT_EQ(s.GetWord(62, word, 256, false), 2);
    EXPECT_STREQ(word, "w2");
    EXPECT_EQ(s.GetWord(63, word, 256, false), 2) << "without toEnd the last word still ends at a blank";
    char16_t rest[256] = {};
    // With toEnd, the wide form returns the rest of the line from word 63: w3 through w9, the
    // words at indexes 63 to 69.
    const int32_t n = s.GetWordW(63, rest, 256, true);
    EXPECT_EQ(std::u16string(rest, static_cast<size_t>(n)), u"w3 w4 w5 w6 w7 w8 w9");
    // Index 64 is past the count, so the call returns -1.
    EXPECT_EQ(s.GetWord(64, word, 256, false), -1);
    // An 8-bit word keeps room for its terminator.
    const std::u16string longWord(300, u'x');
    s.Split(longWord.data(), static_cast<int32_t>(longWord.size()));
    char small[8];
    // A buffer of 8 takes 7 characters plus the terminator, and the return is the 7 written.
    EXPECT_EQ(s.GetWord(0, small, 8, false), 7);
    EXPECT_STREQ(small, "xxxxxxx");
}

// /re answers the speaker of the last tell that arrived from the server; before any, the line does nothing.
TEST(ChatCommands, ReplyAnswersTheLastTell) {
    CommandRig rig;
    // No tell has arrived yet, so there is no one to answer.
    EXPECT_EQ(rig.Type("/re hi"), Lines{});
    constexpr uint32_t kSpeaker = 0x10000044;
    // The speaker's name is cached so that the reply can name Bob and hash his name.
    rig.game->m_data.SetGuildName(kSpeaker, kCharacterName, u"Bob", 3);
    rig.frame.chatSender = [](uint32_t, char16_t*) { return 0; };
    // Builds a 180-byte tell. Bytes 0 to 3 hold the speaker id little-endian (0x44 and 0x10 make
    // 0x10000044), the text is UTF-16 from byte 4, and byte 168 holds 64, the TYPE that Chat uses
    // for tells.
    std::vector<uint8_t> tell(180, 0);
    const std::u16string psst = u"psst";
    for (size_t i = 0; i < psst.size(); ++i) tell[4 + 2 * i] = static_cast<uint8_t>(psst[i]);
    tell[0] = 0x44, tell[3] = 0x10, tell[168] = 64;
    rig.game->SetReceived(0x6010, tell.data(), static_cast<uint16_t>(tell.size()));
    ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
    // Drops the calls made while handling the tell, so the table sees only the calls of the typed
    // lines.
    rig.Results();
    // The first reply also makes Bob the tell target, hence the system string and the label
    // refresh; the second finds him already set. A reply with no text sends nothing.
    RunTable(rig, {
        {"/re see you", {Chat(64, "see you", kBob, kOwn), "ShowSystemString 290," + kMagenta,
                         "RefreshTellTargetLabel 1"}},
        {"/reply again", {Chat(64, "again", kBob, kOwn)}},
        {"/REPLY", {}},
    });
    const auto& partners = rig.game->m_data.m_tellPartners;
    EXPECT_EQ(std::u16string(partners.names[partners.replyTarget], 3), u"Bob");
}

// /info makes the next message-of-the-day reply close with the waiting-mail count even when it brings nothing
// new. After a character's first arrival every reply closes so, until the player asks with /info; then only
// the reply to that one does.
TEST(ChatCommands, InfoAndTheFirstArrivalCloseRepliesWithTheCount) {
    CommandRig rig;
    // Text 160 is the waiting-mail line; a reply closes with it when an info window is shown.
    rig.AddTexts({{160, u"(%u letters) VAL"}});
    // 104 zero bytes make a message-of-the-day reply that brings nothing new.
    std::vector<uint8_t> empty(104, 0);
    const auto reply = [&] {
        rig.game->SetReceived(0xA016, empty.data(), static_cast<uint16_t>(empty.size()));
        EXPECT_EQ(rig.game->ProcessGameMessage(), 1);
        std::vector<std::string> shown;
        // Only the info-window calls are kept, since they show whether the count line closed the
        // reply.
        for (const std::string& c : rig.Results())
            if (c.rfind("ui: ShowInfoWindow", 0) == 0) shown.push_back(c);
        return shown;
    };
    const Lines counted{"ui: ShowInfoWindow 1,1,1"};
    EXPECT_EQ(reply(), Lines{});
    EXPECT_EQ(rig.Type("/info"), Lines{"REQ_MOTD_LIST"});
    EXPECT_EQ(reply(), counted);
    // The /info request was used up by the reply before.
    EXPECT_EQ(reply(), Lines{});

    // 252 zero bytes as message 0xD012 bring in the own character's arrival; the calls that
    // handling makes are dropped.
    std::vector<uint8_t> ownData(252, 0);
    rig.game->SetReceived(0xD012, ownData.data(), static_cast<uint16_t>(ownData.size()));
    ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
    rig.Results();
    EXPECT_EQ(reply(), counted) << "the first arrival";
    EXPECT_EQ(reply(), counted) << "every reply";
    EXPECT_EQ(rig.Type("/info"), Lines{"REQ_MOTD_LIST"});
    EXPECT_EQ(reply(), counted);
    EXPECT_EQ(reply(), Lines{});
}

// The commands each named by its own row: the requests as the peer decodes them, the lines shown and the
// settings they leave.
TEST(ChatCommands, ExitsSettingsAndRequestsRowByRow) {
    // LogoutOnTheClock hands this driven clock, started at 1000, to the rig's logout.
    plat::DrivenClock clock{1000};
    CommandRig rig;
    rig.LogoutOnTheClock(clock);
    // Text 112 formats two numbers, printed here as 0:0.
    rig.AddTexts({{112, u"(It is %u:%u) VAL,VAL"}});
    // Macros load for the own id, so the /macro rows below edit this character's list.
    ASSERT_EQ(rig.game->m_macroList.LoadMacroFile(kOwn), 1);
    CMVL_Game& g = *rig.game;
    struct Row {
        const char* line;
        Lines results;
        std::function<bool()> after;         // what the line leaves behind, when it leaves something
    };
    // Drains every queued window message, so none carries over into later rows, and reports
    // whether any of them was WM_QUIT.
    const auto quitPosted = [] {
        plat::MSG message;
        bool quit = false;
        while (plat::PeekMessageA(&message, nullptr, 0, 0, plat::PM_REMOVE)) quit = quit || message.message == plat::WM_QUIT;
        return quit;
    };
    // /q and /quit leave notice 1, while /exit and /x leave 3; /x! sends nothing and posts the
    // quit. /attack with a number sends ATTACK=1. /camturn holds 9 at 4 and raises 0 to 1.
    // /invlootpopup stores 1 for 7. /netlog reports a repeat of the state it is already in. /macro
    // 3 with no text leaves the macro as it was.
    const std::vector<Row> rows = {
        {"/who", {"REQ_WHO IDX=0", "ui: ShowWhoWindow 0,1", "ui: ShowWhoWindow 1,1"}, nullptr},
        {"/time", {"line: It is 0:0"}, nullptr},
        {"/q", {"REQ_ACTION ID=1"}, [&] { return g.m_noticeParameter == 1; }},
        {"/quit", {"REQ_ACTION ID=1"}, [&] { return g.m_noticeParameter == 1; }},
        {"/exit", {"REQ_ACTION ID=1"}, [&] { return g.m_noticeParameter == 3; }},
        {"/x", {"REQ_ACTION ID=1"}, [&] { return g.m_noticeParameter == 3; }},
        {"/x!", {}, quitPosted},
        {"/attack", {"REQ_ATTACK ATTACK=0 OWN=" + std::to_string(kOwn) + " TARGET=0"}, nullptr},
        {"/attack 5", {"REQ_ATTACK ATTACK=1 OWN=" + std::to_string(kOwn) + " TARGET=0"}, nullptr},
        {"/camturn", {"line: Missing argument 1"}, nullptr},
        {"/camturn 9", {}, [&] { return g.m_data.m_settings.CameraTurnSpeed == 4; }},
        {"/camturn 0", {}, [&] { return g.m_data.m_settings.CameraTurnSpeed == 1; }},
        {"/motionblur", {"line: Missing argument 1"}, nullptr},
        {"/motionblur 0", {}, [&] { return g.m_data.m_settings.ShowMotionBlur == 0; }},
        {"/invlootpopup", {"line: Missing argument 1"}, nullptr},
        {"/invlootpopup 7", {}, [&] { return g.m_commandSettings.lootPopups == 1; }},
        {"/popbr 1", {}, [&] { return g.m_commandSettings.popupBroadcasts == 1; }},
        {"/netlog 1", {"line: Netlog On"}, [&] { return g.m_comms.IsNetLogOn(); }},
        {"/netlog 1", {"line: Already On"}, nullptr},
        {"/netlog 0", {"line: Netlog Dump"}, [&] { return !g.m_comms.IsNetLogOn(); }},
        {"/netlog 0", {"line: Already Off"}, nullptr},
        {"/tell", {"line: Missing argument 1"}, nullptr},
        {"/macro 3 say hi|wave", {}, nullptr},
        {"/3", {Chat(1, "hi"), Emote(1)}, nullptr},
        {"/macro 3", {}, nullptr},
        {"/3", {Chat(1, "hi"), Emote(1)}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Cleared on each row, so the after-check sees only the notice this row sets.
        g.m_noticeParameter = 0;
        EXPECT_EQ(rig.Type(row.line), row.results);
        // Rows without an after-check are judged on their results alone.
        if (row.after) {
            EXPECT_TRUE(row.after());
        }
    }
}
