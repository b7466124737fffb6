// The action bar, the chain-power grid and the cooldown fades on the datagen game project: COOLDOWN messages
// through the dispatcher, the grid's clicks through the UI controller, the clock driven.
#include "ActionBarRig.h"

#include "tools/peer/PeerOwnMovement.h"

#include <gtest/gtest.h>

namespace {

using U = CMVL_UIEvent;

// The COOLDOWN message ids for powers, skills and chains; the rig sends each an 8-byte body: the
// 16-bit id, two zero bytes, then the seconds as a 32-bit little-endian value.
constexpr uint16_t kPowerCooldown = 0x5032, kSkillCooldown = 0x5033, kChainCooldown = 0x5034;
using namespace barsample;

// The shown bar page holds the power, skill, chain 3 and potions, then a weapon, an unknown power
// and a page-1 power. Stance 1 is set because powers are used only in a stance. The clock starts
// at 0x1000, which is why decoded requests carry TICK=4096 and TIME=4096.
struct ActionBarTest : testing::Test {
    ActionBarTest() {
        rig.Ui().ShowHotbar(1, 0, 0);
        MVL_HotbarSlot* bar = rig.game->m_data.m_own.hotbar;
        FillFirstSlots(bar);
        // The item table has no entry for this weapon id, so its slot shows no icon; used, it
        // still sends WEAPON=1114121.
        bar[4] = {0x110009, 1, kWeaponFlag};
        bar[5] = {55, 0, kPowerFlag};                  // not in the item table
        // Slot 10 is the first slot of page 1, drawn into object 24 only once that page is shown.
        bar[10] = {kPower, 0, kPowerFlag};             // page 1
        rig.OwnStance(1);
    }
    plat::DrivenClock clock{0x1000};
    BarRig rig{{{2104, u"Cell full"}}, kItems};
};

// Icons are 1-based group numbers, and a chain's head icon is 100 plus its chain number, so chain
// 3 reads 103.
TEST_F(ActionBarTest, ShownPageSlotsShowTheirIconsAndCounts) {
    rig.game->RefreshActionBar();
    EXPECT_EQ(rig.Icon(24), int32_t(kPowerIcon));
    EXPECT_EQ(rig.Icon(25), int32_t(kSkillIcon));
    EXPECT_EQ(rig.Icon(26), 103);                  // chain number 3
    EXPECT_EQ(rig.Icon(27), int32_t(kItemIcon));
    EXPECT_EQ(rig.Icon(28), 0);                    // a weapon the table does not know
    EXPECT_EQ(rig.Icon(29), 0);
    EXPECT_EQ(rig.Icon(30), 0);                    // empty

    // Object 9 turns to the second page; of its slots only bar[10] is filled, so object 24 shows
    // the power and object 25 is blank.
    rig.Event(9, U::kEvClick);                      // page 2 of the bar
    EXPECT_EQ(rig.Ui().State().hotbarPage, 1);
    EXPECT_EQ(rig.Icon(24), int32_t(kPowerIcon));
    EXPECT_EQ(rig.Icon(25), 0);
}

// Hidden, the bar leaves its slots without icons, so Icon reads 0, not -1.
TEST_F(ActionBarTest, HiddenBarIsNotDrawn) {
    rig.Ui().ShowHotbar(0, 0, 0);
    rig.game->RefreshActionBar();
    EXPECT_EQ(rig.Icon(24), 0);
}

// The chain request is the only one that carries the selected target (0x3000 = 12288). The others
// send the own character, and LOC is 28 plus the slot (slot 3 gives 31, slot 6 gives 34). Slot 10
// is off the shown page, and -1 is out of range; both send nothing.
TEST_F(ActionBarTest, UsingSlotsSendsTheirRequests) {
    rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0x3000;
    struct Case { int32_t slot; std::vector<std::string> sent; };
    const Case cases[] = {
        {0, {"ACTIVATE_POWER FIRST=0 POWER=7 SECOND=0 TARGET=268435489 TICK=4096 X=0 Y=0 Z=0"}},
        {1, {"SKILL_SPRINT"}},
        {2, {"REQ_ACTIVATE_CHAIN_POWER ID=2 TARGET=12288"}},
        {3, {"REQ_ACTIVATE_ITEM ITEM=131077 LOC=31 TARGET=268435489"}},
        {4, {"WEAPON LOC=32 OWN=268435489 TIME=4096 WEAPON=1114121"}},
        {5, {}},                                    // a power the table does not know
        {6, {"WEAPON LOC=34 OWN=268435489 TIME=4096 WEAPON=1245185"}},   // empty: bare hands
        {10, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        rig.game->UseActionSlot(c.slot);
        EXPECT_EQ(rig.Sent(), c.sent);
    }
    // With no target selected, the chain request falls back to the own character's id.
    rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
    rig.game->UseActionSlot(2);
    EXPECT_EQ(rig.Sent(), (std::vector<std::string>{"REQ_ACTIVATE_CHAIN_POWER ID=2 TARGET=268435489"}));
}

// The alpha is 0.25 plus a quarter of the elapsed fraction, and jumps to 1.0 at the end. For
// example, 3000 of 10000 ticks gives 0.25 + 0.075 = 0.325, and 9999 ticks give 0.499975. Unsigned
// subtraction keeps the wrap cases equal to the plain ones.
TEST(CooldownAlpha, ByElapsedTimeAcrossTheWrap) {
    struct Case { const char* what; uint32_t start, end, now; float alpha; };
    const Case cases[] = {
        {"at the start", 1000, 11000, 1000, 0.25f},
        {"30 %", 1000, 11000, 4000, 0.325f},
        {"just before the end", 1000, 11000, 10999, 0.499975f},
        {"at the end", 1000, 11000, 11000, 1.0f},
        {"long past", 1000, 11000, 900000, 1.0f},
        {"30 % across the wrap", 0xFFFFF000u, 0xFFFFF000u + 10000u, 0xFFFFF000u + 3000u, 0.325f},
        {"past the end across the wrap", 0xFFFFF000u, 0xFFFFF000u + 10000u, 0xFFFFF000u + 10001u, 1.0f},
        {"no span", 5000, 5000, 5000, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The braces fill the end tick before the start tick.
        MVL_Cooldown record{1, c.end, c.start, MVL_Cooldown::kPower, 0};
        EXPECT_NEAR(CMVL_Game::GetCooldownAlpha(record, c.now), c.alpha, 1e-5f);
    }
}

// Ten seconds span 10000 ticks. At 3000 the alpha is 0.325 × 255 = 82.9, truncated to 82, and at
// 9999 it is 127. The record is released only when the full span has passed.
TEST_F(ActionBarTest, CooldownFadesTheSlotUntilItsEnd) {
    rig.game->RefreshActionBar();
    rig.Cooldown(kPowerCooldown, kPower, 10);
    ASSERT_EQ(rig.game->m_cooldowns.Count(), 1);
    clock.Advance(3000);
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.Alpha(24), 82u);                 // 0.325
    EXPECT_EQ(rig.Alpha(25), 255u);                // a skill of another id
    EXPECT_EQ(rig.game->m_cooldowns.Count(), 1);
    clock.Advance(6999);
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.Alpha(24), 127u);                // never between 0.5 and 1.0
    clock.Advance(1);
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.Alpha(24), 255u);
    EXPECT_EQ(rig.game->m_cooldowns.Count(), 0);
}

