#include "client/app/BugReportAddress.h"
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"
#include "client/world/ChatCommandWords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using chatwords::Is;
using chatwords::IsDigit;
using chatwords::Number;

namespace {

constexpr int32_t kWordChars = 256;
constexpr int32_t kChatChars = 80;
constexpr int32_t kNameChars = 20;
constexpr uint32_t kTellType = 64;
constexpr uint32_t kWhiteColour = 0xFFFFFFFFu;
constexpr uint32_t kTellSelectedText = 290;
constexpr uint32_t kNoTargetText = 1105;
constexpr uint32_t kPositionText = 610;
constexpr uint32_t kDirectionText = 113;
constexpr uint32_t kChatLogOpenedText = 143, kChatLogAlreadyOpenText = 144, kChatLogFailedText = 145,
                   kChatLogClosedText = 146;
constexpr uint32_t kScreenshotEvent = 7;
constexpr uint32_t kUnicodeLog = 1, kNarrowLog = 0;
constexpr uint32_t kBugScreenshotBox = 830;
constexpr int32_t kIgnoreListKind = 4;
constexpr int32_t kIgnorePageStep = 10;
constexpr int32_t kListTotal = 2, kListFirstIndex = 3;    // the list window's counters
constexpr uint8_t kActionSit = 1, kActionStand = 2;
constexpr uint32_t kMinNetTimeOut = 5000, kMaxNetTimeOut = 120000;

// Chat words: the text is the rest of the line from word 1.
struct ChatWordRow {
    const char* word;
    uint32_t type;
    bool ownId;                              // the second parameter is the player's own id
};
constexpr ChatWordRow kChatWords[] = {
    {"s", 1, false},   {"say", 1, false},  {"w", 2, false},  {"whisper", 2, false}, {"y", 4, false},
    {"yell", 4, false}, {"broadcast", 4, false}, {"pc", 8, false}, {"cc", 16, false}, {"fc", 32, true},
    {"chat", 32, true}, {"gc", 256, false}, {"hc", 256, false}, {"oo", 512, false}, {"oc", 512, false},
};

struct EmoteRow {
    const char* word;
    uint16_t number;
};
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
constexpr ExitRow kExitWords[] = {{"q", 1}, {"quit", 1}, {"exit", 3}, {"x", 3}, {"x!", 255}};

// Channel tabs by word.
struct ChannelRow {
    const char* word;
    int32_t tab;
};
constexpr ChannelRow kChannels[] = {{"gen", 0},     {"generic", 0}, {"clan", 1}, {"friend", 1 + 1},
                                    {"party", 3},   {"officer", 4}, {"guild", 5}, {"hall", 5}};

// The name hash of a whole text, for the commands that do not cut the name they send.
uint32_t WholeTextHash(const char16_t* text, int32_t length) {
    static const CCrc32 hasher;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(length, 0)) * 2);
    for (int32_t i = 0; i < length; ++i) {
        bytes[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(text[i]);
        bytes[2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return hasher.Update(bytes.data(), bytes.size());
}

int32_t ChannelTab(const char* word) {
    for (const ChannelRow& row : kChannels)
        if (Is(word, row.word)) return row.tab;
    return -1;
}

} // namespace

// ---- entry ---------------------------------------------------------------------------------------------

int32_t CMVL_Game::PreprocessChatLine(const char16_t* text, int32_t length)
{
    if (!text || length < 2) return 0;
    if (m_sendLogLevel != 0) {
        std::string narrow = "Preprocessing:: ";
        for (int32_t i = 0; i < length; ++i) narrow.push_back(static_cast<char>(text[i] & 0xFF));
        TraceSent("CLIENT:: %s\n", narrow.c_str());
    }
    if (length == 2 && text[1] >= u'0' && text[1] <= u'9') {
        char16_t macro[CMVL_MacroList::kMacroChars];
        const int32_t n = m_macroList.GetMacro(text[1] - u'0', macro);
        if (n >= 1) {
            RunMacro(macro, n);
            return 1;
        }
    }
    m_wordSplitter.Split(text + 1, length - 1);
    return ExecuteChatCommand();
}

void CMVL_Game::RunMacro(const char16_t* text, int32_t length)
{
    int32_t start = 0, count = 0;
    bool skipBlanks = false;
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (i + 1 < length && c != u'|') {
            if (c == u' ' && skipBlanks) {
                start = i + 1;
            } else {
                skipBlanks = false;
                ++count;
            }
            continue;
        }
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
    if (length <= 0 || !m_ui) return;
    m_ui->AddMessageLine(text, length, kSystemColour, 1);
    if (m_world && m_world->IsMessageWindowOptionOn()) m_ui->ShowMessageWindow(1, 1, 1);
}

void CMVL_Game::ReportCommand(uint32_t textId, uint32_t value)
{
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = value != 0 ? m_textTable.Format(textId, text, CMVL_TextTable::kTextCapacity, 1, value)
                                      : m_textTable.Format(textId, text, CMVL_TextTable::kTextCapacity, 0);
    AddCommandLine(text, length);
}

void CMVL_Game::CommandFeedback(const char* text)
{
    char16_t wide[CMVL_TextTable::kTextCapacity];
    int32_t n = 0;
    for (; text[n] && n < static_cast<int32_t>(CMVL_TextTable::kTextCapacity); ++n) wide[n] = static_cast<uint8_t>(text[n]);
    AddCommandLine(wide, n);
}

// ---- targets -------------------------------------------------------------------------------------------

namespace {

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
    if (m_data.m_tellPartners.replyTarget != -1 && firstLength > 1 && first[firstLength - 1] == u'>') {
        // "name> text" tells the named character; the name is held as the partner list holds it.
        const int32_t nameLength = std::min(firstLength - 1, kNameChars);
        const uint32_t hash = NameHash(first, nameLength);
        m_data.AddWhisperPartner(first, nameLength);
        char16_t text[kWordChars] = {};
        const int32_t n = m_wordSplitter.GetWordW(1, text, kWordChars, true);
        if (n > 0) SendChat(text, std::min(n, kChatChars), kTellType, hash, OwnId());
        return 1;
    }
    char word[kWordChars];
    m_wordSplitter.GetWord(0, word, kWordChars, false);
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
        if (expected.empty() || m_wordSplitter.GetWord(1, access, kWordChars, false) <= 0 || expected != access) {
            ReportCommand(kUnknownCommandText, 0);
            return 0;
        }
        if (m_engineLog) CZPH_LogWriter::Printf(m_engineLog, "CLIENT:: Intentional client crash called!\n");
        return 1;
    }
    ReportCommand(kUnknownCommandText, 0);
    return 0;
}

