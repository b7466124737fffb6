/*
 * Decodes the server's text messages and routes them to message text, info text, chat and world
 * announcements. kRows maps single opcodes or inclusive opcode ranges to CMVL_Game handlers, and
 * kTextMessages wraps that table; only handlers in rows flagged kArgumentIsId read their id
 * argument. Each handler checks the payload size with CheckSize, reads fields by byte offset
 * through ReceivedFields, and formats text through m_textTable or FormatInto. It returns early
 * when NameMissing() is true. ShowTypedText then chooses the colour and destination from the
 * message's type byte.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include "platform/core/DebugOutput.h"

#include <algorithm>

namespace {

constexpr uint32_t kStringSize = 16;
constexpr uint32_t kBufferStringSize = 56;
// NPC_MESSAGE accepts either of these two sizes through CheckSizes; the long form adds response
// values.
constexpr uint32_t kNpcShortSize = 144;
constexpr uint32_t kNpcLongSize = 216;
constexpr uint32_t kChatSize = 180;
constexpr uint32_t kGenEmoteSize = 12;
// First VAR_STRING opcode. The offset from it is the number of 32-bit values, 0 to 16 across
// 0x800D–0x801D.
constexpr uint16_t kVarStringFirst = 0x800D;
// MULTI_STR opcodes 0x8032–0x8039 carry 3 plus their offset from this value in text ids, so 3 to
// 10.
constexpr uint16_t kMultiStrFirst = 0x8032;
// The BUFFER_STRING text is 20 units (40 bytes) at offset 0, so its text id sits at offset 40.
constexpr uint32_t kBufferChars = 20;
// The chat text field is 82 units from offset 4, ending at byte 168 where the type word begins.
constexpr uint32_t kChatChars = 82;
// The NPC message and response loops both stop at the first zero text id, so slots after a gap are
// ignored.
constexpr uint32_t kNpcMessages = 10;
constexpr uint32_t kNpcResponses = 9;
// Text box id passed to SetTextBoxPos before the info window is shown.
constexpr uint32_t kInfoBox = 670;
constexpr uint32_t kDialogueColour = 0xFFFFFF00;
constexpr uint32_t kResponseColour = 0xFF7FBFFF;
constexpr uint32_t kSenderColour = 0xFF7FFFFF;
// Chat type values that select the reply-target path (tell) and the popup path (broadcast) in
// OnChat.
constexpr uint32_t kChatTell = 64;
constexpr uint32_t kChatBroadcast = 128;

// Accepts types 0–8, 0xF0, 0xF1 and 0xFF. Callers only print a debug line for other types and
// still show the text in TypeColour's default colour.
bool ValidType(uint8_t type) { return type <= 8 || type == 0xF0 || type == 0xF1 || type == 0xFF; }

// Types 3, 4 and 8 share one colour, as do 5 and 6; the three info types share another.
uint32_t TypeColour(uint8_t type)
{
    using msgcolour::Argb;
    switch (type) {
    case 0: return Argb(1.0f, 1.0f, 0.0f, 1.0f);
    case 1: return Argb(1.0f, 0.0f, 1.0f, 0.0f);
    case 2: return Argb(1.0f, 1.0f, 1.0f, 0.0f);
    case 3: case 4: case 8: return Argb(1.0f, 1.0f, 0.5f, 0.0f);
    case 5: case 6: return Argb(1.0f, 1.0f, 1.0f, 0.9f);
    case 7: return Argb(1.0f, 1.0f, 0.9f, 0.9f);
    case 0xF0: case 0xF1: case 0xFF: return 0xFFFFFF00;
    default: return 0xFFFFFFFF;
    }
}

// Types 5 to 7 are also recorded as world announcements when m_world exists.
bool Announced(uint8_t type) { return type >= 5 && type <= 7; }

// Chat types are single bits from 2 to 512. Any other value, including combined bits, gets the
// default colour.
uint32_t ChatColour(uint32_t type)
{
    using msgcolour::Argb;
    switch (type) {
    case 2: return Argb(1.0f, 0.0f, 0.5f, 1.0f);
    case 4: return Argb(1.0f, 1.0f, 0.0f, 1.0f);
    case 8: return Argb(1.0f, 1.0f, 0.0f, 0.0f);
    case 16: return Argb(1.0f, 1.0f, 0.5f, 0.0f);
    case 32: return Argb(1.0f, 1.0f, 1.0f, 1.0f);
    case 64: return Argb(1.0f, 0.9f, 0.95f, 0.05f);
    case 128: return Argb(1.0f, 1.0f, 0.715f, 0.855f);
    case 256: return Argb(1.0f, 0.75f, 0.5f, 0.5f);
    case 512: return Argb(1.0f, 1.0f, 0.75f, 0.5f);
    default: return Argb(1.0f, 0.0f, 1.0f, 0.0f);
    }
}

// Colour for a story-quest answer chosen by its entry state; states other than 1–3 use the
// default.
uint32_t StoryStateColour(uint8_t state)
{
    using msgcolour::Argb;
    switch (state) {
    case 1: return Argb(1.0f, 1.0f, 1.0f, 0.0f);
    case 2: return Argb(1.0f, 0.0f, 1.0f, 0.0f);
    case 3: return Argb(1.0f, 1.0f, 0.0f, 0.0f);
    default: return Argb(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// The first two fields are the inclusive opcode range, so one VAR_STRING row covers seventeen
// opcodes and one MULTI_STR row covers eight.
const MVL_MessageRow kRows[] = {
    {0x6010, 0x6010, "CHAT", &CMVL_Game::OnChat, 0},
    {0x8005, 0x8005, "STRING", &CMVL_Game::OnString, kArgumentIsId},
    {0x8051, 0x8051, "STRING", &CMVL_Game::OnString, kArgumentIsId},
    {0x8006, 0x8006, "NPC_MESSAGE", &CMVL_Game::OnNPCMessage, 0},
    {0x800D, 0x801D, "VAR_STRING", &CMVL_Game::OnVarString, kArgumentIsId},
    {0x8020, 0x8020, "GEN_EMOTE", &CMVL_Game::OnGenEmote, 0},
    {0x8023, 0x8023, "BUFFER_STRING", &CMVL_Game::OnBufferString, kArgumentIsId},
    {0x8050, 0x8050, "BUFFER_STRING", &CMVL_Game::OnBufferString, kArgumentIsId},
    {0x8032, 0x8039, "MULTI_STR", &CMVL_Game::OnMultiStr, kArgumentIsId},
};

} // namespace

const MVL_MessageRowSet kTextMessages(kRows);

// Type 6 goes to both info and message text and shows the info window. 0xF0, 0xF1 and 0xFF go to
// info text only, and any other type goes to message text only. For 0xF1 from a VAR_STRING the
// colour is msgcolour::kWhite and ShowInfoWindow's third argument is 1.
void CMVL_Game::ShowTypedText(const char16_t* text, int32_t length, uint8_t type, bool varString)
{
    const uint32_t colour = type == 0xF1 && varString ? msgcolour::kWhite : TypeColour(type);
    switch (type) {
    case 6:
        AddInfoText(text, length, colour);
        if (m_ui)
            m_ui->ShowInfoWindow(1, 1, 0);
        AddMessageText(text, length, colour);
        return;
    case 0xF0:
    case 0xF1:
    case 0xFF:
        AddInfoText(text, length, colour);
        if (m_ui)
            m_ui->ShowInfoWindow(1, 1, type == 0xF1 && varString ? 1 : 0);
        return;
    default:
        AddMessageText(text, length, colour);
        return;
    }
}

void CMVL_Game::OnString(uint32_t id)
{
    if (!CheckSize("STRING", kStringSize))
        return;
    // Layout: text id at 0, two 32-bit parameters at 4 and 8, type byte at 12, within 16 bytes.
    const PayloadFields f = ReceivedFields();
    const uint16_t textId = f.U16(0);
    const uint32_t first = f.U32(4), second = f.U32(8);
    const uint8_t type = f.U8(12);
    TraceReceived("CLIENT:: Received message, STRING=%u PARAM1=%u PARAM2=%u TYPE=%u\n", textId, first, second, type);
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = m_textTable.Format2(textId, first, second, text, CMVL_TextTable::kTextCapacity);
    // Empty or name-dependent failures show nothing, and this check comes before the type check,
    // so such messages print no invalid-type line.
    if (NameMissing() || length <= 0)
        return;
    if (!ValidType(type))
        plat::OutputDebugStringA("Invalid string type!\n");
    ShowTypedText(text, length, type, false);
    // Opcode 0x8051 records an announcement for any type, while 0x8005 records one only for types
    // 5–7.
    if ((Announced(type) || id == 0x8051) && m_world)
        m_world->RecordAnnouncement(text, length, TypeColour(type));
}

void CMVL_Game::OnBufferString(uint32_t id)
{
    if (!CheckSize("BUFFER_STRING", kBufferStringSize))
        return;
    const PayloadFields f = ReceivedFields();
    const uint16_t textId = f.U16(40);
    const uint32_t first = f.U32(44), second = f.U32(48);
    const uint8_t type = f.U8(52);
    TraceReceived("CLIENT:: Received message, STRING=%u PARAM1=%u PARAM2=%u TYPE=%u\n", textId, first, second, type);
    char16_t buffer[kBufferChars];
    const uint32_t bufferLength = f.Text(0, kBufferChars, buffer);
    if (!ValidType(type))
        plat::OutputDebugStringA("Invalid string type!\n");
    // The buffer is stored in the text table before Format2 runs, even when the type is invalid
    // and even if formatting then fails.
    m_textTable.SetBuffer(buffer, static_cast<int32_t>(bufferLength));
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = m_textTable.Format2(textId, first, second, text, CMVL_TextTable::kTextCapacity);
    if (NameMissing() || length <= 0)
        return;
    ShowTypedText(text, length, type, false);
    // Only 0x8050 records an announcement; types 5–7 arriving on 0x8023 are not recorded, unlike
    // in OnString.
    if (id == 0x8050 && m_world)
        m_world->RecordAnnouncement(text, length, TypeColour(type));
}

void CMVL_Game::OnVarString(uint32_t id)
{
    const uint32_t count = id - kVarStringFirst;
    // With no values the size is 4: id at 0, type at 2. Otherwise values start at 4 and the type
    // follows them, giving 8 + 4 * count. Example: 0x800F has count 2, size 16, values at 4 and 8,
    // and the type at 12.
    if (!CheckSize("VAR_STRING", count == 0 ? 4 : 8 + 4 * count))
        return;
    const PayloadFields f = ReceivedFields();
    const uint16_t textId = f.U16(0);
    const uint8_t type = count == 0 ? f.U8(2) : f.U8(4 + 4 * count);
    uint32_t values[CMVL_TextTable::kMaxValues] = {};
    for (uint32_t i = 0; i < count; ++i)
        values[i] = f.U32(4 + 4 * i);
    TraceReceived("CLIENT:: Received multi-var message, STRING=%u TYPE=%u COUNT=%u\n", textId, type, count);
    for (uint32_t i = 0; i < count; ++i)
        TraceReceived("CLIENT::    String Param %u ::    %u\n", i + 1, values[i]);
    uint32_t& pendingQuest = m_data.m_own.pendingStoryQuest;
    // A 0xF1 message while a story quest is pending first shows that quest's answer in its state
    // colour, followed by a blank line. It then clears the pending id so the answer shows once. No
    // matching entry leaves the id pending.
    if (type == 0xF1 && pendingQuest != 0) {
        // Clamps the stored count to the array size before indexing entries.
        const uint32_t entries = m_storyQuests.count < kStoryQuestEntries ? m_storyQuests.count : kStoryQuestEntries;
        for (uint32_t i = 0; i < entries; ++i) {
            const MVL_StoryQuestEntry& entry = m_storyQuests.entries[i];
            if (entry.questId != pendingQuest)
                continue;
            char16_t answer[CMVL_TextTable::kTextCapacity];
            const int32_t length = FormatInto(entry.textId, answer);
            // A missing name here drops the whole message and leaves pendingQuest set for the next
            // 0xF1.
            if (NameMissing())
                return;
            if (length > 0) {
                AddInfoText(answer, length, StoryStateColour(entry.state));
                AddInfoBlank(msgcolour::kWhite);
            }
            pendingQuest = 0;
            break;
        }
    }
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(textId, text, static_cast<uint8_t>(count), values);
    if (NameMissing() || length <= 0)
        return;
    ShowTypedText(text, length, type, true);
    if (Announced(type) && m_world)
        m_world->RecordAnnouncement(text, length, TypeColour(type));
}

void CMVL_Game::OnMultiStr(uint32_t id)
{
    // Example: opcode 0x8034 gives count 5 and a required size of 12, with ids at 0, 2, 4, 6, 8
    // and the type at 10.
    const uint32_t count = 3 + (id - kMultiStrFirst);
    if (!CheckSize("MULTI_STR", 2 * count + 2))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t type = f.U8(2 * count);
    TraceReceived("CLIENT:: Received Multi Gen Strings, COUNT=%u TYPE=%u\n", count, type);
    for (uint32_t i = 0; i < count; ++i)
        TraceReceived("CLIENT::      %u = %u\n", i + 1, f.U16(2 * i));
    const uint32_t colour = TypeColour(type);
    // Only the first non-empty line passes 1 as AddInfoText's last argument; empty lines are
    // skipped without using it up.
    bool clearFirst = true;
    for (uint32_t i = 0; i < count; ++i) {
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t length = FormatInto(f.U16(2 * i), text);
        if (length <= 0)
            continue;
        AddInfoText(text, length, colour, 0, clearFirst ? 1 : 0);
        clearFirst = false;
        if (Announced(type) && m_world)
            m_world->RecordAnnouncement(text, length, colour);
    }
    // The box is repositioned and the info window shown even when no line formatted.
    if (!m_ui)
        return;
    m_ui->SetTextBoxPos(kInfoBox, 1, 1);
    m_ui->ShowInfoWindow(1, 1, 1);
}

void CMVL_Game::OnNPCMessage(uint32_t)
{
    if (!CheckSizes("NPC_MESSAGE", kNpcShortSize, kNpcLongSize))
        return;
    // Layout: NPC char id at 0, label at 4, ten message text ids at 8, first values at 28, second
    // values at 68, nine response text ids at 108, response ids at 126. The long form adds
    // response values at 144 and 180.
    const PayloadFields f = ReceivedFields();
    const bool longForm = m_received.length == kNpcLongSize;
    const uint32_t label = f.U32(4);
    TraceReceived("CLIENT:: Received NPC message, NPC_CHARID=%u LABEL=%u\n", f.U32(0), label);
    for (uint32_t i = 0; i < kNpcMessages; ++i)
        TraceReceived("CLIENT::      Message %u: StringID=%u VAR1=%u VAR2=%u\n", i + 1, f.U16(8 + 2 * i),
                      f.U32(28 + 4 * i), f.U32(68 + 4 * i));
    for (uint32_t i = 0; i < kNpcResponses; ++i) {
        if (longForm)
            TraceReceived("CLIENT::      Response %u: StringID=%u VAR1=%u VAR2=%u ID=%u\n", i + 1, f.U16(108 + 2 * i),
                          f.U32(144 + 4 * i), f.U32(180 + 4 * i), f.U16(126 + 2 * i));
        else
            TraceReceived("CLIENT::      Response %u: StringID=%u ID=%u\n", i + 1, f.U16(108 + 2 * i),
                          f.U16(126 + 2 * i));
    }
    const bool wasShown = m_dialogueShown;
    m_data.m_own.dialogueLabel = label;
    m_dialogueShown = true;
    // The first message line passes 1 as AddInfoText's last argument only when a dialogue was
    // already shown, so a first dialogue's lines follow the existing info text.
    bool clearFirst = wasShown;
    for (uint32_t i = 0; i < kNpcMessages; ++i) {
        const uint16_t textId = f.U16(8 + 2 * i);
        if (textId == 0)
            break;
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t length = m_textTable.Format2(textId, f.U32(28 + 4 * i), f.U32(68 + 4 * i), text,
                                                   CMVL_TextTable::kTextCapacity);
        if (NameMissing())
            return;
        if (length <= 0)
            continue;
        AddInfoText(text, length, kDialogueColour, 0, clearFirst ? 1 : 0);
        clearFirst = false;
    }
    AddInfoBlank(kDialogueColour);
    for (uint32_t i = 0; i < kNpcResponses; ++i) {
        const uint16_t textId = f.U16(108 + 2 * i);
        if (textId == 0)
            break;
        // Each response line starts with "- ". Formatting writes after those two units into the
        // remaining capacity, and the line is added with length + 2. The response id goes as
        // AddInfoText's fourth argument.
        char16_t line[CMVL_TextTable::kTextCapacity] = {u'-', u' '};
        constexpr uint32_t kRest = CMVL_TextTable::kTextCapacity - 2;
        int32_t length = 0;
        if (longForm) {
            length = m_textTable.Format2(textId, f.U32(144 + 4 * i), f.U32(180 + 4 * i), line + 2, kRest);
            if (NameMissing())
                return;
        } else {
            // The short form has no response values, so FormatText gets none and no NameMissing
            // check follows.
            length = m_textTable.FormatText(textId, line + 2, kRest, 0, nullptr);
        }
        if (length > 0)
            AddInfoText(line, length + 2, kResponseColour, f.U16(126 + 2 * i));
    }
    AddInfoBlank(msgcolour::kWhite);
    if (!m_ui)
        return;
    // Repositions the box when a dialogue is replaced or when the info window is closed; an open
    // window showing its first dialogue keeps its position.
    if (wasShown || !m_ui->IsInfoWindowOpen())
        m_ui->SetTextBoxPos(kInfoBox, 1, 1);
    m_ui->ShowInfoWindow(1, 1, 0);
}

void CMVL_Game::OnChat(uint32_t)
{
    if (!CheckSize("CHAT", kChatSize))
        return;
    const PayloadFields f = ReceivedFields();
    // Layout: speaker at 0, 82-unit text at 4, then type, level and rank words at 168, 172 and
    // 176.
    const uint32_t speaker = f.U32(0), type = f.U32(168), level = f.U32(172), rank = f.U32(176);
    TraceReceived("CLIENT:: Received chat message, CHARID=%u PARAM1=%u PARAM2=%u PARAM3=%u\n", speaker, type, level,
                  rank);
    if (!m_world)
        return;
    char16_t prefix[CMVL_WorldPort::kSenderChars];
    const int32_t prefixLength = m_world->FormatChatSender(speaker, prefix, type, rank, level);
    // A negative sender length hands the whole message to HoldReceivedMessage, keyed by speaker
    // and kCharacterName, and shows nothing now.
    if (prefixLength < 0) {
        HoldReceivedMessage(speaker, kCharacterName);
        return;
    }
    char16_t text[kChatChars];
    const int32_t length = static_cast<int32_t>(f.Text(4, kChatChars, text));
    const uint32_t colour = ChatColour(type);
    // Filtering happens before both the log and the chat window receive the text, so both hold the
    // filtered line.
    if (m_data.m_settings.ChatFiltering)
        m_world->FilterChatLine(text, length);
    m_world->AddChatLogLine(text, length, type, prefix, prefixLength, colour);
    if (m_ui)
        m_ui->AddChatLine(prefix, prefixLength, kSenderColour, 0, 1);
    // A tell from someone else stores the sender's name, clipped to kNameFieldChars, as
    // m_replyTarget and adds it as a whisper partner. This happens only when FindGuildName finds
    // the name.
    if (type == kChatTell && speaker != OwnId()) {
        if (const MVL_NameRecord* name = m_data.FindGuildName(speaker, kCharacterName)) {
            const uint32_t kept = name->length < kNameFieldChars ? name->length : kNameFieldChars;
            std::copy(name->name, name->name + kept, m_replyTarget.name);
            m_replyTarget.length = kept;
            m_data.AddWhisperPartner(name->name, static_cast<int32_t>(kept));
        }
    } else if (type == kChatBroadcast && m_world->IsBroadcastPopupOn() && m_ui) {
        m_ui->AddInfoLine(prefix, prefixLength, kSenderColour, 0, 0, 0);
        m_ui->AddInfoLine(text, length, colour, 0, 0, 1);
        m_ui->ShowInfoWindow(1, 1, 1);
    }
    if (!m_ui)
        return;
    // The sender prefix was added earlier with fourth argument 0; the text follows with 1.
    m_ui->AddChatLine(text, length, colour, 1, 1);
    if (m_world->IsChatWindowOptionOn())
        m_ui->ShowChatWindow(1, 1, 0);
}

void CMVL_Game::OnGenEmote(uint32_t)
{
    if (!CheckSize("GEN_EMOTE", kGenEmoteSize))
        return;
    const PayloadFields f = ReceivedFields();
    // Layout: actor at 0, target at 4, emote id at 8. The action is played before the emote text
    // is shown.
    const uint32_t actor = f.U32(0), target = f.U32(4);
    const uint16_t emote = f.U16(8);
    TraceReceived("CLIENT:: Received generic emote, CHAR=%u EMOTE=%u\n", actor, emote);
    PlayEmoteAction(actor, emote, target);
    ShowEmoteText(emote, actor, target);
}