// The skill's alpha is 0.25 × 255 = 63.75, read as 63. A zero-second message ends a running
// cooldown but keeps its record until the next update.
TEST_F(ActionBarTest, ZeroSecondsMarkTheCooldownFinished) {
    rig.Cooldown(kSkillCooldown, kSkill, 60);
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.Alpha(25), 63u);                 // 0.25
    rig.Cooldown(kSkillCooldown, kSkill, 0);
    EXPECT_EQ(rig.game->m_cooldowns.Count(), 1);
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.Alpha(25), 255u);
    EXPECT_EQ(rig.game->m_cooldowns.Count(), 0);
    // A zero-second message with nothing running creates no record.
    rig.Cooldown(kSkillCooldown, kSkill, 0);       // nothing running: nothing made
    EXPECT_EQ(rig.game->m_cooldowns.Count(), 0);
}

// The start is 4096 ticks below 2^32, so after 3000 ticks the cooldown has not yet wrapped. The
// next 7000 ticks take it past 2^32 and exactly to its end.
TEST_F(ActionBarTest, CooldownAcrossTheTickWrapEndsOnTime) {
    clock.Set(0xFFFFF000u);
    rig.Cooldown(kPowerCooldown, kPower, 10);
    clock.Advance(3000);
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.Alpha(24), 82u);
    clock.Advance(7000);                           // past 2^32
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.Alpha(24), 255u);
    EXPECT_EQ(rig.game->m_cooldowns.Count(), 0);
}