// ---- chat words, emotes and plain requests --------------------------------------------------------------

bool CMVL_Game::ChatWordCommand(const char* word)
{
    char16_t text[kWordChars] = {};
    for (const ChatWordRow& row : kChatWords)
        if (Is(word, row.word)) {
            const int32_t n = m_wordSplitter.GetWordW(1, text, kWordChars, true);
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
    return false;
}

void CMVL_Game::SelectTellPartner(const char16_t* name, int32_t length, uint32_t)
{
    const int32_t slot = m_data.AddWhisperPartner(name, length);
    if (slot == -1 || slot == m_data.m_tellPartners.replyTarget) return;
    m_data.m_tellPartners.replyTarget = slot;
    m_textTable.SetBuffer(name, length);
    CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kTellSelectedText, kSystemColour);
    CallPort(m_world, &CMVL_WorldPort::RefreshTellTargetLabel, 1);
}

void CMVL_Game::TellCommand()
{
    char16_t name[kWordChars] = {};
    const int32_t n = std::min(m_wordSplitter.GetWordW(1, name, kWordChars, false), kNameChars);
    if (n <= 0) {
        ReportCommand(kMissingArgumentText, 1);
        return;
    }
    const uint32_t hash = NameHash(name, n);
    SelectTellPartner(name, n, hash);
    char16_t text[kWordChars] = {};
    const int32_t length = m_wordSplitter.GetWordW(2, text, kWordChars, true);
    if (length > 0) SendChat(text, std::min(length, kChatChars), kTellType, hash, OwnId());
}

