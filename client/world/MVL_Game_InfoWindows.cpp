// Item descriptions and set texts, the effect bar, the question's item and the respawn prompt, the forum
// window and the small entries the UI controller and the slash commands start.
#include "client/app/MVL_Game.h"

#include <algorithm>

namespace {

// Colours passed with each scroll-box or info line.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u, kGreen = 0xFF00FF00u, kMagenta = 0xFFFF00FFu;
constexpr uint32_t kInfoBox = 670;
constexpr uint32_t kSetPartsText = 620, kRespawnDeclinedText = 784, kDialogItemText = 1979;
constexpr uint32_t kTypeItem = 0, kTypeEffect = 5;
constexpr uint32_t kMaxSetLines = 32;
constexpr uint32_t kItemTopic = 1;
constexpr char16_t kInvalidId[] = u"Invalid ID";

// The entry's name, extra-data lines and (when asked) description as lines of the box; false, writing
// nothing, when the entry has no name.
bool AddEntryLines(CMVL_Game& game, uint32_t box, uint32_t id, uint32_t type, int32_t clear, bool description)
{
    CMVL_UIEvent& ui = game.m_uiEvent;
    char16_t text[CMVL_TextTable::kTextCapacity];
    // n goes in as the buffer capacity and comes back as the name's length.
    uint32_t n = CMVL_TextTable::kTextCapacity;
    if (!game.m_tables.GetItemName(id, type, text, &n))
        return false;
    // Only the name line passes the caller's clear flag, so it can empty the box before the rest
    // of the lines are appended.
    ui.AddScrollTextLine(box, text, static_cast<int32_t>(n), kYellow, 0, clear, 1);
    uint16_t records[CMVL_Game::kTooltipChars];
    uint32_t units = static_cast<uint32_t>(std::size(records));
    // A failed lookup counts as no records.
    if (!game.m_tables.GetItemExtData(id, type, records, &units))
        units = 0;
    // The records come in triples: a text id and two values for Format2. A trailing partial triple
    // is ignored; with units = 7, triples start at 0 and 3, and unit 6 is skipped.
    for (uint32_t i = 0; i + 3 <= units; i += 3) {
        // A zero text id marks an unused triple.
        if (records[i] == 0)
            continue;
        const int32_t length = game.m_textTable.Format2(records[i], records[i + 1], records[i + 2], text,
                                                        CMVL_TextTable::kTextCapacity);
        if (length > 0)
            ui.AddScrollTextLine(box, text, length, kWhite, 0, 0, 1);
    }
    if (description) {
        n = CMVL_TextTable::kTextCapacity;
        if (game.m_tables.GetItemDescription(id, type, text, &n))
            ui.AddScrollTextLine(box, text, static_cast<int32_t>(n), kGreen, 0, 0, 1);
    }
    return true;
}

void AddEmptyLine(CMVL_UIEvent& ui, uint32_t box) { ui.AddScrollTextLine(box, u"", 0, kWhite, 0, 0, 1); }

} // namespace

// Flag bit 0 suppresses the item's own description. The set parts always get theirs.
void CMVL_Game::ShowItemDescription(uint32_t box, uint32_t item, uint32_t type, int32_t clear, uint8_t parts,
                                    const uint32_t* partIds, int32_t flags)
{
    CMVL_UIEvent& ui = m_uiEvent;
    if (!AddEntryLines(*this, box, item, type, clear, (flags & 1) == 0)) {
        // Passes clear = 1, so the box holds only this line. The length excludes the terminating
        // zero.
        ui.AddScrollTextLine(box, kInvalidId, static_cast<int32_t>(std::size(kInvalidId)) - 1, kWhite, 0, 1, 1);
        return;
    }
    if (partIds && parts > 0) {
        char16_t text[CMVL_TextTable::kTextCapacity];
        AddEmptyLine(ui, box);
        const int32_t length = FormatInto(kSetPartsText, text);
        ui.AddScrollTextLine(box, text, std::max(length, 0), kMagenta, 0, 0, 1);
        // The message carries five part ids, whatever count it names.
        for (uint32_t p = 0; p < std::min<uint32_t>(parts, kDescriptionParts); ++p) {
            AddEmptyLine(ui, box);
            // A part whose name lookup fails adds nothing beyond the blank line before it.
            AddEntryLines(*this, box, partIds[p], kTypeItem, 0, true);
        }
    }
    // Sends the mouse wheel to the box just filled.
    ui.State().wheelScroll = 1;
    ui.State().wheelScrollBox = box;
}

// Returns true whenever the table gave at least one line, even if none of them formatted to text.
bool CMVL_Game::ShowSetItemText(uint32_t set)
{
    uint32_t ids[kMaxSetLines], first[kMaxSetLines], second[kMaxSetLines];
    const int32_t count = m_tables.GetSetItemStrings(set, kMaxSetLines, ids, first, second, nullptr);
    if (count <= 0)
        return false;
    char16_t text[CMVL_TextTable::kTextCapacity];
    // Clamped again in case the table reports more lines than the arrays hold.
    for (int32_t i = 0; i < std::min<int32_t>(count, kMaxSetLines); ++i) {
        if (ids[i] == 0)
            continue;
        const uint32_t values[2] = {first[i], second[i]};
        // The pending-colour state is cleared before each line, so a colour set while formatting
        // one line never carries into the next; a line without one is white.
        m_textTable.ClearColourPending();
        const int32_t length = FormatInto(ids[i], text, 2, values);
        const uint32_t colour = m_textTable.IsColourPending() ? m_textTable.GetColour() : kWhite;
        if (length > 0)
            m_uiEvent.AddScrollTextLine(kInfoBox, text, length, colour, 0, 0, 1);
    }
    return true;
}