// Cooldown id 200 is on no slot, so its record outlives its end. Chain cooldown 3 matches chain 3
// in slot 2.
TEST_F(ActionBarTest, UnshownCooldownStaysUntilASlotShowsIt) {
    rig.Cooldown(kPowerCooldown, 200, 1);          // on no slot
    rig.Cooldown(kChainCooldown, 3, 1);
    rig.Cooldown(kPowerCooldown, kPower, 1);
    clock.Advance(5000);
    rig.game->UpdateCooldowns();
    // The chain and the power on the bar are released; the walk goes on past each release.
    EXPECT_EQ(rig.game->m_cooldowns.Count(), 1);
    EXPECT_EQ(rig.Alpha(26), 255u);
    // Once a slot holds power 200, the next update shows the expired record and releases it.
    rig.game->m_data.m_own.hotbar[5] = {200, 0, kPowerFlag};
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.game->m_cooldowns.Count(), 0);
}

// A span of 0xFFFFFFFF seconds is clamped to 0x7FFFFFFF ticks, starting now, so the end stays
// after the start in wrapped tick order.
TEST_F(ActionBarTest, CooldownHeldToTheLongestOrderedSpan) {
    rig.Cooldown(kPowerCooldown, kPower, 0xFFFFFFFFu);
    const MVL_Cooldown* record = rig.game->m_cooldowns.Find(kPower, MVL_Cooldown::kPower);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->endTick - record->startTick, 0x7FFFFFFFu);
    EXPECT_EQ(record->startTick, clock.Now());
}

// Only the 8-byte body builds a record; 0, 7 and 9 bytes leave none.
TEST_F(ActionBarTest, MalformedCooldownsAreRefused) {
    for (size_t size : {0u, 7u, 9u}) {
        SCOPED_TRACE(size);
        rig.Receive(kPowerCooldown, std::vector<uint8_t>(size, 1));
        EXPECT_EQ(rig.game->m_cooldowns.Count(), 0);
    }
}

// In these tests a count of 3 acts as three unlocked cells per chain. Chain 1 holds the power and
// unknown power 88, chain 2 holds power 90, and chain 3 is empty. Row r's head is object 957 +
// 13r, with its cells at head + 2, + 4, and so on.
struct ChainGridTest : ActionBarTest {
    ChainGridTest() {
        MVL_ChainPowerTable& chains = rig.game->m_data.m_own.data.chainPowers;
        chains.count = 3;
        chains.ids[0][0] = kPower;
        chains.ids[0][1] = 88;
        chains.rowIds[0] = 2;
        chains.ids[1][0] = 90;
        chains.rowIds[1] = 1;
        rig.Ui().ShowChainPowerWindow(1, 0);
    }
    MVL_ChainPowerTable& Chains() { return rig.game->m_data.m_own.data.chainPowers; }
};

