/*
 * Fills the chat input box by feeding characters one at a time through m_uiEvent.TypeCharacter.
 * What it types can be a context-menu code's command prefix (looked up in kPrefixes), a pending
 * list name or the selected player's name, an entity name, or a "/name> " reply to the current
 * tell partner. The first typed character passes 1 as TypeCharacter's last argument and later ones
 * pass 0. It also cycles the chat layout, toggles the input prompt, and forwards lines to the chat
 * log and filter. RequestMissingName turns the text table's last missing-name error into a held
 * message.
 */
#include "client/app/MVL_Game.h"

#include <algorithm>

namespace {

// Layouts are numbered 0 to 2, and CycleChatLayout wraps around within that range.
constexpr int32_t kChatLayouts = 3;
constexpr uint32_t kPromptText = 960;
constexpr uint32_t kPromptColour = 0xFFFFFF00u;
// The window layout's open flags of the message and the chat window, as the UI controller saves them.
constexpr uint32_t kMessageWindowFlag = 1, kChatWindowFlag = 2;
// Compared with the id shifted right by 28.
constexpr uint32_t kCharacterIdTag = 4;      // the top four bits of a character's id
constexpr uint32_t kFirstPlainChat = 552, kLastPlainChat = 554;     // yell, whisper, say

enum class NameAfter { None, Name, NameAndBlank };

// Maps one or two menu codes to the command typed into the chat box, and says whether the name
// that follows is typed with or without a trailing blank.
struct PrefixRow {
    uint32_t codes[2];                       // 0 ends a row's codes
    const char* prefix;
    const char* guildPrefix;                 // null: the same for guilds
    NameAfter name;
};

// Searched in order and the first match wins. No row has 0 as its first code, and a second code of
// 0 is never matched, so code 0 falls through to kNoPrefix.
constexpr PrefixRow kPrefixes[] = {
    {{39, 0}, "/clan unbar ", nullptr, NameAfter::Name},
    {{166, 503}, "/clan invite ", nullptr, NameAfter::Name},
    {{167, 501}, "/party invite ", nullptr, NameAfter::Name},
    {{168, 506}, "/brother invite ", nullptr, NameAfter::Name},
    {{511, 0}, "/clan ban ", nullptr, NameAfter::Name},
    {{512, 0}, "/clan rank expel ", "/guild rank expel ", NameAfter::Name},
    {{513, 0}, "/clan rank member ", "/guild rank member ", NameAfter::Name},
    {{514, 0}, "/clan rank senior ", "/guild rank senior ", NameAfter::Name},
    {{515, 0}, "/clan rank master ", "/guild rank master ", NameAfter::Name},
    {{516, 0}, "/clan rank minister ", "/guild rank minister ", NameAfter::Name},
    {{551, 0}, "/tell ", nullptr, NameAfter::NameAndBlank},
    {{552, 0}, "/yell ", nullptr, NameAfter::None},
    {{553, 0}, "/whisper ", nullptr, NameAfter::None},
    {{554, 0}, "/say ", nullptr, NameAfter::None},
    {{555, 0}, "/message ", nullptr, NameAfter::NameAndBlank},
    {{592, 593}, "/friend ", nullptr, NameAfter::NameAndBlank},
    {{594, 619}, "/chat ", nullptr, NameAfter::None},
    {{595, 0}, "/ignore ", nullptr, NameAfter::Name},
    {{617, 0}, "/pc ", nullptr, NameAfter::None},
    {{618, 0}, "/cc ", nullptr, NameAfter::None},
    {{785, 0}, "/brother kick ", nullptr, NameAfter::Name},
    {{2198, 0}, "/guild invite ", nullptr, NameAfter::Name},
};
// Codes without a row type no command, but a name found for them is still typed with a trailing
// blank.
constexpr PrefixRow kNoPrefix = {{0, 0}, nullptr, nullptr, NameAfter::NameAndBlank};

// Matches the value part of a menu code only. Guild variants are stripped of their kind bits
// before the call.
const PrefixRow& PrefixFor(uint32_t code) {
    for (const PrefixRow& row : kPrefixes)
        if (row.codes[0] == code || (row.codes[1] != 0 && row.codes[1] == code)) return row;
    return kNoPrefix;
}

} // namespace

