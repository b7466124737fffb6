/*
 * Tests CMVL_Data, the client's store of entities and display state. It covers the character and
 * game-object registries with their id lookups, and floating texts with their cursor and
 * scheduling. It also covers effect icons mapped from bit masks, the guild, character and
 * display-name caches, whisper partners, the server clock and the sorted list window. Texts and
 * list rows are walked by a shared cursor (Rewind then Next until null), which removals must keep
 * valid. plat::DrivenClock sets the tick count that time-based code reads, so scheduling and
 * least-recently-used choices are repeatable.
 */
#include "client/app/MVL_Data.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<uint32_t> StartTicks(CMVL_Data& data) {
    std::vector<uint32_t> ticks;
    // Rewinds and walks every text, which leaves the shared cursor at the end.
    data.RewindFloatingTexts();
    while (MVL_FloatingText* t = data.NextFloatingText()) ticks.push_back(t->startTick);
    return ticks;
}

MVL_FloatingText* AddText(CMVL_Data& data, MVL_EntityRecord* entity, uint32_t start) {
    MVL_FloatingText* t = data.CreateFloatingText();
    t->entity = entity;
    t->startTick = start;
    // Every text lasts 2000 ticks from its start.
    t->endTick = start + 2000;
    return t;
}

MVL_ListRow Row(uint32_t id, uint32_t key, char16_t first, uint8_t flags = 0) {
    MVL_ListRow row;
    row.id = id;
    row.sortKey = key;
    row.columns[0][0] = first;
    row.columnLengths[0] = 1;
    row.flags = flags;
    return row;
}

std::vector<uint32_t> RowIds(CMVL_Data& data) {
    std::vector<uint32_t> ids;
    data.RewindListWindow();
    while (MVL_ListRow* row = data.NextListWindowEntry()) ids.push_back(row->id);
    return ids;
}

} // namespace

TEST(EntityRegistry, CreateFindAndRemove) {
    auto data = std::make_unique<CMVL_Data>();
    MVL_CharacterRecord* pc = data->CreateCharacter(0x10000001);
    ASSERT_NE(pc, nullptr);
    // Characters are kind 1 and game objects kind 3. A new character starts with both label slots
    // at -1 and health at 100.
    EXPECT_EQ(pc->kind, 1);
    EXPECT_EQ(pc->labelSlot, -1);
    EXPECT_EQ(pc->secondLabelSlot, -1);
    EXPECT_EQ(pc->healthPercent, 100);
    // A second create with an id already in use returns nullptr rather than replacing the record.
    EXPECT_EQ(data->CreateCharacter(0x10000001), nullptr);
    MVL_EntityRecord* object = data->CreateGameObject(0x20000005);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->kind, 3);
    EXPECT_EQ(object->recordType, kRecordGameObject);
    EXPECT_EQ(data->CreateGameObject(0x20000005), nullptr);

    EXPECT_EQ(data->FindCharacter(0x10000001), pc);
    EXPECT_EQ(data->FindEntity(0x10000001), pc);
    EXPECT_EQ(data->FindEntity(0x20000005), object);
    // The one-record cache now holds the game object; a character lookup of its id still misses.
    EXPECT_EQ(data->FindCharacter(0x20000005), nullptr);
    EXPECT_EQ(data->FindGameObject(0x10000001), nullptr);

    data->CreateCharacter(0x10000002);
    std::vector<uint32_t> seen;
    data->FirstCharacter();
    while (MVL_CharacterRecord* r = data->NextCharacter()) seen.push_back(r->id);
    EXPECT_EQ(seen.size(), 2u);

    data->RemoveCharacterById(0x10000001);
    EXPECT_EQ(data->FindCharacter(0x10000001), nullptr);
    // An unknown id, and further down a null record, are ignored.
    data->RemoveCharacterById(0x7777);
    data->RemoveGameObjectById(0x20000005);
    EXPECT_EQ(data->FindGameObject(0x20000005), nullptr);
    data->FirstGameObject();
    EXPECT_EQ(data->NextGameObject(), nullptr);
    data->RemoveCharacter(nullptr);
    data->RemoveGameObject(nullptr);
}

