/*
 * Draws the pages of the journal window: page 0 lists story quests, page 1 lists dynamic quests,
 * and any other page shows the war diary, or the war list for a game master. Lines go into
 * kJournalBox through m_uiEvent, and their tags let a click be traced back: story lines carry the
 * quest id and game-master war lines carry a 1-based row for ShowWarEntryDetails. The gold amount
 * dialog also lives here. The opener sets m_goldEntryReplies.m_dialogType first, and
 * PrepareAmountReplies then reads the typed amount and builds the reply packets for the dialog's
 * button slots to match that type.
 */
#include "client/app/MVL_Game.h"

#include "platform/core/ByteIO.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u, kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u,
                   kCyan = 0xFF00FFFFu;
constexpr uint32_t kStoryPageText = 603;
constexpr uint32_t kNoWarsText = 1023;
constexpr uint32_t kNameTextBase = 55000;      // clan and guild n are named by text 55000 + n
constexpr uint32_t kGMWarPairText = 2359;
constexpr uint32_t kWarKindLineText = 2360, kWarValueText = 2361, kWarStatusText = 2362, kWarFourthText = 2363;
constexpr uint32_t kWarKindTexts[] = {2364, 2365, 2366, 1501};       // kinds 1-4
constexpr uint32_t kWarStatusTexts[] = {2367, 2368, 2369};          // status 1-3; others 2370
constexpr uint32_t kWarOtherStatusText = 2370;
constexpr uint32_t kAmountDialog = 99;
constexpr uint32_t kStashGoldAnchor = 130, kTradeGoldAnchor = 154;
constexpr uint32_t kFirstSlotButton = 103;     // sends the first reply, which a trade has not
constexpr uint16_t kGoldUpdate = 0x7006, kAuctionSearch = 0x7042, kClanTreasury = 0xE036;
constexpr int32_t kAmountChars = 256;
constexpr uint32_t kStashAmount = 1, kTradeAmount = 2, kBidAmount = 3, kTreasuryAmount = 4;

// The texts of a clan or guild war by kind 1-3: own side A, own side B, each before and from status 2.
struct WarTexts {
    uint32_t sideA[2];
    uint32_t sideB[2];
};
constexpr WarTexts kClanWarTexts[] = {
    {{2256, 2373}, {2226, 2377}},
    {{2254, 2371}, {2224, 2375}},
    {{2255, 2372}, {2225, 2376}},
};
constexpr uint32_t kOwnDuelTexts[] = {2312, 2381};   // own character as party B, as party A
constexpr uint32_t kGuildWarTexts[2][2] = {{2257, 2374}, {2227, 2378}};   // own guild as A, as B

// Widens each byte to one char16_t without sign extension and writes no terminator; returns the
// unit count, and the caller must have room for it.
int32_t Narrow(const char* text, char16_t* out)
{
    int32_t n = 0;
    for (; text[n]; ++n)
        out[n] = static_cast<unsigned char>(text[n]);
    return n;
}

} // namespace