bool CMVL_Game::SimpleCommand(const char* word)
{
    struct Row {
        const char* word;
        void (*run)(CMVL_Game&);
    };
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
        {"info", [](CMVL_Game& g) { g.RequestMOTDList(); }},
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
             if (g.m_ui) g.m_ui->ShowMapWindow(g.m_ui->IsMapWindowOpen() ? 0 : 1);
         }},
        {"help", [](CMVL_Game& g) { CallPort(g.m_world, &CMVL_WorldPort::ToggleHelpWindow); }},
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
    float heading = std::isfinite(m_data.m_own.record.facing) ? m_data.m_own.record.facing : 0.0f;
    heading = std::fmod(heading + 1.5708f, kTwoPi);
    if (heading < 0.0f) heading += kTwoPi;
    const float d = heading * 57.29578f;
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

// ---- commands with arguments ---------------------------------------------------------------------------

bool CMVL_Game::ArgumentCommand(const char* word)
{
    char arg[kWordChars];
    char16_t name[kWordChars] = {};
    const int32_t argLength = m_wordSplitter.GetWord(1, arg, kWordChars, false);
    if (Is(word, "ignore")) {
        if (argLength <= 0) {
            RequestIgnoreList(0, 1);
        } else if (argLength == 1 && (arg[0] == '+' || arg[0] == '-')) {
            const bool shown = m_data.m_listKind == kIgnoreListKind;
            const int32_t first = shown ? static_cast<uint16_t>(m_data.m_listCounters[kListFirstIndex]) : 0;
            const int32_t total = shown ? static_cast<uint16_t>(m_data.m_listCounters[kListTotal]) : 0;
            int32_t index = 0;
            if (total != 0)
                index = arg[0] == '+' ? (first + kIgnorePageStep > total ? first : first + kIgnorePageStep)
                                      : std::max(first - kIgnorePageStep, 0);
            RequestIgnoreList(static_cast<uint16_t>(index), 1);
        } else if (argLength >= 2) {
            const int32_t n = m_wordSplitter.GetWordW(1, name, kWordChars, false);
            RequestIgnoreChat(NameHash(name, n));
        }
        return true;
    }
    if (Is(word, "whois")) {
        if (argLength > 0) {
            const uint32_t hash = WholeTextHash(name, m_wordSplitter.GetWordW(1, name, kWordChars, true));
            if (hash != 0) RequestWhois(hash);
            return true;
        }
        if (!IsTargetPlayer()) {
            ReportCommand(kMissingArgumentText, 1);
            return true;
        }
        const MVL_EntityRecord* record = m_data.FindEntity(SelectedTarget());
        if (!record || record->displayNameLength == 0) {
            CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kNoTargetText, kSystemColour);
            return true;
        }
        RequestWhois(NameHash(record->displayName, static_cast<int32_t>(record->displayNameLength)));
        return true;
    }
    if (Is(word, "attack")) {
        if (argLength <= 0) AttackTarget(0);
        else if (Number(arg) != 0) AttackTarget(1);
        else RequestStopAttack();
        return true;
    }
    if (Is(word, "auction")) {
        uint32_t set = m_data.m_auction.set;
        if ((m_data.m_own.privileges & kGameMasterPrivilege) && argLength >= 2) set = static_cast<uint32_t>(Number(arg));
        RequestAuctionList(set);
        if (m_ui) m_ui->ShowAuctionWindow(1, 0);
        CallPort(m_world, &CMVL_WorldPort::RefreshAuctionWindow);
        return true;
    }
    if (Is(word, "atkmode")) {
        if (argLength <= 0) {
            CallPort(m_world, &CMVL_WorldPort::OpenContextMenu, 6);
            return true;
        }
        const int32_t mode = Number(arg);
        if (mode >= 1 && mode <= 5) SendAttackMode(static_cast<uint8_t>(mode));
        else ReportCommand(kInvalidArgumentText, 1);
        return true;
    }
    if (Is(word, "friend")) {
        if (argLength >= 2) {
            const int32_t n = m_wordSplitter.GetWordW(1, name, kWordChars, false);
            RequestModifyFriend(NameHash(name, n));
        } else {
            RequestFriendList(0, 1);
        }
        return true;
    }
    if (Is(word, "message") || Is(word, "msg")) {
        if (argLength <= 0) {
            RequestMail();
            return true;
        }
        const int32_t n = std::min(m_wordSplitter.GetWordW(1, name, kWordChars, false), kNameChars);
        char16_t text[kWordChars] = {};
        const int32_t length = m_wordSplitter.GetWordW(2, text, kWordChars, true);
        if (length <= 0) ReportCommand(kMissingArgumentText, 1);
        else SendMail(NameHash(name, n), text, std::min(length, kChatChars));
        return true;
    }
    if (Is(word, "brother") || Is(word, "br")) {
        if (argLength <= 0) {
            ReportCommand(kMissingArgumentText, 1);
        } else if (Is(arg, "invite")) {
            OfferJoinBrotherhood();
        } else if (Is(arg, "kick")) {
            const int32_t n = m_wordSplitter.GetWordW(2, name, kWordChars, false);
            if (n > 0) RequestKickBrother(WholeTextHash(name, n), 1);
            else if (SelectedTarget() != 0) RequestKickBrother(SelectedTarget(), 0);
            else CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kNoTargetText, kSystemColour);
        } else if (Is(arg, "leave")) {
            RequestLeaveBrotherhood();
        } else if (Is(arg, "list")) {
            RequestBrotherList(0, 1);
        }
        return true;
    }
    if (Is(word, "party") || Is(word, "py")) {
        if (Is(arg, "invite")) OfferJoinParty();
        else if (Is(arg, "leave")) RequestLeaveParty();
        return true;
    }
    if (Is(word, "targetfilter") || Is(word, "tf")) {
        if (argLength <= 0) CallPort(m_world, &CMVL_WorldPort::OpenContextMenu, 25);
        else if (arg[0] == '0' || chatwords::Lower(arg[0]) == 'f') OpenTargetFilterSettings(0);
        else if (arg[0] == '1' || chatwords::Lower(arg[0]) == 'h') OpenTargetFilterSettings(1);
        else ReportCommand(kInvalidArgumentText, 1);
        return true;
    }
    if (Is(word, "bug")) {
        for (int32_t w = 1; w <= 2; ++w) {
            char value[kWordChars];
            const int32_t n = m_wordSplitter.GetWord(w, value, kWordChars, false);
            if (n <= 0) break;
            if (IsDigit(value[0])) {
                const int32_t quality = Number(value);
                if (quality >= 0 && quality <= 3) {
                    m_data.m_bugReport.imageQuality = quality;
                    m_uiEvent.SetCheckBox(kBugScreenshotBox, 1);
                }
                continue;
            }
            const char* at = std::strchr(value, '@');
            if (!at || at[1] == 0) continue;
            // Only a plain address reaches the mail command and "bugrptop.ini".
            char16_t wide[kWordChars] = {};
            const int32_t wn = m_wordSplitter.GetWordW(w, wide, kWordChars, false);
            if (!IsBugReportAddress(wide, static_cast<size_t>(wn))) {
                ReportCommand(kInvalidArgumentText, static_cast<uint32_t>(w));
                return true;
            }
            m_data.m_bugReport.email = value;
        }
        OpenBugReportWindow();
        return true;
    }
    if (Is(word, "macro")) {
        if (argLength <= 0) {
            char16_t macro[CMVL_MacroList::kMacroChars];
            for (int32_t m = 0; m < CMVL_MacroList::kMacros; ++m) {
                char16_t line[CMVL_MacroList::kMacroChars + 8];
                const int32_t prefix = 3;
                line[0] = static_cast<char16_t>(u'0' + m);
                line[1] = u')';
                line[2] = u' ';
                const int32_t n = m_macroList.GetMacro(m, macro);
                std::copy(macro, macro + n, line + prefix);
                if (m_ui) m_ui->AddInfoLine(line, prefix + n, kSystemColour, 0, m == 0, 1);
            }
            if (m_ui) m_ui->ShowInfoWindow(1, 1, 1);
            return true;
        }
        const int32_t index = Number(arg);
        if (!IsDigit(arg[0]) || index < 0 || index > 9) {
            ReportCommand(kInvalidArgumentText, 1);
            return true;
        }
        char16_t text[kWordChars] = {};
        const int32_t length = m_wordSplitter.GetWordW(2, text, kWordChars, true);
        if (length > 0) m_macroList.SetMacro(index, text, length);
        return true;
    }
    return false;
}