// The last two arguments are ignored. The tooltip argument becomes ShowSlotTooltip's detailed
// flag.
void CMVL_Game::SetSlotIcon(uint32_t id, uint32_t kind, uint32_t value, uint32_t object, int32_t tooltip, int32_t,
                            int32_t)
{
    // The port's callers add no text of their own to the tooltip.
    ShowSlotTooltip(id, kind, value, object, tooltip, nullptr, 0);
}

// Effect icons fill consecutive UI objects starting at kFirstEffectIcon. Every place is reset each
// pass, and an id of 0 empties it.
void CMVL_Game::RefreshEffectIcons()
{
    uint32_t ids[kEffectIcons], values[kEffectIcons], counts[kEffectIcons];
    m_data.GetEffectIcons(ids, static_cast<int32_t>(kEffectIcons), values, counts);
    for (uint32_t i = 0; i < kEffectIcons; ++i) {
        const uint32_t object = kFirstEffectIcon + i;
        m_uiEvent.ResetSlot(object, static_cast<int32_t>(ids[i]));
        // An emptied place stops blinking with the effect that left it.
        m_uiEvent.HighlightObject(object, ids[i] != 0 && values[i] != 0 ? 1 : 0, 0, 0);
        if (ids[i] == 0)
            continue;
        // The count and tooltip are set only for filled places. The tooltip is detailed and
        // includes the description, since the flags are 0.
        m_uiEvent.SetSlotCount(object, static_cast<int32_t>(counts[i]));
        ShowSlotTooltip(ids[i], kTypeEffect, 0, object, 1, nullptr, 0);
    }
}

void CMVL_Game::ShowDialogItemInfo()
{
    // Acts only when the dialog topic is an item with a nonzero id.
    if (m_dialogReplies.m_topicKind != kItemTopic || m_dialogReplies.m_topicValue == 0)
        return;
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(kDialogItemText, text);
    m_uiEvent.AddInfoLine(text, length, kGreen, 0, 1, 1);
    uint32_t n = CMVL_TextTable::kTextCapacity;
    // If the item has no description, only the heading line is shown.
    if (m_tables.GetItemDescription(m_dialogReplies.m_topicValue, kTypeItem, text, &n))
        m_uiEvent.AddInfoLine(text, static_cast<int32_t>(n), kWhite, 0, 0, 1);
    m_uiEvent.ShowInfoWindow(1, 1, 1);
}

void CMVL_Game::AnswerRespawnPrompt(int32_t yes)
{
    // Answers are ignored unless the death notice is up. This method never clears that flag.
    if (!m_worldEntry.deathNoticeShown)
        return;
    if (yes) {
        RequestRespawn();
        return;
    }
    // Declining only shows a notice; nothing is sent to the server.
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(kRespawnDeclinedText, text);
    m_uiEvent.AddInfoLine(text, length, kMagenta, 0, 1, 1);
    m_uiEvent.ShowInfoWindow(1, 1, 1);
}

void CMVL_Game::ToggleForumWindow()
{
    CMVL_UIEvent& ui = m_uiEvent;
    // When the forum is already shown, the call just hides it.
    if (ui.IsForumShown()) {
        ui.ShowForumWindow(0, nullptr, nullptr, 0, nullptr, 0, m_mainWindow);
        return;
    }
    const MVL_ServerName* server = m_loginServers.GetAt(0);
    // Needs the first login server with a non-empty name; otherwise the forum stays closed.
    if (!server || server->text[0] == '\0')
        return;
    // World names came as 8-bit text widened unit by unit.
    char world[MVL_WorldRow::kNameUnits + 1] = {};
    // The world count is clamped to 0..kMaxWorlds, so a negative or oversized count cannot index
    // past the list. An out-of-range choice leaves the world name empty.
    if (m_chosenWorld < static_cast<uint32_t>(std::clamp(m_frontEnd.worldCount, 0, MVL_FrontEnd::kMaxWorlds))) {
        const MVL_WorldRow& row = m_frontEnd.worlds[m_chosenWorld];
        // The zero-filled buffer has one spare unit, so the copied name always stays terminated.
        const uint32_t length = std::min(row.nameLength, MVL_WorldRow::kNameUnits);
        for (uint32_t i = 0; i < length; ++i)
            world[i] = static_cast<char>(row.name[i]);
    }
    // The help window is closed first, so the two windows are never open together.
    if (ui.IsHelpShown())
        ui.ShowHelpWindow(0, 0, m_mainWindow);
    ui.ShowForumWindow(1, m_credentials.User(), server->text, OwnId(), world,
                       static_cast<int32_t>(m_data.m_settings.Language), m_mainWindow);
}

void CMVL_Game::ShowChainPowers()
{
    m_uiEvent.ShowChainPowerWindow(1, 1);
    // Fills the bar after the window is shown.
    RefreshChainPowerBar();
}