void CMVL_Game::CycleChatLayout(int32_t step) {
    MVL_UIState& state = m_uiEvent.State();
    // A step of 1 moves forward and any other step moves back one. Adding kChatLayouts - 1 keeps
    // the sum positive; for example, layout 0 going back becomes (0 + 2) % 3 = 2.
    const int32_t layout = (state.chatLayout + (step == 1 ? 1 : kChatLayouts - 1)) % kChatLayouts;
    m_uiEvent.SetChatLayout(layout, 1);
    // The chat box is rebuilt for the current channel so it matches the new layout.
    ShowChatTab(state.chatChannel);
    // The chosen layout is saved per screen width in the stored window layout.
    m_data.m_windowLayout.ChatLayoutFor(m_screenView.screenWidth) = static_cast<uint32_t>(layout);
}

void CMVL_Game::ActivateChatInput(int32_t on) {
    char16_t prompt[CMVL_TextTable::kTextCapacity];
    // When on is 0, n stays 0 and the box is cleared. If the prompt text fails to format, the box
    // is also cleared, but chatPrompt is still set to 1.
    const int32_t n = on ? m_textTable.Format(kPromptText, prompt, CMVL_TextTable::kTextCapacity, 0) : 0;
    if (n > 0)
        m_uiEvent.SetObjectText(kChatInputBox, 0, prompt, n, kPromptColour, 1, 0, 1);
    else
        m_uiEvent.SetObjectText(kChatInputBox, 0, nullptr, 0, CMVL_UIEvent::kKeepColour, 1, 0, 1);
    // This flag is what IsChatInputActive reports.
    m_uiEvent.State().chatPrompt = on ? 1 : 0;
}

bool CMVL_Game::IsChatInputActive() const { return m_uiEvent.State().chatPrompt != 0; }

void CMVL_Game::StartChatWithPrefix(uint32_t actionCode) {
    // The kind bits pick between a row's clan and guild command; only the value part is looked up.
    const uint32_t code = actionCode & MVL_ContextMenu::kValueMask;
    const bool guild = (actionCode & MVL_ContextMenu::kKindMask) == MVL_ContextMenu::kGuildVariant;
    const PrefixRow& row = PrefixFor(code);
    char16_t name[kListColumnChars];
    int32_t nameLength = 0;
    // The plain chat prefixes take no name and leave a pending list entry for a later action.
    if (code < kFirstPlainChat || code > kLastPlainChat) {
        // A pending list name is used once and then cleared, even if its text came back empty.
        if (m_pendingListName != 0) {
            nameLength = m_data.GetListWindowText(m_pendingListName, 0, name, kListColumnChars);
            m_pendingListName = 0;
        }
        // The selected target's name is used only when no list name was found and the target is a
        // player.
        const MVL_EntityRecord* target = nameLength == 0 && IsTargetPlayer() ? m_data.FindEntity(SelectedTarget()) : nullptr;
        if (target) {
            nameLength = static_cast<int32_t>(std::min(target->displayNameLength, kNameFieldChars));
            std::copy(target->displayName, target->displayName + nameLength, name);
        }
    }
    // The command is typed first and the name after it. Example: code 166 gives "/clan invite
    // Ann", and code 551 gives "/tell Ann " with a trailing blank.
    if (row.prefix) TypeIntoChatInput(guild && row.guildPrefix ? row.guildPrefix : row.prefix);
    if (nameLength > 0 && row.name != NameAfter::None) {
        for (int32_t i = 0; i < nameLength; ++i) m_uiEvent.TypeCharacter(kChatInputBox, 0, name[i], 0);
        if (row.name == NameAfter::NameAndBlank) m_uiEvent.TypeCharacter(kChatInputBox, 0, u' ', 0);
    }
    // An input-method composition in progress is cancelled before focus moves to the chat box.
    if (m_uiEvent.IsComposing()) m_uiEvent.CancelComposition();
    m_uiEvent.SetFocus(kChatInputBox);
}