TEST(EntityRegistry, ClearEntitiesKeepsNamesAndOptionallyIcons) {
    auto data = std::make_unique<CMVL_Data>();
    // Maps effect bit 0 to icon 10, so the icon lookups below can show whether the effect was
    // kept.
    data->m_iconMap[0] = 10;
    MVL_CharacterRecord* pc = data->CreateCharacter(1);
    data->CreateGameObject(2);
    AddText(*data, pc, 0);
    data->AddEffectIcons(1, 0, 5);
    data->SetGuildName(3, kGuildName, u"G", 1);
    data->CacheEntityName(1, u"Aldo", 4);
    data->m_stateWords[CMVL_Data::kSelectedTarget] = 1;

    // Argument 0 clears entities, their texts and the selected target, but keeps effect icons and
    // both name caches. Argument 1 also empties the icons.
    data->ClearEntities(0);
    EXPECT_EQ(data->FindCharacter(1), nullptr);
    EXPECT_EQ(data->FindGameObject(2), nullptr);
    EXPECT_EQ(data->CountFloatingTexts(0), 0);
    EXPECT_EQ(data->m_stateWords[CMVL_Data::kSelectedTarget], 0u);
    uint32_t ids[1];
    data->GetEffectIcons(ids, 1, nullptr, nullptr);
    EXPECT_EQ(ids[0], 10u);
    EXPECT_NE(data->FindGuildName(3, kGuildName), nullptr);
    int32_t length = 0;
    char16_t name[20];
    EXPECT_EQ(data->LookupEntityName(1, name, &length), 1);

    data->ClearEntities(1);
    data->GetEffectIcons(ids, 1, nullptr, nullptr);
    EXPECT_EQ(ids[0], 0u);
}

TEST(EntityRegistry, ResetCharacterStateStartsTheOwnBlockAfresh) {
    auto data = std::make_unique<CMVL_Data>();
    data->m_own.hotbar[2] = {9, 1, kSlotTypePower};
    data->m_own.record.id = 99;
    data->m_own.pendingAction = 4;
    data->ResetCharacterState();
    EXPECT_EQ(data->m_own.hotbar[2].id, 0u);
    EXPECT_EQ(data->m_own.record.id, 0u);
    // After the reset, movementMode is 2 and pendingAction is -1 rather than zero.
    EXPECT_EQ(data->m_own.movementMode, 2);
    EXPECT_EQ(data->m_own.pendingAction, -1);
}

TEST(FloatingTexts, SchedulingKeepsTheTenNewestAndSpacesThePendingOnes) {
    plat::DrivenClock clock(10000);
    auto data = std::make_unique<CMVL_Data>();
    MVL_CharacterRecord* a = data->CreateCharacter(1);
    MVL_CharacterRecord* b = data->CreateCharacter(2);
    AddText(*data, a, 20000);                     // the oldest: dropped as the eleventh
    AddText(*data, a, 9000);                      // already shown: dropped
    AddText(*data, b, 30000);                     // another entity: untouched
    AddText(*data, a, 9999);                      // already shown
    for (uint32_t i = 0; i < 8; ++i) AddText(*data, a, 10500 + 500 * i);
    ASSERT_EQ(data->CountFloatingTexts(1), 11);

    // Afterwards eight of entity 1's eleven texts remain. They are re-timed from the clock's 10000
    // in steps of 500 (10000, 10500, … 13500), and each ends 2000 after its new start, hence 12000
    // for the first. Entity 2's text at 30000 is left as it was.
    data->ScheduleFloatingTexts(1);
    EXPECT_EQ(data->CountFloatingTexts(1), 8);
    EXPECT_EQ(StartTicks(*data),
              (std::vector<uint32_t>{30000, 10000, 10500, 11000, 11500, 12000, 12500, 13000, 13500}));
    data->RewindFloatingTexts();
    data->NextFloatingText();
    EXPECT_EQ(data->NextFloatingText()->endTick, 12000u);
}

