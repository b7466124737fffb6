/*
 * Runs the chat-line commands that take arguments, reading word 1 and later words from
 * m_wordSplitter and turning them into server requests, window changes, log files or stored
 * settings. ArgumentCommand, WindowCommand and SettingCommand each match the command word against
 * their own names and return false when none match. DebugCommand handles a sub-word instead.
 * Player names are hashed, by NameHash or WholeTextHash, before any request is sent. The chat and
 * message logs share ToggleLogFile, and the channel and filter commands hand the rest of the line
 * to ChannelCommand and FilterCommand.
 */
#include "client/app/BugReportAddress.h"
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"
#include "client/world/ChatCommandWords.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using chatwords::Is;
using chatwords::IsDigit;
using chatwords::Number;
using chatwords::kChatChars;
using chatwords::kNameChars;
using chatwords::kWordChars;

namespace {

constexpr uint32_t kWhiteColour = 0xFFFFFFFFu;
constexpr uint32_t kNoTargetText = 1105;
constexpr uint32_t kPositionText = 610;
constexpr uint32_t kChatLogOpenedText = 143, kChatLogAlreadyOpenText = 144, kChatLogFailedText = 145,
                   kChatLogClosedText = 146;
constexpr uint32_t kScreenshotEvent = 7;
// Log file modes for ToggleLogFile: the wide mode is picked only when the settings language is 1
// or 2.
constexpr uint32_t kUnicodeLog = 1, kNarrowLog = 0;
constexpr uint32_t kBugScreenshotBox = 830;
constexpr int32_t kIgnoreListKind = 4;
// How far "ignore +" and "ignore -" move the first shown entry of the ignore list.
constexpr int32_t kIgnorePageStep = 10;
constexpr int32_t kListTotal = 2, kListFirstIndex = 3;    // the list window's counters
// The range the nettimeout setting is clamped into.
constexpr uint32_t kMinNetTimeOut = 5000, kMaxNetTimeOut = 120000;

// Channel tabs by word.
struct ChannelRow {
    const char* word;
    int32_t tab;
};
// Several words can share one tab: "gen" and "generic" give 0, and "guild" and "hall" give 5.
// ChannelTab returns the first row whose word matches.
constexpr ChannelRow kChannels[] = {{"gen", 0},     {"generic", 0}, {"clan", 1}, {"friend", 1 + 1},
                                    {"party", 3},   {"officer", 4}, {"guild", 5}, {"hall", 5}};

// The name hash of a whole text, for the commands that do not cut the name they send.
uint32_t WholeTextHash(const char16_t* text, int32_t length) {
    // One hasher serves every call. Each char16_t goes in as two bytes, low byte first, so u'A'
    // (0x0041) becomes 0x41, 0x00.
    static const CCrc32 hasher;
    // A negative length is treated as zero, so the vector is empty and the loop does not run.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(length, 0)) * 2);
    for (int32_t i = 0; i < length; ++i) {
        bytes[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(text[i]);
        bytes[2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return hasher.Update(bytes.data(), bytes.size());
}

// A coordinate truncated toward zero for the position line. The position is the server's: no number shows
// as 0 and one beyond the 32-bit range as its nearest end.
int32_t WholeUnits(float value) {
    if (!std::isfinite(value)) return 0;
    // Casting a float outside the int32_t range is undefined, so both ends are checked before the
    // cast. 2147483648.0f is exactly 2^31.
    if (value <= -2147483648.0f) return INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Returns -1 when no row matches, and callers report that as an invalid argument.
int32_t ChannelTab(const char* word) {
    for (const ChannelRow& row : kChannels)
        if (Is(word, row.word)) return row.tab;
    return -1;
}

} // namespace

// ---- commands with arguments ---------------------------------------------------------------------------

bool CMVL_Game::ArgumentCommand(const char* word)
{
    char arg[kWordChars];
    char16_t name[kWordChars] = {};
    // argLength is zero or less when the command has no word 1. Every branch below tests it before
    // using arg.
    const int32_t argLength = m_wordSplitter.GetWord(1, arg, kWordChars, false);
    if (Is(word, "ignore")) {
        if (argLength <= 0) {
            // With no argument the ignore list is requested from its first entry.
            RequestIgnoreList(0, 1);
        } else if (argLength == 1 && (arg[0] == '+' || arg[0] == '-')) {
            // The stored counters are used only while the list window holds the ignore list.
            // Otherwise first and total stay 0, and the request starts at 0.
            const bool shown = m_data.m_listKind == kIgnoreListKind;
            const int32_t first = shown ? static_cast<uint16_t>(m_data.m_listCounters[kListFirstIndex]) : 0;
            const int32_t total = shown ? static_cast<uint16_t>(m_data.m_listCounters[kListTotal]) : 0;
            int32_t index = 0;
            // Paging example: with first 10 and total 25, "+" gives 20, and at first 20 it stays
            // 20 because 30 exceeds 25. With first 5, "-" gives 0, not -5.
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
            // With a typed name, the whole wide word is hashed. A zero hash sends no request, but
            // the command still counts as handled.
            const uint32_t hash = WholeTextHash(name, m_wordSplitter.GetWordW(1, name, kWordChars, true));
            if (hash != 0) RequestWhois(hash);
            return true;
        }
        // With no argument, whois falls back to the selected target, which must be a player.
        if (!IsTargetPlayer()) {
            ReportCommand(kMissingArgumentText, 1);
            return true;
        }
        const MVL_EntityRecord* record = m_data.FindEntity(SelectedTarget());
        // A target with no entity record or an empty display name gets the no-target message
        // instead of a request.
        if (!record || record->displayNameLength == 0) {
            CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kNoTargetText, kSystemColour);
            return true;
        }
        RequestWhois(NameHash(record->displayName, static_cast<int32_t>(record->displayNameLength)));
        return true;
    }
    if (Is(word, "attack")) {
        // No argument attacks the target with 0. Any argument Number reads as nonzero passes 1,
        // and one it reads as 0 stops the attack.
        if (argLength <= 0) AttackTarget(0);
        else if (Number(arg) != 0) AttackTarget(1);
        else RequestStopAttack();
        return true;
    }
    if (Is(word, "auction")) {
        uint32_t set = m_data.m_auction.set;
        // Only a game master whose argument has two or more characters overrides the stored set.
        // "auction 7" still requests the stored set, while "auction 12" requests set 12.
        if (IsGameMaster() && argLength >= 2) set = static_cast<uint32_t>(Number(arg));
        RequestAuctionList(set);
        if (m_ui) m_ui->ShowAuctionWindow(1, 0);
        CallPort(m_world, &CMVL_WorldPort::RefreshAuctionWindow);
        return true;
    }
    if (Is(word, "atkmode")) {
        if (argLength <= 0) {
            BuildContextMenu(6, 1);
            return true;
        }
        const int32_t mode = Number(arg);
        // Only modes 1 to 5 are sent, so the uint8_t cast cannot truncate.
        if (mode >= 1 && mode <= 5) SendAttackMode(static_cast<uint8_t>(mode));
        else ReportCommand(kInvalidArgumentText, 1);
        return true;
    }
    if (Is(word, "friend")) {
        // An argument shorter than two characters, or none, requests the friend list from its
        // start.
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
        // The recipient name is capped at kNameChars before hashing. The body is word 2 read with
        // the flag true, capped at kChatChars.
        const int32_t n = std::min(m_wordSplitter.GetWordW(1, name, kWordChars, false), kNameChars);
        char16_t text[kWordChars] = {};
        const int32_t length = m_wordSplitter.GetWordW(2, text, kWordChars, true);
        // A recipient with no body is reported as a missing argument, and no mail is sent.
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
            // A typed name is kicked by its whole-text hash with flag 1. Without one, the selected
            // target's id is sent with flag 0. Unknown sub-words fall through and do nothing.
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
        // Any other sub-word, or none, does nothing but still counts as handled.
        if (Is(arg, "invite")) OfferJoinParty();
        else if (Is(arg, "leave")) RequestLeaveParty();
        return true;
    }
    if (Is(word, "targetfilter") || Is(word, "tf")) {
        // Only the first character is checked, and letters without regard to case. "0" or "f..."
        // opens setting 0, and "1" or "h..." opens setting 1.
        if (argLength <= 0) BuildContextMenu(25, 1);
        else if (arg[0] == '0' || chatwords::Lower(arg[0]) == 'f') OpenTargetFilterSettings(0);
        else if (arg[0] == '1' || chatwords::Lower(arg[0]) == 'h') OpenTargetFilterSettings(1);
        else ReportCommand(kInvalidArgumentText, 1);
        return true;
    }
    if (Is(word, "bug")) {
        // Words 1 and 2 are examined in turn, stopping at the first missing one. A word that
        // neither starts with a digit nor holds '@' followed by more text is skipped.
        for (int32_t w = 1; w <= 2; ++w) {
            char value[kWordChars];
            const int32_t n = m_wordSplitter.GetWord(w, value, kWordChars, false);
            if (n <= 0) break;
            if (IsDigit(value[0])) {
                const int32_t quality = Number(value);
                // Digits outside 0 to 3 are ignored. A valid quality also ticks the screenshot
                // box.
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
            // A rejected address is reported with its word position, and the window does not open.
            // Accepted addresses are stored in narrow form.
            if (!IsBugReportAddress(wide, static_cast<size_t>(wn))) {
                ReportCommand(kInvalidArgumentText, static_cast<uint32_t>(w));
                return true;
            }
            m_data.m_bugReport.email = value;
        }
        // The window opens after both words are read, so a quality and an address can be given in
        // either order.
        OpenBugReportWindow();
        return true;
    }
    if (Is(word, "macro")) {
        if (argLength <= 0) {
            char16_t macro[CMVL_MacroList::kMacroChars];
            for (int32_t m = 0; m < CMVL_MacroList::kMacros; ++m) {
                // Each line holds a three-character prefix of the macro digit, ')' and a space,
                // then the macro text. The eight extra slots leave room for the prefix.
                char16_t line[CMVL_MacroList::kMacroChars + 8];
                const int32_t prefix = 3;
                line[0] = static_cast<char16_t>(u'0' + m);
                line[1] = u')';
                line[2] = u' ';
                const int32_t n = m_macroList.GetMacro(m, macro);
                std::copy(macro, macro + n, line + prefix);
                // The flag m == 0 marks only the first line of the listing differently from the
                // rest.
                if (m_ui) m_ui->AddInfoLine(line, prefix + n, kSystemColour, 0, m == 0, 1);
            }
            if (m_ui) m_ui->ShowInfoWindow(1, 1, 1);
            return true;
        }
        const int32_t index = Number(arg);
        // Both checks are needed: "x" fails the digit test, and "12" passes it but exceeds 9.
        if (!IsDigit(arg[0]) || index < 0 || index > 9) {
            ReportCommand(kInvalidArgumentText, 1);
            return true;
        }
        char16_t text[kWordChars] = {};
        const int32_t length = m_wordSplitter.GetWordW(2, text, kWordChars, true);
        // An empty text leaves the stored macro unchanged.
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
        // The own character's coordinates go into the position text as three whole numbers.
        const int32_t n = m_textTable.Format(kPositionText, text, CMVL_TextTable::kTextCapacity, 3, WholeUnits(own.x),
                                             WholeUnits(own.y), WholeUnits(own.z));
        AddCommandLine(text, n);
        return true;
    }
    if (Is(word, "chatlog")) {
        // chatlog reports a missing argument, but messagelog with none silently does nothing.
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
    // With no sub-word, nothing happens and nothing is reported.
    if (m_wordSplitter.GetWord(1, arg, kWordChars, false) <= 0) return;
    if (Is(arg, "config") || Is(arg, "cfg")) {
        char tabWord[kWordChars];
        // "config" without a tab word returns silently. An unknown tab word is reported at word
        // position 2.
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
    // The UI steps run only when m_ui exists, but the world port is asked to show the tab in
    // either case.
    if (m_ui) {
        m_ui->SelectChatChannel(tab, 1);
        m_ui->ShowChatWindow(1, 1, 1);
    }
    CallPort(m_world, &CMVL_WorldPort::ShowChatTab, tab);
}

void CMVL_Game::FilterCommand()
{
    char arg[kWordChars];
    if (m_wordSplitter.GetWord(1, arg, kWordChars, false) <= 0) {
        // The missing argument is reported at word position 2 here, not 1.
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
        // "OK" appears only when a word was given and the filter accepted the change.
        if (n > 0 && m_chatFilter.AddUserWord(text, n)) CommandFeedback("OK");
    } else if (Is(arg, "-") || Is(arg, "del")) {
        const int32_t n = m_wordSplitter.GetWordW(2, text, kWordChars, true);
        if (n > 0 && m_chatFilter.RemoveUserWord(text, n)) CommandFeedback("OK");
    } else if (Is(arg, "show")) {
        const char16_t* words[CMVL_ChatFilter::kMaxUserWords];
        int32_t lengths[CMVL_ChatFilter::kMaxUserWords];
        const int32_t n = m_chatFilter.ListUserWords(words, lengths, CMVL_ChatFilter::kMaxUserWords);
        // An empty list or a missing UI shows nothing. Otherwise each user word becomes one white
        // info line.
        if (n == 0 || !m_ui) return;
        for (int32_t i = 0; i < n; ++i) m_ui->AddInfoLine(words[i], lengths[i], kWhiteColour, 0, i == 0, 1);
        m_ui->ShowInfoWindow(1, 1, 1);
    } else {
        ReportCommand(kInvalidArgumentText, 1);
    }
}

// Number reads the argument: 0 closes the log and any other value opens it. Only the chat log
// reports its result.
void CMVL_Game::ToggleChatLog(const char* text) { ToggleLogFile(m_chatLog, Number(text), true); }

void CMVL_Game::ToggleMessageLog(const char* text) { ToggleLogFile(m_messageLog, Number(text), false); }

void CMVL_Game::ToggleLogFile(CMVL_MessageLog& log, int32_t open, bool report)
{
    uint32_t text = kChatLogClosedText;
    // Closing always reports the closed text, whether or not the file was open.
    if (open == 0) {
        log.Close();
    } else if (log.IsOpen()) {
        text = kChatLogAlreadyOpenText;
    } else {
        // The chat or message settings are chosen by comparing addresses with m_chatLog. Any other
        // log object gets the message-log name and folder.
        const bool chat = &log == &m_chatLog;
        const std::string& name = chat ? m_data.m_settings.ChatLogName : m_data.m_settings.MessageLogName;
        const std::string& folder = chat ? m_data.m_settings.ChatLogDir : m_data.m_settings.MessageLogDir;
        const uint32_t language = m_data.m_settings.Language;
        const uint32_t mode = (language == 1 || language == 2) ? kUnicodeLog : kNarrowLog;
        // The name is set before Open, which then takes the mode and folder.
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
        // Each row returns a reference to the flag it sets. Captureless lambdas convert to plain
        // function pointers, which lets the table be static constexpr.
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
            // Any nonzero number stores 1, so "popbr 5" stores 1.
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
            // The same NetLog call is made for "1" and "0". IsNetLogOn decides whether it is made
            // and which feedback appears.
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
            // Word 1 sets bit 1 for "noui" and word 2 sets bit 2 for "noself", in either order.
            // The first unrecognised word's position is kept for the report.
            if (m_wordSplitter.GetWord(w, option, kWordChars, false) < 0) break;
            if (Is(option, "noui")) bits |= 1;
            else if (Is(option, "noself")) bits |= 2;
            else if (bad == 0) bad = w;
        }
        // The screenshot is posted even when a word was not recognised. The report follows it.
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
    // Word 2 is the main value for every sub-command. Word 3 and beyond are read only by "map" and
    // "string".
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
        // The item id must be nonzero and the type below 7 before the tables are asked.
        if (type >= 7) return CommandFeedback("Error:: Invalid type ID");
        char16_t text[CMVL_TextTable::kTextCapacity];
        uint32_t length = CMVL_TextTable::kTextCapacity;
        // A missing item leaves the length as given; an empty name answers 0 as well.
        if (!m_tables.GetItemName(id, type, text, &length) && length == CMVL_TextTable::kTextCapacity)
            return CommandFeedback("Error:: Cannot find item");
        if (length == 0) CommandFeedback("No Name");
        else AddCommandLine(text, static_cast<int32_t>(length));
        // GetItemName overwrote length, so it is reset to the full capacity before the description
        // lookup.
        length = CMVL_TextTable::kTextCapacity;
        if (!m_tables.GetItemDescription(id, type, text, &length) || length == 0) CommandFeedback("No Description");
        else AddCommandLine(text, static_cast<int32_t>(length));
    } else if (Is(sub, "errorlevel")) {
        if (aLength <= 0) ReportCommand(kMissingArgumentText, 1);
        else m_textTable.SetDebugLevel(static_cast<uint32_t>(Number(a)));
    } else if (Is(sub, "string")) {
        uint32_t values[16] = {};
        uint8_t count = 0;
        // Words 3 to 18 give at most 16 values, matching the size of values. Reading stops at the
        // first missing word.
        for (int32_t w = 3; w <= 18 && m_wordSplitter.GetWord(w, b, kWordChars, false) > 0; ++w)
            values[count++] = static_cast<uint32_t>(Number(b));
        char16_t text[CMVL_TextTable::kTextCapacity];
        // Without word 2, n stays 0 and the error feedback is shown.
        const int32_t n = aLength > 0 ? m_textTable.FormatText(static_cast<uint32_t>(Number(a)), text,
                                                               CMVL_TextTable::kTextCapacity, count, values)
                                      : 0;
        if (n <= 0) CommandFeedback("Error:: Cannot find or invalid string");
        else AddCommandLine(text, n);
    } else if (Is(sub, "setitem")) {
        // The info window opens only when the world port exists and accepts the set id.
        if (aLength <= 0 || !m_world || !m_world->ShowSetItemText(static_cast<uint32_t>(Number(a))))
            return CommandFeedback("Error:: Cannot find or invalid set");
        if (m_ui) m_ui->ShowInfoWindow(1, 1, 1);
    } else if (Is(sub, "script")) {
        // A caller who is not a game master gets the unknown-command text, as if "script" did not
        // exist.
        if (!IsGameMaster()) return ReportCommand(kUnknownCommandText, 0);
        const int32_t id = aLength > 0 ? Number(a) : 0;
        // Only a message id: anything else would reach the server as some other request.
        if (id < 1 || id > 0xFFFF) return ReportCommand(kInvalidArgumentText, 1);
        // The request carries only the id, with an empty payload, sent with guaranteed low
        // delivery.
        SendRequest(static_cast<uint16_t>(id), plat::ByteWriter(), DELIVERY_GUARANTEED_LOW);
    } else {
        // An unknown sub-word is reported as an unknown command.
        ReportCommand(kUnknownCommandText, 0);
    }
}