// ---- local windows and displays ------------------------------------------------------------------------

bool CMVL_Game::WindowCommand(const char* word)
{
    char arg[kWordChars];
    const int32_t argLength = m_wordSplitter.GetWord(1, arg, kWordChars, false);
    if (Is(word, "pos") || Is(word, "position")) {
        const MVL_CharacterRecord& own = m_data.m_own.record;
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t n = m_textTable.Format(kPositionText, text, CMVL_TextTable::kTextCapacity, 3,
                                             static_cast<int32_t>(own.x), static_cast<int32_t>(own.y),
                                             static_cast<int32_t>(own.z));
        AddCommandLine(text, n);
        return true;
    }
    if (Is(word, "chatlog")) {
        if (argLength <= 0) ReportCommand(kMissingArgumentText, 1);
        else ToggleChatLog(arg);
        return true;
    }
    if (Is(word, "messagelog")) {
        if (argLength > 0) ToggleMessageLog(arg);
        return true;
    }
    if (Is(word, "chn") || Is(word, "channel")) {
        ChannelCommand();
        return true;
    }
    if (Is(word, "filter") || Is(word, "flt")) {
        FilterCommand();
        return true;
    }
    return false;
}

void CMVL_Game::ChannelCommand()
{
    char arg[kWordChars];
    if (m_wordSplitter.GetWord(1, arg, kWordChars, false) <= 0) return;
    if (Is(arg, "config") || Is(arg, "cfg")) {
        char tabWord[kWordChars];
        if (m_wordSplitter.GetWord(2, tabWord, kWordChars, false) <= 0) return;
        const int32_t tab = ChannelTab(tabWord);
        if (tab < 0) ReportCommand(kInvalidArgumentText, 2);
        else OpenChatTabSettings(tab);
        return;
    }
    const int32_t tab = ChannelTab(arg);
    if (tab < 0) {
        ReportCommand(kInvalidArgumentText, 1);
        return;
    }
    if (m_ui) {
        m_ui->SelectChatChannel(tab, 1);
        m_ui->ShowChatWindow(1, 1, 1);
    }
    CallPort(m_world, &CMVL_WorldPort::ShowChatTab);
}

