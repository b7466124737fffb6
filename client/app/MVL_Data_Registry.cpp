/*
 * Keeps the client's live registries in CMVL_Data: characters and game objects in id-keyed maps,
 * movement queues lent to characters, timed floating texts, stacked effect icons, name caches,
 * whisper partners, the server clock offset and the rows of a sorted list window. Character and
 * game-object lookups share one cached pointer, m_lookupCache, and every removal path also clears
 * it. The floating-text, icon and list-row lists each carry a cursor that callers walk with Rewind
 * and Next. Searches of the floating texts and list rows either save and restore that cursor or,
 * when texts are removed, put it back on the text the walk had reached.
 */
#include "client/app/MVL_Data.h"

#include "diag/MVL_PerfMonitor.h"
#include "platform/core/Clock.h"

#include <cstring>

namespace {

// Bucket count handed to both entity maps' Init.
constexpr uint32_t kEntityBuckets = 128;
// id & 0x7F picks one of 128 sets in the entity-name cache, and each set is searched over 16 ways.
constexpr uint32_t kNameCacheSetMask = 0x7F;
// ScheduleFloatingTexts keeps at most this many texts per entity. Spacing is the tick gap between
// their starts, and duration is how long each stays.
constexpr uint32_t kMaxFloatingTextsPerEntity = 10;
constexpr uint32_t kFloatingTextSpacing = 500;
constexpr uint32_t kFloatingTextDuration = 2000;

// The two item-break warnings are sent as whole-mask codes, each naming one effect.
constexpr uint32_t kItemBreakCodeA = 0xFCCCFCCCu;
constexpr uint32_t kItemBreakCodeB = 0xFEEEFEEEu;
// Only mask1 is compared against the codes. Code A goes with effect A and code B with effect B.
constexpr uint32_t kItemBreakEffectA = 76;
constexpr uint32_t kItemBreakEffectB = 75;

// Keeps a caller's length inside the name buffers: -3 gives 0, and anything over kNameFieldChars
// gives kNameFieldChars.
uint32_t ClampNameLength(int64_t length) {
    if (length < 0) return 0;
    return length > kNameFieldChars ? kNameFieldChars : static_cast<uint32_t>(length);
}

// True when row a stands before row b: higher sort key first, then the lower first character.
bool SortsBefore(const MVL_ListRow& a, const MVL_ListRow& b) {
    if (a.sortKey != b.sortKey) return a.sortKey > b.sortKey;
    // Only the first unit of column 0 breaks ties, and a full tie returns false, so a new row goes
    // after existing rows it ties with.
    return a.columns[0][0] < b.columns[0][0];
}

} // namespace

CMVL_Data::CMVL_Data() {
    // Both maps must be set up before any create or find.
    m_characters.Init(kEntityBuckets);
    m_gameObjects.Init(kEntityBuckets);
    ResetOwnCharacter();
    // Zeroed like the rest until the application's start-up clears the partners, which sets it to -1.
    m_tellPartners.replyTarget = 0;
}

// Destruction gives every movement queue back and empties the icon list as well.
CMVL_Data::~CMVL_Data() { ClearEntities(1); }

void CMVL_Data::ResetOwnCharacter() {
    m_own = MVL_OwnCharacter{};
    // The block starts zeroed apart from the three values every reset sets.
    MVL_CharacterRecord& r = m_own.record;
    r.labelSlot = 0;
    r.secondLabelSlot = 0;
    r.healthPercent = 0;
    m_own.movementMode = 2;
    m_own.pendingAction = -1;
}

// Lookup --------------------------------------------------------------------------------------------------