// An entity of 0 means the selected target. Nothing is typed when there is no id or record, or
// when the name is empty. firstFlag goes only with the first character.
void CMVL_Game::TypeEntityNameIntoChat(int32_t entity, int32_t firstFlag, int32_t blank) {
    const uint32_t id = entity == 0 ? SelectedTarget() : static_cast<uint32_t>(entity);
    const MVL_EntityRecord* record = id != 0 ? m_data.FindEntity(id) : nullptr;
    if (!record) return;
    const uint32_t n = std::min(record->displayNameLength, kNameFieldChars);
    if (n == 0) return;
    for (uint32_t i = 0; i < n; ++i) m_uiEvent.TypeCharacter(kChatInputBox, 0, record->displayName[i], i == 0 ? firstFlag : 0);
    if (blank) m_uiEvent.TypeCharacter(kChatInputBox, 0, u' ', 0);
}

void CMVL_Game::TypeIntoChatInput(const char* text) {
    for (const char* c = text; *c; ++c)
        m_uiEvent.TypeCharacter(kChatInputBox, 0, static_cast<uint8_t>(*c), c == text ? 1 : 0);
}

// Types "/" + name + "> " for the reply target's slot; for example, a partner named "Ann" gives
// "/Ann> ". It returns false when no slot is selected (replyTarget is -1) or the slot's name is
// empty.
bool CMVL_Game::StartTellToSelectedName() {
    const MVL_TellPartners& partners = m_data.m_tellPartners;
    const int32_t slot = partners.replyTarget;
    if (slot < 0 || slot >= static_cast<int32_t>(kTellPartnerSlots)) return false;
    const uint32_t n = std::min(partners.lengths[slot], kNameFieldChars);
    if (n == 0) return false;
    m_uiEvent.TypeCharacter(kChatInputBox, 0, u'/', 1);
    for (uint32_t i = 0; i < n; ++i) m_uiEvent.TypeCharacter(kChatInputBox, 0, partners.names[slot][i], 0);
    m_uiEvent.TypeCharacter(kChatInputBox, 0, u'>', 0);
    m_uiEvent.TypeCharacter(kChatInputBox, 0, u' ', 0);
    return true;
}

bool CMVL_Game::IsBroadcastMode() const { return m_commandSettings.broadcastMode != 0; }

bool CMVL_Game::IsBroadcastPopupOn() const { return m_commandSettings.popupBroadcasts != 0; }

// openFlags is indexed by these two flag positions, as the UI controller saves them.
bool CMVL_Game::IsMessageWindowOptionOn() const { return m_data.m_windowLayout.openFlags[kMessageWindowFlag] != 0; }

bool CMVL_Game::IsChatWindowOptionOn() const { return m_data.m_windowLayout.openFlags[kChatWindowFlag] != 0; }

uint32_t CMVL_Game::GetSelectedChatTab() const { return static_cast<uint32_t>(m_uiEvent.State().chatChannel); }

// Only the low 16 bits of the first story quest value are returned.
uint16_t CMVL_Game::GetLastStoryQuestIndex() const { return static_cast<uint16_t>(m_storyQuests.first); }

void CMVL_Game::AddChatLogLine(const char16_t* text, int32_t length, uint32_t type, const char16_t* prefix,
                               int32_t prefixLength, uint32_t colour) {
    m_chatLines.AddLine(text, length, type, prefix, prefixLength, colour);
}

void CMVL_Game::FilterChatLine(char16_t* text, int32_t length) { m_chatFilter.FilterLine(text, length); }

void CMVL_Game::ClearChatLog() { m_chatLines.Clear(); }

// Reads the text table's last error to decide which kind of name was missing. A player error, or a
// name error whose id carries the character tag, means a character name; a guild error means a
// guild name. For example, id 0x4000002A shifted right by 28 is 4, so it counts as a character
// name. Any other error returns 0; otherwise the message is held for that id and the call returns
// 1.
int32_t CMVL_Game::RequestMissingName() {
    const uint32_t code = m_textTable.GetErrorCode();
    const uint32_t id = m_textTable.GetErrorValue();
    uint32_t kind = 0;
    if (code == CMVL_TextTable::kErrPlayer || (code == CMVL_TextTable::kErrName && id >> 28 == kCharacterIdTag))
        kind = kCharacterName;
    else if (code == CMVL_TextTable::kErrGuild)
        kind = kGuildName;
    else
        return 0;
    // Without a record the message is lost, but the handler stops all the same: its text would miss the name.
    HoldReceivedMessage(id, kind);
    return 1;
}

