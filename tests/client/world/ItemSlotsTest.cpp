// The item slots: placements by location, both mouse buttons with Shift and Alt, powers, skills and tooltips.
// Requests are read back by the peer's decoder; the UI controller and in-world calls are recorded.
#include "ItemRig.h"

#include "Engine/character/CharHandle.h"
#include "Engine/engine/ObjectRegistry.h"
#include "tests/client/app/InputFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The item menu (type 5) of four rows shown at the pointer.
const Lines kItemMenu = {"ui: ShowPopupMenu 1,4,0,0", "ui: SetObjectText 673,1", "ui: SetObjectText 675,1",
                         "ui: SetObjectText 677,1", "ui: SetObjectText 679,1"};

// Builds into a fixed buffer of 1024 UTF-16 units but passes the case's own capacity, so a case
// can test cutting at small capacities; a capacity above 1024 would overrun the buffer. Each unit
// is narrowed to one char, which keeps only the rig's ASCII texts readable.
std::string Tooltip(SlotRig& rig, uint32_t id, uint32_t flags, int32_t detailed, const std::u16string& extra,
                    int32_t capacity)
{
    char16_t out[1024];
    const int32_t n = rig.game->BuildItemTooltip(id, 0, flags, detailed, extra.data(),
                                                 static_cast<int32_t>(extra.size()), out, capacity);
    // Only the n units the call reports are read; the rest of the buffer is never set.
    return std::string(out, out + n);
}

} // namespace

// The cases share one rig and run in order, so state carries over: the third case empties the
// cursor that the second filled, and the hot-bar placements are checked only after the loop.
TEST(ItemSlots, PlaceItemByLocation)
{
    // One placement: the item id and count sent, the target location, the flag byte, and the UI
    // calls it must record.
    struct Case {
        const char* what;
        uint32_t item;
        uint8_t count, loc, flags;
        Lines calls;
    };
    const Case cases[] = {
        {"the bare hand on the cursor changes nothing", kBare, 1, 1, 0, {}},
        {"an item onto the cursor", kPotion, 4, 1, 9, {"ui: SetHeldIcon 33", "ui: SetHeldIconCount 4"}},
        {"the cursor emptied", 0, 0, 1, 0, {"ui: SetCursorIcon 1", "ui: SetHeldIcon 0"}},
        {"a hot-bar slot of another page", kPotion, 2, 28, 9, {}},
        {"a hot-bar slot of the shown page", kPotion, 2, 45, 9, {"RefreshActionBar"}},
        {"nothing at location 11", kPotion, 1, 11, 9, {}},
        {"nothing at location 230", kPotion, 1, 230, 9, {}},
        {"loot while the stash is open", kPotion, 1, 176, 9, {}},
        {"the partner's offer is never placed", kPotion, 1, 163, 9, {}},
    };
    // With page 1 shown, location 45 counts as on the shown page and 28 does not, so only the
    // placement at 45 refreshes the action bar.
    SlotRig rig;
    rig.ports.hotbarShown = true;
    rig.ports.hotbarPage = 1;
    // The open container is a stash, so the loot location 176 is ignored.
    rig.game->m_items.container.type = MVL_ContainerRecord::kStash;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.game->PlaceItem(c.item, c.count, c.loc, c.flags);
        EXPECT_EQ(rig.Results(), c.calls);
    }
    // Bar maps location 28 to hotbar[0] and 45 to hotbar[17]; both placements are stored, shown
    // page or not.
    EXPECT_EQ(rig.Bar(45).id, kPotion);
    EXPECT_EQ(rig.Bar(28).filled, 2);
    // The "cursor emptied" case leaves cursor mode 0 and no item in the mouse slot.
    EXPECT_EQ(rig.game->m_control.cursorMode, 0);
    EXPECT_EQ(rig.game->m_mouseSlot.item, 0u);

    // Worn items keep count 1 and their details flag whatever the server sent.
    rig.game->PlaceItem(kSword, 9, 10, 0x10);
    // Location 10 stores into equipment[9]. The reference is taken once, so the second check reads
    // the same record after it is cleared.
    const MVL_ItemEntry& weapon = rig.game->m_data.m_own.data.equipment[9];
    // The count 9 sent is stored as 1, and flags 0x10 become identified 1.
    EXPECT_EQ((std::vector<uint32_t>{weapon.item, weapon.count, weapon.identified}), (std::vector<uint32_t>{kSword, 1, 1}));
    // Item 0 at a worn location zeroes the item, the count and the flag.
    rig.game->PlaceItem(0, 9, 10, 0x10);
    EXPECT_EQ((std::vector<uint32_t>{weapon.item, weapon.count, weapon.identified}), (std::vector<uint32_t>{0, 0, 0}));

    // Stash tab 2 slot 5 and tab 0 slot 5 share one record: only the shown tab is held.
    rig.game->PlaceItem(kPotion, 3, 219, 9);
    // By the container-slot mapping below, stash locations are 181 plus 16 per tab plus the slot.
    // So 219 is tab 2 slot 6 and 187 is tab 0 slot 6, and both land in places[5]. The second
    // placement overwrites the first.
    rig.game->PlaceItem(kSword, 1, 187, 17);
    const MVL_ItemPlace& place = rig.game->m_items.container.places[5];
    // Unlike a worn slot, the container place keeps the raw flags 17.
    EXPECT_EQ((std::vector<uint32_t>{place.item, place.count, place.identified}), (std::vector<uint32_t>{kSword, 1, 17}));
}