void CMVL_Game::RefreshJournalWindow()
{
    CMVL_UIEvent& ui = m_uiEvent;
    ui.AddScrollTextLine(kJournalBox, u"", 0, kWhite, 0, 1, 0);
    char16_t text[CMVL_TextTable::kTextCapacity];
    // The tag is the quest id for story lines and 0 for every other line.
    auto line = [&](const char16_t* units, int32_t length, uint32_t colour, int32_t tag) {
        ui.AddScrollTextLine(kJournalBox, units, length, colour, tag, 0, 1);
    };
    const int32_t page = ui.State().questPage;
    if (page == 0) {
        const MVL_StoryQuests& quests = m_storyQuests;
        int32_t lines = 0;
        for (uint32_t k = 0; k < kStoryQuestEntries; ++k) {
            const MVL_StoryQuestEntry& entry = quests.entries[k];
            // The list ends at the first entry without a text or quest id, so later entries are
            // never drawn.
            if (entry.textId == 0 || entry.questId == 0)
                break;
            char number[16];
            // Numbers count from quests.first + 1: with first 10, entry 0 is shown as "11) ".
            std::snprintf(number, sizeof number, "%u) ", static_cast<unsigned>(quests.first + k + 1));
            int32_t length = Narrow(number, text);
            // The capacity is reduced by the number prefix already in text.
            const int32_t body = m_textTable.FormatText(entry.textId, text + length,
                                                        CMVL_TextTable::kTextCapacity - static_cast<uint32_t>(length), 0, nullptr);
            length += std::max(body, 0);
            const uint32_t colour = entry.state == 1 ? kYellow : entry.state == 2 ? kGreen : entry.state == 3 ? kRed : kWhite;
            line(text, length, colour, static_cast<int32_t>(entry.questId));
            ++lines;
        }
        line(u" ", 1, kWhite, 0);
        // Footer values are first shown, last shown and total. Example: first 10, 5 lines and
        // total 23 give 11, 15 and 23. With no lines, all three are 0.
        const uint32_t values[3] = {lines ? quests.first + 1 : 0, lines ? quests.first + static_cast<uint32_t>(lines) : 0,
                                    lines ? quests.total : 0};
        const int32_t length = FormatInto(kStoryPageText, text, 3, values);
        if (length > 0)
            line(text, length, kCyan, 0);
        return;
    }
    if (page == 1) {
        for (uint32_t q = 0; q < kDynamicQuests; ++q) {
            if (m_dynamicQuests.textIds[q] == 0)
                continue;
            uint8_t count = 0;
            // Values are counted up to the first zero, so a real value of 0 would end the list of
            // format arguments.
            while (count < kDynamicQuestValues && m_dynamicQuests.values[q][count] != 0)
                ++count;
            // The pending colour is cleared before formatting, so only a colour set by this
            // quest's own text is used.
            m_textTable.ClearColourPending();
            const int32_t length = FormatInto(m_dynamicQuests.textIds[q], text, count, m_dynamicQuests.values[q]);
            const uint32_t colour = m_textTable.IsColourPending() ? m_textTable.GetColour() : kWhite;
            if (length > 0)
                line(text, length, colour, 0);
        }
        return;
    }
    if (IsGameMaster()) {
        ShowGMWarList();
        return;
    }
    // A zero first party in the first entry means the diary is empty.
    if (m_warDiary.entries[0].values[0] == 0) {
        const int32_t length = FormatInto(kNoWarsText, text);
        if (length > 0)
            line(text, length, kWhite, 0);
        return;
    }
    // Diary clan numbers omit the 55000 base, so the own clan id is rebased before comparing.
    // Example: clan id 55007 is compared as 7.
    const int64_t ownClan = static_cast<int64_t>(m_data.m_own.clanId) - kNameTextBase;
    const uint32_t ownGuild = m_data.m_own.record.guildId;
    for (const MVL_WarDiaryEntry& entry : m_warDiary.entries) {
        const uint32_t partyA = entry.values[0], partyB = entry.values[1], value = entry.values[2];
        if (partyA == 0)
            break;
        const uint8_t kind = entry.bytes[0], status = entry.bytes[1];
        // Each war kind has two texts: one before status 2 and one from status 2 on.
        const int32_t later = status >= 2 ? 1 : 0;
        uint32_t textId = 0, other = 0;
        bool named = false;                  // the text names a character or guild the client may not know
        // With flag bit 0 set, kinds 1 to 3 are clan wars and kind 4 is a duel between characters.
        // Without it, only kind 1, a guild war, is shown.
        if (entry.flags & 1) {
            if (kind >= 1 && kind <= 3) {
                const WarTexts& texts = kClanWarTexts[kind - 1];
                if (partyA == ownClan) {
                    textId = texts.sideA[later];
                    // For clans, the other side is passed as its name text id, 55000 + n.
                    other = partyB + kNameTextBase;
                } else if (partyB == ownClan) {
                    textId = texts.sideB[later];
                    other = partyA + kNameTextBase;
                }
            } else if (kind == 4) {
                named = true;
                if (partyB == OwnId()) {
                    textId = kOwnDuelTexts[0];
                    other = partyA;
                } else if (partyA == OwnId()) {
                    textId = kOwnDuelTexts[1];
                    other = partyB;
                }
            }
        } else if (kind == 1) {
            named = true;
            if (partyA == ownGuild) {
                textId = kGuildWarTexts[0][later];
                other = partyB;
            } else if (partyB == ownGuild) {
                textId = kGuildWarTexts[1][later];
                other = partyA;
            }
        }
        if (textId == 0)
            continue;
        const uint32_t values[2] = {other, value};
        const int32_t length = FormatInto(textId, text, 2, values);
        // A name still being fetched: the journal is drawn again once it comes.
        if (named && NameMissing())
            return;
        if (length > 0)
            line(text, length, later ? kYellow : kGreen, 0);
    }
}