void CMVL_Game::FilterCommand()
{
    char arg[kWordChars];
    if (m_wordSplitter.GetWord(1, arg, kWordChars, false) <= 0) {
        ReportCommand(kMissingArgumentText, 2);
        return;
    }
    char16_t text[kWordChars] = {};
    if (Is(arg, "1") || Is(arg, "on")) {
        m_data.m_settings.ChatFiltering = 1;
        CommandFeedback("ON");
    } else if (Is(arg, "0") || Is(arg, "off")) {
        m_data.m_settings.ChatFiltering = 0;
        CommandFeedback("OFF");
    } else if (Is(arg, "+") || Is(arg, "add")) {
        const int32_t n = m_wordSplitter.GetWordW(2, text, kWordChars, true);
        if (n > 0 && m_chatFilter.AddUserWord(text, n)) CommandFeedback("OK");
    } else if (Is(arg, "-") || Is(arg, "del")) {
        const int32_t n = m_wordSplitter.GetWordW(2, text, kWordChars, true);
        if (n > 0 && m_chatFilter.RemoveUserWord(text, n)) CommandFeedback("OK");
    } else if (Is(arg, "show")) {
        const char16_t* words[CMVL_ChatFilter::kMaxUserWords];
        int32_t lengths[CMVL_ChatFilter::kMaxUserWords];
        const int32_t n = m_chatFilter.ListUserWords(words, lengths, CMVL_ChatFilter::kMaxUserWords);
        if (n == 0 || !m_ui) return;
        for (int32_t i = 0; i < n; ++i) m_ui->AddInfoLine(words[i], lengths[i], kWhiteColour, 0, i == 0, 1);
        m_ui->ShowInfoWindow(1, 1, 1);
    } else {
        ReportCommand(kInvalidArgumentText, 1);
    }
}

void CMVL_Game::ToggleChatLog(const char* text) { ToggleLogFile(m_chatLog, Number(text), true); }

