// The skill, power and stance screens, the character window and the party windows drawn into the objects of
// a game project the controller holds, their pages asked of the server and their rows raised, picked and put
// on the action bar.
#include "tests/client/frontend/FrontEndFixture.h"

#include "gui/GUIIconSlot.h"
#include "gui/GUIIconTable.h"
#include "tools/datagen/IconListWriters.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/peer/PeerEntities.h"
#include "tools/peer/RequestDecoder.h"

#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

using U = CMVL_UIEvent;
using datagen::PrjObject;
using datagen::PrjQuad;

// The icon groups the fixture loads, each holding only the icon of its index; Icon() reports group
// i as i + 1.
constexpr int32_t kIcons = 120;
// Ids of the table entries below; list pages and raise requests carry these, so Sprint's raise
// goes out as ID=9.
constexpr uint32_t kSprint = 9, kDetect = 3, kBolt = 7, kWard = 21, kGuard = 2, kHaste = 40;

// The entries the list messages name: skills (type 3), powers (2), stances (1) and an effect (5), each with
// its icon as second value.
const std::vector<datagen::ItemTableEntry> kTableEntries = {
    {kSprint, 3, 0, 13, 0, {{u"Sprint", u"Run fast"}}, {}},     {kDetect, 3, 0, 16, 0, {{u"Detect", u"See"}}, {}},
    {kBolt, 2, 0, 12, 0, {{u"Bolt", u"A bolt of light"}}, {}}, {kWard, 2, 0, 15, 0, {{u"Ward", u"Wards"}}, {}},
    {kGuard, 1, 0, 17, 0, {{u"Guard", u"Stand"}}, {}},         {5, 1, 0, 18, 0, {{u"Crane", u"Poise"}}, {}},
    {kHaste, 5, 0, 0, 0, {{u"Haste", u"Faster"}}, {}},
};

// A list page as the server sends it: the whole count, the first index, the points and up to ten ids.
std::vector<uint8_t> ListPage(uint16_t count, uint16_t index, uint16_t points, const std::vector<uint32_t>& ids) {
    // 60 bytes: count, first index and points as little-endian 16-bit values at 0, 2 and 4, each
    // id as low and high halves from byte 8 in steps of 4, and byte 48 + i set to i + 1 for id i.
    std::vector<uint8_t> body(60, 0);
    const auto put16 = [&](size_t at, uint16_t v) {
        body[at] = static_cast<uint8_t>(v);
        body[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(0, count);
    put16(2, index);
    put16(4, points);
    for (size_t i = 0; i < ids.size(); ++i) {
        put16(8 + 4 * i, static_cast<uint16_t>(ids[i]));
        put16(10 + 4 * i, static_cast<uint16_t>(ids[i] >> 16));
        body[48 + i] = static_cast<uint8_t>(i + 1);
    }
    return body;
}

// A stat message body: the value little-endian in four bytes, then four zero bytes.
std::vector<uint8_t> Stat(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24), 0, 0, 0, 0};
}