void CMVL_Game::ShowGMWarList()
{
    CMVL_UIEvent& ui = m_uiEvent;
    ui.AddScrollTextLine(kJournalBox, u"", 0, kWhite, 0, 1, 0);
    char16_t text[CMVL_TextTable::kTextCapacity];
    // The row count is clamped so the per-row arrays are never read past kGMWarRows.
    const uint32_t rows = std::min<uint32_t>(m_gmWarList.rowCount, kGMWarRows);
    for (uint32_t i = 0; i < rows; ++i) {
        int32_t length = Narrow("- ", text);
        int32_t body = 0;
        const uint32_t capacity = CMVL_TextTable::kTextCapacity - static_cast<uint32_t>(length);
        // Kind 4 rows name only the first clan; other kinds name both clans through the pair text.
        if (m_gmWarList.kinds[i] == 4) {
            body = m_textTable.FormatText(kNameTextBase + m_gmWarList.firstClans[i], text + length, capacity, 0, nullptr);
        } else {
            const uint32_t values[2] = {m_gmWarList.firstClans[i] + kNameTextBase, m_gmWarList.secondClans[i] + kNameTextBase};
            body = m_textTable.FormatText(kGMWarPairText, text + length, capacity, 2, values);
        }
        length += std::max(body, 0);
        // The tag is the 1-based row, which OpenWarEntryDetails takes as its line.
        ui.AddScrollTextLine(kJournalBox, text, length, kGreen, static_cast<int32_t>(i + 1), 0, 1);
    }
}

void CMVL_Game::OpenWarEntryDetails(int32_t line)
{
    if (IsGameMaster())
        ShowWarEntryDetails(line);
}

void CMVL_Game::ShowWarEntryDetails(int32_t line)
{
    const uint32_t rows = std::min<uint32_t>(m_gmWarList.rowCount, kGMWarRows);
    // line is 1-based, matching the tags of ShowGMWarList; 0, negative values and values past the
    // rows are ignored.
    if (line < 1 || static_cast<uint32_t>(line) > rows)
        return;
    const uint32_t i = static_cast<uint32_t>(line) - 1;
    const uint8_t kind = m_gmWarList.kinds[i], status = m_gmWarList.states[i];
    char16_t text[CMVL_TextTable::kTextCapacity];
    int32_t first = 1;
    // Texts that fail to format are skipped. first is 1 only for the first line actually added,
    // then 0.
    auto add = [&](uint32_t textId, uint32_t colour, uint8_t count, const uint32_t* values) {
        const int32_t length = FormatInto(textId, text, count, values);
        if (length <= 0)
            return;
        m_uiEvent.AddInfoLine(text, length, colour, 0, first, 1);
        first = 0;
    };
    if (kind == 4) {
        add(kNameTextBase + m_gmWarList.firstClans[i], kGreen, 0, nullptr);
    } else {
        const uint32_t pair[2] = {m_gmWarList.firstClans[i] + kNameTextBase, m_gmWarList.secondClans[i] + kNameTextBase};
        add(kGMWarPairText, kGreen, 2, pair);
    }
    // Kinds outside 1 to 4 get no kind line.
    if (kind >= 1 && kind <= 4) {
        const uint32_t kindText = kWarKindTexts[kind - 1];
        add(kWarKindLineText, kWhite, 1, &kindText);
    }
    add(kWarValueText, kWhite, 1, &m_gmWarList.valuesA[i]);
    // Statuses 1 to 3 have their own texts; any other status uses the shared one.
    const uint32_t statusText = status >= 1 && status <= 3 ? kWarStatusTexts[status - 1] : kWarOtherStatusText;
    add(kWarStatusText, kWhite, 1, &statusText);
    add(kWarFourthText, kWhite, 1, &m_gmWarList.valuesB[i]);
    m_uiEvent.ShowInfoWindow(1, 1, 1);
}

void CMVL_Game::PageStoryQuests(int32_t next)
{
    const int64_t first = m_storyQuests.first;
    // Pages move by kStoryQuestsShown. A next page starting at or past total, or a previous page
    // below 0, sends no request.
    const int64_t index = next ? first + kStoryQuestsShown : first - kStoryQuestsShown;
    if (next ? index >= m_storyQuests.total : index < 0)
        return;
    RequestStoryQuest(static_cast<int32_t>(index));
}