TEST(ItemSlots, CursorItemChangesOnlyWithAnotherItem)
{
    SlotRig rig;
    // An item placed on the cursor (location 1) sets cursor mode 1 and the held icon.
    rig.game->PlaceItem(kPotion, 4, 1, 9);
    rig.Results();
    // The bare hand on the cursor is ignored, so the potion of count 4 and its icon 33 stay.
    rig.game->PlaceItem(kBare, 1, 1, 0);
    EXPECT_EQ(rig.Results(), Lines{});
    EXPECT_EQ(rig.game->m_mouseSlot.item, kPotion);
    EXPECT_EQ(rig.game->m_mouseSlot.count, 4);
    EXPECT_EQ(rig.game->m_control.cursorMode, 1);
    EXPECT_EQ(rig.game->m_cursor.icon, 33);
    // With the weapon drawn by the server's WEAPON the emptied cursor is the combat cursor.
    MadeUpWorld world;
    // Gives the game an avatar in a made-up world while the WEAPON message is processed.
    rig.game->m_worldEntry.avatar = static_cast<CHandle*>(world.LoadPC(1, Matrix4(true), 1));
    peer::MessageValues drawn;
    // A WEAPON message for the own character that draws the bare hand.
    drawn.values = {{"CHAR", SlotRig::kOwnId}, {"WEAPON", kBare}};
    const peer::Bytes weapon = peer::EncodeEntityMessage("WEAPON", drawn);
    rig.game->SetReceived(peer::EntityMessageId("WEAPON"), weapon.data(), static_cast<uint16_t>(weapon.size()));
    ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
    rig.Results();
    // Once a weapon is drawn, emptying the cursor sets cursor icon 2 rather than the 1 seen
    // before.
    rig.game->PlaceItem(0, 0, 1, 0);
    EXPECT_EQ(rig.Results(), (Lines{"ui: SetCursorIcon 2", "ui: SetHeldIcon 0"}));
    // The world is declared after the rig and is destroyed first, so the avatar pointer is cleared
    // before the rig could hold a pointer into a destroyed world.
    rig.game->m_worldEntry.avatar = nullptr;
}