MVL_CharacterRecord* CMVL_Data::FindCharacter(uint32_t id) {
    // Begin and End bracket each lookup; End's last argument is 1 on a cache hit and 0 otherwise.
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kCharacterAccess);
    // The cache is shared with game objects, so recordType is checked as well as id; a game object
    // with the same id does not answer a character lookup.
    if (m_lookupCache && m_lookupCache->recordType == kRecordCharacter && m_lookupCache->id == id) {
        g_PerfMonitor.End(CMVL_PerfMonitor::kCharacterAccess, 1);
        return static_cast<MVL_CharacterRecord*>(m_lookupCache);
    }
    MVL_CharacterRecord* record = m_characters.Find(id);
    g_PerfMonitor.End(CMVL_PerfMonitor::kCharacterAccess, 0);
    // Only a hit is cached; a miss leaves the previous pointer in place.
    if (record) m_lookupCache = record;
    return record;
}

MVL_EntityRecord* CMVL_Data::FindGameObject(uint32_t id) {
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kGameObjectAccess);
    if (m_lookupCache && m_lookupCache->recordType == kRecordGameObject && m_lookupCache->id == id) {
        g_PerfMonitor.End(CMVL_PerfMonitor::kGameObjectAccess, 1);
        return m_lookupCache;
    }
    MVL_EntityRecord* record = m_gameObjects.Find(id);
    g_PerfMonitor.End(CMVL_PerfMonitor::kGameObjectAccess, 0);
    if (record) m_lookupCache = record;
    return record;
}

MVL_EntityRecord* CMVL_Data::FindEntity(uint32_t id) {
    // Game objects are searched first, so an id held in both maps gives the game object.
    if (MVL_EntityRecord* object = FindGameObject(id)) return object;
    return FindCharacter(id);
}

// A walk is FirstCharacter, then NextCharacter until it returns null; the game-object pair works
// the same way.
void CMVL_Data::FirstCharacter() { m_characters.First(); }
MVL_CharacterRecord* CMVL_Data::NextCharacter() { return m_characters.Next(nullptr); }
void CMVL_Data::FirstGameObject() { m_gameObjects.First(); }
MVL_EntityRecord* CMVL_Data::NextGameObject() { return m_gameObjects.Next(nullptr); }

// Creation and removal ------------------------------------------------------------------------------------

MVL_CharacterRecord* CMVL_Data::CreateCharacter(uint32_t id) {
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kCharacterAlloc);
    // An id already present gives null rather than a second record or a reset of the first.
    MVL_CharacterRecord* record = m_characters.Find(id) ? nullptr : m_characters.Insert(id);
    if (record) {
        *record = MVL_CharacterRecord{};
        record->id = id;
        record->kind = 1;
        record->recordType = kRecordCharacter;
        // Each character borrows a queue from the shared pool. When the pool has none left, the
        // record is taken out again, so a character made here always has a queue.
        record->movementQueue = m_movementQueues.PushBack();
        if (record->movementQueue) {
            record->movementQueue->Clear();
        } else {
            m_characters.Remove(id);
            record = nullptr;
        }
    }
    g_PerfMonitor.End(CMVL_PerfMonitor::kCharacterAlloc, 0);
    return record;
}

MVL_EntityRecord* CMVL_Data::CreateGameObject(uint32_t id) {
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kGameObjectAlloc);
    MVL_EntityRecord* record = m_gameObjects.Find(id) ? nullptr : m_gameObjects.Insert(id);
    if (record) {
        *record = MVL_EntityRecord{};
        record->id = id;
        record->kind = 3;
        record->recordType = kRecordGameObject;
    }
    g_PerfMonitor.End(CMVL_PerfMonitor::kGameObjectAlloc, 0);
    return record;
}

void CMVL_Data::RemoveCharacter(MVL_CharacterRecord* record) {
    if (!record) return;
    // The cache is cleared before the record goes, so FindCharacter cannot hand back a removed
    // record. The queue is given back while the record is still readable.
    if (m_lookupCache == record) m_lookupCache = nullptr;
    GiveBackQueue(record);
    m_characters.Remove(record->id);
}