// Skips leading whitespace and ignores a sign, so "-50" reads as 50. Reading stops at the first
// non-digit, and the value saturates at 2147483647. Example: "  12ab" gives 12, and an empty text
// gives 0.
uint32_t CMVL_Game::ParseAmount(const char* text)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '-' || *p == '+')
        ++p;
    constexpr uint32_t kMaxAmount = 2147483647u;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<uint64_t>(static_cast<uint64_t>(value) * 10 + static_cast<uint32_t>(*p - '0'), kMaxAmount);
    return value;
}

void CMVL_Game::PrepareAmountReplies()
{
    // One extra zeroed unit keeps the text terminated for ParseAmount.
    char typed[kAmountChars + 1] = {};
    m_uiEvent.GetObjectTextA(kAmountEntryBox, 0, typed, static_cast<int32_t>(sizeof typed));
    const uint32_t amount = ParseAmount(typed);
    CMVL_GoldEntryReplies& replies = m_goldEntryReplies;
    // Each call resets the replies before the slots for the current dialog type are filled.
    replies.Reset(DELIVERY_GUARANTEED_LOW);
    // Body layout: from id, to id, amount, source byte, destination byte and 2 zero bytes, 16
    // bytes in all.
    auto goldUpdate = [&](int32_t slot, uint32_t from, uint32_t to, uint8_t source, uint8_t destination) {
        plat::ByteWriter w;
        w.U32(from);
        w.U32(to);
        w.U32(amount);
        w.U8(source);
        w.U8(destination);
        w.Zeros(2);
        replies.SetReply(slot, kGoldUpdate, static_cast<uint16_t>(w.Size()), w.Data().data());
    };
    switch (m_goldEntryReplies.m_dialogType) {
    case kStashAmount:
        // Slot 1 moves gold from place 1 to place 2, and slot 2 moves it back.
        goldUpdate(1, OwnId(), SelectedTarget(), 1, 2);
        goldUpdate(2, OwnId(), SelectedTarget(), 2, 1);
        break;
    case kTradeAmount:
        // Only slot 2 is filled, from the trade partner to the own character, and only while a
        // trade exists; the slot is selected either way.
        if (m_items.trade)
            goldUpdate(2, m_items.trade->partner, OwnId(), 3, 1);
        replies.SelectSlot(2);
        break;
    case kBidAmount: {
        const MVL_AuctionList& list = m_data.m_auction;
        const int32_t row = list.selectedRow;
        // A bid is built only for a selected row within range that holds an item.
        if (row >= 0 && row < static_cast<int32_t>(kAuctionRows) && list.rows[row].itemId != 0) {
            plat::ByteWriter w;
            w.U32(list.set);
            w.U32(list.rows[row].key);
            w.U32(list.rows[row].itemId);
            w.U32(amount);
            replies.SetReply(2, kAuctionSearch, static_cast<uint16_t>(w.Size()), w.Data().data());
        }
        replies.SelectSlot(2);
        break;
    }
    case kTreasuryAmount:
        // Way 0 goes to slot 1 and way 1 to slot 2; each body is the amount, the way byte and 3
        // zero bytes.
        for (uint8_t way : {uint8_t{0}, uint8_t{1}}) {
            plat::ByteWriter w;
            w.U32(amount);
            w.U8(way);
            w.Zeros(3);
            replies.SetReply(way + 1, kClanTreasury, static_cast<uint16_t>(w.Size()), w.Data().data());
        }
        break;
    default:
        break;
    }
}

void CMVL_Game::OpenGoldEntryForStash()
{
    // Opens only over an open stash window.
    if (!m_uiEvent.IsContainerWindowOpen() || m_items.container.type != MVL_ContainerRecord::kStash)
        return;
    m_uiEvent.ShowAmountDialog(1);
    m_uiEvent.PlaceBeside(kAmountDialog, kStashGoldAnchor);
    // The type must be set before PrepareAmountReplies, which switches on it.
    m_goldEntryReplies.m_dialogType = kStashAmount;
    PrepareAmountReplies();
}

void CMVL_Game::OpenGoldEntryForTrade()
{
    m_uiEvent.ShowAmountDialog(1);
    m_uiEvent.PlaceBeside(kAmountDialog, kTradeGoldAnchor);
    m_uiEvent.SetObjectEnabled(kFirstSlotButton, 0);
    m_goldEntryReplies.m_dialogType = kTradeAmount;
    PrepareAmountReplies();
}
