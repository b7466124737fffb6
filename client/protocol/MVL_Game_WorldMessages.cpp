/*
 * Handles server messages about world state: weather, game time, camera and UI commands, constant
 * character effects, the quest journal, and game-master spawn, tag and war-list information. kRows
 * maps each opcode to its handler, and kWorldMessages wraps it. Each handler checks the exact
 * payload size, reads fields in order with a ByteReader, and passes them on to m_world, the
 * engine, m_data or the UI. Pointer targets such as m_world, m_ui, the engine and the registry are
 * checked before use. Non-finite floats go to ReportCorrupt instead, and the journal and war-list
 * handlers replace their stored copies whole on each message.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include "diag/MVL_PerfMonitor.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"
#include "Engine/world/VFXManager.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

// UI state in which journal messages refresh the journal window and the GM war list closes the
// current screen first.
constexpr uint32_t kQuestState = 0x201A;
constexpr uint32_t kMagentaGreen = 0xFF00FF00u;
// Bit b of the CONST_FX flags plays effect 340 + b, so bit 0 plays 340 and bit 5 plays 345.
constexpr uint32_t kFirstConstantEffect = 340;
constexpr uint32_t kConstantEffectBits = 6;       // bits 0-5 have an effect; the rest up to 16 have none
// Perf monitor categories wrapped around effect playback and spawn-object creation.
constexpr uint32_t kConstantEffectCategory = 12;
constexpr uint32_t kSpawnObjectCategory = 11;
constexpr uint32_t kSpawnPointType = 126;
constexpr uint8_t kSpawnPointKind = 5;
constexpr uint32_t kSpawnNameText = 690;
// ORed into the spawn id, which becomes the single value formatted into text 690 to build the
// spawn's display name.
constexpr uint32_t kSpawnNameFlag = 0xF0000000u;
// The GM tag uses effect slot 6. kTagEffect fills it, and kEmptySlot is what SetEntityEffectSlot
// receives to empty it.
constexpr int32_t kTagSlot = 6;
constexpr uint32_t kTagEffect = 322;
constexpr uint32_t kEmptySlot = 0xDEADBEEFu;
// Characters in this state receive no constant effects.
constexpr uint8_t kDeadState = 1;

const MVL_MessageRow kRows[] = {
    {0x601A, 0x601A, "UI_COMMAND", &CMVL_Game::OnUICommandMessage, 0},
    {0x6020, 0x6020, "CAMERA_COMMAND", &CMVL_Game::OnCameraCommand, 0},
    {0x8007, 0x8007, "WEATHER", &CMVL_Game::OnWeather, 0},
    {0x8008, 0x8008, "GAME_TIME", &CMVL_Game::OnGameTime, 0},
    {0x8024, 0x8024, "CONST_FX", &CMVL_Game::OnConstFX, 0},
    {0x8A17, 0x8A17, "SPAWN_DETAIL", &CMVL_Game::OnSpawnDetail, 0},
    {0x8A18, 0x8A18, "SPAWN_POS", &CMVL_Game::OnSpawnPos, 0},
    {0x8A19, 0x8A19, "SERVER SPAWN", &CMVL_Game::OnServerSpawn, 0},
    {0x8A1B, 0x8A1B, "TAG_FLAG", &CMVL_Game::OnTagFlag, 0},
    {0x8A28, 0x8A28, "GM_WARLIST", &CMVL_Game::OnGMWarList, 0},
    {0xD01B, 0xD01B, "QUEST_DYNAMIC", &CMVL_Game::OnQuestDynamic, 0},
    {0xD01D, 0xD01D, "QUEST_STORY", &CMVL_Game::OnQuestStory, 0},
};

// Only player and NPC registry entries are treated as holding a CHandle. Null, any other kind, or
// an entry with no object gives nullptr.
CZPH_CharBase* CharacterOf(CZPH_RegistryEntry* handle)
{
    if (!handle || (handle->kind != CZPH_RegistryEntry::kPlayerCharacter &&
                    handle->kind != CZPH_RegistryEntry::kNonPlayerCharacter))
        return nullptr;
    CHandle* character = static_cast<CHandle*>(handle->object);
    return character ? character->character : nullptr;
}

} // namespace

const MVL_MessageRowSet kWorldMessages(kRows);

void CMVL_Game::ReportCorrupt(const char* name)
{
    // Writes only when receive logging is on and an engine log exists; otherwise the report is
    // dropped.
    if (m_recvLogLevel != 0 && m_engineLog)
        m_engineLog->WriteLine("CLIENT:: Msg for %s invalid or corrupt!\n", name);
}

void CMVL_Game::OnWeather(uint32_t)
{
    if (!CheckSize("WEATHER", 1))
        return;
    const uint8_t id = ReceivedPayload().U8();
    TraceReceived("CLIENT:: Received Weather, ID=%u\n", id);
    if (m_world)
        m_world->SetWeather(id);
}

void CMVL_Game::OnGameTime(uint32_t)
{
    if (!CheckSize("GAME_TIME", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    // Reads time, then speed, both 32-bit floats.
    const float time = r.F32(), speed = r.F32();
    // A time that is not a number would reach the engine's clock.
    if (!std::isfinite(time) || !std::isfinite(speed))
        return ReportCorrupt("GAME_TIME");
    TraceReceived("CLIENT:: Received Game Time, TIME=%5.2f SPEED=%5.2f\n", time, speed);
    SetGameTime(time, speed);
}

CZPH_CharBase* CMVL_Game::ConstantEffectTarget(uint32_t id)
{
    // The own id is resolved through the own record. Any other id must have a record that is
    // neither being removed nor dead.
    if (id == OwnId())
        return m_data.m_own.record.state == kDeadState ? nullptr : CharacterOf(m_data.m_own.record.engineHandle);
    const MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record || record->removing || record->state == kDeadState)
        return nullptr;
    return CharacterOf(record->engineHandle);
}

void CMVL_Game::OnConstFX(uint32_t)
{
    if (!CheckSize("CONST_FX", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32(), flags = r.U32();
    TraceReceived("CLIENT:: Received Const FX Flags, ID=%u FLAG=%.8X\n", id, flags);
    CZPH_CharBase* target = ConstantEffectTarget(id);
    CZPH_CharEffectService* effects = Effects();
    if (!target || !effects)
        return;
    // Bits above 5 are ignored. Example: flags 0x21 plays 340 and 345, each timed by the perf
    // monitor.
    for (uint32_t bit = 0; bit < kConstantEffectBits; ++bit) {
        if (!(flags & (1u << bit)))
            continue;
        g_PerfMonitor.Begin(kConstantEffectCategory);
        effects->PlayById(kFirstConstantEffect + bit, Matrix4(true), target, EngineTime());
        g_PerfMonitor.End(kConstantEffectCategory, 0);
    }
}

void CMVL_Game::OnCameraCommand(uint32_t)
{
    if (!CheckSize("CAMERA_COMMAND", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    // Layout: command byte, three padding bytes, then a float parameter.
    const uint8_t command = r.U8();
    r.Skip(3);
    const float param = r.F32();
    TraceReceived("CLIENT:: Received Camera Command, CMD=%u PARAM1=%5.2f\n", command, param);
    CZPH_Engine* engine = Engine();
    bool started = true;
    switch (command) {
    // Clears followCamera, passes 0 to SetFreeCamera and SetOrbitMode when an engine exists, and
    // stops the script.
    case 0:
        m_control.followCamera = 0;
        if (engine) {
            engine->SetFreeCamera(0);
            engine->Camera().SetOrbitMode(0);
        }
        m_cameraScript.Stop();
        break;
    case 1:
        started = m_cameraScript.StartTurn(param);
        break;
    case 2:
        // Zooming starts from the camera's current follow distance, so with no engine started is
        // false and nothing runs.
        started = engine && m_cameraScript.StartZoom(param, engine->Camera().FollowDistance());
        break;
    default:
        // Unknown commands return here and leave cameraCommand unchanged.
        return;
    }
    if (!started)
        TraceReceived("CLIENT:: Camera command %u would never end; not started\n", command);
    // The avatar update plays the script and keeps the flag with it; player input leaves the camera alone.
    m_control.cameraCommand = m_cameraScript.Active() ? 1 : 0;
}

void CMVL_Game::OnUICommandMessage(uint32_t)
{
    if (!CheckSize("UI_COMMAND", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint8_t command = r.U8();
    r.Skip(1);
    // Byte 1 is skipped. The window and sub bytes are combined only for the trace and reach
    // OnUICommand separately.
    const uint8_t window = r.U8(), sub = r.U8();
    const uint32_t param = r.U32();
    TraceReceived("CLIENT:: Received UI Command, CMD=%u WINDOW=%u, PARAM=%u\n", command,
                  static_cast<uint32_t>(window | sub << 8), param);
    if (m_world)
        m_world->OnUICommand(window, sub, command, param);
}

// ---- the journal ------------------------------------------------------------------------------------

void CMVL_Game::OnQuestDynamic(uint32_t)
{
    if (!CheckSize("QUEST_DYNAMIC", 156))
        return;
    plat::ByteReader r = ReceivedPayload();
    TraceReceived("CLIENT:: Received journal for dynamic quest data\n");
    uint16_t textIds[kDynamicQuests];
    for (uint16_t& textId : textIds)
        textId = r.U16();
    // Skips the two bytes between the text ids and the value words.
    r.Skip(2);
    // The stored copy is replaced whole. Reading continues after the first zero text id so the
    // reader stays aligned, but that quest and every later one stay zero.
    m_dynamicQuests = MVL_DynamicQuests{};
    bool ended = false;
    for (uint32_t i = 0; i < kDynamicQuests; ++i) {
        uint32_t values[kDynamicQuestValues];
        for (uint32_t& value : values)
            value = r.U32();
        ended = ended || textIds[i] == 0;
        if (ended)
            continue;
        m_dynamicQuests.textIds[i] = textIds[i];
        // Values are copied up to the first zero. Example: 5, 0, 7 stores only 5.
        for (uint32_t v = 0; v < kDynamicQuestValues && values[v] != 0; ++v)
            m_dynamicQuests.values[i][v] = values[v];
    }
    if (m_ui && m_ui->GetUIState() == kQuestState && m_world)
        m_world->RefreshJournalWindow();
}

void CMVL_Game::OnQuestStory(uint32_t)
{
    if (!CheckSize("QUEST_STORY", 114))
        return;
    plat::ByteReader r = ReceivedPayload();
    // The total comes first, then the index of the first entry.
    const uint16_t total = r.U16(), first = r.U16();
    TraceReceived("CLIENT:: Received journal for story quest data, IDX=%u COUNT=%u\n", first, total);
    uint16_t questIds[kStoryQuestEntries], textIds[kStoryQuestEntries];
    for (uint16_t& questId : questIds)
        questId = r.U16();
    for (uint16_t& textId : textIds)
        textId = r.U16();
    MVL_StoryQuests& quests = m_storyQuests;
    std::fill(std::begin(quests.entries), std::end(quests.entries), MVL_StoryQuestEntry{});
    quests.count = 0;
    quests.first = first;
    quests.total = total;
    for (uint32_t k = 0; k < kStoryQuestEntries; ++k) {
        // The state byte is read on every pass, kept or not, so the reader stays aligned.
        const uint8_t state = r.U8();
        // Entry k is kept only while no earlier entry was skipped, its ids are nonzero, and first
        // + k is below total. Example: first 8, total 10 keeps at most entries 0 and 1.
        if (quests.count != k || textIds[k] == 0 || questIds[k] == 0 || first + k >= total)
            continue;
        quests.entries[k] = {questIds[k], textIds[k], state};
        quests.count = k + 1;
    }
    if (m_ui && m_ui->GetUIState() == kQuestState && m_world)
        m_world->RefreshJournalWindow();
}

// ---- game-master information ------------------------------------------------------------------------

void CMVL_Game::ShowInfoTexts(std::initializer_list<InfoText> texts)
{
    // Each line formats its text id with its one value. The first non-empty line clears the info
    // text, and the window is shown even when every line is empty.
    int32_t clear = 1;
    for (const InfoText& line : texts) {
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t length = FormatInto(line.textId, text, 1, &line.value);
        if (length <= 0)
            continue;
        AddInfoText(text, length, line.colour, 0, clear);
        clear = 0;
    }
    if (m_ui)
        m_ui->ShowInfoWindow(1, 1, 0);
}

void CMVL_Game::OnSpawnDetail(uint32_t)
{
    if (!CheckSize("SPAWN_DETAIL", 20))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t spawn = r.U32(), attribute = r.U32();
    const uint16_t value696 = r.U16();
    const uint8_t value695 = r.U8(), value694 = r.U8();
    const uint32_t value692 = r.U32();
    const uint16_t value693 = r.U16();
    TraceReceived("CLIENT:: Received Spawn Detail, SpawnID=%u AttribID=%u\n", spawn, attribute);
    const uint32_t white = msgcolour::kWhite;
    // Fields arrive in the order read above, but are shown in text-id order 690 to 696, each with
    // its own value and the spawn id in a distinct colour.
    ShowInfoTexts({{690, spawn, kMagentaGreen}, {691, attribute, white}, {692, value692, white},
                   {693, value693, white}, {694, value694, white}, {695, value695, white}, {696, value696, white}});
}

void CMVL_Game::OnSpawnPos(uint32_t)
{
    if (!CheckSize("SPAWN_POS", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    const float x = r.F32(), y = r.F32(), z = r.F32();
    // A position that is not a number would reach the object's world matrix.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return ReportCorrupt("SPAWN_POS");
    TraceReceived("CLIENT:: Received Spawn Pos, ID=%u POS=(%5.2f, %5.2f, %5.2f)\n", id, x, y, z);
    // An id already known as a game object changes nothing, so an existing spawn is not moved.
    if (m_data.FindGameObject(id))
        return;
    // The record is created before the engine object. Kind, handle and name are set only once the
    // registry returns a handle.
    MVL_EntityRecord* record = m_data.CreateGameObject(id);
    if (!record)
        return;
    record->facing = 0.0f;
    record->x = x;
    record->y = y;
    record->z = z;
    // The position goes into row 3 of the world matrix.
    Matrix4 world(true);
    world.m[3][0] = x;
    world.m[3][1] = y;
    world.m[3][2] = z;
    CZPH_RegistryEntry* handle = nullptr;
    if (CZPH_ObjectRegistry* registry = Registry()) {
        g_PerfMonitor.Begin(kSpawnObjectCategory);
        handle = registry->CreateGameObject(id, kSpawnPointType, world, id);
        g_PerfMonitor.End(kSpawnObjectCategory, 0);
    }
    if (!handle)
        return;
    record->kind = kSpawnPointKind;
    record->lastUpdateTick = plat::GetTickCount();
    record->engineHandle = handle;
    record->label = id;
    std::fill(std::begin(record->displayName), std::end(record->displayName), u'\0');
    record->displayNameLength = 0;
    const uint32_t nameValue = id | kSpawnNameFlag;
    char16_t text[CMVL_TextTable::kTextCapacity];
    // The name is clipped to kNameFieldChars. An empty result leaves displayName cleared and
    // caches nothing.
    const int32_t length = std::min<int32_t>(FormatInto(kSpawnNameText, text, 1, &nameValue), kNameFieldChars);
    if (length <= 0)
        return;
    std::copy(text, text + length, record->displayName);
    record->displayNameLength = static_cast<uint32_t>(length);
    m_data.CacheEntityName(id, record->displayName, length);
}

void CMVL_Game::OnServerSpawn(uint32_t)
{
    if (!CheckSize("SERVER SPAWN", 12))
        return;
    plat::ByteReader r = ReceivedPayload();
    // Read order is on, most, third; the trace labels most as MAX.
    const uint32_t on = r.U32(), most = r.U32(), third = r.U32();
    TraceReceived("CLIENT:: Received Server Spawn, MAX=%u ON=%u\n", most, on);
    ShowInfoTexts({{694, on, kMagentaGreen}, {695, most, kMagentaGreen}, {696, third, kMagentaGreen}});
}

void CMVL_Game::OnTagFlag(uint32_t)
{
    if (!CheckSize("TAG_FLAG", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    const uint8_t flag = r.U8();
    TraceReceived("CLIENT:: Received GM Tag Flag, ID=%u FLAG=%u\n", id, flag);
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record)
        return;
    // Changes the slot only on a transition. A nonzero flag with an empty slot sets the tag, and a
    // zero flag with the slot in use empties it. Any other case does nothing.
    const bool shown = record->effectSlots[kTagSlot] != nullptr;
    if (flag != 0 && !shown)
        SetEntityEffectSlot(*record, kTagSlot, kTagEffect);
    else if (flag == 0 && shown)
        SetEntityEffectSlot(*record, kTagSlot, kEmptySlot);
}

void CMVL_Game::OnGMWarList(uint32_t)
{
    if (!CheckSize("GM_WARLIST", 188))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint8_t count = r.U8();
    r.Skip(3);
    TraceReceived("CLIENT:: Received GM war list");
    MVL_GMWarList read;
    // The rows arrive column by column, not row by row: three word columns, two byte columns, then
    // valuesB.
    for (uint32_t* column : {read.firstClans, read.secondClans, read.valuesA})
        for (uint32_t i = 0; i < kGMWarRows; ++i)
            column[i] = r.U32();
    for (uint8_t* column : {read.kinds, read.states})
        for (uint32_t i = 0; i < kGMWarRows; ++i)
            column[i] = r.U8();
    for (uint32_t& value : read.valuesB)
        value = r.U32();
    m_gmWarList = MVL_GMWarList{};
    // Copies rows until the count, kGMWarRows, or the first zero firstClans entry, whichever comes
    // first; rowCount ends as the number of rows kept.
    for (uint32_t i = 0; i < kGMWarRows && i < count && read.firstClans[i] != 0; ++i) {
        m_gmWarList.firstClans[i] = read.firstClans[i];
        m_gmWarList.secondClans[i] = read.secondClans[i];
        m_gmWarList.valuesA[i] = read.valuesA[i];
        m_gmWarList.valuesB[i] = read.valuesB[i];
        m_gmWarList.kinds[i] = read.kinds[i];
        m_gmWarList.states[i] = read.states[i];
        m_gmWarList.rowCount = i + 1;
    }
    if (!m_ui)
        return;
    // Closes the quest screen when it is the current one, then reopens it on page 2 so the new
    // list is shown.
    if (m_ui->GetUIState() == kQuestState)
        m_ui->CloseScreen();
    m_ui->SetQuestPage(2);
    m_ui->OpenQuestScreen();
}