// Locked cells show icon 100, so cell 4 (965) and cell 5 (967) read 100 while cell 3 (963) is
// blank.
TEST_F(ChainGridTest, GridShowsHeadsPowersAndLockedCells) {
    rig.game->RefreshChainPowerBar();
    EXPECT_EQ(rig.Icon(957), 101);
    EXPECT_EQ(rig.Icon(959), int32_t(kPowerIcon));
    EXPECT_EQ(rig.Icon(961), 0);                   // a power the table does not know
    EXPECT_EQ(rig.Icon(963), 0);                   // unlocked, empty
    EXPECT_EQ(rig.Icon(965), 100);                 // locked
    EXPECT_EQ(rig.Icon(967), 100);
    EXPECT_EQ(rig.Icon(970), 102);
    EXPECT_EQ(rig.Icon(983), 103);
}

// The buttons move the first row by three: 954 moves down, clamped at 7 (ten chains, three rows
// shown), and 953 moves up, clamped at 0. From row 7 the third row is chain 10, whose icon is 110.
TEST_F(ChainGridTest, ScrollingHoldsTheFirstRowWithinTheChains) {
    struct Case { int32_t from; uint32_t button; int32_t to; };
    const Case cases[] = {{6, 954, 7}, {0, 954, 3}, {7, 954, 7}, {2, 953, 0}, {4, 953, 1}, {7, 953, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Chains().firstShown = c.from;
        rig.Event(c.button, U::kEvClick);
        EXPECT_EQ(Chains().firstShown, c.to);
    }
    Chains().firstShown = 7;
    rig.game->RefreshChainPowerBar();
    EXPECT_EQ(rig.Icon(983), 110);                 // chain 10
}

// A left click on a head picks up the chain number with cursor mode 4; a second click drops it. A
// right click sends the chain index, one less than its number.
TEST_F(ChainGridTest, HeadPickedAndDroppedOrUsed) {
    rig.Event(957, U::kEvClick);
    EXPECT_EQ(rig.game->m_control.cursorMode, 4);
    EXPECT_EQ(rig.game->m_mouseSlot.item, 1u);
    EXPECT_EQ(rig.game->m_items.heldIcon, 101);
    rig.Take();
    rig.Event(957, U::kEvClick);
    EXPECT_EQ(rig.Take(), (std::vector<std::string>{"ResetCursorMode"}));

    rig.Event(957, U::kEvRightClick);
    EXPECT_EQ(rig.Sent(), (std::vector<std::string>{"REQ_ACTIVATE_CHAIN_POWER ID=0 TARGET=268435489"}));
    rig.Event(983, U::kEvRightClick);              // chain 3 has no powers
    rig.Event(983, U::kEvClick);
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{});
}

// Keys value 2 leaves the head unpicked. A cursor mode already at 1 is kept, and with it right
// clicks on rows 0 and 4 send nothing.
TEST_F(ChainGridTest, HeadNotPickedWithAltOrAServerItemHeld) {
    rig.game->OnChainPowerSlot(1, 1, 2);
    EXPECT_EQ(rig.game->m_control.cursorMode, 0);
    rig.game->m_control.cursorMode = 1;
    rig.game->OnChainPowerSlot(1, 1, 0);
    EXPECT_EQ(rig.game->m_control.cursorMode, 1);
    for (int32_t row : {0, 4}) rig.game->OnChainPowerSlot(row, 0, 0);
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{});
}