TEST(FloatingTexts, RemovalsAndTheCursor) {
    plat::DrivenClock clock(5000);
    auto data = std::make_unique<CMVL_Data>();
    MVL_CharacterRecord* a = data->CreateCharacter(1);
    MVL_EntityRecord* o = data->CreateGameObject(2);
    AddText(*data, o, 1);
    MVL_FloatingText* a1 = AddText(*data, a, 2);
    AddText(*data, a, 3);
    AddText(*data, nullptr, 4);
    AddText(*data, o, 6000);
    // Argument 0 counts texts of every entity (5). An id counts that entity's texts only: object 2
    // has two.
    EXPECT_EQ(data->CountFloatingTexts(0), 5);
    EXPECT_EQ(data->CountFloatingTexts(2), 2);

    // The adjacent texts of one entity both go, and so does a text without an entity; the cursor was on
    // a removed text and goes on at the first text kept after it.
    data->RewindFloatingTexts();
    data->NextFloatingText();
    EXPECT_EQ(data->CountFloatingTexts(1), 2);              // counting does not move the cursor
    EXPECT_EQ(data->NextFloatingText(), a1);
    data->RewindFloatingTexts();
    data->NextFloatingText();
    // The cursor is on the text at tick 1. Removing entity 1's two texts and the entity-less one
    // leaves 1 and 6000, and the next call returns 6000.
    data->RemoveFloatingTexts(1);
    MVL_FloatingText* resumed = data->NextFloatingText();
    ASSERT_NE(resumed, nullptr);
    EXPECT_EQ(resumed->startTick, 6000u);
    EXPECT_EQ(data->NextFloatingText(), nullptr);
    EXPECT_EQ(StartTicks(*data), (std::vector<uint32_t>{1, 6000}));

    // Only texts not yet started go; a cursor on a kept text stays there.
    AddText(*data, nullptr, 7);
    data->RewindFloatingTexts();
    // The texts at 6000 and 7 go, and only the text at 1 remains, where the rewound cursor still
    // starts.
    data->DropPendingFloatingTexts(2);
    EXPECT_EQ(data->NextFloatingText()->startTick, 1u);
    EXPECT_EQ(data->NextFloatingText(), nullptr);
    EXPECT_EQ(StartTicks(*data), (std::vector<uint32_t>{1}));

    // Removing the text under the cursor moves the cursor on.
    MVL_FloatingText* second = AddText(*data, a, 8);
    data->RewindFloatingTexts();
    MVL_FloatingText* first = data->NextFloatingText();
    data->RewindFloatingTexts();
    // The cursor was rewound onto first. Removing that text moves the cursor on, so Next returns
    // second.
    data->RemoveFloatingText(first);
    EXPECT_EQ(data->NextFloatingText(), second);
    data->RemoveFloatingText(nullptr);
}

TEST(EffectIcons, MasksMapThroughTheIconMap) {
    auto data = std::make_unique<CMVL_Data>();
    data->m_iconMap[0] = 10;
    data->m_iconMap[1] = 11;
    data->m_iconMap[32] = 20;
    uint32_t ids[4], values[4], counts[4];

    // Arguments are mask 1, mask 2 and a value. Mask 2's bit 0 maps through m_iconMap[32], giving
    // icon 20. Bit 0 of mask 1 arrives twice, so icon 10 counts 2 and keeps the later value 9.
    data->AddEffectIcons(0, 1, 7);                        // mask 2 only when mask 1 is empty
    data->AddEffectIcons(3, 1, 8);                        // mask 2 ignored
    data->AddEffectIcons(1, 0, 9);
    data->GetEffectIcons(ids, 4, values, counts);
    EXPECT_EQ(ids[0], 11u);                               // newest first
    EXPECT_EQ(ids[1], 10u);
    EXPECT_EQ(counts[1], 2u);
    EXPECT_EQ(values[1], 9u);
    EXPECT_EQ(ids[2], 20u);
    EXPECT_EQ(ids[3], 0u);

    // Adding the same mask twice leaves one icon with count 1 and the later value 2.
    data->AddEffectIcons(0xFEEEFEEEu, 0, 1);
    data->AddEffectIcons(0xFEEEFEEEu, 0, 2);
    data->GetEffectIcons(ids, 1, values, counts);
    EXPECT_EQ(ids[0], 75u);
    EXPECT_EQ(counts[0], 1u);
    EXPECT_EQ(values[0], 2u);

    data->RemoveEffectIcons(0xFEEEFEEEu, 0, 0);
    // One count comes off icon 10 (2 to 1). Icon 20, with a single count, goes.
    data->RemoveEffectIcons(1, 1, 0);                     // 10 loses a count, 20 goes
    data->GetEffectIcons(ids, 3, nullptr, counts);
    EXPECT_EQ(ids[0], 11u);
    EXPECT_EQ(ids[1], 10u);
    EXPECT_EQ(counts[1], 1u);
    EXPECT_EQ(ids[2], 0u);
    // A nonzero last argument removes icon 11 outright, whatever its count.
    data->RemoveEffectIcons(2, 0, 1);                     // all: gone at once
    data->GetEffectIcons(ids, 1, nullptr, nullptr);
    EXPECT_EQ(ids[0], 10u);
    data->ClearEffectIcons();
    data->GetEffectIcons(ids, 1, nullptr, nullptr);
    EXPECT_EQ(ids[0], 0u);
}

