/*
 * Turns a typed chat line or a macro into commands. PreprocessChatLine drops the line's first
 * character, then either runs a one-digit macro or splits the rest into words. ExecuteChatCommand
 * reads word 0 and tries, in order, a "name>" tell, the chat-word, simple, argument, window and
 * setting handlers, the exit words and then gm, guild, clan, debug and crash. Anything else is
 * reported as unknown. Every word lookup reads m_wordSplitter, so each Split must come before the
 * ExecuteChatCommand that reads it. Tells hash the partner's name with NameHash and register it as
 * a whisper partner before anything is sent, and feedback reaches the message window through
 * AddCommandLine.
 */
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"
#include "client/world/ChatCommandWords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using chatwords::Is;
using chatwords::IsDigit;
using chatwords::Number;
using chatwords::kChatChars;
using chatwords::kNameChars;
using chatwords::kWordChars;

namespace {

// Chat type for tells; SendChat receives the partner's name hash with it.
constexpr uint32_t kTellType = 64;
// Text ids for the notice shown when a tell partner is selected and for ShowDirection's line.
constexpr uint32_t kTellSelectedText = 290;
constexpr uint32_t kDirectionText = 113;
// Action codes passed to RequestAction for sit or rest, and for stand.
constexpr uint8_t kActionSit = 1, kActionStand = 2;

// Chat words: the text is the rest of the line from word 1.
struct ChatWordRow {
    const char* word;
    // Chat type handed to SendChat.
    uint32_t type;
    bool ownId;                              // the second parameter is the player's own id
};
// Aliases share a type, such as "s" and "say"; rows are tried in order and the first match wins.
constexpr ChatWordRow kChatWords[] = {
    {"s", 1, false},   {"say", 1, false},  {"w", 2, false},  {"whisper", 2, false}, {"y", 4, false},
    {"yell", 4, false}, {"broadcast", 4, false}, {"pc", 8, false}, {"cc", 16, false}, {"fc", 32, true},
    {"chat", 32, true}, {"gc", 256, false}, {"hc", 256, false}, {"oo", 512, false}, {"oc", 512, false},
};

struct EmoteRow {
    const char* word;
    uint16_t number;
};
// Aliases share an emote number, so "lol" and "laugh" both send 5.
constexpr EmoteRow kEmotes[] = {
    {"wave", 1},       {"salute", 2}, {"greet", 3},    {"beg", 4},     {"laugh", 5},    {"lol", 5},
    {"jeer", 6},       {"mock", 6},   {"taunt", 6},    {"angry", 7},   {"sigh", 8},     {"victory", 9},
    {"surrender", 10}, {"yes", 11},   {"no", 12},      {"beckon", 13}, {"wait", 14},    {"warn", 15},
    {"point", 16},     {"cry", 17},   {"shrug", 18},   {"kill", 19},   {"chicken", 20}, {"applaud", 21},
    {"flex", 22},      {"shoo", 23},
};

struct ExitRow {
    const char* word;
    uint8_t code;
};
// Code handed to RequestExit; "q" and "quit" share one code.
constexpr ExitRow kExitWords[] = {{"q", 1}, {"quit", 1}, {"exit", 3}, {"x", 3}, {"x!", 255}};

} // namespace

// ---- entry ---------------------------------------------------------------------------------------------

int32_t CMVL_Game::PreprocessChatLine(const char16_t* text, int32_t length)
{
    // A line needs its leading character plus at least one more; null or shorter lines return 0.
    if (!text || length < 2) return 0;
    if (m_sendLogLevel != 0) {
        std::string narrow = "Preprocessing:: ";
        // The trace keeps only the low byte of each character.
        for (int32_t i = 0; i < length; ++i) narrow.push_back(static_cast<char>(text[i] & 0xFF));
        TraceSent("CLIENT:: %s\n", narrow.c_str());
    }
    // Exactly two characters with a digit second runs that macro, so a prefix followed by 3 runs
    // macro 3. An empty macro falls through, and the digit is then parsed as a command word.
    if (length == 2 && text[1] >= u'0' && text[1] <= u'9') {
        char16_t macro[CMVL_MacroList::kMacroChars];
        const int32_t n = m_macroList.GetMacro(text[1] - u'0', macro);
        if (n >= 1) {
            RunMacro(macro, n);
            return 1;
        }
    }
    // Splitting starts after the leading character.
    m_wordSplitter.Split(text + 1, length - 1);
    return ExecuteChatCommand();
}