// The list screens' rows (icon, name, level, raise) and points boxes, the character window's boxes and
// buttons, the party screen's panels and the small party window, each object of the kind its window uses.
std::vector<uint8_t> ListsProject() {
    datagen::PrjHeader h;
    h.kind = 2;
    datagen::PrjWriter w(h);
    w.Push();
    float x = 0;
    // Each call moves 2 units right and returns a 1 by 1 rect there, so slots, buttons and images
    // never overlap, and a click at a button's corner lands on no other placed object.
    auto next = [&x](uint32_t id) {
        x += 2;
        return datagen::PrjRect(x, 0, x + 1, 1, id);
    };
    // All text boxes share one rect at y 20 to 35, apart from the clickable objects at y 0 to 1;
    // the tests read them by id and never click them.
    auto text = [&](uint32_t id) {
        PrjObject o = datagen::PrjRect(0, 20, 99, 35, id);   // room for a line
        o.textureKind = 3;
        o.texture = 1;
        datagen::PrjTextBox t;
        t.uv = PrjQuad{0, 0, 0.2f, 0, 0.2f, 0.04f, 0, 0.04f};
        t.maxLength = 64;
        t.maxLines = 1;
        w.TextBox(o, t);
    };
    auto slot = [&](uint32_t id) { w.IconSlot(next(id), PrjQuad{}, 0xFFFFFF00u, 1, -1, PrjQuad{}); };
    auto button = [&](uint32_t id) { w.Button(next(id), PrjQuad{}, PrjQuad{}); };
    auto gauge = [&](uint32_t id) {
        w.HGauge(datagen::PrjRect(0, 40, 100, 45, id), PrjQuad{}, 0xFF00FF00u, PrjQuad{}, 0, -1);   // a pixel a percent
    };
    // Seven rows each of slot, name, level and raise button for skills from 431, powers from 480
    // and stances from 386; in four power rows the slot's id is above its row's other three.
    const uint32_t rows[][4] = {{431, 432, 433, 434}, {436, 437, 438, 439}, {441, 442, 443, 444}, {446, 447, 448, 449},
                                {451, 452, 453, 454}, {462, 463, 464, 465}, {467, 468, 469, 470}, {480, 481, 482, 483},
                                {488, 485, 486, 487}, {493, 490, 491, 492}, {498, 495, 496, 497}, {503, 500, 501, 502},
                                {509, 510, 511, 512}, {514, 515, 516, 517}, {386, 387, 388, 389}, {391, 392, 393, 394},
                                {396, 397, 398, 399}, {401, 402, 403, 404}, {406, 407, 408, 409}, {415, 416, 417, 418},
                                {420, 421, 422, 423}};
    for (const auto& row : rows) {
        slot(row[0]);
        text(row[1]);
        text(row[2]);
        button(row[3]);
    }
    // The points boxes of skills, powers and stances, as RaisePage names them.
    for (uint32_t id : {458u, 505u, 411u}) text(id);
    // The character window's boxes 254 to 280 and its five attribute raise buttons 281 to 285.
    for (uint32_t id = 254; id <= 280; ++id) text(id);
    for (uint32_t id = 281; id <= 285; ++id) button(id);
    // The party screen: five member names, two gauges per member and ten effect slots per member
    // starting at 533, 549, 567, 583 and 601.
    for (uint32_t name : {532u, 559u, 566u, 593u, 600u}) text(name);
    for (uint32_t g : {529u, 530u, 546u, 547u, 563u, 564u, 580u, 581u, 597u, 598u}) gauge(g);
    for (uint32_t first : {533u, 549u, 567u, 583u, 601u})
        for (uint32_t i = 0; i < 10; ++i) slot(first + i);
    // The small party window's nine rows follow, each an image, a gauge and a name.
    w.Image(next(522), PrjQuad{});
    w.Image(next(1188), PrjQuad{});
    w.Push();
    for (uint32_t row = 0; row < 9; ++row) {
        // Row 0's image is 1193; later rows take 1194 + 4 × row, so row 2 has image 1202, gauge
        // 1203 and name 1205.
        w.Image(next(1193 + (row == 0 ? 0 : 1 + 4 * row)), PrjQuad{});
        gauge(1195 + 4 * row);
        text(1197 + 4 * row);
    }
    w.Pop();
    w.Pop();
    return w.Bytes();
}

// A page with raise buttons: the UI state it is drawn in, its list page (none for the character window) and
// points messages, the entries of the page sent, its points box, a raise button and the request it sends.
struct RaisePage {
    const char* what;
    uint32_t state;
    uint16_t list, stat;
    std::vector<uint32_t> ids;
    uint32_t points, raise;
    const char* request;
};
// The three list screens, each with its first row's raise button.
const RaisePage kListPages[] = {
    {"skills", U::kStateSkills, 0xD014, 0x202B, {kSprint, kDetect}, 458, 434, "REQ_RAISE_SKILL ID=9 class 7"},
    {"powers", U::kStatePowers, 0xD015, 0x202C, {kBolt, kWard}, 505, 483, "REQ_RAISE_POWER ID=7 class 7"},
    {"stances", U::kStateStances, 0xD016, 0x202D, {kGuard, 5}, 411, 389, "REQ_RAISE_STANCE ID=2 class 7"},
};

