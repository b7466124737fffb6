/*
 * Builds and shows chat-related text: the "name(rank): " label put before a chat line, system
 * strings, a capped history of timed announcements, and the chat box for one tab. ShowChatTab
 * rewinds the shared chat line log, replays only the lines whose kind the tab's mask accepts, and
 * then calls RefreshChatTabLabel. That label follows the UI state's current chat channel, not the
 * tab that was passed. RecordAnnouncement and ShowAnnouncementHistory share m_announcements: the
 * first appends and trims it, the second walks it to fill the info window.
 */
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr uint32_t kClanType = 16, kGuildType = 256, kOfficerType = 512, kBroadcastType = 128;
constexpr uint32_t kStarLevel = 1501;
constexpr uint32_t kRankTextBase = 1500;
constexpr uint32_t kPlainRank = 5;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kChatTabs = 6;
constexpr int32_t kLineChars = 256;
constexpr int32_t kRankFrame = 4;            // "(", ")", ":" and " " around and after a rank's text

} // namespace

// Writes an optional '*', the sender's name, an optional "(rank text)" and ": " into buffer, and
// returns the number of characters written. It returns -1 when no name record exists. Example: a
// clan sender at level 1501 with a 4-character name and a 2-character rank text gives "*" + 4 +
// "(" + 2 + ")" + ": ", which returns 10.
int32_t CMVL_Game::FormatChatSender(uint32_t characterId, char16_t* buffer, uint32_t type, uint32_t rank, uint32_t level)
{
    int32_t n = 0;
    // The star is written before the name lookup, so a -1 result may still have changed buffer[0].
    if ((type == kClanType || type == kOfficerType) && level >= kStarLevel) buffer[n++] = u'*';
    const MVL_NameRecord* name = m_data.FindGuildName(characterId, kCharacterName);
    if (!name) return -1;
    // The name is capped at kNameFieldChars, whatever length the record claims.
    const int32_t nameLength = static_cast<int32_t>(std::min<uint32_t>(name->length, kNameFieldChars));
    std::copy(name->name, name->name + nameLength, buffer + n);
    n += nameLength;
    // Only clan, guild and officer senders get rank text. Rank 0 and kPlainRank get none, so they
    // show just "name: ".
    if ((type == kClanType || type == kGuildType || type == kOfficerType) && rank != 0 && rank != kPlainRank) {
        char16_t text[CMVL_TextTable::kTextCapacity];
        // A rank's text id is kRankTextBase plus the rank; rank 3, for example, reads text 1503.
        int32_t length = m_textTable.Format(kRankTextBase + rank, text, CMVL_TextTable::kTextCapacity, 0);
        const uint32_t language = m_data.m_settings.Language;
        if (length > 0) {
            // For language settings 0 and 3, only the first two characters of the rank text are
            // kept.
            if (language == 0 || language == 3) length = std::min(length, 2);
            // The rank is any number the server sends, so its text may be any text: it keeps what fits
            // beside the parentheses and the closing ": ".
            length = std::min(length, kSenderChars - n - kRankFrame);
            // The parentheses are written only when the rank text formatted to at least one
            // character.
            buffer[n++] = u'(';
            std::copy(text, text + length, buffer + n);
            n += length;
            buffer[n++] = u')';
        }
    }
    // Every successful call ends with ": ", so the result is at least 2 plus the name length.
    buffer[n++] = u':';
    buffer[n++] = u' ';
    return n;
}

// Outside the world, the text id goes to the UI event's message box without being formatted here.
// In the world, the text is formatted and added to the message window, which is opened only when
// the world's message window option is on.
void CMVL_Game::ShowSystemString(uint32_t textId, uint32_t colour)
{
    if (!m_inWorld) {
        m_uiEvent.ShowMessage(1, textId, 0, 0, 1);
        return;
    }
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = m_textTable.Format(textId, text, CMVL_TextTable::kTextCapacity, 0);
    // A failed or empty format, or a missing UI, drops the message without any notice.
    if (length <= 0 || !m_ui) return;
    m_ui->AddMessageLine(text, length, colour, 1);
    if (m_world && m_world->IsMessageWindowOptionOn()) m_ui->ShowMessageWindow(1, 1, 1);
}