// Cuts the macro at each '|' into command lines, skips blanks after a '|', and runs each nonempty
// piece. For example, "sit| wave" runs "sit" and then "wave".
void CMVL_Game::RunMacro(const char16_t* text, int32_t length)
{
    int32_t start = 0, count = 0;
    bool skipBlanks = false;
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        // The last character always takes the branch below, so it closes the final piece.
        if (i + 1 < length && c != u'|') {
            if (c == u' ' && skipBlanks) {
                start = i + 1;
            } else {
                skipBlanks = false;
                ++count;
            }
            continue;
        }
        // The final character is counted whatever it is, while a '|' anywhere else only ends the
        // piece.
        if (c != u'|' || i + 1 == length) ++count;
        if (count > 0) {
            m_wordSplitter.Split(text + start, count);
            ExecuteChatCommand();
        }
        skipBlanks = true;
        start = i + 1;
        count = 0;
    }
}

uint32_t CMVL_Game::NameHash(const char16_t* name, int32_t length) const
{
    // Writes up to kNameChars UTF-16 units as little-endian byte pairs, so the bytes do not depend
    // on host byte order. A longer name contributes only its prefix.
    length = std::clamp(length, 0, kNameChars);
    uint8_t bytes[kNameChars * 2];
    for (int32_t i = 0; i < length; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(name[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    return m_nameHasher.Update(bytes, static_cast<size_t>(length) * 2);
}

// ---- reporting -----------------------------------------------------------------------------------------

void CMVL_Game::AddCommandLine(const char16_t* text, int32_t length)
{
    // Empty lines and a missing UI are ignored; the message window is shown only when the world's
    // message-window option is on.
    if (length <= 0 || !m_ui) return;
    m_ui->AddMessageLine(text, length, kSystemColour, 1);
    if (m_world && m_world->IsMessageWindowOptionOn()) m_ui->ShowMessageWindow(1, 1, 1);
}

void CMVL_Game::ReportCommand(uint32_t textId, uint32_t value)
{
    char16_t text[CMVL_TextTable::kTextCapacity];
    // A nonzero value is passed as the single format argument, while 0 formats with no arguments,
    // so a value of 0 is never printed.
    const int32_t length = value != 0 ? m_textTable.Format(textId, text, CMVL_TextTable::kTextCapacity, 1, value)
                                      : m_textTable.Format(textId, text, CMVL_TextTable::kTextCapacity, 0);
    AddCommandLine(text, length);
}

void CMVL_Game::CommandFeedback(const char* text)
{
    char16_t wide[CMVL_TextTable::kTextCapacity];
    int32_t n = 0;
    // Widens byte by byte and stops at the terminator or at kTextCapacity characters. Going
    // through uint8_t, bytes above 127 become U+0080 to U+00FF.
    for (; text[n] && n < static_cast<int32_t>(CMVL_TextTable::kTextCapacity); ++n) wide[n] = static_cast<uint8_t>(text[n]);
    AddCommandLine(wide, n);
}

// ---- targets -------------------------------------------------------------------------------------------

namespace {

// Returns 1 only when a target is selected, its record exists and has an engine model, and that
// model's kind matches.
int32_t TargetKindIs(CMVL_Data& data, uint32_t kind) {
    const uint32_t id = data.m_stateWords[CMVL_Data::kSelectedTarget];
    if (id == 0) return 0;
    const MVL_EntityRecord* record = data.FindEntity(id);
    return record && record->engineHandle && record->engineHandle->kind == kind ? 1 : 0;
}

} // namespace

int32_t CMVL_Game::IsTargetPlayer() { return TargetKindIs(m_data, CZPH_RegistryEntry::kPlayerCharacter); }
int32_t CMVL_Game::IsTargetNPC() { return TargetKindIs(m_data, CZPH_RegistryEntry::kNonPlayerCharacter); }
int32_t CMVL_Game::IsTargetObject() { return TargetKindIs(m_data, CZPH_RegistryEntry::kGameObject); }

// ---- dispatch ------------------------------------------------------------------------------------------

int32_t CMVL_Game::ExecuteChatCommand()
{
    char16_t first[kWordChars] = {};
    const int32_t firstLength = m_wordSplitter.GetWordW(0, first, kWordChars, false);
    // Only when a reply slot is set does a first word ending in '>' mean a tell, so "Ann> hi"
    // tells Ann "hi".
    if (m_data.m_tellPartners.replyTarget != -1 && firstLength > 1 && first[firstLength - 1] == u'>') {
        // "name> text" tells the named character; the name is held as the partner list holds it.
        const int32_t nameLength = std::min(firstLength - 1, kNameChars);
        const uint32_t hash = NameHash(first, nameLength);
        m_data.AddWhisperPartner(first, nameLength);
        char16_t text[kWordChars] = {};
        const int32_t n = m_wordSplitter.GetWordW(1, text, kWordChars, true);
        // Text is capped at kChatChars; a line with no text still registers the partner.
        if (n > 0) SendChat(text, std::min(n, kChatChars), kTellType, hash, OwnId());
        return 1;
    }
    char word[kWordChars];
    m_wordSplitter.GetWord(0, word, kWordChars, false);
    // The first handler that claims the word ends the search, so a word listed in two handlers
    // goes to the earlier one.
    if (ChatWordCommand(word) || SimpleCommand(word) || ArgumentCommand(word) || WindowCommand(word) ||
        SettingCommand(word))
        return 1;
    for (const ExitRow& row : kExitWords)
        if (Is(word, row.word)) {
            RequestExit(row.code);
            return 1;
        }
    if (Is(word, "gm")) {
        ExecuteGMCommand();
        return 1;
    }
    if (Is(word, "guild") || Is(word, "gu")) {
        ExecuteGuildCommand();
        return 1;
    }
    if (Is(word, "cl") || Is(word, "clan")) {
        ExecuteClanCommand();
        return 1;
    }
    if (Is(word, "debug")) {
        DebugCommand();
        return 1;
    }
    if (Is(word, "crash")) {
        char access[kWordChars];
        const std::string& expected = m_commandSettings.crashAccessWord;
        // Needs a configured access word and a matching second word; otherwise it is reported and
        // returns 0 like any unknown word.
        if (expected.empty() || m_wordSplitter.GetWord(1, access, kWordChars, false) <= 0 || expected != access) {
            ReportCommand(kUnknownCommandText, 0);
            return 0;
        }
        if (m_engineLog) CZPH_LogWriter::Printf(m_engineLog, "CLIENT:: Intentional client crash called!\n");
        return 1;
    }
    // Unknown words return 0; every handled word returns 1.
    ReportCommand(kUnknownCommandText, 0);
    return 0;
}

// ---- chat words, emotes and plain requests --------------------------------------------------------------

bool CMVL_Game::ChatWordCommand(const char* word)
{
    char16_t text[kWordChars] = {};
    for (const ChatWordRow& row : kChatWords)
        if (Is(word, row.word)) {
            // Empty text sends nothing, but the word still counts as handled.
            const int32_t n = m_wordSplitter.GetWordW(1, text, kWordChars, true);
            // Rows marked ownId pass the player's own id as the last argument, and the name hash
            // is always 0 here.
            if (n > 0) SendChat(text, std::min(n, kChatChars), row.type, 0, row.ownId ? OwnId() : 0);
            return true;
        }
    for (const EmoteRow& row : kEmotes)
        if (Is(word, row.word)) {
            SendEmote(row.number);
            return true;
        }
    if (Is(word, "tell")) {
        TellCommand();
        return true;
    }
    if (Is(word, "re") || Is(word, "reply")) {
        ReplyCommand();
        return true;
    }
    return false;
}

void CMVL_Game::SelectTellPartner(const char16_t* name, int32_t length, uint32_t)
{
    const int32_t slot = m_data.AddWhisperPartner(name, length);
    // A slot of -1, or the slot that is already the reply target, leaves everything unchanged and
    // shows no notice.
    if (slot == -1 || slot == m_data.m_tellPartners.replyTarget) return;
    m_data.m_tellPartners.replyTarget = slot;
    // The name goes into the text table buffer before the notice text is shown.
    m_textTable.SetBuffer(name, length);
    CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kTellSelectedText, kSystemColour);
    CallPort(m_world, &CMVL_WorldPort::RefreshTellTargetLabel, 1);
}

void CMVL_Game::TellCommand()
{
    char16_t name[kWordChars] = {};
    const int32_t n = std::min(m_wordSplitter.GetWordW(1, name, kWordChars, false), kNameChars);
    // With no name, the missing argument is reported with value 1.
    if (n <= 0) {
        ReportCommand(kMissingArgumentText, 1);
        return;
    }
    const uint32_t hash = NameHash(name, n);
    // The partner is selected even when no text follows.
    SelectTellPartner(name, n, hash);
    char16_t text[kWordChars] = {};
    // The text is the rest of the line from word 2.
    const int32_t length = m_wordSplitter.GetWordW(2, text, kWordChars, true);
    if (length > 0) SendChat(text, std::min(length, kChatChars), kTellType, hash, OwnId());
}

// Answers the character whose tell arrived last; without one the line does nothing.
void CMVL_Game::ReplyCommand()
{
    // The length is capped at kNameChars; the hash and partner path match TellCommand, but the
    // text starts at word 1.
    const int32_t n = std::min(static_cast<int32_t>(m_replyTarget.length), kNameChars);
    if (n <= 0) return;
    const uint32_t hash = NameHash(m_replyTarget.name, n);
    SelectTellPartner(m_replyTarget.name, n, hash);
    char16_t text[kWordChars] = {};
    const int32_t length = m_wordSplitter.GetWordW(1, text, kWordChars, true);
    if (length > 0) SendChat(text, std::min(length, kChatChars), kTellType, hash, OwnId());
}

bool CMVL_Game::SimpleCommand(const char* word)
{
    struct Row {
        const char* word;
        void (*run)(CMVL_Game&);
    };
    // Captureless lambdas convert to plain function pointers, which lets the table be static
    // constexpr. Aliases repeat an action, as "sit" and "rest" do.
    static constexpr Row kRows[] = {
        {"sit", [](CMVL_Game& g) { g.RequestAction(kActionSit); }},
        {"rest", [](CMVL_Game& g) { g.RequestAction(kActionSit); }},
        {"stand", [](CMVL_Game& g) { g.RequestAction(kActionStand); }},
        {"stuck", [](CMVL_Game& g) { g.RequestSturc(); }},
        {"r", [](CMVL_Game& g) { g.RequestRespawn(); }},
        {"release", [](CMVL_Game& g) { g.RequestRespawn(); }},
        {"rating", [](CMVL_Game& g) { g.RequestClanRating(); }},
        {"assist", [](CMVL_Game& g) { g.RequestAssist(); }},
        {"bindloc", [](CMVL_Game& g) { g.RequestBindSceneInfo(); }},
        {"leave", [](CMVL_Game& g) { g.RequestLeaveScene(); }},
        {"motd", [](CMVL_Game& g) { g.RequestMOTDVersion(); }},
        {"info", [](CMVL_Game& g) {
             g.RequestMOTDList();
             g.m_motd.countOnce = true;
             g.m_motd.firstArrival = false;
         }},
        {"who", [](CMVL_Game& g) { g.RequestWho(0, 1); }},
        {"findparty", [](CMVL_Game& g) { g.RequestPartyFinderList(0); }},
        {"gmlist", [](CMVL_Game& g) { g.RequestGMList(0); }},
        {"gmwho", [](CMVL_Game& g) { g.RequestGMList(0); }},
        {"chain", [](CMVL_Game& g) {
             CallPort(g.m_world, &CMVL_WorldPort::ShowChainPowers);
             g.RequestChainPowers();
         }},
        {"chainpower", [](CMVL_Game& g) {
             CallPort(g.m_world, &CMVL_WorldPort::ShowChainPowers);
             g.RequestChainPowers();
         }},
        {"sysrefresh", [](CMVL_Game& g) { g.RemoveAllEntities(); }},
        {"map", [](CMVL_Game& g) {
             // Toggles the map window from its current open state.
             if (g.m_ui) g.m_ui->ShowMapWindow(g.m_ui->IsMapWindowOpen() ? 0 : 1);
         }},
        {"help", [](CMVL_Game& g) { g.ToggleHelpWindow(g.m_uiEvent.IsHelpShown() ? 0 : 1); }},
        {"forum", [](CMVL_Game& g) { CallPort(g.m_world, &CMVL_WorldPort::ToggleForumWindow); }},
        {"announce", [](CMVL_Game& g) { CallPort(g.m_world, &CMVL_WorldPort::ShowAnnouncementHistory); }},
        {"hist", [](CMVL_Game& g) { CallPort(g.m_world, &CMVL_WorldPort::ShowAnnouncementHistory); }},
        {"history", [](CMVL_Game& g) { CallPort(g.m_world, &CMVL_WorldPort::ShowAnnouncementHistory); }},
        {"time", [](CMVL_Game& g) { g.ShowGameClock(); }},
        {"dir", [](CMVL_Game& g) { g.ShowDirection(); }},
        {"face", [](CMVL_Game& g) { CallPort(g.m_world, &CMVL_WorldPort::FaceTarget); }},
        {"f", [](CMVL_Game& g) { CallPort(g.m_world, &CMVL_WorldPort::FaceTarget); }},
        {"follow", [](CMVL_Game& g) {
             if (g.m_world) g.m_world->FollowTarget(0);
         }},
        {"fps", [](CMVL_Game& g) { CallPort(g.m_world, &CMVL_WorldPort::ToggleEngineStatistics); }},
    };
    // Rows are tried in order, and the first match runs and ends the search.
    for (const Row& row : kRows)
        if (Is(word, row.word)) {
            row.run(*this);
            return true;
        }
    return false;
}

void CMVL_Game::ShowDirection()
{
    constexpr float kTwoPi = 6.2831855f;
    // A non-finite facing counts as 0.
    float heading = std::isfinite(m_data.m_own.record.facing) ? m_data.m_own.record.facing : 0.0f;
    // Adds 1.5708 and wraps into 0 to 2pi. fmod keeps the sign, so a negative result gets 2pi
    // added.
    heading = std::fmod(heading + 1.5708f, kTwoPi);
    if (heading < 0.0f) heading += kTwoPi;
    // Radians to degrees; each text id covers a 45-degree wedge around a multiple of 45. For
    // example, facing 0 gives 90 degrees and text 117.
    const float d = heading * 57.29578f;
    // 120 remains only for 292.5 to 337.5 inclusive; the other wedges alternate between open and
    // closed edges.
    uint32_t sector = 120;
    if (d < 22.5f || d > 337.5f) sector = 114;
    else if (d <= 67.5f) sector = 118;
    else if (d < 112.5f) sector = 117;
    else if (d <= 157.5f) sector = 119;
    else if (d < 202.5f) sector = 115;
    else if (d <= 247.5f) sector = 121;
    else if (d < 292.5f) sector = 116;
    ReportCommand(kDirectionText, sector);
}