class AbilityLists : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        std::vector<std::vector<uint16_t>> groups;
        // Group i holds only icon i, for each of the kIcons groups.
        for (int32_t i = 0; i < kIcons; ++i) groups.push_back({static_cast<uint16_t>(i)});
        folder.Write("viconlist.dat", datagen::VIconListText(groups));
        ASSERT_EQ(icons.Load(nullptr), 1);
        Ui().SetIconTable(&icons);
        // One language and the entries above, loaded as the game's item map so rows and tooltips
        // find names and descriptions.
        datagen::ItemTableFile table;
        table.languages = {0};
        table.entries = kTableEntries;
        folder.Write("map.bin", datagen::ItemTableFileBytes(table));
        game->m_tables.LoadMap("map.bin", 0);
        folder.Write("lists.prj", ListsProject());
        ASSERT_EQ(lists.Load("lists.prj", nullptr, nullptr, 2), 1);
        Ui().AttachProject(&lists);
        Ui().ResetGameUI();   // as a world entry does: the percent gauges run to 100
        // Tests start on the skills screen unless they set another state.
        Ui().State().uiState = U::kStateSkills;
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        // The icon table is a fixture member; detaching it after the base teardown leaves the UI
        // no pointer to it once the fixture is gone.
        Ui().SetIconTable(nullptr);
    }

    // Entries [from, to) of the list loaded with id 1000 + index, icon index + 1 and level index % 7.
    template <uint32_t N>
    void Fill(MVL_AbilityList<N>& list, uint32_t from, uint32_t to, uint16_t count, uint16_t points) {
        // Entries outside [from, to) keep what they held, and count and points are set apart from
        // the entries filled, so a count can name entries never loaded.
        for (uint32_t i = from; i < to; ++i) list.entries[i] = MVL_AbilityEntry{1000 + i, {0, i + 1}, static_cast<uint8_t>(i % 7)};
        list.count = count;
        list.points = points;
    }
    // The icon number a slot shows, 0 for none.
    int32_t Icon(uint32_t id) {
        // -1 when the id is no icon slot; otherwise the matching group's index plus one, or 0 when
        // the slot shows no icon or one outside every group.
        auto* slot = dynamic_cast<CGUIIconSlot*>(Ui().FindObject(id));
        if (!slot) return -1;
        for (int32_t i = 0; i < kIcons; ++i)
            if (slot->GetIcon() && slot->GetIcon() == icons.GetGroup(i)) return i + 1;
        return 0;
    }
    uint32_t ColourAt(uint32_t id, int32_t i) {
        auto* box = dynamic_cast<CGUITextBox*>(Ui().FindObject(id));
        // 0 when the box is missing or i is past its text.
        return box && i < box->GetLength() ? box->Layout().At(i).colour : 0;
    }
    bool Shown(uint32_t id) { return Ui().FindObject(id) && Ui().FindObject(id)->IsShown(); }
    // The requests sent since the last call as the peer reads them: form, fields and delivery class.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const ScriptedMessages::Sent& s : net.sent) {
            const peer::DecodedRequest d = peer::DecodeZoneRequest(s.id, peer::Bytes(s.payload.begin(), s.payload.end()));
            // A request the peer cannot decode shows as "undecoded" with its message id; the list
            // is cleared after reading, so each call sees only what came since the last.
            std::string line = d.check == peer::RequestCheck::Ok ? d.form->name : "undecoded " + std::to_string(s.id);
            for (const auto& [name, value] : d.values) line += " " + name + "=" + std::to_string(value);
            out.push_back(line + " class " + std::to_string(s.deliveryClass));
        }
        net.sent.clear();
        return out;
    }
    MVL_OwnData& Own() { return game->m_data.m_own.data; }
    // A message of the server through the game's dispatcher.
    void Receive(uint16_t id, const std::vector<uint8_t>& payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        // The dispatch's return value is not checked; effects are read from the UI and the
        // requests sent.
        game->ProcessGameMessage();
    }
    std::u16string Tooltip(uint32_t id) {
        auto* slot = dynamic_cast<CGUIIconSlot*>(Ui().FindObject(id));
        // "(no slot)" tells a missing slot apart from a slot with an empty tooltip.
        return slot ? slot->GetTooltipText() : u"(no slot)";
    }

    CGUIIconTable icons;
    CGUIProject lists;
};