// Each case uses a fresh rig. The location is the third slot of its container type (loot 177,
// stash tab 0 184, relic 14), which maps to places[2], the only filled place. Placing item 0 there
// empties the container.
TEST(ItemSlots, EmptiedContainerClosesWhenItWasOpenedSo)
{
    struct Case {
        const char* what;
        uint32_t type;
        uint8_t closeWhenEmpty;
        uint8_t loc;
        uint32_t state;
        bool lootOpen, containerOpen;
        Lines calls;
    };
    const Case cases[] = {
        {"loot on the inventory screen", 0, 1, 177, 0x2002, true, false,
         {"REQ_CLOSE_LOOT", "ui: ShowLootWindow 0,1", "ui: ToggleInventoryScreen 1"}},
        {"loot on the world view", 0, 1, 177, 0x2000, true, false, {"REQ_CLOSE_LOOT", "ui: ShowLootWindow 0,1"}},
        {"loot on the skill screen", 0, 1, 177, 0x2003, true, false, {"REQ_CLOSE_LOOT", "ui: ShowLootWindow 0,1"}},
        {"stash on the inventory screen", 3, 1, 184, 0x2002, false, true,
         {"ui: ShowStashWindow 0,-1,1", "ui: ToggleInventoryScreen 1"}},
        {"relic vault", 5, 1, 14, 0x2000, false, true, {"ui: ShowStashWindow 0,-1,1"}},
        {"loot without the flag stays", 0, 0, 177, 0x2000, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotRig rig;
        MVL_ContainerRecord& container = rig.game->m_items.container;
        container.type = c.type;
        // The close-when-empty byte decides whether emptying closes the window; with 0 nothing is
        // recorded.
        container.containerByte = c.closeWhenEmpty;
        container.places[2] = {kPotion, 1, 9};
        // State 0x2002 is the inventory screen and adds the inventory toggle; 0x2000 and 0x2003
        // close only the window.
        rig.ports.uiState = c.state;
        rig.ports.lootWindowOpen = false;
        rig.ports.containerWindowOpen = false;
        rig.game->PlaceItem(0, 0, c.loc, 0);
        EXPECT_EQ(rig.Results(), c.calls);
    }
}

// Left clicks; keys 1 is Shift and is sent as FLAGS=1, while keys 2 (Alt) leaves FLAGS=0. Slot
// type bytes in the cases: 0x08/0x09 item, 0x20 skill, 0x40 power, 0x80 chain power. Cursor modes:
// 1 an item held, 2 a picked skill, 3 a picked power. Location 0 is the ground.
TEST(ItemSlots, LeftClicksWithShift)
{
    struct Case {
        const char* what;
        int32_t loc;
        int32_t keys;
        MVL_HotbarSlot slot;                 // the hot-bar slot 30 before the click
        int32_t cursorMode;
        uint32_t held;
        Lines calls;
        // Slot 30 after the click; only its id and type are compared.
        MVL_HotbarSlot after;
    };
    const Case cases[] = {
        {"the ground with nothing held", 0, 0, {}, 0, 0, {"line: Nothing held"}, {}},
        {"the ground with an item held", 0, 1, {}, 1, kPotion, {"ui: ShowQuestion 1,131"}, {}},
        {"a bag slot with Shift", 90, 1, {}, 0, 0, {"REQ_CLICK_SLOT FLAGS=1 LOC=90"}, {}},
        {"a worn slot", 4, 2, {}, 0, 0, {"REQ_CLICK_SLOT FLAGS=0 LOC=4"}, {}},
        {"a chain power with Shift is removed", 30, 1, {5, 1, 0x80}, 0, 0, {}, {}},
        {"an item with Shift", 30, 1, {kPotion, 2, 0x09}, 0, 0, {"REQ_CLICK_SLOT FLAGS=1 LOC=30"}, {kPotion, 2, 0x09}},
        {"a held item onto a power", 30, 0, {8, 1, 0x40}, 1, kPotion, {"REQ_CLICK_SLOT FLAGS=0 LOC=30"}, {}},
        {"a picked power onto an empty slot", 30, 0, {}, 3, 9, {"ui: SetCursorIcon 1", "ui: SetHeldIcon 0"}, {9, 1, 0x40}},
        {"a picked skill onto an item", 30, 0, {kPotion, 1, 0x08}, 2, 1, {"REQ_CLICK_SLOT FLAGS=0 LOC=30"},
         {kPotion, 1, 0x08}},
        {"an empty slot", 30, 0, {}, 0, 0, {"REQ_CLICK_SLOT FLAGS=0 LOC=30"}, {}},
        {"a skill picked up", 30, 0, {1, 1, 0x20}, 0, 0, {"ui: SetHeldIcon 61"}, {}},
        {"a picked skill replaces a power", 30, 0, {9, 1, 0x40}, 2, 1, {"ui: SetCursorIcon 1", "ui: SetHeldIcon 0"},
         {1, 1, 0x20}},
        {"a power while an item without count is held stays", 30, 0, {9, 1, 0x40}, 0, kPotion, {}, {9, 1, 0x40}},
        {"a chain power picked up", 30, 0, {5, 1, 0x80}, 0, 0, {"ui: SetHeldIcon 105"}, {}},
        {"an unknown skill stays", 30, 0, {33, 1, 0x20}, 0, 0, {}, {33, 1, 0x20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotRig rig;
        rig.Bar(30) = c.slot;
        rig.game->m_control.cursorMode = c.cursorMode;
        // The held count is 1 only in mode 1. The "item without count" case therefore holds a
        // potion of count 0 in mode 0, and the power beneath stays.
        rig.game->m_mouseSlot = {c.held, static_cast<uint8_t>(c.cursorMode == 1 ? 1 : 0), 0};
        EXPECT_EQ(rig.Click(c.loc, 1, c.keys), c.calls);
        EXPECT_EQ(rig.Bar(30).id, c.after.id);
        EXPECT_EQ(rig.Bar(30).type, c.after.type);
    }
}

// Picking a skill needs no request: the click sets cursor mode 2 and puts skill 1 with its table
// icon 61 in the mouse slot.
TEST(ItemSlots, PickedEntriesGoOntoTheCursor)
{
    SlotRig rig;
    rig.Bar(30) = {1, 1, 0x20};
    rig.Click(30, 1, 0);
    EXPECT_EQ(rig.game->m_control.cursorMode, 2);
    EXPECT_EQ(rig.game->m_mouseSlot.item, 1u);
    EXPECT_EQ(rig.game->m_cursor.icon, 61);
    // Dropped onto the slot that holds the drawn weapon, the picked skill asks the server instead.
    rig.Stance(1, kSword, 41, 90);
    // Dropping onto the drawn weapon's slot sends the click and leaves that slot empty; the skill
    // stays on the cursor.
    EXPECT_EQ(rig.Click(41, 1, 0), Lines{"REQ_CLICK_SLOT FLAGS=0 LOC=41"});
    EXPECT_EQ(rig.Bar(41).id, 0u);
    // On location 42 the skill is stored with type 0x20, and the cursor returns to mode 0.
    rig.Click(42, 1, 0);
    EXPECT_EQ(rig.Bar(42).id, 1u);
    EXPECT_EQ(rig.Bar(42).type, 0x20);
    EXPECT_EQ(rig.game->m_control.cursorMode, 0);
}

// Shift-clicking the ground with an item held sends nothing at once. The request is parked as the
// accept reply of the drop question and prints no message line.
TEST(ItemSlots, GroundDropAsksFirst)
{
    SlotRig rig;
    rig.game->m_control.cursorMode = 1;
    rig.game->m_mouseSlot = {kPotion, 2, 9};
    rig.Click(0, 1, 1);
    NetMessage reply;
    // GetReply returns 1 and fills reply with the parked request, which is decoded to show that
    // Shift's FLAGS=1 was kept.
    ASSERT_EQ(rig.game->m_dialogReplies.GetReply(CMVL_DialogReplies::kAccept, reply), 1);
    EXPECT_EQ(rig.Decode({reply.id, std::vector<uint8_t>(reply.data, reply.data + reply.length), 0}),
              "REQ_CLICK_SLOT FLAGS=1 LOC=0");
    EXPECT_EQ(rig.game->m_dialogReplies.DeliveryClass(), 7u);
    EXPECT_EQ(rig.ports.messageColours, std::vector<uint32_t>{});
}

// Right clicks (left 0). Alt on an item or the weapon slot opens the item menu and records its
// location in m_evaluationPick; elsewhere Alt does nothing.
TEST(ItemSlots, RightClicksWithAlt)
{
    // The expected texts are built at run time from the ids; 64 chars hold the longest.
    char own[64], bare[64];
    // An item is used on the own character.
    std::snprintf(own, sizeof own, "REQ_ACTIVATE_ITEM ITEM=%u LOC=30 TARGET=%u", kPotion, SlotRig::kOwnId);
    // An empty bar slot draws the bare hand from location 30.
    std::snprintf(bare, sizeof bare, "WEAPON LOC=30 OWN=%u WEAPON=%u", SlotRig::kOwnId, kBare);
    const std::string ownId = " OWN=" + std::to_string(SlotRig::kOwnId);
    const std::string sword = ownId + " WEAPON=" + std::to_string(kSword);
    // Sheathing sends location 0 and weapon 0.
    const std::string sheathe = "WEAPON LOC=0" + ownId + " WEAPON=0";
    struct Case {
        const char* what;
        int32_t loc;
        int32_t keys;
        MVL_HotbarSlot slot;
        int32_t drawnAt;
        Lines calls;
        uint8_t contextLoc;
    };
    const Case cases[] = {
        {"an empty bar slot", 30, 0, {}, 0, {bare}, 0},
        {"an empty bar slot with Alt", 30, 2, {}, 0, {}, 0},
        {"an item", 30, 0, {kPotion, 3, 0x09}, 0, {own}, 0},
        {"an item with Alt", 30, 2, {kPotion, 3, 0x09}, 0, kItemMenu, 30},
        {"a weapon", 30, 0, {kSword, 1, 0x11}, 0, {"WEAPON LOC=30" + sword}, 0},
        {"a skill with Alt", 30, 2, {1, 1, 0x20}, 0, {}, 0},
        {"a skill", 30, 0, {1, 1, 0x20}, 0, {"SKILL_CRAFT_MEDICINE"}, 0},
        {"a chain power", 30, 0, {5, 1, 0x80}, 0, {"REQ_ACTIVATE_CHAIN_POWER ID=4 TARGET=" + std::to_string(SlotRig::kOwnId)}, 0},
        {"the weapon slot, drawn from it", 10, 0, {}, 10, {sheathe}, 0},
        {"the weapon slot", 10, 0, {}, 0, {"WEAPON LOC=10" + sword}, 0},
        {"the weapon slot with Alt", 10, 2, {}, 10, kItemMenu, 10},
        {"a bag slot", 91, 0, {}, 0, kItemMenu, 91},
        {"an empty bag slot", 92, 0, {}, 0, {}, 0},
        {"location 11", 11, 0, {}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotRig rig;
        rig.Bar(30) = c.slot;
        // The worn sword sits behind location 10. Group 0 place 5 is location 91, so 91 holds an
        // item and 92 does not.
        rig.game->m_data.m_own.data.equipment[9] = {kSword, 1, 1};
        rig.game->m_data.m_own.data.inventory[0][5] = {kPotion, 6, 1};
        // Draws the sword from the clicked location, so clicking that location sheathes.
        if (c.drawnAt != 0) rig.Stance(1, kSword, static_cast<uint8_t>(c.drawnAt), 90);
        EXPECT_EQ(rig.Click(c.loc, 0, c.keys), c.calls);
        // Stays 0 unless the item menu was opened.
        EXPECT_EQ(rig.game->m_evaluationPick.loc, c.contextLoc);
    }
    // The slot's chain power 5 goes out as ID=4 in both checks; a selected target replaces the own
    // id.
    SlotRig rig;
    rig.Bar(30) = {5, 1, 0x80};
    rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = kCharacter;
    EXPECT_EQ(rig.Click(30, 0, 0), Lines{"REQ_ACTIVATE_CHAIN_POWER ID=4 TARGET=" + std::to_string(kCharacter)})
        << "the selected target put in";
}

// With no weapon drawn and equipment[9] empty, the weapon slot draws the bare hand. Once a sword
// is drawn from any location (here 35), the same click sheathes.
TEST(ItemSlots, EmptyWeaponSlotDrawsTheBareHandOrSheathes)
{
    SlotRig rig;
    const std::string own = std::to_string(SlotRig::kOwnId);
    EXPECT_EQ(rig.Click(10, 0, 0), Lines{"WEAPON LOC=10 OWN=" + own + " WEAPON=" + std::to_string(kBare)});
    rig.Stance(1, kSword, 35, 90);
    EXPECT_EQ(rig.Click(10, 0, 0), Lines{"WEAPON LOC=0 OWN=" + own + " WEAPON=0"});
}

// Container slots map by type: loot slot s is 174+s for slots 1 to 6; stash is 181 + 16·tab + s up
// to slot 16; relic is 11+s; type 4 maps nothing. places[1] (slot 2) holds a potion, so the right
// click opens the item menu even though keys 3 are passed.
TEST(ItemSlots, ContainerSlotsMapByTheOpenContainer)
{
    struct Case {
        const char* what;
        uint32_t type;
        int32_t tab, slot, left, keys;
        Lines calls;
    };
    const Case cases[] = {
        {"loot slot 1", 0, 0, 1, 1, 1, {"REQ_CLICK_SLOT FLAGS=1 LOC=175"}},
        {"loot slot 6", 0, 0, 6, 1, 0, {"REQ_CLICK_SLOT FLAGS=0 LOC=180"}},
        {"loot slot 7 does nothing", 0, 0, 7, 1, 0, {}},
        {"loot slot 17 does nothing", 0, 0, 17, 1, 0, {}},
        {"loot slot 0 does nothing", 0, 0, 0, 1, 0, {}},
        {"stash tab 2 slot 6", 3, 2, 6, 1, 1, {"REQ_CLICK_SLOT FLAGS=1 LOC=219"}},
        {"stash tab 0 slot 16", 3, 0, 16, 1, 0, {"REQ_CLICK_SLOT FLAGS=0 LOC=197"}},
        {"stash slot 17 does nothing", 3, 0, 17, 1, 0, {}},
        {"relic slot 16", 5, -1, 16, 1, 0, {"REQ_CLICK_SLOT FLAGS=0 LOC=27"}},
        {"a leader stash does nothing", 4, 0, 1, 1, 0, {}},
        {"a right click passes no keys", 0, 0, 2, 0, 3, kItemMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotRig rig;
        rig.game->m_items.container.type = c.type;
        rig.game->m_items.container.shownTab = c.tab;
        rig.game->m_items.container.places[1] = {kPotion, 2, 1};
        rig.game->OnContainerSlotClick(c.slot, c.left, 0, 0, c.keys);
        EXPECT_EQ(rig.Results(), c.calls);
    }
}

// The table's rule word for power 7 allows only oneself, 8 needs a target, 9 does not, and 10 has
// kind 3 and sends nothing here. Refusals print a line: "No stance" in 0xFFFF00FF, the target
// refusals in 0xFF00FF00.
TEST(ItemSlots, PowerRules)
{
    const std::string own = std::to_string(SlotRig::kOwnId);
    struct Case {
        const char* what;
        uint32_t power;
        uint32_t stance;
        int32_t cursorMode;
        uint32_t target;
        uint32_t kind;
        Lines calls;
        uint32_t colour;
    };
    const Case cases[] = {
        {"an item held", 7, 1, 1, 0, 0, {}, 0},
        {"no stance", 7, 0, 0, 0, 0, {"line: No stance"}, 0xFFFF00FFu},
        {"unknown", 99, 1, 0, 0, 0, {}, 0},
        {"on oneself", 7, 1, 0, 0, 0,
         {"ACTIVATE_POWER FIRST=0 POWER=7 SECOND=0 TARGET=" + own + " X=0 Y=0 Z=0", "ClearActionFlags"}, 0},
        {"needs a target, none", 8, 1, 0, 0, 0, {"line: No target"}, 0xFF00FF00u},
        {"needs a target, an object", 8, 1, 0, kObject, CZPH_RegistryEntry::kGameObject, {"line: Not an object"},
         0xFF00FF00u},
        {"no target needed, none", 9, 1, 0, 0, 0,
         {"ACTIVATE_POWER FIRST=0 POWER=9 SECOND=0 TARGET=" + own + " X=0 Y=0 Z=0", "ClearActionFlags"}, 0},
        {"a character out of view", 8, 1, 0, kCharacter, CZPH_RegistryEntry::kPlayerCharacter, {"line: Not in view"},
         0xFF00FF00u},
        {"kind 3", 10, 1, 0, kCharacter, CZPH_RegistryEntry::kPlayerCharacter, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotRig rig;
        // Stance 0 stands for no stance, which refuses every power.
        rig.Stance(c.stance, 0, 0, 0);
        rig.game->m_control.cursorMode = c.cursorMode;
        // Id 0 means no target is set up, so the rig's default selection stays.
        if (c.target)
            rig.Target(c.target, c.kind);
        rig.game->UsePower(c.power);
        // The colours are copied before the results are read.
        const std::vector<uint32_t> colours = rig.ports.messageColours;
        EXPECT_EQ(rig.Results(), c.calls);
        if (c.colour) {
            EXPECT_EQ(colours, std::vector<uint32_t>{c.colour});
        }
    }
}

// A power on a character in view goes out with the character as its target only within its kind's range
// (the drawn weapon's for kind 1, 3000 units for kind 2); beyond it text 1059 in green.
TEST(ItemSlots, PowersOnACharacterInViewNeedItWithinRange)
{
    const std::string target = std::to_string(kCharacter);
    struct Case {
        const char* what;
        uint32_t power;
        float distance;
        Lines calls;
    };
    const Case cases[] = {
        {"weapon range 90, 89 units", 8, 89.0f,
         {"ACTIVATE_POWER FIRST=0 POWER=8 SECOND=0 TARGET=" + target + " X=0 Y=0 Z=0", "ClearActionFlags"}},
        {"weapon range 90, 91 units", 8, 91.0f, {"line: Too far"}},
        {"kind 2, 2999 units", 9, 2999.0f,
         {"ACTIVATE_POWER FIRST=0 POWER=9 SECOND=0 TARGET=" + target + " X=0 Y=0 Z=0", "ClearActionFlags"}},
        {"kind 2, 3001 units", 9, 3001.0f, {"line: Too far"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotRig rig;
        MadeUpWorld world;
        // Registers the character with an engine handle in the made-up world, so it can be tested
        // for view and range.
        CZPH_ObjectRegistry registry{world};
        rig.game->SetScreenView(CMVL_Game::ScreenView{});     // identity: the clip box is the view
        rig.game->m_data.m_own.data.weaponRange = 90;
        // A translation with z 0.5 puts the character inside the identity view's clip box at x 0.
        Matrix4 at(true);
        at.m[3][2] = 0.5f;
        rig.game->m_data.CreateCharacter(kCharacter)->engineHandle = registry.CreatePC(kCharacter, 1, at);
        rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = kCharacter;
        // Own x equals the distance to the character. For example, 89 is under the weapon range of
        // 90 and sends, while 91 is refused.
        rig.game->m_data.m_own.record.x = c.distance;
        rig.game->UsePower(c.power);
        const std::vector<uint32_t> colours = rig.ports.messageColours;
        EXPECT_EQ(rig.Results(), c.calls);
        // A single recorded line is the "Too far" refusal, which must be green.
        if (c.calls.size() == 1) {
            EXPECT_EQ(colours, std::vector<uint32_t>{0xFF00FF00u});
        }
    }
}

// The range a power target must lie in: the drawn weapon's (as the stance message gave it) for kind 1, 3000
// units for kind 2; the other kinds are not checked.
TEST(ItemSlots, PowerRangesByTargetKind)
{
    SlotRig rig;
    // The weapon range is set directly, without a stance message.
    rig.game->m_data.m_own.data.weaponRange = 90;
    const struct {
        const char* what;
        uint32_t power;
        bool checked;
        float range;
    } cases[] = {
        {"on oneself", 7, false, 0.0f}, {"weapon range", 8, true, 90.0f}, {"far", 9, true, 3000.0f},
        {"kind 3", 10, false, 0.0f},    {"unknown", 99, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset to -1 to show that an unchecked kind leaves the range untouched.
        float range = -1.0f;
        EXPECT_EQ(rig.game->GetPowerRange(c.power, range), c.checked);
        EXPECT_EQ(range, c.checked ? c.range : -1.0f);
    }
}

TEST(ItemSlots, SkillsByNumber)
{
    SlotRig rig;
    // The comma operator runs the skill first, then reads what it recorded.
    EXPECT_EQ((rig.game->UseSkill(1), rig.Results()), Lines{"SKILL_CRAFT_MEDICINE"});
    // The table gives skill 6 the target flag 1, so it is refused while nothing is selected.
    EXPECT_EQ((rig.game->UseSkill(6), rig.Results()), Lines{"line: No target"}) << "stealing needs a target";
    EXPECT_EQ((rig.game->UseSkill(14), rig.Results()), Lines{}) << "skill 14 does nothing";
    EXPECT_EQ((rig.game->UseSkill(99), rig.Results()), Lines{}) << "not in the table";
    rig.Target(kCharacter, CZPH_RegistryEntry::kPlayerCharacter);
    EXPECT_EQ((rig.game->UseSkill(6), rig.Results()), Lines{"SKILL_STEALING TARGET_ID=" + std::to_string(kCharacter)});
}

// Skills 1-13 each send their request; those whose first value asks for a target take the selected one.
TEST(ItemSlots, EachSkillSendsItsRequest)
{
    const std::string target = std::to_string(kCharacter);
    struct Case {
        uint32_t skill;
        bool needsTarget;
        std::string sent;
    };
    const Case cases[] = {
        {1, false, "SKILL_CRAFT_MEDICINE"},   {2, false, "SKILL_CRAFT_WEAPON"},
        {3, false, "SKILL_DETECT_HIDDEN"},    {4, false, "EVALUATE_OPPONENT ID=" + target},
        {5, false, "SKILL_IDENTIFY"},         {6, true, "SKILL_STEALING TARGET_ID=" + target},
        {7, true, "SKILL_RESUSCITATE TARGET_ID=" + target},
        {8, false, "SKILL_STEALTH"},          {9, false, "SKILL_SPRINT"},
        {10, false, "SKILL_CRAFT_JEWELRY"},   {11, false, "SKILL_CRAFT_WEARABLE"},
        {12, true, "SKILL_TAUNT TARGET_ID=" + target}, {13, true, "SKILL_GUARD CHAR=" + target},
    };
    // A second table gives every skill 1 to 13 a target flag from its case, and icon 60 plus the
    // skill number.
    SlotRig rig;
    datagen::ItemTableFile file;
    file.languages = {0};
    for (const Case& c : cases)
        file.entries.push_back({c.skill, 3, c.needsTarget ? 1u : 0u, 60 + c.skill, 0, {{u"Skill", u""}}, {}});
    rig.folder.Write("skills.bin", datagen::ItemTableFileBytes(file));
    rig.game->m_tables.LoadMap("skills.bin", 0);
    rig.Target(kCharacter, CZPH_RegistryEntry::kPlayerCharacter);
    uint32_t& selected = rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        // Each skill is used twice: with no selection and then with the character selected. Only
        // the second use must always send.
        selected = 0;
        rig.game->UseSkill(c.skill);
        const Lines alone = rig.Results();
        selected = kCharacter;
        rig.game->UseSkill(c.skill);
        EXPECT_EQ(rig.Results(), Lines{c.sent});
        if (c.needsTarget) {
            EXPECT_EQ(alone, Lines{"line: No target"});
        } else if (c.skill != 4) {
            EXPECT_EQ(alone, Lines{c.sent});
        }
    }
}

// Capacity counts the units written, and each "\\n" counts as two. "Sword\\n" is 7 units, so
// capacity 7 fits just the name line, 6 cuts inside the break, and 3 cuts the name. Flags 1 leave
// out the description. Detailed 0 shows "Unidentified" and the extra text. An extra text of 300
// units is cut to 256.
TEST(ItemSlots, TooltipPiecesCutByCapacity)
{
    SlotRig rig;
    const std::u16string long300(300, u'x');
    struct Case {
        const char* what;
        uint32_t id;
        uint32_t flags;
        int32_t detailed;
        std::u16string extra;
        int32_t capacity;
        std::string text;
    };
    const Case cases[] = {
        {"detailed", kSword, 0, 1, u"", 1024, "Sword\\nWorth 120-7\\nWeight 9\\nSharp blade\\n"},
        {"detailed without the description", kSword, 1, 1, u"", 1024, "Sword\\nWorth 120-7\\nWeight 9\\n"},
        {"short", kSword, 0, 0, u"Sold", 1024, "Sword\\nUnidentified\\nSold\\n"},
        {"the name alone fills it", kSword, 0, 1, u"", 7, "Sword\\n"},
        {"the name cut", kSword, 0, 1, u"", 3, "Swo"},
        {"the line break cut", kSword, 0, 1, u"", 6, "Sword\\"},
        {"an extra text of 300", kPotion, 1, 1, long300, 1024, "Potion\\n" + std::string(256, 'x') + "\\n"},
        {"no capacity", kSword, 0, 1, u"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Tooltip(rig, c.id, c.flags, c.detailed, c.extra, c.capacity), c.text);
    }
    // The recorded tooltip joins the object 311, the colour and the detailed text without a
    // description.
    rig.game->ShowSlotTooltip(kSword, 0, 1, 311, 1, nullptr, 0);
    EXPECT_EQ(rig.ports.slotTooltips, std::vector<std::string>{"311:FFFF0000:Sword\\nWorth 120-7\\nWeight 9\\n"});
}