TEST(Names, GuildAndCharacterNameMaps) {
    auto data = std::make_unique<CMVL_Data>();
    // A new entry sets m_nameCacheChanged. Setting the same id and kind again returns the old
    // record unchanged and leaves the flag alone.
    MVL_NameRecord* first = data->SetGuildName(4, kGuildName, u"Wolves", 6);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(data->m_nameCacheChanged, 1u);
    data->m_nameCacheChanged = 0;
    EXPECT_EQ(data->SetGuildName(4, kGuildName, u"Other", 5), first);
    EXPECT_EQ(std::u16string(first->name, first->length), u"Wolves");
    EXPECT_EQ(data->m_nameCacheChanged, 0u);
    // A kind outside the guild and character ones stores nothing.
    EXPECT_EQ(data->SetGuildName(4, 2, u"X", 1), nullptr);
    MVL_NameRecord* longName = data->SetGuildName(5, kCharacterName, std::u16string(25, u'n').c_str(), 25);
    // Names longer than 20 units are cut to 20.
    EXPECT_EQ(longName->length, 20u);
    EXPECT_EQ(data->FindGuildName(5, kGuildName), nullptr);
    // Clearing one kind leaves the other. Clearing kind 7 below still sets the changed flag.
    data->ClearNameCache(kCharacterName);
    EXPECT_EQ(data->FindGuildName(5, kCharacterName), nullptr);
    EXPECT_NE(data->FindGuildName(4, kGuildName), nullptr);
    data->m_nameCacheChanged = 0;
    data->ClearNameCache(7);
    EXPECT_EQ(data->m_nameCacheChanged, 1u);
}

TEST(Names, DisplayNameCacheReplacesTheLeastRecentlyUsed) {
    plat::DrivenClock clock(100);
    auto data = std::make_unique<CMVL_Data>();
    // Ids 5 + 128·w for w = 0 … 15 fill 16 entries, each cached 10 ticks after the last.
    for (uint32_t w = 0; w < 16; ++w) {
        clock.Advance(10);
        data->CacheEntityName(5 + 128 * w, u"Name", 4);
    }
    char16_t out[20];
    int32_t length = 0;
    clock.Advance(10);
    EXPECT_EQ(data->LookupEntityName(5, out, &length), 1);   // the oldest becomes the newest
    clock.Advance(10);
    // A seventeenth id replaces the least recently used entry. That is 5 + 128, since the lookup
    // just above made 5 the newest. The 30-unit name is stored as 20.
    data->CacheEntityName(5 + 128 * 16, std::u16string(30, u'x').c_str(), 30);
    EXPECT_EQ(data->LookupEntityName(5, out, &length), 1);
    EXPECT_EQ(data->LookupEntityName(5 + 128, out, &length), 0);
    ASSERT_EQ(data->LookupEntityName(5 + 128 * 16, out, &length), 1);
    EXPECT_EQ(length, 20);
    // Caching a known id replaces its text rather than adding an entry.
    data->CacheEntityName(5, u"Renamed", 7);
    ASSERT_EQ(data->LookupEntityName(5, out, &length), 1);
    EXPECT_EQ(std::u16string(out, static_cast<size_t>(length)), u"Renamed");
}

TEST(Names, TellPartners) {
    plat::DrivenClock clock(1000);
    auto data = std::make_unique<CMVL_Data>();
    EXPECT_EQ(data->m_tellPartners.replyTarget, 0);           // until the start-up clears the partners
    data->ClearWhisperPartners();
    EXPECT_EQ(data->m_tellPartners.replyTarget, -1);
    const char16_t* names[] = {u"Ann", u"Bob", u"Cid", u"Dag", u"Eve"};
    // Empty slots are taken from the last.
    for (int i = 0; i < 5; ++i) {
        clock.Advance(10);
        // Empty slots are filled from the last, so Ann to Eve land in slots 4 down to 0.
        EXPECT_EQ(data->AddWhisperPartner(names[i], 3), 4 - i);
    }
    clock.Advance(10);
    EXPECT_EQ(data->AddWhisperPartner(u"Ann", 3), 4);         // known: refreshed
    data->m_tellPartners.replyTarget = 3;
    clock.Advance(10);
    // Bob in slot 3 is now the oldest and is replaced by Fay. Because slot 3 was the reply target,
    // the call returns -1 and clears replyTarget.
    EXPECT_EQ(data->AddWhisperPartner(u"Fay", 3), -1);        // replaces Bob, the reply target
    EXPECT_EQ(data->m_tellPartners.replyTarget, -1);
    EXPECT_EQ(std::u16string(data->m_tellPartners.names[3], 3), u"Fay");
    clock.Advance(10);
    EXPECT_EQ(data->AddWhisperPartner(u"Gil", 3), 2);         // Cid is now the oldest
    // Dag in slot 1 is the oldest now. The 30-unit name is stored as 20.
    EXPECT_EQ(data->AddWhisperPartner(std::u16string(30, u'h').c_str(), 30), 1);
    EXPECT_EQ(data->m_tellPartners.lengths[1], 20u);
}