using Requests = std::vector<std::string>;

} // namespace

TEST_F(AbilityLists, ScrollingDownAsksForRowsNotHeld) {
    struct Case {
        const char* what;
        uint16_t count;
        uint32_t loadedTo;
        uint32_t start;
        Requests requests;
        uint32_t firstAfter;
    };
    // Paging down moves seven rows: from 0 the page shows 7 to 13, so with entries loaded only to
    // 8 it asks for the page at 7; from 7 with all twenty loaded it moves to 14, whose row 6 is
    // index 20, one past the list, so it asks for 14.
    const Case cases[] = {
        {"count 9, entry 13 missing: the page from 7", 9, 9, 0, {"REQ_SKILL_LIST INDEX=7 class 7"}, 7},
        {"count 9, entries held to 14: redrawn only", 9, 14, 0, {}, 7},
        {"count 7: nothing", 7, 7, 0, {}, 0},
        {"count 30 from 7: entry 20 is past the twenty skills", 30, 20, 7, {"REQ_SKILL_LIST INDEX=14 class 7"}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty list.
        Own().skills = MVL_AbilityList<20>{};
        Fill(Own().skills, 0, c.loadedTo, c.count, 0);
        Own().skills.firstShown = c.start;
        // Drains requests from earlier cases.
        Sent();
        game->PageSkillList(0, 7);
        EXPECT_EQ(Sent(), c.requests);
        EXPECT_EQ(Own().skills.firstShown, c.firstAfter);
    }
    // Paging up by seven from row 3 stops at 0 rather than below it, and asks for nothing.
    Own().skills.firstShown = 3;
    game->PageSkillList(1, 7);
    EXPECT_EQ(Own().skills.firstShown, 0u) << "up stops at row 0";
    game->PageSkillList(1, 7);
    EXPECT_EQ(Own().skills.firstShown, 0u);
    EXPECT_EQ(Sent(), Requests{});
}

TEST_F(AbilityLists, RowsShowLoadedEntriesAndTheListsEnd) {
    // Two skills with no points: rows past the count are blank and each raise button is hidden.
    Fill(Own().skills, 0, 2, 2, 0);
    game->RefreshSkillList();
    EXPECT_EQ(Icon(431), 1);
    EXPECT_EQ(BoxText(433), u"0");
    EXPECT_EQ(Icon(436), 2);
    EXPECT_EQ(BoxText(438), u"1");
    EXPECT_EQ(Icon(446), 0) << "row 3 of a count of 2";
    EXPECT_EQ(BoxText(448), u"");
    EXPECT_EQ(BoxText(458), u"0");
    for (uint32_t raise : {434u, 439u, 444u}) EXPECT_FALSE(Shown(raise)) << raise << ": no points";

    Own().skills = MVL_AbilityList<20>{};
    // Entries 14 to 19 of a count of 30, with 3 points and shown from 14: row 0 is entry 14, whose
    // icon Fill set to 15.
    Fill(Own().skills, 14, 20, 30, 3);
    Own().skills.firstShown = 14;
    game->RefreshSkillList();
    EXPECT_EQ(Icon(431), 15);
    EXPECT_EQ(BoxText(433), u"0");
    EXPECT_EQ(Icon(467), 100) << "row 6 is index 20, past the twenty skills";
    EXPECT_EQ(BoxText(468), u"");
    EXPECT_EQ(BoxText(458), u"3");
    // Raise buttons show on rows holding entries, 434 and 465, but not on row 6 past the list.
    EXPECT_TRUE(Shown(434));
    EXPECT_TRUE(Shown(465));
    EXPECT_FALSE(Shown(470));

    // Shown from 5 with entries 5 to 9 loaded, rows 5 and 6 are indices 10 and 11, past the ten
    // the stance list holds, and show icon 100 like skills past their end.
    Own().stances.count = 12;
    Own().stances.firstShown = 5;
    Fill(Own().stances, 5, 10, 12, 1);
    game->RefreshStanceList();
    EXPECT_EQ(Icon(386), 6);
    EXPECT_EQ(Icon(415), 100) << "index 10 of ten stances";
    EXPECT_EQ(Icon(420), 100);
    EXPECT_EQ(BoxText(411), u"1");
}

TEST_F(AbilityLists, RaisingSendsTheRowsIdOnlyForListedEntries) {
    Fill(Own().skills, 0, 3, 3, 2);
    Fill(Own().powers, 0, 8, 9, 2);
    Fill(Own().stances, 0, 2, 4, 2);
    Own().powers.firstShown = 1;
    // Raise calls take a 1-based row added to the first shown entry: RaiseSkill(3) sends entry 2,
    // id 1002, and RaiseSkill(4) is past the count of 3; with powers shown from 1, RaisePower(1)
    // and RaisePower(7) send 1001 and 1007, while RaisePower(8) reaches entry 8, inside the count
    // of 9 but never filled, and sends nothing.
    game->RaiseSkill(3);
    game->RaiseSkill(4);
    game->RaisePower(1);
    game->RaisePower(7);
    game->RaisePower(8);
    game->RaiseStance(2);
    game->RaiseStance(3);
    EXPECT_EQ(Sent(), (Requests{"REQ_RAISE_SKILL ID=1002 class 7", "REQ_RAISE_POWER ID=1001 class 7",
                                "REQ_RAISE_POWER ID=1007 class 7", "REQ_RAISE_STANCE ID=1001 class 7"}));
}

TEST_F(AbilityLists, RowClicksPickAndPlaceEntries) {
    Fill(Own().powers, 0, 5, 5, 0);
    MVL_HotbarSlot* page = game->m_data.m_own.hotbar;
    // Row 2 with no modifier picks entry 1 onto the cursor: cursor mode 3, item 1001 and its icon
    // 2 held.
    game->OnPowerListClick(2, 1, 0);
    EXPECT_EQ(game->m_control.cursorMode, 3);
    EXPECT_EQ(game->m_mouseSlot.item, 1001u);
    EXPECT_EQ(game->m_items.heldIcon, 2);
    // The same row with third argument 2 places the entry on the shown hotbar page, here slot 0,
    // as type 0x40.
    game->OnPowerListClick(2, 1, 2);
    EXPECT_EQ(page[0].id, 1001u);
    EXPECT_EQ(page[0].filled, 1);
    EXPECT_EQ(page[0].type, 0x40);
    EXPECT_EQ(game->m_control.cursorMode, 0) << "the entry placed from the cursor leaves it";
    game->OnSkillListClick(1, 1, 0);
    EXPECT_EQ(game->m_control.cursorMode, 0) << "no skills listed";

    // Fills the shown page's ten slots, leaving slot 10 on the next page as it was.
    for (uint32_t i = 0; i < 10; ++i) page[i] = MVL_HotbarSlot{500 + i, 1, 0x40};
    game->OnPowerListClick(3, 1, 2);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(page[i].id, 500 + i) << "Alt on a full page does nothing";
    EXPECT_EQ(page[10].id, 0u) << "the next page is not the shown one";

    // A server item held on the cursor in mode 1 is not replaced by a picked row, and a row past
    // the count changes nothing.
    game->m_control.cursorMode = 1;
    game->m_mouseSlot.item = 77;
    game->OnPowerListClick(4, 1, 0);
    EXPECT_EQ(game->m_mouseSlot.item, 77u) << "a server item on the cursor stays";
    game->OnPowerListClick(6, 1, 0);
    EXPECT_EQ(game->m_control.cursorMode, 1) << "row 6 of a count of 5";
}

TEST_F(AbilityLists, CharacterWindowColoursAttributesAgainstTheirBase) {
    MVL_OwnAttributes& a = Own().attributes;
    const uint8_t current[5] = {12, 9, 10, 20, 3}, base[5] = {10, 9, 11, 20, 3};   // STR, PER, AGL, MIN, CON
    std::copy(current, current + 5, a.current);
    std::copy(base, base + 5, a.base);
    a.level = 14;
    a.attributePoints = 0;
    a.damage[0][0] = 4;
    a.damage[0][1] = 9;
    a.damage[4][0] = 1;
    a.damage[4][1] = 2;
    a.resistances[4] = -5;
    a.resistances[3] = 7;
    Own().hitPoints = 80;
    Own().maxHitPoints = 120;
    // Each attribute box reads current/base, and the boxes do not follow the array order: 259 is
    // STR, 260 AGL and 262 PER.
    game->RefreshCharacterWindow();
    EXPECT_EQ(BoxText(255), u"80/120");
    EXPECT_EQ(BoxText(257), u"14");
    EXPECT_EQ(BoxText(258), u"0") << "no experience yet";
    EXPECT_EQ(BoxText(259), u"12/10");
    EXPECT_EQ(BoxText(260), u"10/11");
    EXPECT_EQ(BoxText(262), u"9/9");
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, white = 0xFFFFFFFFu;
    // Only the current value's characters take the comparison colour; index 2 of "12/10" lies past
    // it and stays white.
    EXPECT_EQ(ColourAt(259, 0), green) << "above its base";
    EXPECT_EQ(ColourAt(259, 2), white) << "the base";
    EXPECT_EQ(ColourAt(260, 0), red) << "below its base";
    EXPECT_EQ(ColourAt(262, 0), white);
    // Damage pairs show as low-high; the resistance boxes 268 and 274 take resistances[4] and [3],
    // while damage box 273 takes damage[4].
    EXPECT_EQ(BoxText(267), u"4-9");
    EXPECT_EQ(BoxText(273), u"1-2") << "lightning";
    EXPECT_EQ(BoxText(268), u"-5") << "physical";
    EXPECT_EQ(BoxText(274), u"7") << "lightning";
    // With no attribute points the five raise buttons are hidden; two points show the count and
    // all five buttons.
    for (uint32_t id = 281; id <= 285; ++id) EXPECT_FALSE(Shown(id));
    a.attributePoints = 2;
    game->RefreshCharacterWindow();
    EXPECT_EQ(BoxText(264), u"2");
    for (uint32_t id = 281; id <= 285; ++id) EXPECT_TRUE(Shown(id));
}

TEST_F(AbilityLists, APartyOfOneIsAllCleared) {
    MVL_PartyRecord& party = game->m_data.m_own.party;
    game->m_data.m_own.record.id = 7;
    // Effect icons map word w, bit b of a member's effectBits through m_iconMap[32 × w + b]: bit 3
    // of each word gives icons 40 and 41.
    game->m_data.m_iconMap[3] = 40;
    game->m_data.m_iconMap[32 + 3] = 41;
    party.memberCount = 3;
    const char16_t* names[3] = {u"Me", u"Ana", u"Bo"};
    for (uint32_t m = 0; m < 3; ++m) {
        party.members[m].id = 7 + m;
        party.members[m].nameLength = static_cast<uint32_t>(std::u16string(names[m]).size());
        std::copy(names[m], names[m] + party.members[m].nameLength, party.members[m].name);
        party.members[m].hpGauge = static_cast<uint8_t>(50 + m);
    }
    party.members[1].effectBits[0] = 1u << 3;
    party.members[1].effectBits[1] = 1u << 3;
    Ui().State().uiState = U::kStateParty;
    // The party screen is shown with the small window's flag set, so one refresh draws both
    // displays.
    Ui().State().windows[kWinSmallParty1188] = 1;
    game->RefreshPartyWindow();
    EXPECT_EQ(BoxText(532), u"Me");
    EXPECT_EQ(BoxText(559), u"Ana");
    EXPECT_EQ(Ui().GetGaugeValue(546, 0), 51);
    EXPECT_EQ(Icon(549), 40);
    EXPECT_EQ(Icon(550), 41);
    EXPECT_EQ(Icon(551), 0);
    EXPECT_EQ(BoxText(1197), u"Ana") << "the own record is skipped";
    EXPECT_EQ(BoxText(1201), u"Bo");
    EXPECT_EQ(BoxText(1205), u"");

    // Dropping to a count of 1 after three members must leave no earlier name, gauge or icon
    // behind on either display.
    party.memberCount = 1;
    game->RefreshPartyWindow();
    for (uint32_t name : {532u, 559u, 566u, 593u, 600u}) EXPECT_EQ(BoxText(name), u"") << name;
    for (uint32_t g : {529u, 530u, 546u, 547u}) EXPECT_EQ(Ui().GetGaugeValue(g, 0), 0) << g;
    EXPECT_EQ(Icon(549), 0);
    for (uint32_t row = 0; row < 9; ++row) {
        EXPECT_EQ(BoxText(1197 + 4 * row), u"");
        EXPECT_EQ(Ui().GetGaugeValue(1195 + 4 * row, 0), 0);
    }

    party.memberCount = 3;
    // Paging down stops at member 2, the last, and the screen's first panel then shows Bo; one
    // page up moves back to 1.
    game->PagePartyMembers(0);
    game->PagePartyMembers(0);
    game->PagePartyMembers(0);
    EXPECT_EQ(party.firstShown, 2u) << "down stops at the last member";
    EXPECT_EQ(BoxText(532), u"Bo");
    game->PagePartyMembers(1);
    EXPECT_EQ(party.firstShown, 1u);
}

// The party key switches between the party screen and the small party window, the flag keeping which.
TEST_F(AbilityLists, ThePartyDisplaySwitchesBetweenScreenAndSmallWindow) {
    Ui().SetHost(game.get());
    Ui().State().uiState = U::kStateWorld;
    uint32_t& flags = game->m_data.m_own.characterFlags;
    flags = 0;
    // From the world the key opens the party screen and sets flag 0x10; pressed again it returns
    // to the world, opens the small window and clears the flag.
    game->TogglePartyDisplay();
    EXPECT_EQ(Ui().State().uiState, U::kStateParty);
    EXPECT_EQ(flags, 0x10u);
    game->TogglePartyDisplay();
    EXPECT_EQ(Ui().State().uiState, U::kStateWorld);
    EXPECT_NE(Ui().State().windows[kWinSmallParty1188], 0);
    EXPECT_EQ(flags, 0u);
}

// Each list keeps one points value, set by its list pages and by its stat message: the last point spent
// shows 0 and hides the raise buttons.
TEST_F(AbilityLists, ListPagesAndStatMessagesSetTheOnePointsValueShown) {
    for (const RaisePage& c : kListPages) {
        SCOPED_TRACE(c.what);
        Ui().State().uiState = c.state;
        Receive(c.list, ListPage(2, 0, 1, c.ids));
        EXPECT_EQ(BoxText(c.points), u"1");
        EXPECT_TRUE(Shown(c.raise));
        Receive(c.stat, Stat(0));
        EXPECT_EQ(BoxText(c.points), u"0") << "the last point spent";
        EXPECT_FALSE(Shown(c.raise));
        Receive(c.stat, Stat(3));
        EXPECT_EQ(BoxText(c.points), u"3");
        EXPECT_TRUE(Shown(c.raise));
        Receive(c.list, ListPage(2, 0, 0, c.ids));
        EXPECT_EQ(BoxText(c.points), u"0") << "a page sets it too";
        EXPECT_FALSE(Shown(c.raise));
    }
}

// A raise button's click spends a point and disables the button; the redraw that the server's answer brings
// (its list page or its points) shows it again, and it takes the next click, until the last point is spent.
TEST_F(AbilityLists, ARaiseButtonTakesTheNextClickAfterEachRedraw) {
    std::vector<RaisePage> pages(std::begin(kListPages), std::end(kListPages));
    // The character window has no list page: its 0x202A stat sets points box 264, and raise button
    // 281 sends REQ_RAISE_ATTRIBUTE.
    pages.push_back({"attributes", U::kStateCharacter, 0, 0x202A, {}, 264, 281, "REQ_RAISE_ATTRIBUTE class 7"});
    for (const RaisePage& c : pages) {
        SCOPED_TRACE(c.what);
        Ui().State().uiState = c.state;
        // Each page starts with 0 points, so its raise button begins hidden.
        if (c.list) Receive(c.list, ListPage(2, 0, 0, c.ids));
        else Receive(c.stat, Stat(0));
        // The button where the pointer presses it, as the window's mouse messages reach the GUI.
        const GUIRect at = Ui().FindObject(c.raise)->GetRect();
        // A press and release at the rect's corner, returning the requests it produced.
        const auto click = [&] {
            Ui().OnLeftDown(at.x, at.y);
            Ui().OnLeftUp(at.x, at.y);
            return Sent();
        };
        // Drains requests from the setup messages.
        Sent();
        EXPECT_FALSE(Shown(c.raise));
        EXPECT_EQ(click(), Requests{}) << "hidden without points, it takes no click";
        Receive(c.stat, Stat(2));
        EXPECT_EQ(click(), Requests{c.request});
        EXPECT_EQ(click(), Requests{}) << "one raise until the redraw";
        Receive(c.stat, Stat(1));
        EXPECT_EQ(BoxText(c.points), u"1");
        EXPECT_EQ(click(), Requests{c.request}) << "shown again by the redraw, it takes the click";
        Receive(c.stat, Stat(0));
        EXPECT_FALSE(Shown(c.raise));
        EXPECT_EQ(click(), Requests{}) << "no points left";
    }
}

// A right click on a listed skill or power uses it; the rows carry their entry's detailed tooltip.
TEST_F(AbilityLists, RightClickedRowsUseTheirEntryAndRowsCarryItsTooltip) {
    // The player's id, matched by the STANCE message's CHAR field.
    game->m_data.m_own.record.id = 7;
    peer::MessageValues stance;
    stance.values = {{"CHAR", 7}, {"STANCE", 1}};
    Receive(peer::EntityMessageId("STANCE"), peer::EncodeEntityMessage("STANCE", stance));   // powers need one
    Ui().State().uiState = U::kStateSkills;
    Receive(0xD014, ListPage(1, 0, 0, {kSprint}));
    // The tooltip is the entry's table name and description, each followed by a literal backslash
    // and n.
    EXPECT_EQ(Tooltip(431), u"Sprint\\nRun fast\\n");
    EXPECT_EQ(Tooltip(436), u"") << "past the count";
    Sent();
    // Right clicks on a listed row and on a row past the count: only Sprint is used.
    Event(431, U::kEvRightClick);
    Event(436, U::kEvRightClick);
    EXPECT_EQ(Sent(), Requests{"SKILL_SPRINT class 7"});

    Ui().State().uiState = U::kStatePowers;
    Receive(0xD015, ListPage(2, 0, 0, {kBolt, kWard}));
    EXPECT_EQ(Tooltip(488), u"Ward\\nWards\\n");
    Event(488, U::kEvRightClick);
    const Requests sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The request must start with ACTIVATE_POWER and carry POWER=21, Ward's id; the trailing space
    // keeps a longer value such as 210 from matching.
    EXPECT_EQ(sent[0].rfind("ACTIVATE_POWER", 0), 0u) << sent[0];
    EXPECT_NE(sent[0].find("POWER=21 "), std::string::npos) << sent[0];
}

// The character window shows "0" for the experience until its first value, then the value.
TEST_F(AbilityLists, ExperienceShowsZeroUntilItsFirstValue) {
    Ui().State().uiState = U::kStateCharacter;
    Receive(0x200D, Stat(4));                      // the level: the shown window is redrawn
    EXPECT_EQ(BoxText(257), u"4");
    EXPECT_EQ(BoxText(258), u"0");
    // 0x2014 carries the experience, replacing the default "0" with the value.
    Receive(0x2014, Stat(1234));
    EXPECT_EQ(BoxText(258), u"1234");
}

// A party member's effect icons carry the effect's detailed tooltip.
TEST_F(AbilityLists, PartyEffectIconsCarryTheirTooltip) {
    MVL_PartyRecord& party = game->m_data.m_own.party;
    // Bit 5 of member 1's first effect word maps through m_iconMap[5] to Haste's id, so the slot
    // shows Haste's icon and table tooltip and the next slot stays empty.
    game->m_data.m_iconMap[5] = kHaste;
    party.memberCount = 2;
    party.members[0].id = 7;
    party.members[1].id = 8;
    party.members[1].effectBits[0] = 1u << 5;
    Ui().State().uiState = U::kStateParty;
    game->RefreshPartyWindow();
    EXPECT_EQ(Icon(549), int32_t(kHaste));
    EXPECT_EQ(Tooltip(549), u"Haste\\nFaster\\n");
    EXPECT_EQ(Tooltip(550), u"");
}
