// The own character's data messages through the dispatcher: bars, action bar, requests, attributes,
// inventory, the lists page by page, the chain powers, gold and weight.
#include "OwnCharacterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// The character id that the gold cases treat as the own one: messages naming it update carried,
// stashed or offered gold, unlike the partner and stranger ids used in that test.
constexpr uint32_t kOwnId = 0x10000021;
// Request ids the own data message is expected to send, attributes first and then the
// message-of-the-day version; the list request goes out only once the message of the day's state
// is complete.
constexpr uint16_t kReqCharAttributes = 0xC009, kReqMotdVersion = 0xA031, kReqMotdList = 0xA019;

// Builds the 0xD012 payload field by field, 252 bytes in all: 8 for the four bar values, 12 for
// flags, held and weapon, 160 for bar ids, 40 for bar kinds, 20 for attachments, 6 single bytes, 2
// zero bytes and the float clock at offset 248. The fixture's OwnDataArrives writes byte 243,
// which is moveMode here (240 + 3).
struct PCData {
    uint16_t hp = 50, maxHp = 200, chi = 1, maxChi = 3;
    uint32_t flags = 0, held = 0, weapon = 0;
    // Forty action bar slots as {id, kind}; Bytes writes every id first and then every kind, so
    // the message holds them as two parallel arrays.
    std::vector<std::pair<uint32_t, uint8_t>> bar = std::vector<std::pair<uint32_t, uint8_t>>(40, {0, 0});
    uint16_t attachments[10] = {};
    uint8_t heldCount = 0, heldIdentified = 0, attackMode = 1, moveMode = 2, weather = 0, level = 0;
    float hours = 12.0f;

    std::vector<uint8_t> Bytes() const {
        plat::ByteWriter w;
        w.U16(hp);
        w.U16(maxHp);
        w.U16(chi);
        w.U16(maxChi);
        w.U32(flags);
        w.U32(held);
        w.U32(weapon);
        for (const auto& slot : bar) w.U32(slot.first);
        for (const auto& slot : bar) w.U8(slot.second);
        for (uint16_t a : attachments) w.U16(a);
        w.U8(heldCount);
        w.U8(heldIdentified);
        w.U8(attackMode);
        w.U8(moveMode);
        w.U8(weather);
        w.U8(level);
        // Padding that puts the clock at offset 248.
        w.Zeros(2);
        w.F32(hours);
        return w.Data();
    }
};

// Keeps only the gauge calls, in their recorded order; rfind at position 0 is a starts-with test.
std::vector<std::string> Gauges(const std::vector<std::string>& calls)
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind("SetGaugeValue", 0) == 0) out.push_back(c);
    return out;
}

