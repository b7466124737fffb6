/*
 * Handlers for server messages that create, update, target and remove world entities; kRows maps
 * each message id or id range to one of these CMVL_Game members. Each handler checks the received
 * length, reads fields in wire order from ReceivedPayload, and applies them to the character or
 * game object records held in m_data. The PC, NPC and special object info handlers build an engine
 * model through Registry(), and the PC and special object ones release any old handle first. A new
 * PC model then gets its stance, weapons, attachments, pose and flag effects reapplied, while
 * OBJECT_INFO only queues a record for the frame update to build later. The targeting handlers
 * keep the selection in m_world and the target gauges in m_ui in step with the character records.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include "diag/MVL_PerfMonitor.h"
#include "Engine/engine/ObjectRegistry.h"
#include "platform/core/Clock.h"

#include <algorithm>

namespace {

// Accepted PC_INFO payload sizes in bytes. The fixed fields take exactly 52 bytes: seven words,
// ten 16-bit attachments, a 16-bit faction, a state byte and one padding byte. The long form adds
// 40 bytes after them, which the name loop reads two bytes at a time.
constexpr uint32_t kPCInfoLong = 92;
constexpr uint32_t kPCInfoShort = 52;
constexpr uint32_t kAttachmentSlots = 8;     // slots 9 and 10, the weapon hands, come with the weapons
// Bit in a character's flags that makes OnPCInfo put the faction's carried-item effect into effect
// slot kCarriedItemSlot.
constexpr uint32_t kCarriedItemFlag = 0x8000;
constexpr uint32_t kCarriedItemSlot = 5;
// Effect that OnPCInfo puts in effect slot 0 when PC_INFO reports state 2 and that slot is still
// empty.
constexpr uint32_t kRestingEffect = 489;
// Gauge id passed to SetGaugeValue for the selected target's health.
constexpr uint32_t kTargetGauge = 885;
// Gauge id passed to SetGaugeValue for m_trackedEntity's health, whether or not it is selected.
constexpr uint32_t kTrackedGauge = 1156;
// Bits that the visual SET_FLAG variant (0x2043) takes from the message; every other bit of the
// record's flags is kept.
constexpr uint32_t kVisualFlags = 0x40 | 0x80 | 0x800 | 0x10000 | 0x20000 | 0x40000 | 0x80000;
// NPC_INFO gives speeds as byte rates that are multiplied by this step: a moveRate of 40 gives run
// and run-back speeds of 200, and a halfMove of 12 gives walk speeds of 60.
constexpr float kNPCSpeedStep = 5.0f;
constexpr uint8_t kModelObjectKind = 4;     // released by the 6000 ms pass when old and far

// Each row gives a first and last message id, a trace name, the handler and a flag word. Rows
// flagged kArgumentIsId feed handlers that read their argument as the message id, which is how
// OnSetFlag tells its variants apart. PC_INFO appears under two ids, and both reach the same
// handler.
const MVL_MessageRow kRows[] = {
    {0x1000, 0x1000, "TARGETING", &CMVL_Game::OnTargeting, 0},
    {0x1002, 0x1002, "ENTITY_STATE", &CMVL_Game::OnEntityState, 0},
    {0x1003, 0x1003, "REMOVE_ENTITY", &CMVL_Game::OnRemoveEntity, 0},
    {0x1006, 0x1006, "ADD_ATTACHMENT", &CMVL_Game::OnAddAttachment, 0},
    {0x1007, 0x1007, "REMOVE_ATTACHMENT", &CMVL_Game::OnRemoveAttachment, 0},
    {0x203E, 0x203E, "MODELID", &CMVL_Game::OnModelID, 0},
    {0x203F, 0x2041, "SET_FLAG", &CMVL_Game::OnSetFlag, kArgumentIsId},
    {0x2043, 0x2043, "SET_FLAG", &CMVL_Game::OnSetFlag, kArgumentIsId},
    {0xD00D, 0xD00D, "PC_INFO", &CMVL_Game::OnPCInfo, 0},
    {0xD00E, 0xD00E, "NPC_INFO", &CMVL_Game::OnNPCInfo, 0},
    {0xD00F, 0xD00F, "OBJECT_INFO", &CMVL_Game::OnObjectInfo, 0},
    {0xD010, 0xD010, "SPOBJ_INFO", &CMVL_Game::OnSpObjInfo, 0},
    {0xD017, 0xD017, "TARGET_DATA", &CMVL_Game::OnTargetData, 0},
    {0xD030, 0xD030, "PC_INFO", &CMVL_Game::OnPCInfo, 0},
};

// Identity matrix with the record's stored position and facing applied, so a new model appears
// where the record says the entity stands.
Matrix4 StartMatrix(const MVL_EntityRecord& record)
{
    Matrix4 world(true);
    MakePlacement(world, record.x, record.y, record.z, record.facing);
    return world;
}

// Seeds a character's movement queue with its four speeds and one position sample at serverTime,
// then sets its facing, so later movement starts from where the model appears. A record without a
// queue is left as it is.
void StartQueue(MVL_CharacterRecord& record, uint32_t serverTime, float run, float runBack, float walk,
                float walkBack)
{
    if (!record.movementQueue)
        return;
    record.movementQueue->SetSpeeds(run, runBack, walk, walkBack);
    record.movementQueue->PushPosition(serverTime, record.x, record.y, record.z, record.facing, 0);
    record.movementQueue->SetFacing(record.facing);
}

// Clears the whole name field before copying, so no tail of a longer earlier name survives. length
// is clamped to kNameFieldChars, so a longer name is cut, and a name that fills the field has no
// terminator.
void StoreName(MVL_EntityRecord& record, const char16_t* name, uint32_t length)
{
    std::fill(std::begin(record.displayName), std::end(record.displayName), u'\0');
    length = std::min(length, kNameFieldChars);
    std::copy(name, name + length, record.displayName);
    record.displayNameLength = length;
}

// Swaps relation codes 1 and 2 and maps any other value to 0: 1 becomes 2, 2 becomes 1, and 5
// becomes 0.
uint8_t SwappedRelation(uint8_t relation)
{
    return relation == 1 ? 2 : relation == 2 ? 1 : 0;
}

} // namespace

// Row set built from kRows, which is the only way the dispatcher reaches this file's handlers.
const MVL_MessageRowSet kEntityMessages(kRows);

// ---- info messages ------------------------------------------------------------------------------------

void CMVL_Game::OnPCInfo(uint32_t)
{
    // Either id comes in either size; only the long one carries the name.
    if (!CheckSizes("PC_INFO", kPCInfoLong, kPCInfoShort))
        return;
    plat::ByteReader r = ReceivedPayload();
    // Fields must be read in this exact order, because the reader's position after the fixed part
    // is where the long form's name begins.
    const uint32_t id = r.U32(), model = r.U32(), flags = r.U32(), stance = r.U32();
    const uint32_t weapon = r.U32(), secondWeapon = r.U32(), guildId = r.U32();
    // Ten attachment words are read so the reader stays aligned, but only the first
    // kAttachmentSlots of them are applied below.
    uint16_t attachments[10];
    for (uint16_t& item : attachments)
        item = r.U16();
    const uint16_t faction = r.U16();
    const uint8_t state = r.U8();
    // Padding byte that brings the fixed part to 52 bytes.
    r.Skip(1);
    TraceReceivedFor(id, "CLIENT:: Received PC model data CHAR=%u MODEL=%u STANCE=%u WEAPON=%u\n", id, model, stance,
                     weapon);
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    // A character with no record was never announced, and one that is being removed gets no new
    // model.
    if (!record || record->removing)
        return;
    // Taken before the old model is released, from the position kept on the record rather than
    // from the model.
    const Matrix4 start = StartMatrix(*record);
    bool reselect = false;
    // A character that already has a model is torn down first. Its selection, registry handle,
    // floating texts, effect slots and label slots all refer to the old model.
    if (record->engineHandle) {
        // If this character is the selected target, the selection is cleared now and put on the
        // new handle further down, so the target stays selected across the model swap.
        if (SelectedTarget() == id && m_world) {
            m_world->SelectTarget(nullptr, 1);
            reselect = true;
        }
        if (Registry())
            Registry()->Release(record->engineHandle);
        record->engineHandle = nullptr;
        m_data.RemoveFloatingTexts(id);
        // Effect slot pointers are nulled so that none of them refers to the released model.
        std::fill(std::begin(record->effectSlots), std::end(record->effectSlots), nullptr);
        if (m_ui) {
            m_ui->FreeLabel(record->labelSlot);
            m_ui->FreeLabel(record->secondLabelSlot);
        }
        // -1 marks a label slot as unassigned.
        record->labelSlot = -1;
        record->secondLabelSlot = -1;
    }
    record->appearance = model;
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kPCModel);
    // Creation is timed by the perf monitor. With no registry, or when creation fails, the handle
    // is null, so the failure is logged and the record is left without a model.
    CZPH_RegistryEntry* handle = Registry() ? Registry()->CreatePC(id, model, start) : nullptr;
    g_PerfMonitor.End(CMVL_PerfMonitor::kPCModel, 0);
    if (!handle) {
        if (m_engineLog)
            m_engineLog->WriteLine("CLIENT:: Error loading PC character ID %u Model %u\n", id, model);
        return;
    }
    ConsoleLine("CLIENT:: Loaded PC character ID %u Model %u Stance %u Weapon %u\n", id, model, stance, weapon);
    record->engineHandle = handle;
    if (reselect)
        m_world->SelectTarget(handle, 1);
    // Fixed player speeds: run 230, run back 160, walk 80, walk back 60.
    StartQueue(*record, m_data.GetServerTime(), 230.0f, 160.0f, 80.0f, 60.0f);
    record->lastUpdateTick = plat::GetTickCount();
    // Kind 1 marks a player character; OnNPCInfo sets kind 2.
    record->kind = 1;
    record->faction = faction;
    record->guildId = guildId;
    record->flags = flags;
    // The low four bits of the model value, e.g. model 0x123 gives character type 3.
    record->characterType = model & 0xF;

    // The long form reads the name until a zero unit or until kNameFieldChars units, then stores
    // it on the record and caches it so a later short PC_INFO can reuse it.
    if (m_received.length == kPCInfoLong) {
        char16_t name[kNameFieldChars];
        uint32_t length = 0;
        for (; length < kNameFieldChars; ++length) {
            name[length] = static_cast<char16_t>(r.U16());
            if (name[length] == 0)
                break;
        }
        StoreName(*record, name, length);
        m_data.SetGuildName(id, kCharacterName, name, length);
    } else if (record->displayNameLength == 0) {
        if (const MVL_NameRecord* known = m_data.FindGuildName(id, kCharacterName))
            StoreName(*record, known->name, known->length);
        else
            RequestCharName(id);
    }
    // A guild name is requested only when none is cached for that id; guild id 0 requests nothing.
    if (guildId != 0 && !m_data.FindGuildName(guildId, kGuildName))
        RequestGuildName(guildId);

    // These calls run only after engineHandle holds the new model, so they act on the fresh model
    // and not on the released one.
    SetEntityStance(id, stance);
    SetEntityWeapon(id, weapon, 1, 0);
    SetEntityWeapon(id, secondWeapon, 1, 1);
    // Slots are 1-based: attachments[0] goes to slot 1 and attachments[7] to slot 8. Zero entries
    // are skipped, not cleared.
    for (uint32_t slot = 1; slot <= kAttachmentSlots; ++slot)
        if (attachments[slot - 1] != 0)
            SetEntityAttachment(id, attachments[slot - 1], static_cast<int32_t>(slot));
    if (m_world)
        m_world->PoseCharacter(*record, state, 0);
    // State 2 adds the resting effect, unless effect slot 0 already holds an effect.
    if (state == 2 && !record->effectSlots[0])
        SetEntityEffectSlot(*record, 0, kRestingEffect);
    UpdateEntityFlagEffects(*record, 0);
    if (flags & kCarriedItemFlag)
        SetEntityEffectSlot(*record, kCarriedItemSlot, GetCarriedItemEffect(faction));
    // Raised after every model this handler creates, as OnNPCInfo does too.
    m_clockResync = true;
}

void CMVL_Game::OnNPCInfo(uint32_t)
{
    // 36 bytes: four words, four skipped bytes, two words, a 16-bit faction and three rate and
    // state bytes, which leaves three trailing bytes unread.
    if (!CheckSize("NPC_INFO", 36))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32(), model = r.U32(), flags = r.U32(), stance = r.U32();
    r.Skip(4);
    const uint32_t labelValue = r.U32(), nameText = r.U32();
    const uint16_t faction = r.U16();
    const uint8_t moveRate = r.U8(), state = r.U8(), halfMove = r.U8();
    TraceReceivedFor(id, "CLIENT:: Received NPC model data CHAR=%u MODEL=%u NAME=%u STANCE=%u MOVERATE=%u HALFMOVE=%u\n",
                     id, model, nameText, stance, moveRate, halfMove);
    // A character already shown keeps its model: only the first NPC_INFO makes one.
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    // A record that is being removed is skipped as well.
    if (!record || record->removing || record->engineHandle)
        return;
    const Matrix4 start = StartMatrix(*record);
    // The queue is seeded before the registry check, so it is set up even when no model can be
    // made.
    StartQueue(*record, m_data.GetServerTime(), moveRate * kNPCSpeedStep, moveRate * kNPCSpeedStep,
               halfMove * kNPCSpeedStep, halfMove * kNPCSpeedStep);
    if (!Registry())
        return;
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kNPCModel);
    CZPH_RegistryEntry* handle = Registry()->CreateNPC(id, model, start);
    // A model the registry cannot create falls back to kFallbackNPCType; only when that fails too
    // does the record stay without a model.
    if (!handle)
        handle = Registry()->CreateNPC(id, kFallbackNPCType, start);
    g_PerfMonitor.End(CMVL_PerfMonitor::kNPCModel, 0);
    if (!handle)
        return;
    record->kind = 2;
    record->lastUpdateTick = plat::GetTickCount();
    record->engineHandle = handle;
    record->label = labelValue;
    record->flags = flags;
    record->faction = faction;
    record->appearance = model;
    char16_t name[CMVL_TextTable::kTextCapacity];
    // nameText is a text id that is formatted into name. A length of zero or less leaves the
    // record's existing name unchanged.
    const int32_t length = FormatInto(nameText, name);
    if (length > 0) {
        StoreName(*record, name, static_cast<uint32_t>(length));
        // The stored copy, clamped by StoreName, is what gets cached, not the formatted buffer.
        m_data.CacheEntityName(id, record->displayName, static_cast<int32_t>(record->displayNameLength));
    }
    SetEntityStance(id, stance);
    if (m_world)
        m_world->PoseCharacter(*record, state, 0);
    m_clockResync = true;
}

void CMVL_Game::OnSpObjInfo(uint32_t)
{
    // 60 bytes are required, although only the first three words are read.
    if (!CheckSize("SPOBJ_INFO", 60))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32(), model = r.U32(), label = r.U32();
    TraceReceivedFor(id, "CLIENT:: Received game object model data OBJ=%u MODEL=%u LABEL=%u\n", id, model, label);
    MVL_EntityRecord* record = m_data.FindGameObject(id);
    if (!record)
        return;
    // As in PC_INFO, the old model and its label are released first. Here, though, a selected
    // object is also cleared on the server with RequestTarget(0) and is never reselected.
    if (record->engineHandle) {
        if (SelectedTarget() == id) {
            RequestTarget(0);
            if (m_world)
                m_world->SelectTarget(nullptr, 1);
        }
        if (Registry())
            Registry()->Release(record->engineHandle);
        record->engineHandle = nullptr;
        if (m_ui)
            m_ui->FreeLabel(record->labelSlot);
        record->labelSlot = -1;
    }
    // The new model is built at once, unlike OBJECT_INFO, which only queues a record.
    MakeObjectModel(*record, model, label, kModelObjectKind);
}

void CMVL_Game::OnObjectInfo(uint32_t)
{
    if (!CheckSize("OBJECT_INFO", 12))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32(), model = r.U32(), label = r.U32();
    TraceReceivedFor(id, "CLIENT:: Received game object model data OBJ=%u MODEL=%u LABEL=%u\n", id, model, label);
    // The frame update makes these models a few a tick, so a crowded area does not stall one frame.
    MVL_EntityRecord* queued = m_objectModelQueue.PushBack();
    // A null slot from the queue drops the message.
    if (!queued)
        return;
    *queued = MVL_EntityRecord{};
    // The queued record holds only id, model and label; everything else keeps its default value.
    queued->id = id;
    queued->appearance = model;
    queued->label = label;
}

// ---- targets --------------------------------------------------------------------------------------------

void CMVL_Game::OnTargetData(uint32_t)
{
    if (!CheckSize("TARGET_DATA", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    // percent is the health percentage that goes to the gauges.
    const uint8_t percent = r.U8(), relation = r.U8();
    TraceReceived("CLIENT:: Received target data, CHAR=%u HP=%u%%\n", id, percent);
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record)
        return;
    // Health is stored for any known character, whether or not it is selected.
    record->healthPercent = percent;
    if (SelectedTarget() == id) {
        // The relation is only stored for the selected target, with codes 1 and 2 swapped. changed
        // tells ShowTargetHealth to redraw the whole target window instead of just its gauge.
        const uint8_t swapped = SwappedRelation(relation);
        const bool changed = record->relation != swapped;
        record->relation = swapped;
        ShowTargetHealth(*record, percent, changed);
    }
    // The tracked entity's gauge is updated on its own, whether or not that entity is selected.
    if (id == m_trackedEntity.id && m_ui)
        m_ui->SetGaugeValue(kTrackedGauge, 0, percent);
}

// Sends the percentage to the world's target display. If the target window is open, it either sets
// only the gauge or, when bit 1 of the character's flags is set or its relation changed, refreshes
// the whole window.
void CMVL_Game::ShowTargetHealth(const MVL_CharacterRecord& character, uint8_t percent, bool relationChanged)
{
    if (m_world)
        m_world->SetTargetHealthPercent(percent);
    if (!m_ui || !m_ui->IsTargetWindowOpen())
        return;
    if (!(character.flags & 1) && !relationChanged)
        m_ui->SetGaugeValue(kTargetGauge, 0, percent);
    else if (m_world)
        m_world->RefreshTargetWindow(1);
}

void CMVL_Game::OnTargeting(uint32_t)
{
    if (!CheckSize("TARGETING", 12))
        return;
    plat::ByteReader r = ReceivedPayload();
    // The first word is not used.
    r.Skip(4);
    const uint32_t source = r.U32(), target = r.U32();
    TraceReceivedFor(source, "CLIENT:: Received TARGET, SRC=%u DEST=%u\n", source, target);
    // A message whose target is the own character leaves the selection alone.
    if (target == OwnId())
        return;
    // A nonzero target that the client cannot show is dropped by asking the server to clear the
    // target. For a game object this means it has no model; for a character it means no model or
    // that it is being removed.
    if (target != 0) {
        bool shown = false;
        if (IsObjectId(target)) {
            const MVL_EntityRecord* object = m_data.FindGameObject(target);
            shown = object && object->engineHandle;
        } else {
            const MVL_CharacterRecord* character = m_data.FindCharacter(target);
            shown = character && character->engineHandle && !character->removing;
        }
        if (!shown) {
            RequestTarget(0);
            return;
        }
    }
    // Target 0, or a missing registry, gives a null entry, which clears the selection.
    CZPH_RegistryEntry* entry = target != 0 && Registry() ? Registry()->Find(target) : nullptr;
    const uint32_t entryId = entry ? entry->id : 0;
    // The entry matches the current selection, so it is only confirmed (true unless the selection
    // is 0) and reapplied in the world, with no new data request.
    if (entryId == SelectedTarget()) {
        m_targetConfirmed = SelectedTarget() != 0;
        if (m_world)
            m_world->SelectTarget(entry, 0);
        return;
    }
    if (m_world)
        m_world->SelectTarget(entry, 0);
    m_targetConfirmed = entry != nullptr;
    // A newly selected entry that is not a game object triggers a target data request.
    if (entry && entry->kind != CZPH_RegistryEntry::kGameObject)
        RequestTargetData(0);
}

// ---- state, removal, attachments, appearance and flags -----------------------------------------------------

void CMVL_Game::OnEntityState(uint32_t)
{
    // Payload: sequence word, id word and a state byte, with three bytes left unread.
    if (!CheckSize("ENTITY_STATE", 12))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t sequence = r.U32(), id = r.U32();
    const uint8_t state = r.U8();
    TraceReceivedFor(id, "CLIENT:: Received entity state, CHAR=%u STATE=%u\n", id, state);
    // The sequence is passed through unchanged, together with the id and state.
    SetEntityState(id, state, sequence);
}

void CMVL_Game::OnRemoveEntity(uint32_t)
{
    if (!CheckSize("REMOVE_ENTITY", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    // The first word is skipped; only the id is used.
    r.Skip(4);
    const uint32_t id = r.U32();
    TraceReceivedFor(id, "CLIENT:: Received remove entity, ID=%u", id);
    RemoveEntity(id);
}

void CMVL_Game::OnAddAttachment(uint32_t)
{
    if (!CheckSize("ADD_ATTACHMENT", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    const uint16_t item = r.U16();
    const uint8_t slot = r.U8();
    TraceReceivedFor(id, "CLIENT:: Received Add Attachment, ENTITY=%u ITEM=%u LOC=%u\n", id, item, slot);
    // The slot byte is passed on as it is, with no range check here.
    SetEntityAttachment(id, item, slot);
}

void CMVL_Game::OnRemoveAttachment(uint32_t)
{
    if (!CheckSize("REMOVE_ATTACHMENT", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    // The 16-bit item field is skipped, because removal is an attachment of item 0 in that slot.
    r.Skip(2);
    const uint8_t slot = r.U8();
    TraceReceived("CLIENT:: Received Remove Attachment, ENTITY=%u LOC=%u\n", id, slot);
    SetEntityAttachment(id, 0, slot);
}

void CMVL_Game::OnModelID(uint32_t)
{
    if (!CheckSize("MODELID", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32(), model = r.U32();
    TraceReceived("CLIENT:: Received modelID, CHAR=%u MODEL=%u\n", id, model);
    // Without a world no appearance can change, so the message is dropped.
    if (!m_world)
        return;
    // The own character is changed through m_data.m_own, and only when an avatar exists.
    if (id == OwnId()) {
        if (m_worldEntry.avatar)
            m_world->ChangeCharacterAppearance(m_data.m_own.record, model);
        return;
    }
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record)
        return;
    // A known character that has no model yet gets RequestEntityData instead of an appearance
    // change.
    if (!record->engineHandle) {
        RequestEntityData(id, 0, record);
        return;
    }
    // Only player-character entries with a loaded object have their appearance changed.
    if (record->engineHandle->kind != CZPH_RegistryEntry::kPlayerCharacter || !record->engineHandle->object)
        return;
    m_world->ChangeCharacterAppearance(*record, model);
}

void CMVL_Game::OnSetFlag(uint32_t messageId)
{
    if (!CheckSize("SET_FLAG", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32(), flags = r.U32();
    TraceReceived("CLIENT:: Received flags, CHAR=%u FLAGS=%u\n", id, flags);
    static const char* const kKinds[] = {"CLIENT::    Message is an ADDFLAG\n", "CLIENT::    Message is an CLEARFLAG\n",
                                         "CLIENT::    Message is an SETFLAG\n", "",
                                         "CLIENT::    Message is an SETVISUALFLAG\n"};
    // The trace index comes from the message id: 0x203F add, 0x2040 clear, 0x2041 set, 0x2043
    // visual. The empty entry at index 3 lines up with 0x2042, which kRows does not send here.
    TraceReceived("%s", kKinds[messageId - 0x203F]);
    // own is 1 for the player's own character, whose record lives in m_data.m_own and not in the
    // character table.
    const int32_t own = id == OwnId() ? 1 : 0;
    MVL_CharacterRecord* character = own ? &m_data.m_own.record : m_data.FindCharacter(id);
    // Ids that are not characters fall back to the general entity lookup, so their flags change as
    // well.
    MVL_EntityRecord* record = character ? character : m_data.FindEntity(id);
    if (!record)
        return;
    switch (messageId) {
    case 0x203F: record->flags |= flags; break;
    case 0x2040: record->flags &= ~flags; break;
    case 0x2041: record->flags = flags; break;
    // Visual variant: record flags 0x41 and message flags 0x80 give 0x81, because bit 0x40 is
    // replaced from the message and bit 0x1 is kept.
    default: record->flags = (record->flags & ~kVisualFlags) | (flags & kVisualFlags); break;
    }
    // Only characters show their flags as effects.
    if (character)
        UpdateEntityFlagEffects(*character, own);
}