// A queue goes back empty, so its points are free for the other characters at once.
void CMVL_Data::GiveBackQueue(MVL_CharacterRecord* record) {
    // A record with no queue is left alone, so a second call does nothing.
    if (!record->movementQueue) return;
    record->movementQueue->Clear();
    m_movementQueues.Remove(record->movementQueue);
    record->movementQueue = nullptr;
}

// An unknown id finds null, which RemoveCharacter ignores.
void CMVL_Data::RemoveCharacterById(uint32_t id) { RemoveCharacter(FindCharacter(id)); }

void CMVL_Data::RemoveGameObject(MVL_EntityRecord* record) {
    if (!record) return;
    if (m_lookupCache == record) m_lookupCache = nullptr;
    m_gameObjects.Remove(record->id);
}

void CMVL_Data::RemoveGameObjectById(uint32_t id) { RemoveGameObject(FindGameObject(id)); }

// Queues go back to the pool one by one before the map is cleared, while the records that hold
// them can still be walked.
void CMVL_Data::ClearEntities(int32_t withIcons) {
    m_characters.First();
    while (MVL_CharacterRecord* record = m_characters.Next(nullptr)) GiveBackQueue(record);
    m_characters.Clear();
    m_gameObjects.Clear();
    m_floatingTexts.Clear();
    // The selected target and the lookup cache could name gone records, so both are reset. Icons
    // are kept unless withIcons is non-zero.
    m_stateWords[kSelectedTarget] = 0;
    m_lookupCache = nullptr;
    if (withIcons) m_effectIcons.Clear();
}

void CMVL_Data::ClearMovementQueues() {
    // Queues are emptied but stay lent to their characters.
    m_characters.First();
    while (MVL_CharacterRecord* record = m_characters.Next(nullptr))
        if (record->movementQueue) record->movementQueue->Clear();
}

void CMVL_Data::ResetCharacterState() { ResetOwnCharacter(); }

// Floating texts ----------------------------------------------------------------------------------------

MVL_FloatingText* CMVL_Data::CreateFloatingText() {
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kCombatFeedbackAlloc);
    MVL_FloatingText* text = m_floatingTexts.PushBack();
    // A new text starts zeroed, with no entity and a start tick of 0.
    if (text) *text = MVL_FloatingText{};
    g_PerfMonitor.End(CMVL_PerfMonitor::kCombatFeedbackAlloc, 0);
    return text;
}

void CMVL_Data::RewindFloatingTexts() { m_floatingTexts.Rewind(); }

MVL_FloatingText* CMVL_Data::NextFloatingText() {
    // Returns the text under the cursor and moves on; null marks the end of the walk.
    MVL_FloatingText* text = m_floatingTexts.Current();
    m_floatingTexts.Next();
    return text;
}

int32_t CMVL_Data::CountFloatingTexts(uint32_t id) {
    // id 0 counts every text. Otherwise the walk runs on a saved cursor, so a caller's walk is not
    // moved.
    if (id == 0) return m_floatingTexts.Count();
    int32_t count = 0;
    m_floatingTexts.SaveCursor();
    for (m_floatingTexts.Rewind(); MVL_FloatingText* t = m_floatingTexts.Current(); m_floatingTexts.Next())
        if (t->entity && t->entity->id == id) ++count;
    m_floatingTexts.RestoreCursor();
    return count;
}

template <class Drop>
void CMVL_Data::RemoveFloatingTextsWhere(Drop drop) {
    // A walk over the list (the render hook's) goes on where it was: at the same text, or at the first one
    // kept after it when that one goes.
    MVL_FloatingText* const was = m_floatingTexts.Current();
    // With texts A B C D, the cursor on B, and B and C dropped: passed turns true at B, resume is
    // cleared when B goes, and D, the first kept text after it, becomes resume. If the walk had
    // already ended (was is null), passed never turns true and the cursor stays at the end.
    MVL_FloatingText* resume = was;
    bool passed = false;
    m_floatingTexts.Rewind();
    while (MVL_FloatingText* t = m_floatingTexts.Current()) {
        if (t == was) passed = true;
        if (drop(*t)) {
            if (t == resume) resume = nullptr;
            m_floatingTexts.RemoveCurrent();
        } else {
            if (passed && !resume) resume = t;
            m_floatingTexts.Next();
        }
    }
    m_floatingTexts.SetCursorTo(resume);
}