void CMVL_Game::ToggleMessageLog(const char* text) { ToggleLogFile(m_messageLog, Number(text), false); }

void CMVL_Game::ToggleLogFile(CMVL_MessageLog& log, int32_t open, bool report)
{
    uint32_t text = kChatLogClosedText;
    if (open == 0) {
        log.Close();
    } else if (log.IsOpen()) {
        text = kChatLogAlreadyOpenText;
    } else {
        const bool chat = &log == &m_chatLog;
        const std::string& name = chat ? m_data.m_settings.ChatLogName : m_data.m_settings.MessageLogName;
        const std::string& folder = chat ? m_data.m_settings.ChatLogDir : m_data.m_settings.MessageLogDir;
        const uint32_t language = m_data.m_settings.Language;
        const uint32_t mode = (language == 1 || language == 2) ? kUnicodeLog : kNarrowLog;
        log.SetName(name.c_str(), nullptr);
        text = log.Open(mode, folder.c_str()) ? kChatLogOpenedText : kChatLogFailedText;
    }
    if (report) CallPort(m_world, &CMVL_WorldPort::ShowSystemString, text, kSystemColour);
}

// ---- client settings -----------------------------------------------------------------------------------

bool CMVL_Game::SettingCommand(const char* word)
{
    char arg[kWordChars];
    const int32_t argLength = m_wordSplitter.GetWord(1, arg, kWordChars, false);
    struct FlagRow {
        const char* word;
        int32_t& (*flag)(CMVL_Game&);
    };
    static constexpr FlagRow kFlags[] = {
        {"popbr", [](CMVL_Game& g) -> int32_t& { return g.m_commandSettings.popupBroadcasts; }},
        {"popupbroadcast", [](CMVL_Game& g) -> int32_t& { return g.m_commandSettings.popupBroadcasts; }},
        {"invlootpopup", [](CMVL_Game& g) -> int32_t& { return g.m_commandSettings.lootPopups; }},
        {"motionblur", [](CMVL_Game& g) -> int32_t& { return g.m_data.m_settings.ShowMotionBlur; }},
    };
    for (const FlagRow& row : kFlags)
        if (Is(word, row.word)) {
            if (argLength <= 0) {
                ReportCommand(kMissingArgumentText, 1);
                return true;
            }
            row.flag(*this) = Number(arg) != 0 ? 1 : 0;
            return true;
        }
    if (Is(word, "autoface")) {
        if (argLength <= 0) ReportCommand(kMissingArgumentText, 1);
        else if (!IsDigit(arg[0])) ReportCommand(kInvalidArgumentText, 1);
        else {
            m_data.m_settings.AutoFaceTarget = Number(arg);
            CommandFeedback(m_data.m_settings.AutoFaceTarget != 0 ? "autoface 1" : "autoface 0");
        }
        return true;
    }
    if (Is(word, "camturn")) {
        if (argLength <= 0) ReportCommand(kMissingArgumentText, 1);
        else m_data.m_settings.CameraTurnSpeed = std::clamp(Number(arg), 1, 4);
        return true;
    }
    if (Is(word, "nettimeout")) {
        if (argLength <= 0) {
            ReportCommand(kMissingArgumentText, 1);
            return true;
        }
        const int32_t value = Number(arg);
        // A negative value counts as above the limit.
        m_data.m_settings.NetTimeOutValue =
            value < 0 ? kMaxNetTimeOut : std::clamp<uint32_t>(static_cast<uint32_t>(value), kMinNetTimeOut, kMaxNetTimeOut);
        return true;
    }
    if (Is(word, "netlog")) {
        if (argLength <= 0) return true;
        if (Is(arg, "1")) {
            if (m_comms.IsNetLogOn()) {
                CommandFeedback("Already On");
            } else {
                m_comms.NetLog(m_credentials.User(), OwnId());
                CommandFeedback("Netlog On");
            }
        } else if (Is(arg, "0")) {
            if (!m_comms.IsNetLogOn()) {
                CommandFeedback("Already Off");
            } else {
                m_comms.NetLog(m_credentials.User(), OwnId());
                CommandFeedback("Netlog Dump");
            }
        } else {
            ReportCommand(kInvalidArgumentText, 1);
        }
        return true;
    }
    if (Is(word, "sshot") || Is(word, "screenshot")) {
        uint32_t bits = 0;
        int32_t bad = 0;
        for (int32_t w = 1; w <= 2; ++w) {
            char option[kWordChars];
            if (m_wordSplitter.GetWord(w, option, kWordChars, false) < 0) break;
            if (Is(option, "noui")) bits |= 1;
            else if (Is(option, "noself")) bits |= 2;
            else if (bad == 0) bad = w;
        }
        m_events.Post(kScreenshotEvent, bits, 0, 1);
        if (bad != 0) ReportCommand(kInvalidArgumentText, static_cast<uint32_t>(bad));
        return true;
    }
    return false;
}

