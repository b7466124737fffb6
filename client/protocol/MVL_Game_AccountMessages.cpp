/*
 * Handles the account-level server messages listed in kRows: request and friend results, mail
 * outcomes, the trade window, end of zone, the tutorial zone-in and the message of the day. The
 * MOTD arrives in steps. MOTD_VER either takes a cached record whose version and m_motdHeldKey
 * match or starts a download. Each MOTD_MSG fills one line and asks for the next empty one. Once
 * the record is complete, RequestMOTDList is called, and MOTD_DATA then shows the record, the
 * announcement texts and the mail-waiting count in the info window. Sized handlers check the
 * payload first and return if the check fails.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"

#include <algorithm>

namespace {

constexpr uint32_t kEndOfZoneSize = 264;
constexpr uint32_t kMOTDVerSize = 12;
constexpr uint32_t kMOTDMsgSize = 502;
constexpr uint32_t kMOTDDataSize = 104;
constexpr uint32_t kMailDataSize = 202;
constexpr uint32_t kMOTDTexts = 10;
constexpr uint32_t kMailNameChars = 20;
constexpr uint32_t kMailTextChars = 80;
constexpr uint32_t kMailWaitingText = 160;
constexpr uint32_t kInfoBox = 670;

uint32_t Magenta() { return msgcolour::Argb(1.0f, 1.0f, 0.0f, 1.0f); }
uint32_t Green() { return msgcolour::Argb(1.0f, 0.0f, 1.0f, 0.0f); }
uint32_t Orange() { return msgcolour::Argb(1.0f, 1.0f, 0.5f, 0.0f); }

} // namespace

namespace {

// Each row gives a first and last message id, the trace name and the handler. The two rows
// spanning two ids carry kArgumentIsId, and their handlers pick their text by comparing the
// argument with the first id.
const MVL_MessageRow kRows[] = {
    {0x6013, 0x6014, "REQUEST_RESULT", &CMVL_Game::OnRequestResult, kArgumentIsId},
    {0x6015, 0x6016, "FRIEND_UPDATE_RESULT", &CMVL_Game::OnFriendUpdateResult, kArgumentIsId},
    {0x6018, 0x6018, "MAIL_SEND_OK", &CMVL_Game::OnMailSendOk, 0},
    {0x6019, 0x6019, "MAIL_SEND_FAIL", &CMVL_Game::OnMailSendFail, 0},
    {0x601C, 0x601C, "TRADE_WINDOW", &CMVL_Game::OnTradeWindow, 0},
    {0xA007, 0xA007, "END_OF_ZONE", &CMVL_Game::OnEndOfZone, 0},
    {0xA016, 0xA016, "MOTD_DATA", &CMVL_Game::OnMOTDData, 0},
    {0xA017, 0xA017, "MAIL_DATA", &CMVL_Game::OnMailData, 0},
    {0xA020, 0xA020, "MAIL_FAIL", &CMVL_Game::OnMailFail, 0},
    {0xA030, 0xA030, "MOTD_VER", &CMVL_Game::OnMOTDVer, 0},
    {0xA033, 0xA033, "MOTD_MSG", &CMVL_Game::OnMOTDMessage, 0},
    {0xC074, 0xC074, "TUTORIAL_ZONE_IN", &CMVL_Game::OnTutorialZoneIn, 0},
};

} // namespace

const MVL_MessageRowSet kAccountMessages(kRows);

void CMVL_Game::OnEndOfZone(uint32_t)
{
    // The payload is 264 bytes, with the map id in its first word and the location count at byte
    // 260.
    if (!CheckSize("END_OF_ZONE", kEndOfZoneSize))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(260);
    TraceReceived("CLIENT:: Received End of Zone, MAP=%u LOC_COUNT=%u\n", f.U32(0), count);
    // Action flags are cleared on every end of zone, whatever the count. Only a count of exactly 1
    // goes on to set the hold flag and show text 101.
    if (m_world)
        m_world->ClearActionFlags();
    if (count != 1)
        return;
    m_holdFlag = true;
    AddMessageTextId(101, Magenta());
}

// 0x6013 shows text 158 and 0x6014 shows text 159; the row routes both ids here.
void CMVL_Game::OnRequestResult(uint32_t id) { AddMessageTextId(id == 0x6013 ? 158 : 159, Green()); }

// 0x6015 shows text 156 and 0x6016 shows text 157.
void CMVL_Game::OnFriendUpdateResult(uint32_t id) { AddMessageTextId(id == 0x6015 ? 156 : 157, Green()); }

void CMVL_Game::OnMailFail(uint32_t)
{
    TraceReceived("CLIENT:: Received mail fail\n");
    AddMessageTextId(161, Magenta());
}

void CMVL_Game::OnMailSendFail(uint32_t)
{
    TraceReceived("CLIENT:: Received mail send fail\n");
    AddMessageTextId(162, Magenta());
}

void CMVL_Game::OnMailSendOk(uint32_t)
{
    TraceReceived("CLIENT:: Received mail send OK\n");
    AddMessageTextId(163, Magenta());
}

void CMVL_Game::OnMOTDVer(uint32_t)
{
    if (!CheckSize("MOTD_VER", kMOTDVerSize))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t version = f.U32(0), count = f.U32(4), nameCacheKey = f.U32(8);
    TraceReceived("CLIENT:: Received MOTD ver, VER=%u COUNT=%u CHARCACHE=%u\n", version, count, nameCacheKey);
    // A new name-cache key empties the character and guild name caches, even when the rest of this
    // message is skipped.
    if (nameCacheKey != m_motd.nameCacheKey) {
        m_data.ClearNameCache(kCharacterName);
        m_data.ClearNameCache(kGuildName);
        m_motd.nameCacheKey = nameCacheKey;
    }
    // A pending skip consumes exactly one MOTD_VER after the cache-key check and leaves the record
    // and state untouched.
    if (m_motd.skip) {
        m_motd.skip = false;
        return;
    }
    MVL_MOTDRecord cached;
    // The cached record is reused only if both its version and its language match. The state then
    // goes straight to complete and no line is requested.
    if (m_data.LoadMOTDCache(cached) && cached.version == version && cached.language == m_motdHeldKey) {
        m_motd.record = cached;
        m_motd.state = MVL_MOTDState::kComplete;
        RequestMOTDList();
        return;
    }
    // OnMOTDMessage treats a line length of 0 as not yet received, so the record is rebuilt before
    // the download starts.
    m_motd.record = MVL_MOTDRecord{};
    m_motd.linesReceived = 0;
    m_motd.state = MVL_MOTDState::kDownloading;
    // The record holds ten lines: a larger count would have lines written outside it.
    m_motd.record.lineCount = static_cast<uint8_t>(std::min<uint32_t>(count, kMOTDLines));
    m_motd.record.version = version;
    m_motd.record.language = m_motdHeldKey;
    m_motd.startTick = plat::GetTickCount();
    if (m_motd.record.lineCount == 0) {
        // Nothing to download: complete at once rather than wait for a line that never comes.
        m_motd.state = MVL_MOTDState::kComplete;
        RequestMOTDList();
        return;
    }
    // Lines are asked for one at a time; each reply asks for the next missing one.
    RequestMOTDLine(1);
}

void CMVL_Game::OnMOTDMessage(uint32_t)
{
    if (!CheckSize("MOTD_MSG", kMOTDMsgSize))
        return;
    const PayloadFields f = ReceivedFields();
    // The payload holds the line number in byte 0, then kMOTDLineChars UTF-16 units from byte 2.
    const uint8_t line = f.U8(0);
    TraceReceived("CLIENT:: Received MOTD msg, ID=%u\n", line);
    MVL_MOTDRecord& record = m_motd.record;
    // Lines are numbered from 1 up to the count MOTD_VER announced; others would land outside the record.
    if (m_motd.state != MVL_MOTDState::kDownloading || line == 0 || line > record.lineCount)
        return;
    const uint32_t index = line - 1u;
    // A line already filled is a repeat and is dropped without being counted again.
    if (record.lengths[index] != 0)
        return;
    bool ended = false;
    uint32_t written = 0;
    for (uint32_t i = 0; i < kMOTDLineChars; ++i) {
        const char16_t c = static_cast<char16_t>(f.U16(2 + 2 * i));
        if (c == 0) {
            ended = true;
            break;
        }
        // A CR LF pair becomes the two characters backslash and n. They take the place of the two
        // units read, so written never passes i and stays within the line.
        if (c == u'\r' && i + 1 < kMOTDLineChars && f.U16(2 + 2 * (i + 1)) == u'\n') {
            record.lines[index][written++] = u'\\';
            record.lines[index][written++] = u'n';
            ++i;
            continue;
        }
        record.lines[index][written++] = c;
    }
    record.lengths[index] = written;
    if (ended && line != record.lineCount) {
        plat::OutputDebugStringA("CMVL_Game::OnMOTDMessage() - Found null terminator in wrong msg line!");
        record.lineCount = line;
    }
    ++m_motd.linesReceived;
    // The download completes once as many distinct lines have arrived as the count now names. The
    // record is then cached for the next MOTD_VER.
    if (m_motd.linesReceived >= record.lineCount) {
        m_data.SaveMOTDCache(record);
        m_motd.state = MVL_MOTDState::kComplete;
        RequestMOTDList();
        return;
    }
    // Otherwise the lowest-numbered line still empty is requested.
    for (uint8_t n = 1; n <= record.lineCount; ++n) {
        if (record.lengths[n - 1] == 0) {
            RequestMOTDLine(n);
            return;
        }
    }
}

void CMVL_Game::OnMOTDData(uint32_t)
{
    if (!CheckSize("MOTD_DATA", kMOTDDataSize))
        return;
    const PayloadFields f = ReceivedFields();
    // The 104 bytes hold ten 16-bit text ids at bytes 0 to 19 and the mail-waiting count at byte
    // 20. Each text's first formatting value sits at 24 + 4i and its second at 64 + 4i.
    const uint8_t waiting = f.U8(20);
    TraceReceived("CLIENT:: Received MOTD, REM=%u\n", waiting);
    m_data.m_mailWaiting = waiting;
    const uint32_t white = msgcolour::kWhite, yellow = msgcolour::Argb(1.0f, 1.0f, 1.0f, 0.0f);
    bool shown = false;
    bool clearFirst = true;
    // A finished download is shown before the texts, and in that case the first text must not
    // clear the info window.
    if (m_motd.state == MVL_MOTDState::kComplete) {
        ShowMOTD();
        AddInfoBlank(white);
        shown = true;
        clearFirst = false;
    }
    for (uint32_t i = 0; i < kMOTDTexts; ++i) {
        const uint16_t textId = f.U16(2 * i);
        if (textId == 0)
            break;
        const uint32_t values[2] = {f.U32(24 + 4 * i), f.U32(64 + 4 * i)};
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t length = FormatInto(textId, text, 2, values);
        // A missing name abandons the rest of the message, including the mail count and the
        // window; texts already added stay.
        if (NameMissing())
            return;
        if (length <= 0)
            continue;
        // Only the first text added clears the window, and only when no MOTD was shown before it.
        AddInfoText(text, length, yellow, 0, clearFirst ? 1 : 0);
        clearFirst = false;
        AddInfoBlank(white);
        if (m_world)
            m_world->RecordAnnouncement(text, length, yellow);
        shown = true;
    }
    // With nothing shown and no mail waiting, the count line appears only if countOnce or
    // firstArrival asks for it. The first count shown spends countOnce.
    if (!shown && waiting == 0 && !m_motd.countOnce && !m_motd.firstArrival)
        return;
    m_motd.countOnce = false;
    const uint32_t count = waiting;
    AddInfoTextId(kMailWaitingText, Orange(), 1, &count);
    AddInfoBlank(white);
    // The first MOTD_DATA after a completed download marks the MOTD shown and positions the info
    // text box.
    if (m_motd.state == MVL_MOTDState::kComplete) {
        m_motd.state = MVL_MOTDState::kShown;
        if (m_ui)
            m_ui->SetTextBoxPos(kInfoBox, 1, 1);
    }
    if (m_ui)
        m_ui->ShowInfoWindow(1, 1, 1);
}

void CMVL_Game::OnMailData(uint32_t)
{
    if (!CheckSize("MAIL_DATA", kMailDataSize))
        return;
    const PayloadFields f = ReceivedFields();
    // The payload is 202 bytes: a sender name of 20 UTF-16 units at byte 0, a text of 80 units at
    // byte 40, and the waiting count at byte 200, right after the 160 text bytes.
    const uint8_t waiting = f.U8(200);
    TraceReceived("CLIENT:: Received mail, REM=%u\n", waiting);
    m_data.m_mailWaiting = waiting;
    char16_t name[kMailNameChars];
    const uint32_t nameLength = f.Text(0, kMailNameChars, name);
    // An empty sender name means this message carries no mail, so only the waiting count is shown.
    if (nameLength != 0) {
        AddInfoText(name, static_cast<int32_t>(nameLength), msgcolour::Argb(1.0f, 0.5f, 1.0f, 1.0f));
        char16_t text[kMailTextChars];
        const uint32_t textLength = f.Text(40, kMailTextChars, text);
        // When chat filtering is on and a world exists, the text is filtered in place before
        // display.
        if (m_data.m_settings.ChatFiltering && m_world)
            m_world->FilterChatLine(text, static_cast<int32_t>(textLength));
        AddInfoText(text, static_cast<int32_t>(textLength), Green());
    }
    AddInfoBlank(msgcolour::kWhite);
    const uint32_t count = waiting;
    AddInfoTextId(kMailWaitingText, Orange(), 1, &count);
    AddInfoBlank(msgcolour::kWhite);
    if (m_ui)
        m_ui->ShowInfoWindow(1, 1, 1);
}

void CMVL_Game::OnTutorialZoneIn(uint32_t)
{
    TraceReceived("CLIENT:: Received Tutorial Zone-in Msg\n");
    // Until the player's own data has arrived, the offer waits, marked by m_tutorialPending.
    if (m_ownDataArrived) {
        OfferTutorial();
    } else {
        m_tutorialPending = true;
    }
}

void CMVL_Game::OnTradeWindow(uint32_t)
{
    if (!CheckAtLeast("TRADE_WINDOW", 1))
        return;
    // Any nonzero first byte opens the trade window with 1, and zero opens it with 0.
    if (m_world)
        m_world->OpenTradeWindow(ReceivedFields().U8(0) != 0 ? 1 : 0, 1);
}