void CMVL_Data::ScheduleFloatingTexts(uint32_t id) {
    const uint32_t now = plat::GetTickCount();
    const int32_t texts = CountFloatingTexts(id);
    // All but the ten newest go; the newest stand last in the list.
    int32_t surplus = texts > static_cast<int32_t>(kMaxFloatingTextsPerEntity)
                          ? texts - static_cast<int32_t>(kMaxFloatingTextsPerEntity) : 0;
    // The first pass drops the entity's oldest texts from the front: with 13 texts for this id,
    // the first 3 met go and 10 stay.
    RemoveFloatingTextsWhere([&](const MVL_FloatingText& t) {
        if (surplus == 0 || !t.entity || t.entity->id != id) return false;
        --surplus;
        return true;
    });
    uint32_t start = now;
    // The second pass drops this entity's texts that have already started and re-spaces the rest
    // from now. The first starts at now, the next at now + 500, then now + 1000, each ending 2000
    // after its start.
    RemoveFloatingTextsWhere([&](MVL_FloatingText& t) {
        if (!t.entity || t.entity->id != id) return false;
        if (t.startTick <= now) return true;                 // already shown: its place goes to the others
        t.startTick = start;
        t.endTick = start + kFloatingTextDuration;
        start += kFloatingTextSpacing;
        return false;
    });
}

void CMVL_Data::RemoveFloatingText(MVL_FloatingText* text) { m_floatingTexts.RemoveItem(text); }

void CMVL_Data::RemoveFloatingTexts(uint32_t id) {
    // Texts with no entity are dropped along with the given id's.
    RemoveFloatingTextsWhere([id](const MVL_FloatingText& t) { return !t.entity || t.entity->id == id; });
}

void CMVL_Data::DropPendingFloatingTexts(uint32_t id) {
    const uint32_t now = plat::GetTickCount();
    // Only texts of this id not yet started go, so one already on screen finishes; entity-less
    // texts go too.
    RemoveFloatingTextsWhere([id, now](const MVL_FloatingText& t) {
        return !t.entity || (t.entity->id == id && now < t.startTick);
    });
}

// Effect icons ------------------------------------------------------------------------------------------

MVL_EffectIcon* CMVL_Data::FindEffectIcon(uint32_t effectId) {
    // Leaves the icon list's cursor on the found icon or at the end, so a walk of the icons in
    // progress loses its place.
    for (m_effectIcons.Rewind(); MVL_EffectIcon* icon = m_effectIcons.Current(); m_effectIcons.Next())
        if (icon->effectId == effectId) return icon;
    return nullptr;
}

void CMVL_Data::ApplyEffectMask(uint32_t mask, uint32_t firstEntry, uint32_t value) {
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit))) continue;
        // Bit b of the mask selects entry firstEntry + b of m_iconMap. Mask 0x5 with firstEntry 0
        // reads entries 0 and 2, and mask2 uses entries 32 to 63.
        const uint32_t effect = static_cast<uint32_t>(m_iconMap[firstEntry + bit]);
        if (MVL_EffectIcon* icon = FindEffectIcon(effect)) {
            // A repeat of an icon stacks, so its count rises and its value becomes the latest. A
            // new icon goes at the front with count 1, so the newest icons come first.
            ++icon->count;
            icon->value = value;
        } else if (MVL_EffectIcon* added = m_effectIcons.PushFront()) {
            *added = {effect, 1, value};
        }
    }
}