// ---- developer commands --------------------------------------------------------------------------------

void CMVL_Game::DebugCommand()
{
    char sub[kWordChars];
    if (m_wordSplitter.GetWord(1, sub, kWordChars, false) <= 0) {
        ReportCommand(kMissingArgumentText, 1);
        return;
    }
    char a[kWordChars], b[kWordChars];
    const int32_t aLength = m_wordSplitter.GetWord(2, a, kWordChars, false);
    if (Is(sub, "map")) {
        const int32_t bLength = m_wordSplitter.GetWord(3, b, kWordChars, false);
        if (aLength <= 0 || bLength <= 0) {
            ReportCommand(kMissingArgumentText, 3);
            return;
        }
        const uint32_t id = static_cast<uint32_t>(Number(a));
        const uint32_t type = static_cast<uint32_t>(Number(b));
        if (id == 0) return CommandFeedback("Error:: Cannot find item");
        if (type >= 7) return CommandFeedback("Error:: Invalid type ID");
        char16_t text[CMVL_TextTable::kTextCapacity];
        uint32_t length = CMVL_TextTable::kTextCapacity;
        // A missing item leaves the length as given; an empty name answers 0 as well.
        if (!m_tables.GetItemName(id, type, text, &length) && length == CMVL_TextTable::kTextCapacity)
            return CommandFeedback("Error:: Cannot find item");
        if (length == 0) CommandFeedback("No Name");
        else AddCommandLine(text, static_cast<int32_t>(length));
        length = CMVL_TextTable::kTextCapacity;
        if (!m_tables.GetItemDescription(id, type, text, &length) || length == 0) CommandFeedback("No Description");
        else AddCommandLine(text, static_cast<int32_t>(length));
    } else if (Is(sub, "errorlevel")) {
        if (aLength <= 0) ReportCommand(kMissingArgumentText, 1);
        else m_textTable.SetDebugLevel(static_cast<uint32_t>(Number(a)));
    } else if (Is(sub, "string")) {
        uint32_t values[16] = {};
        uint8_t count = 0;
        for (int32_t w = 3; w <= 18 && m_wordSplitter.GetWord(w, b, kWordChars, false) > 0; ++w)
            values[count++] = static_cast<uint32_t>(Number(b));
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t n = aLength > 0 ? m_textTable.FormatText(static_cast<uint32_t>(Number(a)), text,
                                                               CMVL_TextTable::kTextCapacity, count, values)
                                      : 0;
        if (n <= 0) CommandFeedback("Error:: Cannot find or invalid string");
        else AddCommandLine(text, n);
    } else if (Is(sub, "setitem")) {
        if (aLength <= 0 || !m_world || !m_world->ShowSetItemText(static_cast<uint32_t>(Number(a))))
            return CommandFeedback("Error:: Cannot find or invalid set");
        if (m_ui) m_ui->ShowInfoWindow(1, 1, 1);
    } else if (Is(sub, "script")) {
        if ((m_data.m_own.privileges & kGameMasterPrivilege) == 0) return ReportCommand(kUnknownCommandText, 0);
        const int32_t id = aLength > 0 ? Number(a) : 0;
        // Only a message id: anything else would reach the server as some other request.
        if (id < 1 || id > 0xFFFF) return ReportCommand(kInvalidArgumentText, 1);
        SendRequest(static_cast<uint16_t>(id), plat::ByteWriter(), DELIVERY_GUARANTEED_LOW);
    } else {
        ReportCommand(kUnknownCommandText, 0);
    }
}
