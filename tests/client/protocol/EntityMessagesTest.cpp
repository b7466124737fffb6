// The entity presence messages dispatched as the receive loop does: info messages make engine handles
// through the object registry, the others reach the in-world side, the target and flag bookkeeping.
#include "EntityGame.h"
#include "TextFixture.h"

#include "platform/core/Clock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Class-1 ids are player characters, class-4 non-players and class-3 objects, as the distance test
// at the end of the file treats them; kPlayer's decimal 268435541 and kNPC's 1073741926 are what
// the recorded port calls and console lines print.
constexpr uint32_t kPlayer = 0x10000055;
constexpr uint32_t kNPC = 0x40000066;
constexpr uint32_t kObject = 0x30000077;

// True when the recorded port or console lines hold this exact text; the text must match in full,
// arguments included.
bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// How many of the link's sent ids equal id, so a test can tell one request from a repeat.
size_t Count(const std::vector<uint16_t>& ids, uint16_t id) { return std::count(ids.begin(), ids.end(), id); }

// A full PC_INFO for kPlayer: model 0x1234 (printed as 4660), stance 3 and two weapons; only some
// ATTACH slots are filled, the rest encode as whatever the codec's default is.
peer::MessageValues PCValues(uint32_t state = 0)
{
    peer::MessageValues v;
    v.values = {{"CHAR", kPlayer}, {"MODEL", 0x1234}, {"STANCE", 3},  {"WEAPON", 700},  {"WEAPON2", 701},
                {"GUILD", 0},      {"FACTION", 55002}, {"STATE", state}, {"ATTACH[0]", 11}, {"ATTACH[7]", 18},
                {"ATTACH[8]", 19}, {"ATTACH[9]", 20}};
    v.texts = {{"NAME", u"Arwen"}};
    return v;
}

} // namespace