void CMVL_Data::AddEffectIcons(uint32_t mask1, uint32_t mask2, uint32_t value) {
    // An item-break code stands for one icon whatever its bits. An existing one only takes the new
    // value, and its count does not rise.
    if (mask1 == kItemBreakCodeA || mask1 == kItemBreakCodeB) {
        const uint32_t effect = mask1 == kItemBreakCodeA ? kItemBreakEffectA : kItemBreakEffectB;
        if (MVL_EffectIcon* icon = FindEffectIcon(effect)) icon->value = value;
        else if (MVL_EffectIcon* added = m_effectIcons.PushFront()) *added = {effect, 1, value};
        return;
    }
    // mask2 is applied only when mask1 is zero.
    if (mask1 != 0) ApplyEffectMask(mask1, 0, value);
    else ApplyEffectMask(mask2, 32, value);
}

void CMVL_Data::RemoveEffectMask(uint32_t mask, uint32_t firstEntry, int32_t all) {
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit))) continue;
        MVL_EffectIcon* icon = FindEffectIcon(static_cast<uint32_t>(m_iconMap[firstEntry + bit]));
        if (!icon) continue;
        // Each hit lowers the stack by one and removes the icon at zero; a non-zero all removes it
        // whatever its count.
        if (icon->count > 0) --icon->count;
        if (all || icon->count < 1) m_effectIcons.Remove(icon);
    }
}

void CMVL_Data::RemoveEffectIcons(uint32_t mask1, uint32_t mask2, int32_t all) {
    if (mask1 == kItemBreakCodeA || mask1 == kItemBreakCodeB) {
        m_effectIcons.Remove(FindEffectIcon(mask1 == kItemBreakCodeA ? kItemBreakEffectA : kItemBreakEffectB));
        return;
    }
    // Unlike AddEffectIcons, both masks are always applied here.
    RemoveEffectMask(mask1, 0, all);
    RemoveEffectMask(mask2, 32, all);
}

void CMVL_Data::GetEffectIcons(uint32_t ids[], int32_t n, uint32_t values[], uint32_t counts[]) {
    // n is the size of each array. Every array given is zeroed over all n slots first, so slots
    // past the icons held read 0, and any array may be null.
    if (n <= 0) return;
    for (int32_t i = 0; i < n; ++i) {
        if (ids) ids[i] = 0;
        if (values) values[i] = 0;
        if (counts) counts[i] = 0;
    }
    int32_t i = 0;
    // At most n icons are copied, in list order, newest first.
    for (m_effectIcons.Rewind(); MVL_EffectIcon* icon = m_effectIcons.Current(); m_effectIcons.Next()) {
        if (i == n) break;
        if (ids) ids[i] = icon->effectId;
        if (values) values[i] = icon->value;
        if (counts) counts[i] = icon->count;
        ++i;
    }
}

void CMVL_Data::ClearEffectIcons() { m_effectIcons.Clear(); }

// Names -------------------------------------------------------------------------------------------------

MVL_NameRecord* CMVL_Data::FindGuildName(uint32_t id, uint32_t kind) {
    // kind indexes m_nameMaps from 0 to kCharacterName, and anything higher gives null.
    if (kind > kCharacterName) return nullptr;
    return m_nameMaps[kind].Find(id);
}

MVL_NameRecord* CMVL_Data::SetGuildName(uint32_t id, uint32_t kind, const char16_t* name, uint32_t length) {
    if (kind > kCharacterName) return nullptr;
    // An id already stored returns its record unchanged, and the new name is not written over it.
    if (MVL_NameRecord* existing = m_nameMaps[kind].Find(id)) return existing;
    MVL_NameRecord* record = m_nameMaps[kind].Insert(id);
    if (!record) return nullptr;
    *record = MVL_NameRecord{};
    record->id = id;
    record->kind = kind;
    // A null name stores an empty one, and longer names are cut to kNameFieldChars units.
    record->length = name ? ClampNameLength(length) : 0;
    if (record->length) std::memcpy(record->name, name, record->length * sizeof(char16_t));
    m_nameCacheChanged = 1;
    return record;
}