// Appends a copy of the text, clipped to kAnnouncementChars, together with its colour and a time.
// A null text or negative length is ignored, and a zero length is stored as an empty entry. The
// time comes from m_wallClock when one is set, otherwise from std::time.
void CMVL_Game::RecordAnnouncement(const char16_t* text, int32_t length, uint32_t colour)
{
    if (!text || length < 0) return;
    Announcement* entry = m_announcements.PushBack();
    if (!entry) return;
    entry->length = static_cast<uint32_t>(std::min(length, kAnnouncementChars));
    std::copy(text, text + entry->length, entry->text);
    entry->colour = colour;
    entry->time = m_wallClock ? m_wallClock() : static_cast<int64_t>(std::time(nullptr));
    // Once the count passes kAnnouncements, the entry at the start of the list is removed, which
    // brings the count back to the cap. Rewind is called first because ShowAnnouncementHistory
    // leaves the cursor at the end.
    if (m_announcements.Count() > kAnnouncements) {
        m_announcements.Rewind();
        m_announcements.RemoveCurrent();
    }
}

// Each entry gives three info lines: an "HH:MM:SS - " stamp in kPrefixColour, the text in its own
// colour, and an empty spacer line. With no entries, a single empty line is shown. The window is
// opened in both cases.
void CMVL_Game::ShowAnnouncementHistory()
{
    if (!m_ui) return;
    if (m_announcements.Count() == 0) {
        m_ui->AddInfoLine(u"", 0, kWhite, 0, 1, 1);
    } else {
        bool first = true;
        for (m_announcements.Rewind(); const Announcement* a = m_announcements.Current(); m_announcements.Next()) {
            const std::time_t when = static_cast<std::time_t>(a->time);
            std::tm local{};
            localtime_r(&when, &local);
            char stamp[32];
            // Example: 9:05:07 local time gives "09:05:07 - ", which is 11 characters, well inside
            // the 32-character buffers.
            const int n = std::snprintf(stamp, sizeof stamp, "%.2d:%.2d:%.2d - ", local.tm_hour, local.tm_min, local.tm_sec);
            char16_t wide[32];
            // snprintf wrote only ASCII digits and punctuation, so zero-extending each byte yields
            // the same text in UTF-16.
            for (int i = 0; i < n; ++i) wide[i] = static_cast<uint8_t>(stamp[i]);
            // Only the first stamp line passes 1 in the fifth argument. The lines after it pass 0.
            m_ui->AddInfoLine(wide, n, kPrefixColour, 0, first ? 1 : 0, 0);
            m_ui->AddInfoLine(a->text, static_cast<int32_t>(a->length), a->colour, 0, 0, 1);
            m_ui->AddInfoLine(u"", 0, kWhite, 0, 0, 1);
            first = false;
        }
    }
    m_ui->ShowInfoWindow(1, 1, 1);
}

void CMVL_Game::ShowChatTab(int32_t tab)
{
    // A tab outside 0..5 or a missing UI leaves the chat box as it is.
    if (tab < 0 || tab >= kChatTabs || !m_ui) return;
    const uint32_t mask = m_data.m_chatTabMasks[tab];
    m_ui->ClearChatBox();
    char16_t line[kLineChars];
    uint32_t kind = 0, colour = 0;
    int32_t prefix = 0;
    m_chatLines.Rewind();
    // NextLine returns the line's length and fills in its kind, prefix length and colour. A return
    // of 0 ends the replay.
    while (const int32_t n = m_chatLines.NextLine(line, kLineChars, kind, prefix, colour)) {
        // Broadcast lines appear in every tab. Any other line needs at least one bit of its kind
        // in the tab's mask.
        if (kind != kBroadcastType && (kind & mask) == 0) continue;
        // The prefix is clamped to the line length. Example: a prefix of 7 on a 20-character line
        // prints 7 characters in kPrefixColour and then 13 in the line colour.
        const int32_t p = std::min(prefix, n);
        if (p > 0) m_ui->AddChatLine(line, p, kPrefixColour, 0, 0);
        m_ui->AddChatLine(line + p, n - p, colour, 1, 0);
    }
    RefreshChatTabLabel();
}

void CMVL_Game::RefreshChatTabLabel()
{
    // Label text ids, indexed by the chat channel from 0 to 5.
    static constexpr uint32_t kTabLabels[kChatTabs] = {616, 25, 152, 24, 2609, 2610};
    const int32_t tab = m_uiEvent.State().chatChannel;
    if (tab < 0 || tab >= kChatTabs || !m_ui) return;
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t n = m_textTable.Format(kTabLabels[tab], text, CMVL_TextTable::kTextCapacity, 0);
    // A failed format sets an empty label rather than passing a negative length.
    m_ui->SetChatTabLabel(text, std::max(n, 0), kWhite);
}