// Each case builds a fresh game so that name requests and the name cache of one case cannot leak
// into the next.
TEST(EntityMessages, PCInfoOfEitherSizeAndIdMakesAHandle)
{
    struct Case { const char* what; uint16_t id; uint16_t size; bool nameCached; std::u16string name; size_t nameRequests; };
    // The 92-byte form carries the name and the 52-byte form does not, so a short form with no
    // cached name sends one 0xC060 name request and shows an empty name. Either id decodes either
    // size.
    const Case cases[] = {
        {"long form, first id", 0xD00D, 92, false, u"Arwen", 0},
        {"long form, second id", 0xD030, 92, false, u"Arwen", 0},
        {"short form, name unknown", 0xD030, 52, false, u"", 1},
        {"short form, first id", 0xD00D, 52, false, u"", 1},
        {"short form, name cached", 0xD030, 52, true, u"Cached", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityGame g;
        MVL_CharacterRecord& record = g.Character(kPlayer);
        if (c.nameCached)
            g.game->m_data.SetGuildName(kPlayer, kCharacterName, u"Cached", 6);
        const peer::Bytes payload = peer::EncodeEntityMessage("PC_INFO", PCValues(), c.size);
        // DispatchBytes is used instead of Dispatch because Dispatch would pick the id from the
        // form and size; here the id is forced per case.
        ASSERT_EQ(g.DispatchBytes(c.id, payload), 1);
        ASSERT_NE(record.engineHandle, nullptr);
        EXPECT_EQ(record.engineHandle->kind, CZPH_RegistryEntry::kPlayerCharacter);
        EXPECT_EQ(static_cast<FakeHandle*>(record.engineHandle->object)->number, 0x1234u);
        EXPECT_EQ(record.kind, 1);
        // characterType is 4 although the model is 0x1234, so it does not come straight from
        // MODEL.
        EXPECT_EQ(record.characterType, 4u) << "the item list that dresses it";
        EXPECT_EQ(record.faction, 55002u);
        EXPECT_EQ(std::u16string(record.displayName, record.displayNameLength), c.name);
        EXPECT_EQ(Count(g.link.Ids(), 0xC060), c.nameRequests);
        // Only the long form writes the name it carried into the cache; the short form has no name
        // to store.
        if (c.size == 92) {
            const MVL_NameRecord* cached = g.game->m_data.FindGuildName(kPlayer, kCharacterName);
            ASSERT_NE(cached, nullptr);
            EXPECT_EQ(std::u16string(cached->name, cached->length), u"Arwen");
        }
        const std::vector<std::string> calls = g.ports.Take();
        EXPECT_TRUE(Has(calls, "PoseCharacter 268435541,0,0"));
        // Every PC_INFO that makes a handle also sets the clock resync flag.
        EXPECT_TRUE(g.game->m_clockResync);
        const std::vector<std::string> console = g.Console();
        EXPECT_TRUE(Has(console, "CLIENT:: Loaded PC character ID 268435541 Model 4660 Stance 3 Weapon 700 "));
    }
}

// A second PC_INFO for a shown character replaces its handle and must put the target selection
// back afterwards.
TEST(EntityMessages, PCInfoAgainRebuildsTheHandleAndKeepsTheTarget)
{
    EntityGame g;
    uint32_t selected = 0;
    g.ports.selectedTarget = &selected;
    g.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
    MVL_CharacterRecord& record = g.Character(kPlayer);
    g.Dispatch("PC_INFO", PCValues(), 92);
    CZPH_RegistryEntry* first = record.engineHandle;
    ASSERT_NE(first, nullptr);
    // The record becomes the selected target, with two label slots in use, only after the first
    // handle exists; then Take clears the calls from the first dispatch.
    g.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = kPlayer;
    record.labelSlot = 4;
    record.secondLabelSlot = 5;
    g.ports.Take();
    peer::MessageValues v = PCValues();
    v.values["MODEL"] = 0x2222;
    g.Dispatch("PC_INFO", v, 92);
    ASSERT_NE(record.engineHandle, nullptr);
    EXPECT_EQ(static_cast<FakeHandle*>(record.engineHandle->object)->number, 0x2222u);
    // Only one engine character is still live, so the first one was freed rather than kept
    // alongside the new one.
    EXPECT_EQ(g.engine.characters.live.size(), 1u) << "the old character was released";
    const std::vector<std::string> calls = g.ports.Take();
    // The order matters: the target is cleared, both labels are freed, and only then is the same
    // id selected again. The labels end at -1, meaning no slot.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "SelectTarget 0,1");
    EXPECT_EQ(calls[1], "FreeLabel 4");
    EXPECT_EQ(calls[2], "FreeLabel 5");
    EXPECT_EQ(calls[3], "SelectTarget 268435541,1");
    EXPECT_EQ(record.labelSlot, -1);
    EXPECT_EQ(record.secondLabelSlot, -1);
}

// One game is reused on purpose: each step leaves the record as the next step needs it.
TEST(EntityMessages, InfoMessagesWithoutARecordOrWithAFailedModelChangeNothing)
{
    EntityGame g;
    // With no record for kPlayer the message makes no port calls at all.
    g.Dispatch("PC_INFO", PCValues(), 92);
    EXPECT_TRUE(g.ports.Take().empty()) << "no record";

    MVL_CharacterRecord& removing = g.Character(kPlayer);
    // A record flagged as removing gets no handle, even though its info arrives.
    removing.removing = 1;
    g.Dispatch("PC_INFO", PCValues(), 92);
    EXPECT_EQ(removing.engineHandle, nullptr);
    removing.removing = 0;

    // A model load that fails leaves no handle and writes exactly one error line to the engine
    // log, naming the id and model in decimal.
    g.engine.characters.failing = {0x1234};
    g.Dispatch("PC_INFO", PCValues(), 92);
    EXPECT_EQ(removing.engineHandle, nullptr);
    EXPECT_EQ(g.logLines.lines, (std::vector<std::string>{"CLIENT:: Error loading PC character ID 268435541 Model 4660\n"}));
    EXPECT_TRUE(g.ports.Take().empty());
}

// Loading is tried for the NPC's own type, then once for 425; nothing further is tried after that.
TEST(EntityMessages, NPCInfoFallsBackToTheCommonTypeOnceAndOnlyOnce)
{
    WorkFolder folder;
    struct Case { const char* what; std::set<uint32_t> failing; uint32_t made; };
    const Case cases[] = {
        {"its own type", {}, 77},
        {"type 425 for a type that fails", {77}, 425},
        {"none when both fail", {77, 425}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityGame g;
        // Name 3001 is a text id resolved through the loaded texts; the display name keeps only
        // its first 20 characters, so "Guard Captain of the Gate" becomes "Guard Captain of the".
        LoadTexts(*g.game, folder, {{3001, u"Guard Captain of the Gate"}});
        g.engine.characters.failing = c.failing;
        MVL_CharacterRecord& record = g.Character(kNPC);
        peer::MessageValues v;
        v.values = {{"CHAR", kNPC}, {"MODEL", 77}, {"NAME", 3001}, {"LABEL", 9}, {"MOVERATE", 40}, {"HALFMOVE", 10},
                    {"STATE", 2}};
        g.Dispatch("NPC_INFO", v);
        // When both loads fail there are exactly two load attempts and no handle.
        if (c.made == 0) {
            EXPECT_EQ(record.engineHandle, nullptr);
            EXPECT_EQ(g.engine.characters.loads, 2);
            continue;
        }
        ASSERT_NE(record.engineHandle, nullptr);
        EXPECT_EQ(static_cast<FakeHandle*>(record.engineHandle->object)->number, c.made);
        EXPECT_EQ(record.kind, 2);
        EXPECT_EQ(record.label, 9u);
        // appearance keeps the requested type 77 even when the made model is the fallback 425.
        EXPECT_EQ(record.appearance, 77u);
        EXPECT_EQ(std::u16string(record.displayName, record.displayNameLength), u"Guard Captain of the");
        EXPECT_TRUE(Has(g.ports.Take(), "PoseCharacter 1073741926,2,0"));

        // A second NPC_INFO for a character already shown is ignored.
        const int32_t loads = g.engine.characters.loads;
        // The model is changed so that a reload would show up as an extra load; the load count
        // stays the same and there are no port calls, so the message was ignored.
        v.values["MODEL"] = 78;
        g.Dispatch("NPC_INFO", v);
        EXPECT_EQ(g.engine.characters.loads, loads);
        EXPECT_TRUE(g.ports.Take().empty());
    }
}

// OBJECT_INFO needs no record beforehand: each of the five dispatches queues an entry in arrival
// order.
TEST(EntityMessages, ObjectInfoQueuesModelsForTheFrameUpdate)
{
    EntityGame g;
    for (uint32_t n = 0; n < 5; ++n) {
        peer::MessageValues v;
        v.values = {{"OBJ", kObject + n}, {"MODEL", 10 + n}, {"LABEL", 20 + n}};
        ASSERT_EQ(g.Dispatch("OBJECT_INFO", v), 1);
    }
    ASSERT_EQ(g.game->m_objectModelQueue.Count(), 5);
    g.game->m_objectModelQueue.Rewind();
    // After Rewind, Current is the first one queued; its engine handle is still null because
    // dispatch only queues the model.
    const MVL_EntityRecord* first = g.game->m_objectModelQueue.Current();
    EXPECT_EQ(first->id, kObject);
    EXPECT_EQ(first->appearance, 10u);
    EXPECT_EQ(first->label, 20u);
    EXPECT_EQ(first->engineHandle, nullptr);
}

TEST(EntityMessages, SpecialObjectInfoNeedsItsRecordAndAKnownType)
{
    EntityGame g;
    peer::MessageValues v;
    v.values = {{"OBJ", kObject}, {"MODEL", 999}, {"LABEL", 5}};
    // Without a record SPOBJ_INFO creates none, unlike OBJECT_INFO.
    g.Dispatch("SPOBJ_INFO", v);
    EXPECT_EQ(g.game->m_data.FindGameObject(kObject), nullptr);
    MVL_EntityRecord* object = g.game->m_data.CreateGameObject(kObject);
    g.Dispatch("SPOBJ_INFO", v);
    EXPECT_EQ(object->engineHandle, nullptr) << "an object type the game does not know makes no model";
    // The kind is set to 3 even when type 999 makes no model.
    EXPECT_EQ(object->kind, 3);
}

// The server's relation 1 is stored as 2 and 2 as 1, while 0 and 7 are stored as 0. The
// windowOpen, relation and flags fields decide whether the window is refreshed or only gauge 885
// is updated.
TEST(EntityMessages, TargetDataSwapsTheRelationAndFillsTheGauges)
{
    struct Case { const char* what; bool selected; bool windowOpen; uint32_t flags; uint8_t relation; uint32_t tracked;
                  std::vector<std::string> calls; uint8_t stored; };
    const Case cases[] = {
        {"not the target", false, true, 0, 1, 0, {}, 0},
        {"target, window closed", true, false, 0, 1, 0, {"SetTargetHealthPercent 40"}, 2},
        {"target, relation changed", true, true, 0, 1, 0, {"SetTargetHealthPercent 40", "RefreshTargetWindow 1"}, 2},
        {"target, relation kept", true, true, 0, 0, 0, {"SetTargetHealthPercent 40", "SetGaugeValue 885,0,40"}, 0},
        {"target, special kind", true, true, 1, 0, 0, {"SetTargetHealthPercent 40", "RefreshTargetWindow 1"}, 0},
        {"relation 2 gives 1", true, false, 0, 2, 0, {"SetTargetHealthPercent 40"}, 1},
        {"relation 7 gives 0", true, false, 0, 7, 0, {"SetTargetHealthPercent 40"}, 0},
        {"tracked", false, false, 0, 0, kPlayer, {"SetGaugeValue 1156,0,40"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityGame g;
        MVL_CharacterRecord& record = g.Character(kPlayer);
        record.flags = c.flags;
        g.ports.targetWindowOpen = c.windowOpen;
        g.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = c.selected ? kPlayer : 0;
        g.game->m_trackedEntity.id = c.tracked;
        peer::MessageValues v;
        v.values = {{"CHAR", kPlayer}, {"HP", 40}, {"RELATION", c.relation}};
        g.Dispatch("TARGET_DATA", v);
        EXPECT_EQ(g.ports.Take(), c.calls);
        EXPECT_EQ(record.healthPercent, 40);
        EXPECT_EQ(record.relation, c.stored);
    }
}

// kOwn as DEST is ignored. A shown, non-removing character is selected and, when newly chosen,
// sends 0xC00E. When the client cannot show the entity it sends back 0x1000.
TEST(EntityMessages, TargetingConfirmsShownEntitiesAndDropsOthers)
{
    struct Case { const char* what; uint32_t dest; bool handle; bool removing; uint32_t selectedBefore;
                  std::vector<std::string> calls; std::vector<uint16_t> sent; bool confirmed; };
    const Case cases[] = {
        {"own id", EntityGame::kOwn, true, false, 0, {}, {}, false},
        {"a shown character", kPlayer, true, false, 0, {"SelectTarget 268435541,0"}, {0xC00E}, true},
        {"the target again", kPlayer, true, false, kPlayer, {"SelectTarget 268435541,0"}, {}, true},
        {"a character without a model", kPlayer, false, false, 0, {}, {0x1000}, false},
        {"a character fading out", kPlayer, true, true, 0, {}, {0x1000}, false},
        {"an object without a record", kObject, false, false, 0, {}, {0x1000}, false},
        {"none", 0, false, false, kPlayer, {"SelectTarget 0,0"}, {}, false},
        {"none while none", 0, false, false, 0, {"SelectTarget 0,0"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityGame g;
        // selected is a reference into the game's state words, so the ports see the value the
        // handler writes.
        uint32_t& selected = g.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget];
        selected = c.selectedBefore;
        g.ports.selectedTarget = &selected;
        MVL_CharacterRecord& record = g.Character(kPlayer);
        record.removing = c.removing ? 1 : 0;
        // Matrix4(true) is passed as the handle's placement matrix; only whether a handle exists
        // matters to these cases.
        if (c.handle)
            record.engineHandle = g.registry.CreatePC(kPlayer, 1, Matrix4(true));
        peer::MessageValues v;
        v.values = {{"SRC", EntityGame::kOwn}, {"DEST", c.dest}};
        g.Dispatch("TARGETING", v);
        EXPECT_EQ(g.ports.Take(), c.calls);
        EXPECT_EQ(g.link.Ids(), c.sent);
        EXPECT_EQ(g.game->m_targetConfirmed, c.confirmed);
    }
}

// 0x203F ORs in the bits (0x0101 | 0x0010 = 0x0111), 0x2040 clears them (0x0111 & ~0x0011 =
// 0x0100), and 0x2041 replaces them.
TEST(EntityMessages, FlagsAreAddedClearedSetOrTheirVisualBitsCopied)
{
    struct Case { uint16_t id; uint32_t before; uint32_t flags; uint32_t after; };
    const Case cases[] = {
        {0x203F, 0x0101, 0x0010, 0x0111},
        {0x2040, 0x0111, 0x0011, 0x0100},
        {0x2041, 0x0111, 0x2000, 0x2000},
        {0x2043, 0x0000, 0xFFFFFFFF, 0x000F08C0},
        {0x2043, 0xFFFFFFFF, 0x00000000, 0xFFF0F73F},
    };
    for (const Case& c : cases) {
        // A character, the own record and a game object are each tested, so flags reach every
        // record kind.
        for (const uint32_t id : {kPlayer, EntityGame::kOwn, kObject}) {
            SCOPED_TRACE(std::to_string(c.id) + " for " + std::to_string(id));
            EntityGame g;
            g.Character(kPlayer);
            g.game->m_data.CreateGameObject(kObject);
            // The own id is looked up in m_own rather than through FindEntity.
            MVL_EntityRecord* record = id == EntityGame::kOwn ? &g.game->m_data.m_own.record : g.game->m_data.FindEntity(id);
            record->flags = c.before;
            std::vector<uint8_t> payload = peer::EncodeEntityMessage("SETFLAG", {{{"CHAR", id}, {"FLAGS", c.flags}}, {}});
            ASSERT_EQ(g.DispatchBytes(c.id, payload), 1);
            EXPECT_EQ(record->flags, c.after);
        }
    }
    EntityGame g;
    const std::vector<uint8_t> payload(8, 0);
    // An id inside the 0x203F–0x2043 range that is not handled makes the dispatch return 0.
    EXPECT_EQ(g.DispatchBytes(0x2042, payload), 0) << "0x2042 is no flag message";
}

TEST(EntityMessages, StateRemovalAttachmentsAndModelsReachTheInWorldSide)
{
    // The game is shared by all cases, so link.sent is cleared before each; Take drains the port
    // calls on its own.
    EntityGame g;
    MVL_CharacterRecord& shown = g.Character(kPlayer);
    shown.engineHandle = g.registry.CreatePC(kPlayer, 1, Matrix4(true));
    MVL_CharacterRecord& npc = g.Character(kNPC);
    npc.engineHandle = g.registry.CreateNPC(kNPC, 1, Matrix4(true));
    g.Character(0x10000099);
    struct Case { const char* form; peer::MessageValues values; std::vector<std::string> calls; std::vector<uint16_t> sent; };
    const Case cases[] = {
        {"MODELID", {{{"CHAR", kPlayer}, {"MODEL", 5}}, {}}, {"ChangeCharacterAppearance 268435541,5"}, {}},
        {"MODELID", {{{"CHAR", kNPC}, {"MODEL", 5}}, {}}, {}, {}},
        {"MODELID", {{{"CHAR", 0x10000099}, {"MODEL", 5}}, {}}, {}, {0xC005}},
        {"MODELID", {{{"CHAR", 0x10000098}, {"MODEL", 5}}, {}}, {}, {}},
        {"MODELID", {{{"CHAR", EntityGame::kOwn}, {"MODEL", 5}}, {}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        g.link.sent.clear();
        ASSERT_EQ(g.Dispatch(c.form, c.values), 1);
        EXPECT_EQ(g.ports.Take(), c.calls);
        EXPECT_EQ(g.link.Ids(), c.sent);
    }
}

// Records are made within 3000 units only for classes 1, 4 and 3. Class 2 is made at any distance,
// classes 0 and 5 never are, and a NaN position never passes.
TEST(EntityMessages, PositionMessagesMakeRecordsOnlyWithinTheDistanceRule)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* what; uint32_t id; float x; bool made; };
    const Case cases[] = {
        {"character at 2999", 0x10000101, 2999.0f, true},
        {"character at 3001", 0x10000102, 3001.0f, false},
        {"non-player at 2999", 0x40000103, 2999.0f, true},
        {"class-3 object at 3001", 0x30000104, 3001.0f, false},
        {"class-3 object at 2999", 0x30000105, 2999.0f, true},
        {"class-2 object at any distance", 0x20000106, 1.0e9f, true},
        {"class 5", 0x50000107, 1.0f, false},
        {"class 0", 0x00000108, 1.0f, false},
        {"NaN", 0x10000109, nan, false},
    };
    // The clock is shared by all cases and is set back to 50000 at the end of each one, so every
    // case starts at the same time.
    plat::DrivenClock clock(50000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityGame g;
        // The sixth argument is the squared distance, here x*x computed in double; a record that
        // is made sends one 0xC005 right away.
        MVL_EntityRecord* record = g.game->CreateEntityInRange(c.id, c.x, 0.0f, 0.0f, 0.5f, double{c.x} * c.x, 0);
        EXPECT_EQ(record != nullptr, c.made);
        EXPECT_EQ(g.game->m_data.FindEntity(c.id) != nullptr, c.made);
        EXPECT_EQ(g.link.Ids(), c.made ? std::vector<uint16_t>{0xC005} : std::vector<uint16_t>{});
        if (!record)
            continue;
        EXPECT_FLOAT_EQ(record->x, c.x);
        EXPECT_FLOAT_EQ(record->facing, 0.5f);
        // The entity is asked for at most once every 3000 ms.
        EXPECT_EQ(g.game->RequestEntityData(c.id, 0, record), 50000);
        clock.Advance(2999);
        g.game->RequestEntityData(c.id, 0, record);
        EXPECT_EQ(g.link.sent.size(), 1u);
        clock.Advance(1);
        g.game->RequestEntityData(c.id, 0, record);
        EXPECT_EQ(g.link.sent.size(), 2u);
        clock.Set(50000);
    }
}