void CMVL_Data::ClearNameCache(uint32_t kind) {
    // The changed flag is raised even when kind is out of range and nothing is cleared.
    if (kind <= kCharacterName) m_nameMaps[kind].Clear();
    m_nameCacheChanged = 1;
}

void CMVL_Data::CacheEntityName(uint32_t id, const char16_t* name, int32_t length) {
    // Id 200 lands in set 200 & 0x7F = 72.
    MVL_NameCacheWay* set = m_nameCache[id & kNameCacheSetMask];
    const uint32_t kept = name ? ClampNameLength(length) : 0;
    MVL_NameCacheWay* taken = nullptr;
    MVL_NameCacheWay* oldest = nullptr;
    // The first way that is free or already holds this id is taken. With none, the way used
    // longest ago (the smallest lastUse) is overwritten.
    for (int32_t w = 0; w < 16 && !taken; ++w) {
        MVL_NameCacheWay& way = set[w];
        if (!way.inUse || way.id == id) taken = &way;
        else if (!oldest || way.lastUse < oldest->lastUse) oldest = &way;
    }
    if (!taken) taken = oldest;
    *taken = MVL_NameCacheWay{};
    taken->id = id;
    if (kept) std::memcpy(taken->name, name, kept * sizeof(char16_t));
    taken->length = kept;
    taken->lastUse = plat::GetTickCount();
    taken->inUse = 1;
}

int32_t CMVL_Data::LookupEntityName(uint32_t id, char16_t* out, int32_t* outLength) {
    // Only the id's own set is searched. A hit refreshes lastUse, so names in use stay cached
    // while others age out.
    for (MVL_NameCacheWay& way : m_nameCache[id & kNameCacheSetMask]) {
        if (!way.inUse || way.id != id) continue;
        way.lastUse = plat::GetTickCount();
        // out must hold way.length units, and no terminator is written.
        if (out) std::memcpy(out, way.name, way.length * sizeof(char16_t));
        if (outLength) *outLength = static_cast<int32_t>(way.length);
        return 1;
    }
    return 0;
}

void CMVL_Data::ClearWhisperPartners() { m_tellPartners = MVL_TellPartners{}; }

int32_t CMVL_Data::AddWhisperPartner(const char16_t* name, int32_t length) {
    MVL_TellPartners& p = m_tellPartners;
    const uint32_t now = plat::GetTickCount();
    const uint32_t kept = name ? ClampNameLength(length) : 0;
    for (uint32_t i = 0; i < kTellPartnerSlots; ++i) {
        // A known name, with the same length and units, only refreshes its tick and keeps its
        // slot.
        if (p.lengths[i] == kept && std::memcmp(p.names[i], name ? name : u"", kept * sizeof(char16_t)) == 0) {
            p.ticks[i] = now;
            return static_cast<int32_t>(i);
        }
    }
    int32_t slot = -1;
    // Otherwise the highest-numbered empty slot is taken, since later matches overwrite slot.
    // Failing that, the slot with the oldest tick is taken.
    for (uint32_t i = 0; i < kTellPartnerSlots; ++i)
        if (p.lengths[i] == 0) slot = static_cast<int32_t>(i);
    if (slot < 0) {
        slot = 0;
        for (uint32_t i = 1; i < kTellPartnerSlots; ++i)
            if (p.ticks[i] < p.ticks[slot]) slot = static_cast<int32_t>(i);
    }
    std::memset(p.names[slot], 0, sizeof p.names[slot]);
    if (kept) std::memcpy(p.names[slot], name, kept * sizeof(char16_t));
    p.lengths[slot] = kept;
    p.ticks[slot] = now;
    // When the overwritten slot was the reply target, that target is dropped and -1 is returned in
    // place of the slot.
    if (slot == p.replyTarget) {
        p.replyTarget = -1;
        return -1;
    }
    return slot;
}