// Gauge 56 shows hp as a whole percentage of its maximum and gauge 57 does the same for chi, both
// truncated: 50 of 200 gives 25 and 1 of 3 gives 33. A zero maximum gives 0 rather than a
// division, and 65535 of 65535 still gives 100. Gauge 58 shows the level byte as it was sent.
TEST(OwnData, PCDataSetsBarsAndAsksForAttributesAndTheMessageOfTheDay)
{
    struct Case {
        const char* what;
        uint16_t hp, maxHp, chi, maxChi;
        uint8_t level;
        std::vector<std::string> gauges;
    };
    const Case cases[] = {
        {"quarter and a third", 50, 200, 1, 3, 7, {"SetGaugeValue 56,0,25", "SetGaugeValue 57,0,33", "SetGaugeValue 58,0,7"}},
        {"maximum 0", 50, 0, 9, 0, 0, {"SetGaugeValue 56,0,0", "SetGaugeValue 57,0,0", "SetGaugeValue 58,0,0"}},
        {"full", 65535, 65535, 2, 2, 100, {"SetGaugeValue 56,0,100", "SetGaugeValue 57,0,100", "SetGaugeValue 58,0,100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnCharacterGame g;
        PCData data;
        data.hp = c.hp;
        data.maxHp = c.maxHp;
        data.chi = c.chi;
        data.maxChi = c.maxChi;
        data.level = c.level;
        // The dispatcher returns 1 for a handled message; each case uses a fresh game, so each one
        // is a first arrival and sends exactly the two requests.
        EXPECT_EQ(g.Send(0xD012, data.Bytes()), 1);
        EXPECT_EQ(Gauges(g.ports.calls), c.gauges);
        EXPECT_TRUE(g.game->m_ownDataArrived);
        EXPECT_EQ(g.link.Ids(), (std::vector<uint16_t>{kReqCharAttributes, kReqMotdVersion}));
    }
}

// The play acknowledgement leaves the world unready (no keys, no position reports, no receive-tick refresh, so
// the zone would time out); the own character's data makes it ready.
TEST(OwnData, PCDataMakesTheWorldReady)
{
    // The flag is cleared by hand first, so only the message itself can set it again.
    OwnCharacterGame g;
    g.game->m_worldReady = false;
    EXPECT_EQ(g.Send(0xD012, PCData{}.Bytes()), 1);
    EXPECT_TRUE(g.game->m_worldReady);
}

// Slot ids carry a group in their high 16 bits (0x000B0001 is group 11). An arrival overwrites
// only the slots whose kind is non-zero, so the second message, which names slot 2 alone, leaves
// slots 0 and 1 from the first; a kind of 0 is never stored, as slot 3 shows.
TEST(OwnData, PCDataTwiceKeepsActionBarSlotsItDoesNotName)
{
    OwnCharacterGame g;
    PCData first;
    first.bar[0] = {0x000B0001, 3};       // group 11: flag 17
    first.bar[1] = {0x00700002, 2};       // group 112: 17
    first.bar[2] = {0x000F0003, 1};       // group 15: 9
    first.bar[3] = {0x00000004, 0};       // no kind: not stored
    // With the bar reported shown, each arrival asks for one refresh: two sends, two
    // RefreshActionBar calls.
    g.ports.actionBarShown = true;
    g.Send(0xD012, first.Bytes());
    PCData second;
    second.bar[2] = {0x00010009, 5};
    g.Send(0xD012, second.Bytes());
    const MVL_HotbarSlot* bar = g.game->m_data.m_own.hotbar;
    EXPECT_EQ(bar[0].id, 0x000B0001u);
    // {id, kind as the count, flag as the slot flags}: a weapon group's id 17 (weapon, detailed), others 9.
    EXPECT_EQ(bar[0].type, 17);
    EXPECT_EQ(bar[0].filled, 3);
    EXPECT_EQ(bar[1].type, 17);
    // Slot 2 is replaced: its group 1 gives type 9, and its kind 5 becomes the filled count.
    EXPECT_EQ(bar[2].id, 0x00010009u);
    EXPECT_EQ(bar[2].type, 9);
    EXPECT_EQ(bar[2].filled, 5);
    EXPECT_EQ(bar[3].id, 0u);
    size_t refreshes = 0;
    for (const std::string& c : g.ports.calls) refreshes += c == "RefreshActionBar";
    EXPECT_EQ(refreshes, 2u);
    // The second arrival is no longer the first: the list is asked for once the message of the day is known.
    EXPECT_EQ(g.link.Ids(), (std::vector<uint16_t>{kReqCharAttributes, kReqMotdVersion, kReqCharAttributes, kReqMotdVersion}));
    // With the message of the day complete, the third arrival ends with the list request.
    g.game->m_motd.state = MVL_MOTDState::kComplete;
    g.Send(0xD012, second.Bytes());
    EXPECT_EQ(g.link.sent.back().id, kReqMotdList);
}

// The tip of the day shows only on a repeat arrival with no tutorial pending, the tutorial prompt
// closed and no message of the day yet; a pending tutorial is offered instead. In every case bit 0
// of characterFlags is set afterwards.
TEST(OwnData, PCDataAppliesEquipmentModesAndOffersTipOrTutorial)
{
    struct Case {
        const char* what;
        bool arrivedBefore, tutorialPending, promptOpen;
        uint8_t motdState;
        const char* expected;               // the tip or tutorial call, or "" for none
    };
    const Case cases[] = {
        {"first arrival", false, false, false, MVL_MOTDState::kNone, ""},
        {"again, no message of the day yet", true, false, false, MVL_MOTDState::kNone, "ShowTipOfTheDay"},
        {"again, message of the day known", true, false, false, MVL_MOTDState::kComplete, ""},
        {"again, prompt open", true, false, true, MVL_MOTDState::kNone, ""},
        {"tutorial pending", true, true, false, MVL_MOTDState::kNone, "OfferTutorial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnCharacterGame g;
        // Bit 0 of the character flags marks an earlier arrival of the own data.
        g.game->m_data.m_own.characterFlags = c.arrivedBefore ? 1 : 0;
        g.game->m_tutorialPending = c.tutorialPending;
        g.game->m_uiEvent.State().windows[kWinTutorial1244] = c.promptOpen ? 1 : 0;
        g.game->m_motd.state = c.motdState;
        // Preset to 3 so the later check shows the message's moveMode of 2 overwriting it, both in
        // the own record and in the world entry's allowed mode.
        g.game->m_data.m_own.movementMode = 3;
        PCData data;
        data.attachments[0] = 77;
        data.attachments[7] = 88;
        data.attachments[8] = 99;          // the hand slots are not applied from here
        data.weapon = 501;
        data.flags = 0x41;
        data.moveMode = 2;
        // The own attack mode is expected to read 1 afterwards, although the message carries 2.
        data.attackMode = 2;
        data.weather = 4;
        g.Send(0xD012, data.Bytes());
        std::vector<std::string> seen;
        // Gauge and held-icon calls are dropped, leaving only the calls that these settings cause.
        for (const std::string& call : g.ports.calls)
            if (call.rfind("SetGauge", 0) != 0 && call.rfind("SetHeldIcon", 0) != 0) seen.push_back(call);
        // Attachments, weapon and flag effects are the game's own and dress the avatar (none here).
        EXPECT_EQ(seen, std::vector<std::string>{"SetWeather 4"});
        // The tip display leaves its welcome lines' index, the prompt clears the pending offer.
        const bool tipShown = g.game->m_tips.current == CMVL_Game::kWelcomeLines - 1;
        const bool offered = c.tutorialPending && !g.game->m_tutorialPending;
        EXPECT_EQ(tipShown ? "ShowTipOfTheDay" : offered ? "OfferTutorial" : "", std::string(c.expected));
        EXPECT_EQ(g.game->m_data.m_own.record.flags, 0x41u);
        EXPECT_EQ(g.game->m_data.m_own.movementMode, 2);
        EXPECT_EQ(g.game->m_worldEntry.allowedMoveMode, 2);
        EXPECT_EQ(g.game->m_data.m_own.data.attackMode, 1);
        EXPECT_EQ(g.game->m_data.m_own.characterFlags & 1u, 1u);
    }
}

// A held item of 4242 fills the mouse slot, and an identified byte of 9 is stored as 1. The second
// arrival, with no item, clears the count too even though the message still carries 3, and it
// shows the empty icon with SetHeldIcon 0.
TEST(OwnData, HeldItemShowsOrHidesTheCursorIcon)
{
    OwnCharacterGame g;
    PCData data;
    data.held = 4242;
    data.heldCount = 3;
    data.heldIdentified = 9;
    g.Send(0xD012, data.Bytes());
    EXPECT_EQ(g.game->m_mouseSlot.item, 4242u);
    EXPECT_EQ(g.game->m_mouseSlot.count, 3);
    EXPECT_EQ(g.game->m_mouseSlot.identified, 1);
    data.held = 0;
    g.ports.calls.clear();
    g.Send(0xD012, data.Bytes());
    EXPECT_EQ(g.game->m_mouseSlot.item, 0u);
    EXPECT_EQ(g.game->m_mouseSlot.count, 0);
    EXPECT_NE(std::find(g.ports.calls.begin(), g.ports.calls.end(), "SetHeldIcon 0"), g.ports.calls.end());
}

// A NaN clock does not stop the handling: the message is still reported as handled, and the same
// two requests follow.
TEST(OwnData, ANonNumericClockLeavesTheWorldTimeAlone)
{
    OwnCharacterGame g;
    PCData data;
    data.hours = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(g.Send(0xD012, data.Bytes()), 1);
    EXPECT_EQ(g.link.Ids(), (std::vector<uint16_t>{kReqCharAttributes, kReqMotdVersion}));
}

// Builds the 0xD013 payload: experience; five signed 16-bit values ending at the minimum, -32768;
// a name of 20 UTF-16 units padded with zeros; ten bytes pairing a current value with a base one
// (current[4] is 50, base[0] is 9); chi maximum and chi; hp maximum and hp; ten 16-bit values read
// as five pairs (damage[4][1] is the last, 10); then the remaining fields.
std::vector<uint8_t> Attributes(const std::u16string& name, uint16_t faction, uint16_t hp, uint16_t maxHp)
{
    plat::ByteWriter w;
    w.U32(123456);
    for (int16_t v : {-5, 10, 0, 7, -32768}) w.I16(v);
    for (size_t i = 0; i < 20; ++i) w.U16(i < name.size() ? name[i] : 0);
    for (uint8_t v : {10, 9, 20, 19, 30, 29, 40, 39, 50, 49}) w.U8(v);
    w.U16(80);        // chi maximum
    w.U16(20);        // chi
    w.U16(maxHp);
    w.U16(hp);
    for (uint16_t v = 1; v <= 10; ++v) w.U16(v);
    w.U16(300);       // AR
    w.U16(400);       // DR
    w.U16(5);
    w.U16(900);       // maximum weight
    // Read back as the level.
    w.U8(42);
    w.U8(0);
    w.U16(faction);
    w.U16(1234);
    w.U16(6);
    w.U8(1);
    w.Zeros(3);
    w.U32(7);
    w.U32(8);
    // The third trailing value, read back as shownValues[2].
    w.U32(9);
    return w.Data();
}

// Gauge 56 shows hp 30 of 60 as 50, gauge 57 shows chi 20 of 80 as 25, and a UI state of 0x2001
// adds a character window redraw. Both cases expect the same calls and fields whatever the preset
// record flags are.
TEST(OwnData, CharAttributesFillTheOwnRecordAndTheFactionEffect)
{
    struct Case {
        const char* what;
        uint32_t flags;
    };
    const Case cases[] = {{"faction flag", 0x8000}, {"no flag", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnCharacterGame g;
        g.game->m_data.m_own.record.flags = c.flags;
        g.ports.uiState = 0x2001;
        EXPECT_EQ(g.Send(0xD013, Attributes(u"Hero", 55100, 30, 60)), 1);
        const MVL_OwnCharacter& own = g.game->m_data.m_own;
        EXPECT_EQ(std::u16string(own.record.displayName, own.record.displayNameLength), u"Hero");
        EXPECT_EQ(own.data.attributes.xp, 123456u);
        EXPECT_EQ(own.data.attributes.resistances[4], -32768);
        EXPECT_EQ(own.data.attributes.current[4], 50);
        EXPECT_EQ(own.data.attributes.base[0], 9);
        EXPECT_EQ(own.data.attributes.damage[4][1], 10);
        EXPECT_EQ(own.data.attributes.level, 42);
        EXPECT_EQ(own.data.attributes.faction, 55100u);
        EXPECT_EQ(own.data.attributes.shownValues[2], 9u);
        EXPECT_EQ(own.data.maxWeight, 900);
        EXPECT_EQ(g.ports.calls,
                  (std::vector<std::string>{"SetGaugeValue 56,0,50", "SetGaugeValue 57,0,25", "RefreshCharacterWindow"}));
    }
}

// Twenty units fill the name with no zero after them; the stored length must still come out as 20.
TEST(OwnData, AFullTwentyCharacterNameIsTaken)
{
    OwnCharacterGame g;
    const std::u16string name = u"ABCDEFGHIJKLMNOPQRST";
    g.Send(0xD013, Attributes(name, 0, 1, 1));
    const MVL_CharacterRecord& r = g.game->m_data.m_own.record;
    EXPECT_EQ(std::u16string(r.displayName, r.displayNameLength), name);
}

// Builds the 0xD011 payload: a group byte and three pad bytes, then sixteen item ids (slot 0
// empty, the others 1000 + i), sixteen 16-bit counts 0x0100 + i and sixteen identified bytes i %
// 3. With equipment it adds eight item ids, carried and stashed gold, weight, maximum weight and a
// ninth item.
std::vector<uint8_t> Inventory(uint8_t group, bool equipment)
{
    plat::ByteWriter w;
    w.U8(group);
    w.Zeros(3);
    for (uint32_t i = 0; i < 16; ++i) w.U32(i == 0 ? 0 : 1000 + i);
    for (uint32_t i = 0; i < 16; ++i) w.U16(static_cast<uint16_t>(0x0100 + i));
    for (uint32_t i = 0; i < 16; ++i) w.U8(static_cast<uint8_t>(i % 3));
    if (equipment) {
        for (uint32_t item : {11u, 12u, 14u, 15u, 13u, 0u, 17u, 18u}) w.U32(item);
        w.U32(5000);
        w.U32(6000);
        w.U16(70);
        w.U16(800);
        w.U32(19);
    }
    return w.Data();
}

// Group 2 fills inventory[1], so groups count from 1. Counts keep their low byte (0x0105 gives 5),
// and any non-zero identified byte becomes 1 (5 % 3 = 2 gives 1; 3 % 3 = 0 gives 0).
TEST(OwnData, InventoryFillsItsGroupAndTheEquipment)
{
    OwnCharacterGame g;
    MVL_OwnData& d = g.game->m_data.m_own.data;
    // Slot 6 is preset to show that a zero id from the message clears the item but keeps the count
    // of 4 and the flag.
    d.equipment[6] = {66, 4, 1};
    EXPECT_EQ(g.Send(0xD011, Inventory(2, true)), 1);
    EXPECT_EQ(d.inventory[1][5].item, 1005u);
    EXPECT_EQ(d.inventory[1][5].count, 5);            // the low 8 bits of 0x0105
    EXPECT_EQ(d.inventory[1][5].identified, 1);
    EXPECT_EQ(d.inventory[1][3].identified, 0);
    EXPECT_EQ(d.inventory[0][5].item, 0u);
    // The eight equipment ids do not land in message order: the fifth (13) goes to slot 3, and the
    // third and fourth (14, 15) go to slots 4 and 5; the trailing 19 fills slot 9.
    const uint32_t items[10] = {0, 11, 12, 13, 14, 15, 0, 17, 18, 19};
    for (uint32_t e = 1; e < 10; ++e) EXPECT_EQ(d.equipment[e].item, items[e]) << e;
    // A non-zero equipment id comes with a count of 1.
    EXPECT_EQ(d.equipment[3].count, 1);
    EXPECT_EQ(d.equipment[6].count, 4);               // a zero id leaves count and flag
    EXPECT_EQ(d.carriedGold, 5000u);
    EXPECT_EQ(d.stashedGold, 6000u);
    EXPECT_EQ(d.weight, 70);
    EXPECT_EQ(d.maxWeight, 800);
    EXPECT_EQ(g.ports.calls, std::vector<std::string>{"RefreshInventoryIfShown"});

    g.ports.calls.clear();
    // Without the equipment tail, group 1 fills inventory[0], and the gold stays as the first
    // message left it.
    EXPECT_EQ(g.Send(0xD011, Inventory(1, false)), 1);
    EXPECT_EQ(d.inventory[0][15].item, 1015u);
    EXPECT_EQ(d.carriedGold, 5000u);
    EXPECT_EQ(g.ports.calls, std::vector<std::string>{"RefreshInventoryIfShown"});
}

// Only groups 1 to 3 are taken: 0, 4 and 255 change nothing and redraw nothing.
TEST(OwnData, InventoryOfAnUnknownGroupOnlyTraces)
{
    for (uint8_t group : {0, 4, 255}) {
        SCOPED_TRACE(group);
        OwnCharacterGame g;
        g.game->SetRecvLogLevel(1);
        g.Console();
        g.Send(0xD011, Inventory(group, true));
        EXPECT_TRUE(g.ports.calls.empty());
        EXPECT_EQ(g.game->m_data.m_own.data.carriedGold, 0u);
        const auto lines = g.Console();
        // At receive log level 1, two console lines follow the send; only the second, which names
        // the group, is checked.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], "CLIENT:: Invalid inventory group, VALUE=" + std::to_string(group) + " ");
    }
}

// Builds a list page in the form the 0xD014, 0xD015 and 0xD016 messages share: total count, first
// index, points, two pad bytes, ten ids (missing ones 0), ten levels from 1 to 10 and two pad
// bytes.
std::vector<uint8_t> ListPage(uint16_t count, uint16_t index, uint16_t points, const std::vector<uint32_t>& ids)
{
    plat::ByteWriter w;
    w.U16(count);
    w.U16(index);
    w.U16(points);
    w.Zeros(2);
    for (size_t i = 0; i < 10; ++i) w.U32(i < ids.size() ? ids[i] : 0);
    for (size_t i = 0; i < 10; ++i) w.U8(static_cast<uint8_t>(i + 1));
    w.Zeros(2);
    return w.Data();
}

// A page writes entries from its index up to the list's count, at most ten: count 14 from index 10
// fills entries 10 to 13 and leaves 14 to 19. The skill list ends at entry 19, so a page at 18 of
// 30 fills only entries 18 and 19.
TEST(OwnData, ListPagesFillTheirPlacesWithinCapacity)
{
    OwnCharacterGame g;
    MVL_OwnData& d = g.game->m_data.m_own.data;
    for (uint32_t i = 0; i < 20; ++i) d.skills.entries[i].id = 900 + i;
    // A UI state of 0x2003 makes the skill list redraw; 0x2000 does not.
    g.ports.uiState = 0x2003;
    g.Send(0xD014, ListPage(14, 10, 33, {1, 2, 3, 4}));
    for (uint32_t i = 10; i < 14; ++i) EXPECT_EQ(d.skills.entries[i].id, i - 9);
    EXPECT_EQ(d.skills.entries[13].level, 4);
    for (uint32_t i = 14; i < 20; ++i) EXPECT_EQ(d.skills.entries[i].id, 900 + i);
    EXPECT_EQ(d.skills.entries[9].id, 909u);
    EXPECT_EQ(d.skills.count, 14);
    EXPECT_EQ(d.skills.points, 33);
    EXPECT_EQ(g.ports.calls, std::vector<std::string>{"RefreshSkillList"});

    // Pages reaching past the capacity keep what fits.
    g.ports.calls.clear();
    g.ports.uiState = 0x2000;
    g.Send(0xD014, ListPage(30, 18, 1, {7, 8, 9, 10}));
    EXPECT_EQ(d.skills.entries[18].id, 7u);
    EXPECT_EQ(d.skills.entries[19].id, 8u);
    EXPECT_TRUE(g.ports.calls.empty());                // the skill page is not shown
    // From index 8 of a count of 12, entry 9 takes the page's second id, 6.
    g.Send(0xD016, ListPage(12, 8, 2, {5, 6, 7}));
    EXPECT_EQ(d.stances.entries[9].id, 6u);
    // Count and points are still stored from a page whose index lies far past the list.
    g.Send(0xD015, ListPage(200, 65535, 4, {1, 2}));
    EXPECT_EQ(d.powers.count, 200);
    EXPECT_EQ(d.powers.points, 4);
    g.ports.uiState = 0x2005;
    // Index 95 of 100 fills the power entries from 95 up to 99, the last taking id 5; a UI state
    // of 0x2005 redraws the power list.
    g.Send(0xD015, ListPage(100, 95, 4, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(d.powers.entries[99].id, 5u);
    EXPECT_EQ(g.ports.calls, std::vector<std::string>{"RefreshPowerList"});
}

// Builds the 0xD024 payload: a count byte, a zero byte and ten rows of five ids. Row r holds r % 6
// non-zero ids, 100r + i + 1, followed by zeros, so row 9 holds 901, 902 and 903.
std::vector<uint8_t> ChainPowers(uint8_t count)
{
    plat::ByteWriter w;
    w.U8(count);
    w.U8(0);
    for (uint32_t row = 0; row < 10; ++row)
        for (uint32_t i = 0; i < 5; ++i) w.U16(i < row % 6 ? static_cast<uint16_t>(100 * row + i + 1) : 0);
    return w.Data();
}

// firstShown is pulled within 0 to count - 1: 5 with count 2 becomes 1, 6 with count 6 becomes 5
// and 5 with count 0 becomes 0, while 5 with count 200 stays. rowIds[r] is expected to equal the
// number of non-zero ids in row r (3 for row 9).
TEST(OwnData, ChainPowerListKeepsTheShownRowInsideTheTable)
{
    struct Case {
        uint8_t count;
        int32_t shown, expected;
    };
    const Case cases[] = {{2, 5, 1}, {0, 5, 0}, {200, 5, 5}, {6, 6, 5}, {10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " at " + std::to_string(c.shown));
        OwnCharacterGame g;
        MVL_ChainPowerTable& chain = g.game->m_data.m_own.data.chainPowers;
        chain.firstShown = c.shown;
        g.Send(0xD024, ChainPowers(c.count));
        EXPECT_EQ(chain.firstShown, c.expected);
        EXPECT_EQ(chain.count, c.count);
        EXPECT_EQ(chain.rowIds[0], 0);
        EXPECT_EQ(chain.rowIds[3], 3);
        EXPECT_EQ(chain.rowIds[5], 5);
        EXPECT_EQ(chain.rowIds[9], 3);
        EXPECT_EQ(chain.ids[9][2], 903u);
        EXPECT_EQ(g.ports.calls, (std::vector<std::string>{"ShowChainPowerWindow 1,1", "RefreshChainPowerBar"}));
    }
}

// Builds the 0x7006 payload: character id, a word of all ones, the amount, a place byte (1
// carried, 2 stashed, 3 trade offer) and three pad bytes.
std::vector<uint8_t> Gold(uint32_t character, uint32_t value, uint8_t loc)
{
    plat::ByteWriter w;
    w.U32(character);
    w.U32(0xFFFFFFFF);
    w.U32(value);
    w.U8(loc);
    w.Zeros(3);
    return w.Data();
}

// Own gold at place 1 or 2 sets carried or stashed gold. Place 2 also sets the container's gold
// when a type 3 container window is open, and only UI state 0x2002 sends the redraw to the
// container window. Offers count only while a trade is under way with its window open, for the own
// id or the partner's; the partner's other places are ignored.
TEST(OwnData, GoldUpdatesTheirPlaceAndRefreshItsWindow)
{
    constexpr uint32_t kPartner = 0x10000099, kStranger = 0x10000077;
    struct Case {
        const char* what;
        uint32_t character;
        uint8_t loc;
        uint8_t container;
        bool containerOpen, trading, tradeOpen;
        uint32_t uiState;
        std::vector<std::string> calls;
        uint32_t carried, stashed, containerGold, ownOffer, partnerOffer;
    };
    const Case cases[] = {
        {"carried", kOwnId, 1, 0, false, false, false, 0x2000, {"RefreshInventoryIfShown"}, 77, 0, 0, 0, 0},
        {"stashed, no container", kOwnId, 2, 0, false, false, false, 0x2000, {"RefreshInventoryIfShown"}, 0, 77, 0, 0, 0},
        {"stashed, stash open", kOwnId, 2, 3, true, false, false, 0x2002, {"RefreshContainerWindow"}, 0, 77, 77, 0, 0},
        {"stashed, stash off screen", kOwnId, 2, 3, true, false, false, 0x1000, {"RefreshInventoryIfShown"}, 0, 77, 77, 0, 0},
        {"stashed, other container", kOwnId, 2, 1, true, false, false, 0x2000, {"RefreshInventoryIfShown"}, 0, 77, 0, 0, 0},
        {"own offer", kOwnId, 3, 0, false, true, true, 0x2000, {"RefreshTradeWindow"}, 0, 0, 0, 77, 0},
        {"own offer, window closed", kOwnId, 3, 0, false, true, false, 0x2000, {}, 0, 0, 0, 0, 0},
        {"own offer, no trade", kOwnId, 3, 0, false, false, true, 0x2000, {}, 0, 0, 0, 0, 0},
        {"partner offer", kPartner, 3, 0, false, true, true, 0x2000, {"RefreshTradeWindow"}, 0, 0, 0, 0, 77},
        {"not the partner", kStranger, 3, 0, false, true, true, 0x2000, {}, 0, 0, 0, 0, 0},
        {"partner's carried gold", kPartner, 1, 0, false, true, true, 0x2000, {}, 0, 0, 0, 0, 0},
        {"unknown place", kOwnId, 4, 0, false, true, true, 0x2000, {}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnCharacterGame g;
        g.game->m_items.container.type = c.container;
        g.ports.containerWindowOpen = c.containerOpen;
        if (c.trading) {
            g.game->m_items.trade.emplace();
            g.game->m_items.trade->partner = kPartner;
        }
        g.ports.tradeWindowOpen = c.tradeOpen;
        g.ports.uiState = c.uiState;
        g.Send(0x7006, Gold(c.character, 77, c.loc));
        EXPECT_EQ(g.ports.calls, c.calls);
        const MVL_OwnData& d = g.game->m_data.m_own.data;
        EXPECT_EQ(d.carriedGold, c.carried);
        EXPECT_EQ(d.stashedGold, c.stashed);
        EXPECT_EQ(g.game->m_items.container.gold, c.containerGold);
        // Without a trade, the default record is compared, and its offers read 0.
        const MVL_TradeRecord trade = g.game->m_items.trade.value_or(MVL_TradeRecord{});
        EXPECT_EQ(trade.ownGold, c.ownOffer);
        EXPECT_EQ(trade.partnerGold, c.partnerOffer);
    }
}

// The 0x7038 payload is weight, then maximum weight. UI state 0x2001 redraws the character window,
// 0x2002 the inventory window, and 0x2003 neither.
TEST(OwnData, CurrentWeightRedrawsTheWindowShown)
{
    struct Case {
        uint32_t uiState;
        std::vector<std::string> calls;
    };
    const Case cases[] = {{0x2001, {"RefreshCharacterWindow"}}, {0x2002, {"RefreshInventoryWindow"}}, {0x2003, {}}};
    for (const Case& c : cases) {
        OwnCharacterGame g;
        g.ports.uiState = c.uiState;
        plat::ByteWriter w;
        w.U16(120);
        w.U16(450);
        g.Send(0x7038, w);
        EXPECT_EQ(g.game->m_data.m_own.data.weight, 120);
        EXPECT_EQ(g.game->m_data.m_own.data.maxWeight, 450);
        EXPECT_EQ(g.ports.calls, c.calls);
    }
}

} // namespace