TEST(ServerClock, OffsetFollowsTheTickCountAcrossItsWrap) {
    // The tick count starts 256 below the 32-bit wrap, so the 0x200 advance below crosses it.
    plat::DrivenClock clock(0xFFFFFF00u);
    auto data = std::make_unique<CMVL_Data>();
    data->SetServerTime(5000, 20);
    EXPECT_EQ(data->GetServerTime(), 5020u);
    clock.Advance(0x200);
    // The offset from SetServerTime(5000, 20) still adds exactly 0x200 after the wrap, as unsigned
    // arithmetic gives.
    EXPECT_EQ(data->GetServerTime(), 5020u + 0x200);
}

TEST(ListWindow, RowsAreSortedAndDuplicatesDropped) {
    auto data = std::make_unique<CMVL_Data>();
    data->AddListWindowEntry(Row(1, 10, u'b'), 3);
    data->AddListWindowEntry(Row(2, 20, u'a'), 3);           // higher key first
    data->AddListWindowEntry(Row(3, 10, u'a'), 3);           // same key: lower first character first
    // kListRowAppend puts row 4 at the current end regardless of its key 99. Rows 0 and 0, with
    // lower keys, then follow it.
    data->AddListWindowEntry(Row(4, 99, u'a', kListRowAppend), 3);
    data->AddListWindowEntry(Row(1, 50, u'z'), 3);           // same id: dropped
    data->AddListWindowEntry(Row(0, 5, u'a'), 3);
    data->AddListWindowEntry(Row(0, 5, u'a'), 3);            // id 0 without the flag: never a duplicate
    data->AddListWindowEntry(Row(7, 10, u'c', kListRowUniqueKey), 3);   // same key as rows 1 and 3: dropped
    // The appended row 4 stands last, so rows of lower keys that come later go after it.
    EXPECT_EQ(RowIds(*data), (std::vector<uint32_t>{2, 3, 1, 4, 0, 0}));

    MVL_ListRow named = Row(9, 1, u'q');
    named.columns[2][0] = u'H';
    named.columns[2][1] = u'i';
    named.columnLengths[2] = 2;
    data->AddListWindowEntry(named, 3);
    data->RewindListWindow();
    data->NextListWindowEntry();
    char16_t out[4] = {};
    // Arguments are id, column, buffer and buffer size. The call returns the units copied: 2 for
    // "Hi", 1 when the buffer holds one, and 0 for an empty column or an unknown id.
    EXPECT_EQ(data->GetListWindowText(9, 2, out, 4), 2);
    EXPECT_EQ(out[1], u'i');
    EXPECT_EQ(data->GetListWindowText(9, 2, out, 1), 1);
    EXPECT_EQ(data->GetListWindowText(9, 3, out, 4), 0);
    EXPECT_EQ(data->GetListWindowText(8, 0, out, 4), 0);
    EXPECT_EQ(data->NextListWindowEntry()->id, 3u);          // lookups do not move the cursor

    data->m_listCounters[0] = 5;
    data->m_listCounters[1] = 6;
    // A new list kind empties the rows and becomes m_listKind. m_listCounters[1] is zeroed while
    // m_listCounters[0] keeps its value.
    data->AddListWindowEntry(Row(1, 1, u'a'), 4);            // another kind of list starts afresh
    EXPECT_EQ(RowIds(*data), (std::vector<uint32_t>{1}));
    EXPECT_EQ(data->m_listKind, 4);
    EXPECT_EQ(data->m_listCounters[0], 5u);
    EXPECT_EQ(data->m_listCounters[1], 0u);
    data->ClearListWindow();
    // After the clear no kind is set (-1) and the walk finds no rows.
    EXPECT_EQ(data->m_listKind, -1);
    EXPECT_TRUE(RowIds(*data).empty());
}