// Server clock ------------------------------------------------------------------------------------------

uint32_t CMVL_Data::GetServerTime() const { return ServerTimeAt(plat::GetTickCount()); }

// The offset is serverTime + correction - now in wrapping unsigned arithmetic. Server time 100000
// with correction 50 at tick 40000 gives 60050, and a result below zero wraps modulo 2^32.
void CMVL_Data::SetServerTime(uint32_t serverTime, uint32_t correction) {
    m_stateWords[kServerTimeOffset] = serverTime + correction - plat::GetTickCount();
}

// List window -------------------------------------------------------------------------------------------

void CMVL_Data::ClearListWindow() {
    // -1 marks no list kind. Counters 1 to 5 are zeroed, and counter 0 is left as it was.
    m_listKind = -1;
    for (int i = 1; i < 6; ++i) m_listCounters[i] = 0;
    m_listRows.Clear();
}

void CMVL_Data::AddListWindowEntry(const MVL_ListRow& row, int32_t listKind) {
    // A row of a different kind replaces the whole list.
    if (listKind != m_listKind) {
        ClearListWindow();
        m_listKind = listKind;
    }
    m_listRows.SaveCursor();
    const bool uniqueKey = (row.flags & kListRowUniqueKey) != 0;
    MVL_ListRow* before = nullptr;
    for (m_listRows.Rewind(); MVL_ListRow* r = m_listRows.Current(); m_listRows.Next()) {
        // A row is ignored when a row with the same non-zero id is already there, or, with
        // kListRowUniqueKey, one with the same sortKey.
        if ((row.id != 0 && r->id == row.id) || (uniqueKey && r->sortKey == row.sortKey)) {
            m_listRows.RestoreCursor();
            return;
        }
        // before is the first row the new one sorts ahead of, which keeps the list in falling
        // sortKey order: keys 9, 5, 2 and a new 7 give 9, 7, 5, 2.
        if (!before && SortsBefore(row, *r)) before = r;
    }
    MVL_ListRow* added = nullptr;
    // kListRowAppend, or no such row, puts the row at the end. The cursor is restored either way,
    // so a caller's walk goes on.
    if ((row.flags & kListRowAppend) || !before) {
        added = m_listRows.PushBack();
    } else {
        m_listRows.SetCursorTo(before);
        added = m_listRows.InsertBeforeCursor();
    }
    m_listRows.RestoreCursor();
    // When the list cannot take a row, added is null and the row is dropped.
    if (added) *added = row;
}

void CMVL_Data::RewindListWindow() { m_listRows.Rewind(); }

MVL_ListRow* CMVL_Data::NextListWindowEntry() {
    MVL_ListRow* row = m_listRows.Current();
    m_listRows.Next();
    return row;
}

int32_t CMVL_Data::GetListWindowText(uint32_t id, int32_t column, char16_t* out, int32_t max) {
    // Only columns 0 to 2 are accepted, and the text comes from the first row with this id.
    if (column < 0 || column > 2) return 0;
    m_listRows.SaveCursor();
    int32_t copied = 0;
    for (m_listRows.Rewind(); MVL_ListRow* r = m_listRows.Current(); m_listRows.Next()) {
        if (r->id != id) continue;
        const uint32_t length = r->columnLengths[column] < kListColumnChars ? r->columnLengths[column] : kListColumnChars;
        // At most max units, and at most kListColumnChars, are copied, with no terminator. A
        // negative max copies none, and 0 is also returned when no row has the id.
        copied = max < 0 ? 0 : static_cast<int32_t>(length < static_cast<uint32_t>(max) ? length : static_cast<uint32_t>(max));
        if (out && copied) std::memcpy(out, r->columns[column], static_cast<size_t>(copied) * sizeof(char16_t));
        break;
    }
    m_listRows.RestoreCursor();
    return copied;
}