// The SLOT field is the chain index × 65536 plus the 0-based cell, so cell 3 of chain 1 is 2. Cell
// 5 lies past the three unlocked cells and is refused with text 2104, but the hand is still
// emptied. A held item is refused and stays in the hand.
TEST_F(ChainGridTest, CellsTakeHeldPowersWithinTheirChain) {
    struct Case { const char* what; uint32_t cell; uint32_t held; int32_t mode; std::vector<std::string> sent;
                  std::vector<std::string> lines; bool emptied; };
    const Case cases[] = {
        {"empty hand clears the cell", 961, 0, 0, {"REQ_CHAIN_POWER_SLOT POWER=0 SLOT=1"}, {}, true},
        {"a power into cell 3", 963, 88, 3, {"REQ_CHAIN_POWER_SLOT POWER=88 SLOT=2"}, {}, true},
        {"cell 5 of 3 unlocked and 2 powers", 967, 88, 3, {}, {"Cell full"}, true},
        {"an item held", 959, 0x20005, 2, {}, {"Cell full"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.game->m_mouseSlot = {c.held, 0, 0};
        rig.game->m_control.cursorMode = c.mode;
        rig.Take();
        rig.Event(c.cell, U::kEvClick);
        EXPECT_EQ(rig.Sent(), c.sent);
        EXPECT_EQ(rig.ports.messageLines, c.lines);
        EXPECT_EQ(rig.game->m_mouseSlot.item == 0, c.emptied);
    }
    // With the first row at 1, object 972 is cell 1 of chain 3: 2 × 65536 = 131072.
    Chains().firstShown = 1;
    rig.game->m_mouseSlot = {};
    rig.Event(972, U::kEvClick);
    EXPECT_EQ(rig.Sent(), (std::vector<std::string>{"REQ_CHAIN_POWER_SLOT POWER=0 SLOT=131072"}));
    // Cell numbers 0 and 6 send nothing.
    for (int32_t cell : {0, 6}) rig.game->OnChainPowerGridClick(1, cell, 1);
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{});
}

// The server's chain list shortens the first chain from two powers to one: a right click on the cell it
// emptied uses nothing, the cell before it still its power. The list opens the window itself, as the running
// client's ports have it.
TEST_F(ActionBarTest, ACellEmptiedByAShorterChainListUsesNoPower) {
    // The chain list goes through the UI here so that it opens the chain window; at the end the
    // rig's recording ports are attached again.
    rig.game->AttachPorts(&rig.Ui());
    const auto chainList = [this](std::vector<uint32_t> firstChain) {
        peer::MessageValues list;
        list.values = {{"COUNT", 3}};
        for (size_t i = 0; i < firstChain.size(); ++i) list.values["ID[" + std::to_string(i) + "]"] = firstChain[i];
        rig.Receive(0xD024, peer::EncodeOwnMovementMessage("CHAINPOW_LIST", list));
    };
    const std::string bolt = "ACTIVATE_POWER FIRST=0 POWER=7 SECOND=0 TARGET=268435489 TICK=4096 X=0 Y=0 Z=0";
    const std::string ward = "ACTIVATE_POWER FIRST=0 POWER=21 SECOND=0 TARGET=268435489 TICK=4096 X=0 Y=0 Z=0";
    chainList({kPower, kWard});
    ASSERT_NE(rig.Ui().State().windows[kWinChainPower947], 0);
    rig.Event(961, U::kEvRightClick);
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{ward});

    chainList({kPower});
    rig.Event(961, U::kEvRightClick);
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{}) << "the cell holds no power any more";
    rig.Event(959, U::kEvRightClick);
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{bolt});
    rig.game->AttachPorts(&rig.ports);
}

// Chain cooldown ids are chain numbers, so id 2 fades chain 2's head (970), and power 90 fades its
// first cell (972). Once the window is hidden, expired records stay because no slot shows them.
TEST_F(ChainGridTest, CooldownsFadeHeadsAndCells) {
    rig.game->RefreshChainPowerBar();
    rig.Cooldown(kChainCooldown, 2, 10);
    rig.Cooldown(kPowerCooldown, 90, 10);
    clock.Advance(3000);
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.Alpha(970), 82u);
    EXPECT_EQ(rig.Alpha(972), 82u);
    EXPECT_EQ(rig.Alpha(957), 255u);
    rig.Ui().ShowChainPowerWindow(0, 0);
    clock.Advance(10000);
    rig.game->UpdateCooldowns();
    EXPECT_EQ(rig.game->m_cooldowns.Count(), 2);  // over, but no slot shows them
}

} // namespace
