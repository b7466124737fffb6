// The pop-up menus as one table: each menu type's rows and labels, the active choices in blue, submenus in
// place, and each row's command as the request the peer reads from it or the call on the UI controller, the
// input side's windows and the in-world side.
#include "CommandRig.h"
#include "tests/client/app/RecordingInputPorts.h"
#include "tools/datagen/SampleTexts.h"

#include <algorithm>
#include <string>

namespace {

using Lines = std::vector<std::string>;

// The ids the rig registers: a player character, a non-player character with text label 77, and a
// game object. The id 0x20000999 used in the kind test is not registered, so there it stands for
// an unknown target.
constexpr uint32_t kPlayer = 0x20000031;
constexpr uint32_t kNpc = 0x40000032;
constexpr uint32_t kObject = 0x30000033;
// The game's own id, which the requests carry as OWN= beside the TARGET= field.
constexpr uint32_t kOwn = FrameRig::kOwnId;
// The colours that follow the '|' in each label while coloursInLines is on: white for an ordinary
// row, blue for the active choice, red for a code the text table has no entry for.
const std::string kWhite = "FFFFFFFF", kBlue = "FF0000FF", kRed = "FFFF0000";

// The game at the mouse (120, 80) with a text for every label but 2662, a player, a non-player and an object
// it knows, and the input side's windows recorded as well.
struct MenuRig : CommandRig {
    // With labels on, every id from 1 to 2700 except 2662 gets the text "#id", so each row reads
    // its own code. With labels off, only 1105 and 291 have texts, which the command test's "line:
    // #1105" results rely on.
    explicit MenuRig(bool labels = true) {
        std::vector<std::pair<uint32_t, std::u16string>> texts;
        // Because `labels &&` is in the loop condition, the loop runs zero times when labels is
        // false.
        for (uint32_t id = 1; labels && id <= 2700; ++id) {
            // Leaving 2662 without a text is what makes row 5 of menu 28 read "Invalid ID" in red.
            if (id == 2662) continue;
            // 557 reads "More", so a submenu row shows up as that word in the expected label
            // lists, and the row counter in the first test can find it.
            const std::string label = id == 557 ? "More" : "#" + std::to_string(id);
            texts.push_back({id, std::u16string(label.begin(), label.end())});
        }
        // Pushed after the loop so these two texts exist even with labels off. With labels on,
        // they repeat the loop's own entries with the same text.
        texts.push_back({1105, u"#1105"});
        texts.push_back({291, u"#291"});
        AddTexts(texts);
        // Input-side calls are recorded in input.calls, which Take reports as "input: ...".
        game->AttachInputPorts(&input);
        // The mouse position a menu opens at. Shown and Menu default to the same 120, 80.
        game->m_input.lastX = 120;
        game->m_input.lastY = 80;
        // Makes each object text carry "label|colour". The first test turns this off to compare
        // bare labels.
        ports.coloursInLines = true;
        player.kind = CZPH_RegistryEntry::kPlayerCharacter;
        player.id = kPlayer;
        npc.kind = CZPH_RegistryEntry::kNonPlayerCharacter;
        npc.id = kNpc;
        object.kind = CZPH_RegistryEntry::kGameObject;
        object.id = kObject;
        // The three records point at the registry entries whose kinds were set just above.
        game->m_data.CreateCharacter(kPlayer)->engineHandle = &player;
        MVL_CharacterRecord* n = game->m_data.CreateCharacter(kNpc);
        n->engineHandle = &npc;
        // The non-player's label, which comes back as LABEL=77 in its TALK request.
        n->label = 77;
        game->m_data.CreateGameObject(kObject)->engineHandle = &object;
    }

    // Writes the selected-target state word. 0 means no target, as the kNone command cases use.
    void Target(uint32_t id) { game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = id; }

    // The labels written since the last call, "label|colour" each, in row order.
    std::string Labels() {
        std::string out;
        // Keeps what follows the first ':' of each text. A text without ':' is kept whole, since
        // npos + 1 wraps to 0. Entries are joined with single spaces, so labels come out in row
        // order, as in "#529 #169".
        for (const std::string& t : ports.objectTexts) out += (out.empty() ? "" : " ") + t.substr(t.find(':') + 1);
        // Cleared so the next call sees only the next menu's labels.
        ports.objectTexts.clear();
        return out;
    }
    // What left the game since the last call, the input side's calls as "input: ..." after the rest.
    Lines Take() {
        // The results come first and the input side's calls after them, grouped this way whatever
        // their real order. objectTexts is cleared as well, so a later Labels call is not fed this
        // menu's rows.
        Lines out = Results();
        for (const std::string& c : input.calls) out.push_back("input: " + c);
        input.calls.clear();
        ports.objectTexts.clear();
        return out;
    }

    RecordingInputPorts input;
    CZPH_RegistryEntry player, npc, object;
};

// The shown-menu call: a leading 1 where kHidden has 0, then the row count and the position. For
// example, Shown(6, -1, -1) is "ui: ShowPopupMenu 1,6,-1,-1", a submenu opened where the window
// already stands.
std::string Shown(int32_t rows, int32_t x = 120, int32_t y = 80) {
    return "ui: ShowPopupMenu 1," + std::to_string(rows) + "," + std::to_string(x) + "," + std::to_string(y);
}

// The menu shown with its rows' labels written.
Lines Menu(int32_t rows, int32_t x = 120, int32_t y = 80) {
    Lines l{Shown(rows, x, y)};
    // Row i's label goes to object 673 + 2i, so three rows write objects 673, 675 and 677.
    for (int32_t i = 0; i < rows; ++i) l.push_back("ui: SetObjectText " + std::to_string(673 + 2 * i) + ",1");
    return l;
}

const std::string kHidden = "ui: ShowPopupMenu 0,0,0,0";

// The slot of the recent tell name that starts with the letter; -1 for none.
int32_t SlotOf(const MVL_TellPartners& tell, char16_t first) {
    // Empty slots (length 0) are skipped, and the first slot whose name starts with the letter
    // wins.
    for (uint32_t slot = 0; slot < kTellPartnerSlots; ++slot)
        if (tell.lengths[slot] > 0 && tell.names[slot][0] == first) return static_cast<int32_t>(slot);
    return -1;
}

} // namespace

TEST(ContextMenus, EachTypeShowsItsRowsAndLabels) {
    struct Case {
        int32_t type;
        std::string labels;                  // empty: nothing is shown
    };
    const Case cases[] = {
        {1, "#529 #169 #167 #166 #2198 #168 #165 #590 #638"},
        {2, "#529 #164 #169 #590"},
        {3, "#170"},
        {4, ""},
        {5, "#170 #169 #669 #171"},
        {6, "#48 #49 #50 #51 #52"},
        {7, "#167 #504 #505 #863"},
        {8, "#506 #507 #785 #508"},
        {9, "#503 #509 #510 #512 #513 #514 #515 #516 #517 #936"},
        {10, ""},
        {11, "#518 #519 #520 #523 #873 #870 #885 #796 #937"},
        {12, "#525 #584 #526 #527 #585 #529 #530 #531 #601 More"},
        {13, "#586 #587 #588 #589 #591 More"},
        {14, "#532 #533 #534 #535 #536 #537 #538 #539 #540 More"},
        {15, "#541 #542 #543 #544 #545 #546 #547 #648 #649 More"},
        {16, "#650 #651 #652 #653 #654 More"},
        {17, "#558 #559 #560 #561 #562"},
        {18, ""},
        {19, "#1251 #1253 #1259 #1269 #669 #165"},
        {20, "#594 #551 #555 #592 #593 #595 #155 #556"},
        {21, "#594 #552 #554 #553 #551 #555 #596 #556 #508 More"},
        {22, "#517 #2650 #155 #592 #593 #595 More"},
        {23, "#548 #550"},
        {24, "#44"},
        {25, "#874 #875"},
        {26, "#39"},
        {27, "#18 #19 #20 #21 #22 #140 #46 #938"},
        {28, "#23 #24 #936 #2649 Invalid ID"},
        {29, "#26 #2467 #126"},
        {30, "#174 #47"},
        {31, "#301 #302 #303 #304 #305 #306 #310 #311 #312 More"},
        {32, "#313 #314 #315 #318 #320 #324 #325 More"},
        {33, "#1963 #856 #2641"},
        {34, "#510 #512 #513 #514 #515 #516 #1998 #1999 #2649 #2650"},
        {35, ""},
        {0, ""},
    };
    MenuRig rig;
    rig.ports.coloursInLines = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // BuildContextMenu returns the type asked for in every case, including those that show
        // nothing.
        EXPECT_EQ(rig.game->BuildContextMenu(c.type, 1), c.type);
        // The row count is the number of '#' labels, plus one for "More" and one for "Invalid ID".
        // Menu 12 has nine '#' labels and "More", giving 10; menu 28 has four '#' labels and
        // "Invalid ID", giving 5.
        const int32_t rows = c.labels.empty() ? 0 : static_cast<int32_t>(std::count(c.labels.begin(), c.labels.end(), '#')) +
                                                   (c.labels.find("More") != std::string::npos) +
                                                   (c.labels.find("Invalid") != std::string::npos);
        EXPECT_EQ(rig.Labels(), c.labels);
        // A type with no rows makes no call at all, not even the hide.
        EXPECT_EQ(rig.Take(), rows ? Menu(rows) : Lines{});
    }
}

// The sample set's string table, in each of its languages, labels every row of every menu type: none reads
// "Invalid ID" or stays empty.
TEST(ContextMenus, TheSampleTableLabelsEveryRow) {
    for (const uint32_t language : {datagen::kSampleEnglish, datagen::kSampleChinese}) {
        SCOPED_TRACE(language);
        // Labels are off, so every row's text comes from the loaded table rather than from the
        // rig's "#id" texts.
        MenuRig rig(false);
        rig.folder.Write("string.bin", datagen::TextTableFileBytes(datagen::SampleStringTable()));
        rig.game->m_tables.LoadTable("string.bin", language);
        // One stored tell name adds a name row to menu 24, and that row is part of the 184.
        rig.game->m_data.AddWhisperPartner(u"Ann", 3);
        int32_t rows = 0;
        // The types run up to 40, past the last type that has rows, so any further type that
        // starts showing rows changes the count.
        for (int32_t type = 0; type <= 40; ++type) {
            SCOPED_TRACE(type);
            rig.game->BuildContextMenu(type, 1);
            for (const std::string& row : rig.ports.objectTexts) {
                const std::string label = row.substr(row.find(':') + 1);
                EXPECT_FALSE(label.empty()) << row;
                EXPECT_EQ(label.find("Invalid ID"), std::string::npos) << row;
                ++rows;
            }
            // Take clears objectTexts, so each type's rows are counted only once.
            rig.Take();
        }
        EXPECT_EQ(rows, 184) << "every row of the 31 menu types, menu 24 with one tell name";
    }
}

// White rows, the active choice in blue, a label the text table has not in red.
TEST(ContextMenus, TheActiveChoicesAreBlue) {
    MenuRig rig;
    MVL_TellPartners& tell = rig.game->m_data.m_tellPartners;
    // Both names are added and replyTarget is then set to -1, so no name is selected and #44 is
    // the blue row.
    rig.game->m_data.AddWhisperPartner(u"Ann", 3);
    rig.game->m_data.AddWhisperPartner(u"Bob", 3);
    tell.replyTarget = -1;
    rig.game->BuildContextMenu(24, 1);
    EXPECT_EQ(rig.Labels(), "Bob|" + kWhite + " Ann|" + kWhite + " #44|" + kBlue) << "in slot order";
    // Three rows: Bob, Ann and #44.
    EXPECT_EQ(rig.Take(), Menu(3));
    // Selecting Ann's slot moves the blue from #44 to her row.
    tell.replyTarget = SlotOf(tell, u'A');
    rig.game->BuildContextMenu(24, 1);
    EXPECT_EQ(rig.Labels(), "Bob|" + kWhite + " Ann|" + kBlue + " #44|" + kWhite);

    // The attack mode as the server reported it (PC_DATA keeps it one lower): 4, 5, 3, 2, 1 by row.
    const struct {
        uint8_t reported;
        int32_t blueRow;                     // 0: none
    } modes[] = {{4, 1}, {5, 2}, {3, 3}, {2, 4}, {1, 5}, {0, 0}, {6, 0}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.reported);
        // The mode is stored one lower, so reported 4 becomes 3 and marks row 1. Reported 0 wraps
        // to 255 and reported 6 becomes 5, and neither marks a row.
        rig.game->m_data.m_own.data.attackMode = static_cast<uint8_t>(m.reported - 1);
        rig.game->BuildContextMenu(6, 1);
        std::string expected;
        for (int32_t row = 1; row <= 5; ++row)
            expected += (row > 1 ? " #" : "#") + std::to_string(47 + row) + "|" + (row == m.blueRow ? kBlue : kWhite);
        EXPECT_EQ(rig.Labels(), expected);
    }

    // With popupBroadcasts set on its own, #796 is the blue row.
    rig.game->m_commandSettings.popupBroadcasts = 1;
    rig.game->BuildContextMenu(11, 1);
    EXPECT_EQ(rig.Labels(), "#518|" + kWhite + " #519|" + kWhite + " #520|" + kWhite + " #523|" + kWhite + " #873|" +
                                kWhite + " #870|" + kWhite + " #885|" + kWhite + " #796|" + kBlue + " #937|" + kWhite);
    // With the two settings swapped, #796 turns white and #937 blue. The find checks only those
    // two rows.
    rig.game->m_commandSettings.lootPopups = 1;
    rig.game->m_commandSettings.popupBroadcasts = 0;
    rig.game->BuildContextMenu(11, 1);
    EXPECT_NE(rig.Labels().find("#796|" + kWhite + " #937|" + kBlue), std::string::npos);
    // Menu 28's fifth code, 2662, has no text, so that row reads "Invalid ID" in red.
    rig.game->BuildContextMenu(28, 1);
    EXPECT_NE(rig.Labels().find("Invalid ID|" + kRed), std::string::npos);
}

// A submenu row replaces the rows where the window stands; menus 12 and 13 lead to each other.
TEST(ContextMenus, SubmenusOpenInPlace) {
    MenuRig rig;
    rig.game->BuildContextMenu(12, 1);
    // Menu 12 has ten rows, the tenth being "More".
    EXPECT_EQ(rig.Take(), Menu(10));
    // Row 10 replaces the rows with menu 13's six, shown at -1, -1 so the window keeps its place.
    // codes[0] now holds 586, menu 13's first code.
    rig.game->ExecuteMenuAction(10);
    EXPECT_EQ(rig.Take(), Menu(6, -1, -1));
    EXPECT_EQ(rig.game->m_contextMenu.codes[0], 586u);
    // Menu 13's sixth row leads back to menu 12, again opened in place, with 525 as its first
    // code.
    rig.game->ExecuteMenuAction(6);
    EXPECT_EQ(rig.Take(), Menu(10, -1, -1));
    EXPECT_EQ(rig.game->m_contextMenu.codes[0], 525u);
    // A command that opens a menu opens it at the mouse.
    rig.game->BuildContextMenu(29, 1);
    rig.Take();
    rig.game->ExecuteMenuAction(1);
    EXPECT_EQ(rig.Take(), Menu(9));
    EXPECT_EQ(rig.game->m_contextMenu.codes[0], 518u);
}

// Row 0 and row 11 lie outside the ten codes: they only hide the menu; an empty row does the same.
TEST(ContextMenus, RowsOutsideTheMenuOnlyHideIt) {
    MenuRig rig;
    // Menu 3 has a single row, so rows 2 to 10 are empty and act like the rows outside the menu.
    rig.game->BuildContextMenu(3, 1);
    rig.Take();
    for (int32_t row : {0, 11, -1, 2, 10}) {
        SCOPED_TRACE(row);
        rig.game->ExecuteMenuAction(row);
        EXPECT_EQ(rig.Take(), Lines{kHidden});
    }
}

// Menu 24: the tell names in slot order, then 44. A name row selects its slot, turns the chat input on and
// hides the menu; 44 drops the selection.
TEST(ContextMenus, TellNamesSelectAndClear) {
    MenuRig rig;
    // With no stored names, menu 24 holds only #44.
    rig.game->BuildContextMenu(24, 1);
    EXPECT_EQ(rig.Take(), Menu(1)) << "no stored names: one row";
    rig.game->m_data.AddWhisperPartner(u"Ann", 3);
    rig.game->m_data.AddWhisperPartner(u"Bob", 3);
    // Start with no slot selected, so the menu row alone picks Ann.
    rig.game->m_data.m_tellPartners.replyTarget = -1;
    rig.game->BuildContextMenu(24, 1);
    rig.Take();
    // The rows are Bob, Ann and #44 in slot order, so row 2 is Ann.
    rig.game->ExecuteMenuAction(2);
    EXPECT_EQ(rig.game->m_data.m_tellPartners.replyTarget, SlotOf(rig.game->m_data.m_tellPartners, u'A'));
    EXPECT_EQ(rig.Take(), (Lines{"ActivateChatInput 1", "RefreshTellTargetLabel 1", kHidden, "line: Telling"}));
    // Row 3 is #44. It drops the selection and writes the #291 line only when a slot was selected
    // before.
    rig.game->ExecuteMenuAction(3);
    EXPECT_EQ(rig.game->m_data.m_tellPartners.replyTarget, -1);
    EXPECT_EQ(rig.Take(), (Lines{"RefreshTellTargetLabel 0", kHidden, "line: #291"}));
    rig.game->ExecuteMenuAction(3);
    EXPECT_EQ(rig.Take(), (Lines{"RefreshTellTargetLabel 0", kHidden})) << "nothing selected: no line";
}

// Each command of the menus, with a player target, with another target or none, with a context item or not.
TEST(ContextMenus, EachCommandSendsItsRequestOrCallsItsWindow) {
    // kItem sets the context item {555, 40}. The other setups clear the item and set the target to
    // the player, the non-player or none.
    enum Setup { kNone, kPlayerTarget, kNpcTarget, kItem };
    struct Case {
        const char* what;
        int32_t type, row;
        Setup setup;
        Lines results;
    };
    const std::string p = std::to_string(kPlayer), own = std::to_string(kOwn), npc = std::to_string(kNpc);
    // A command that needs a player target and finds none starts the chat with a prefix made from
    // its row's code.
    const std::string prefix = "StartChatWithPrefix ";
    // Each case names the code its row holds, and a code tested with and without a target keeps
    // the same type and row. For menu 34, the prefix case expects 0x40000000 | 512, which is
    // 1073742336, rather than plain 512. Rows 165 and 1998 without a player write the #1105 line
    // instead.
    const Case cases[] = {
        {"18", 27, 1, kNone, {kHidden, "input: ToggleScreen 0"}},
        {"19", 27, 2, kNone, {kHidden, "input: ToggleScreen 1"}},
        {"20", 27, 3, kNone, {kHidden, "input: ToggleScreen 2"}},
        {"21", 27, 4, kNone, {kHidden, "input: ToggleScreen 4"}},
        {"22", 27, 5, kNone, {kHidden, "input: ToggleScreen 3"}},
        {"140", 27, 6, kNone, {kHidden, "input: ToggleScreen 5"}},
        {"938", 27, 8, kNone, {"REQ_CHAIN_POWERS", "RefreshChainPowerBar", kHidden, "input: ShowWindow 22,1"}},
        {"23", 28, 1, kNone, {"REQ_BROTHER_LIST IDX=0", "ui: ShowBrotherWindow 0,1", "ui: ShowBrotherWindow 1,1", kHidden}},
        {"24", 28, 2, kNone, {kHidden, "input: TogglePartyScreen 0"}},
        {"936 without a clan", 28, 3, kNone, {"ui: ShowSocialPage 4026531841", kHidden}},
        {"2649", 28, 4, kNone, {"REQ_GUILD_INFO", "ui: ShowSocialPage 4026531842", kHidden}},
        {"2662", 28, 5, kNone, {"REQ_CLAN_RATING", kHidden}},
        {"2467", 29, 2, kNone, {kHidden}},
        {"529 with a player", 1, 1, kPlayerTarget, {"REQ_ATTACK ATTACK=1 OWN=" + own + " TARGET=" + p, "FollowTarget 1", kHidden}},
        {"169 on the target", 1, 2, kPlayerTarget, {"EVALUATE_OPPONENT ID=" + p, kHidden}},
        {"169 on the item", 5, 2, kItem, {"EVALUATE_ITEM ID=555 LOC=40", kHidden}},
        {"169 without either", 1, 2, kNone, {kHidden}},
        {"167 with a player", 1, 3, kPlayerTarget, {"OFFER_JOIN_PARTY OWN=" + own + " TARGET=" + p, kHidden}},
        {"167 without", 1, 3, kNpcTarget, {prefix + "167", kHidden}},
        {"166 with a player", 1, 4, kPlayerTarget, {"REQ_CLAN_INVITE DATA=" + p + " TYPE=1", kHidden}},
        {"166 without", 1, 4, kNone, {prefix + "166", kHidden}},
        {"2198 with a player", 1, 5, kPlayerTarget, {"GUILD_INVITE DATA=" + p + " TYPE=1", kHidden}},
        {"2198 without", 1, 5, kNone, {prefix + "2198", kHidden}},
        {"168 with a player", 1, 6, kPlayerTarget, {"OFFER_JOIN_BROTHER OWN=" + own + " TARGET=" + p, kHidden}},
        {"168 without", 1, 6, kNone, {prefix + "168", kHidden}},
        {"165 with a player", 1, 7, kPlayerTarget, {"PCTRADE_REQ OWN=" + own + " TARGET=" + p, kHidden}},
        {"165 without", 19, 6, kNpcTarget, {kHidden, "line: #1105"}},
        {"590", 1, 8, kPlayerTarget, {"FollowTarget 0", kHidden}},
        {"638", 1, 9, kPlayerTarget, Menu(3)},
        {"164", 2, 2, kNpcTarget, {"TALK LABEL=77 OWN=" + own + " RESPONSE=0 TARGET=" + npc, kHidden}},
        {"164 without", 2, 2, kNone, {kHidden}},
        {"170 on the target", 3, 1, kNpcTarget, {"USE_ENTITY ENTITY=" + npc + " OWN=" + own + " RESERVED=0", kHidden}},
        {"170 on the item", 5, 1, kItem, {"REQ_ACTIVATE_ITEM ITEM=555 LOC=40 TARGET=0", kHidden}},
        {"669 with the item", 5, 3, kItem, {"REQ_REPAIR SLOT=40", kHidden}},
        {"669 without an item", 19, 5, kNone, {"REQ_REPAIR SLOT=0", kHidden}},
        {"171 with the item", 5, 4, kItem, {"ui: ShowQuestion 1,131", kHidden}},
        {"171 without an item", 5, 4, kNone, {kHidden}},
        {"48", 6, 1, kNone, {"ATTACK_MODE MODE=4", kHidden}},
        {"49", 6, 2, kNone, {"ATTACK_MODE MODE=5", kHidden}},
        {"50", 6, 3, kNone, {"ATTACK_MODE MODE=3", kHidden}},
        {"51", 6, 4, kNone, {"ATTACK_MODE MODE=2", kHidden}},
        {"52", 6, 5, kNone, {"ATTACK_MODE MODE=1", kHidden}},
        {"504", 7, 2, kNone, {"REQ_LEAVE_PARTY", kHidden}},
        {"505", 7, 3, kNone, {kHidden, "input: TogglePartyScreen 0"}},
        {"863", 7, 4, kNone, {"REQ_PARTY_FINDER_LIST IDX=0", "ui: ShowWhoWindow 1,1", kHidden}},
        {"506 with a player", 8, 1, kPlayerTarget, {"OFFER_JOIN_BROTHER OWN=" + own + " TARGET=" + p, kHidden}},
        {"507", 8, 2, kNone, {"REQ_LEAVE_BROTHERHOOD", kHidden}},
        {"785 with a player", 8, 3, kPlayerTarget, {"REQ_KICK_BROTHER ID=" + p + " TYPE=0", kHidden}},
        {"785 without", 8, 3, kNone, {prefix + "785", kHidden}},
        {"503 with a player", 9, 1, kPlayerTarget, {"REQ_CLAN_INVITE DATA=" + p + " TYPE=1", kHidden}},
        {"503 without", 9, 1, kNone, {prefix + "503", kHidden}},
        {"509", 9, 2, kNone, {"REQ_LEAVE_CLAN", kHidden}},
        {"510 with a player", 9, 3, kPlayerTarget, {"REQ_CLAN_STEPDOWN DATA=" + p + " TYPE=1", kHidden}},
        {"510 without", 9, 3, kNpcTarget, {"REQ_CLAN_STEPDOWN DATA=0 TYPE=4", kHidden}},
        {"512", 9, 4, kPlayerTarget, {"REQ_CLAN_SET_RANK DATA=" + p + " RANK=0 TYPE=1", kHidden}},
        {"513", 9, 5, kPlayerTarget, {"REQ_CLAN_SET_RANK DATA=" + p + " RANK=5 TYPE=1", kHidden}},
        {"514", 9, 6, kPlayerTarget, {"REQ_CLAN_SET_RANK DATA=" + p + " RANK=4 TYPE=1", kHidden}},
        {"515", 9, 7, kPlayerTarget, {"REQ_CLAN_SET_RANK DATA=" + p + " RANK=3 TYPE=1", kHidden}},
        {"516", 9, 8, kPlayerTarget, {"REQ_CLAN_SET_RANK DATA=" + p + " RANK=2 TYPE=1", kHidden}},
        {"512 without", 9, 4, kNone, {prefix + "512", kHidden}},
        {"517", 9, 9, kNone, {"REQ_CLAN_HALL_LIST IDX=0", "ui: ShowClanWindow 0,1", "ui: ShowHallListWindow 0,1",
                              "ui: ShowClanInfoWindow 0,1", "ui: ShowClanOfficerWindow 0,1", "ui: ShowGuildInfoWindow 0,1,0",
                              "ui: ShowHallListWindow 1,1", kHidden}},
        {"518", 11, 1, kNone, {"ui: ShowOptionsWindow 1,0,0", kHidden}},
        {"519", 11, 2, kNone, {"ui: ShowOptionsWindow 1,1,0", kHidden}},
        {"520", 11, 3, kNone, {"ui: ShowOptionsWindow 1,2,0", kHidden}},
        {"873", 11, 5, kNone, Menu(2)},
        {"796", 11, 8, kNone, {kHidden}},
        {"525", 12, 1, kNone, {"REQ_ACTION ID=1", kHidden}},
        {"584", 12, 2, kNone, {"REQ_ACTION ID=2", kHidden}},
        {"526", 12, 3, kNone, {"MOVE_MODE MODE=1", kHidden}},
        {"527 already walking at mode 2", 12, 4, kNone, {kHidden}},
        {"530", 12, 7, kNone, {"REQ_SIDE_POCKETS", kHidden}},
        {"531", 12, 8, kNone, Menu(10)},
        {"601", 12, 9, kNone, {"REQ_RESPAWN", kHidden}},
        {"586", 13, 1, kNone, {"CycleTarget 2", kHidden}},
        {"587", 13, 2, kNone, {"CycleTarget 1", kHidden}},
        {"588", 13, 3, kNone, {"ReselectLastTarget", kHidden}},
        {"589", 13, 4, kNone, {"CycleTarget 3", kHidden}},
        {"532", 14, 1, kPlayerTarget, {"REQ_EMOTE EMOTE=32 TARGET=" + p, kHidden}},
        {"540", 14, 9, kNone, {"REQ_EMOTE EMOTE=37 TARGET=0", kHidden}},
        {"547", 15, 7, kNone, {"REQ_EMOTE EMOTE=34 TARGET=0", kHidden}},
        {"648", 15, 8, kNone, {"REQ_EMOTE EMOTE=42 TARGET=0", kHidden}},
        {"654", 16, 5, kNone, {"REQ_EMOTE EMOTE=48 TARGET=0", kHidden}},
        {"558", 17, 1, kNone, {"RefreshActionBar", kHidden, "input: ShowWindow 1,1"}},
        {"559", 17, 2, kNone, {kHidden, "input: ShowWindow 3,1"}},
        {"560", 17, 3, kNone, {kHidden, "input: ShowWindow 2,1"}},
        {"561", 17, 4, kNone, {kHidden, "input: ShowWindow 5,1"}},
        {"562", 17, 5, kNone, {kHidden, "input: ShowWindow 4,1"}},
        {"1251", 19, 1, kNone, {"SKILL_CRAFT_MEDICINE", kHidden}},
        {"1253", 19, 2, kNone, {"SKILL_CRAFT_WEAPON", kHidden}},
        {"1259", 19, 3, kNone, {"SKILL_CRAFT_JEWELRY", kHidden}},
        {"1269", 19, 4, kNone, {"SKILL_CRAFT_WEARABLE", kHidden}},
        {"594", 20, 1, kNone, {prefix + "594", kHidden}},
        {"551", 20, 2, kNone, {prefix + "551", kHidden}},
        {"155", 20, 7, kNone, {"REQ_IGNORE_LIST IDX=0", "ui: ShowIgnoreWindow 0,1", "ui: ShowIgnoreWindow 1,1", kHidden}},
        {"556", 20, 8, kNone, {"REQ_FRIEND_LIST IDX=0", "ui: ShowFriendWindow 0,1", "ui: ShowFriendWindow 1,1", kHidden}},
        {"552", 21, 2, kNone, {prefix + "552", kHidden}},
        {"596", 21, 7, kNone, {"REQ_WHO IDX=0", "ui: ShowWhoWindow 0,1", "ui: ShowWhoWindow 1,1", kHidden}},
        {"508", 21, 9, kNone, {"REQ_BROTHER_LIST IDX=0", "ui: ShowBrotherWindow 0,1", "ui: ShowBrotherWindow 1,1", kHidden}},
        {"2650 without a guild", 22, 2, kNone, {"ui: ShowSocialPage 13", kHidden}},
        {"548 sits down first", 23, 1, kNone, {"REQ_ACTION ID=1", kHidden}},
        {"874", 25, 1, kNone, {"ui: ShowFilterWindow 1,1,874,2,0", "ui: SetFilterRow 0,0", "ui: SetFilterRow 1,0",
                               "ui: SetFilterRow 2,0", "ui: SetFilterRow 3,0", "ui: SetFilterRow 4,0",
                               "ui: SetFilterRow 5,0", "ui: SetFilterRow 6,0", kHidden}},
        {"39 with a player", 26, 1, kPlayerTarget, {"REQ_CLAN_UNBAN DATA=" + p + " TYPE=1", kHidden}},
        {"39 without", 26, 1, kNone, {prefix + "39", kHidden}},
        {"46", 27, 7, kNone, Menu(5)},
        {"26", 29, 1, kNone, Menu(9)},
        {"126", 29, 3, kNone, Menu(2)},
        {"174", 30, 1, kNone, Menu(10)},
        {"47", 30, 2, kNone, Menu(10)},
        {"301", 31, 1, kNone, {"REQ_AUCTION_LIST SET=1", "RefreshAuctionWindow", "ui: ShowAuctionWindow 1,0", kHidden}},
        {"312", 31, 9, kNone, {"REQ_AUCTION_LIST SET=12", "RefreshAuctionWindow", "ui: ShowAuctionWindow 1,0", kHidden}},
        {"325", 32, 7, kNone, {"REQ_AUCTION_LIST SET=25", "RefreshAuctionWindow", "ui: ShowAuctionWindow 1,0", kHidden}},
        {"1963", 33, 1, kPlayerTarget, {"DUELCHALLENGE CHALLENGE=0 OWN=" + own + " TARGET=" + p, kHidden}},
        {"856", 33, 2, kPlayerTarget, {"DUELCHALLENGE CHALLENGE=1 OWN=" + own + " TARGET=" + p, kHidden}},
        {"2641", 33, 3, kPlayerTarget, {"TEAMCHALLENGE OWN=" + own + " TARGET=" + p + " TYPE=0", kHidden}},
        {"G:510 with a player", 34, 1, kPlayerTarget, {"GUILD_STEPDOWN DATA=" + p + " TYPE=1", kHidden}},
        {"G:510 without", 34, 1, kNone, {"GUILD_STEPDOWN DATA=0 TYPE=4", kHidden}},
        {"G:512", 34, 2, kPlayerTarget, {"GUILD_SET_RANK DATA=" + p + " RANK=0 TYPE=1", kHidden}},
        {"G:513", 34, 3, kPlayerTarget, {"GUILD_SET_RANK DATA=" + p + " RANK=5 TYPE=1", kHidden}},
        {"G:514", 34, 4, kPlayerTarget, {"GUILD_SET_RANK DATA=" + p + " RANK=4 TYPE=1", kHidden}},
        {"G:515", 34, 5, kPlayerTarget, {"GUILD_SET_RANK DATA=" + p + " RANK=3 TYPE=1", kHidden}},
        {"G:516", 34, 6, kPlayerTarget, {"GUILD_SET_RANK DATA=" + p + " RANK=2 TYPE=1", kHidden}},
        {"G:512 without keeps the guild bits", 34, 2, kNone, {prefix + std::to_string(0x40000000u | 512), kHidden}},
        {"1998 with a player", 34, 7, kPlayerTarget, {"GUILD_ALLY DATA=" + p + " TYPE=1", kHidden}},
        {"1998 without", 34, 7, kNone, {kHidden, "line: #1105"}},
        {"1999", 34, 8, kNone, {"REQ_BREAK_ALLEGIANCE", kHidden}},
    };
    // Labels are off, so only texts 1105 and 291 exist, and no result here depends on any other
    // label.
    MenuRig rig(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case sets the target, so one case's target never leaks into the next.
        rig.Target(c.setup == kPlayerTarget ? kPlayer : c.setup == kNpcTarget ? kNpc : 0);
        rig.game->m_evaluationPick = c.setup == kItem ? CMVL_Game::EvaluationPick{555, 40} : CMVL_Game::EvaluationPick{};
        // With no window counted as shown, each toggling command opens its window; the window test
        // covers the hiding side.
        rig.input.openWindows.clear();
        rig.game->BuildContextMenu(c.type, 1);
        // Discards the menu's show and label calls, so only the row's own results are compared.
        rig.Take();
        rig.game->ExecuteMenuAction(c.row);
        EXPECT_EQ(rig.Take(), c.results);
    }
}

// Players open menu 1, non-players 2, game objects 3 unless their flag bit 0 is set; other kinds none.
TEST(ContextMenus, AnEntityOpensTheMenuOfItsKind) {
    struct Case {
        const char* what;
        uint32_t target;
        uint32_t flags;
        int32_t rows;                        // 0: no menu
    };
    const Case cases[] = {
        {"player", kPlayer, 0, 9}, {"non-player", kNpc, 0x44, 4}, {"object", kObject, 0, 1},
        {"object with flag bit 0", kObject, 1, 0}, {"no target", 0, 0, 0}, {"unknown target", 0x20000999, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case, so the flags written on one entity do not carry over.
        MenuRig rig;
        rig.Target(c.target);
        // FindEntity gives null for no target and for the unregistered id, so flags are set only
        // on known entities. The non-player's 0x44 leaves bit 0 clear and still gets menu 2.
        if (MVL_EntityRecord* record = rig.game->m_data.FindEntity(c.target)) record->flags = c.flags;
        rig.game->OpenTargetContextMenu();
        EXPECT_EQ(rig.Take(), c.rows ? Menu(c.rows) : Lines{});
    }
    MenuRig rig;
    rig.game->OpenContextMenuFor(1, 0);
    rig.game->OpenContextMenuFor(4, 0);
    EXPECT_EQ(rig.Take(), Lines{}) << "kinds without a menu";
}

// The clan information page asks for the own clan by its number; the guild member page for the own guild.
TEST(ContextMenus, ClanAndGuildPagesAskForTheOwnGroup) {
    MenuRig rig;
    // Faction 55007 leads to ID=7 in the clan info request below.
    rig.game->m_data.m_own.record.faction = 55007;
    rig.game->BuildContextMenu(28, 1);
    rig.Take();
    rig.game->ExecuteMenuAction(3);
    EXPECT_EQ(rig.Take(), (Lines{"REQ_CLAN_INFO ID=7", "ui: ShowSocialPage 4026531841", kHidden}));

    // 0x777 is 1911, the ID the member list request carries.
    rig.game->m_data.m_own.record.guildId = 0x777;
    // listKind starts at 3, so the check afterwards shows the command setting it to 13, the page
    // it shows.
    rig.game->m_data.m_listKind = 3;
    rig.game->BuildContextMenu(22, 1);
    rig.Take();
    rig.game->ExecuteMenuAction(2);
    EXPECT_EQ(rig.Take(), (Lines{"REQ_GUILD_MEMBERLIST ID=1911 IDX=0", "ui: ShowSocialPage 13",
                                 "ui: ShowGuildInfoWindow 1,1,13", kHidden}));
    EXPECT_EQ(rig.game->m_data.m_listKind, 13);
}

// The toggling commands hide a shown window instead of asking again; the options flip back and forth.
TEST(ContextMenus, ShownWindowsHideAndOptionsFlip) {
    struct Case {
        int32_t type, row;
        CMVL_InputUIPort::Window window;
    };
    const Case cases[] = {
        {28, 1, CMVL_InputUIPort::kBrotherWindow}, {20, 8, CMVL_InputUIPort::kFriendWindow},
        {12, 7, CMVL_InputUIPort::kSidePocket},    {17, 1, CMVL_InputUIPort::kHotbar},
        {27, 8, CMVL_InputUIPort::kChainPower},    {17, 2, CMVL_InputUIPort::kMiniMap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        MenuRig rig;
        // With the window marked as shown, its command hides it with "ShowWindow n,0" and sends no
        // request.
        rig.input.openWindows.insert(c.window);
        rig.game->BuildContextMenu(c.type, 1);
        rig.Take();
        rig.game->ExecuteMenuAction(c.row);
        // The window enum value is written into the call as its number.
        EXPECT_EQ(rig.Take(), (Lines{kHidden, "input: ShowWindow " + std::to_string(c.window) + ",0"}));
    }
    MenuRig rig;
    // Rows 8 and 9 of menu 11 flip popupBroadcasts and lootPopups. Both start at 0, read 1 after
    // the first pass and 0 after the second. Nothing is taken between passes; the Take below drops
    // those records.
    for (int32_t expected : {1, 0}) {
        rig.game->BuildContextMenu(11, 1);
        rig.game->ExecuteMenuAction(8);
        rig.game->ExecuteMenuAction(9);
        EXPECT_EQ(rig.game->m_commandSettings.popupBroadcasts, expected);
        EXPECT_EQ(rig.game->m_commandSettings.lootPopups, expected);
    }
    rig.game->m_data.m_own.movementMode = 1;
    rig.game->BuildContextMenu(12, 1);
    rig.Take();
    // Both rows act on the same built menu, because hiding it after row 3 leaves its codes in
    // place. With movementMode 1, row 3 (mode 1) sends nothing and row 4 sends mode 2.
    rig.game->ExecuteMenuAction(3);
    rig.game->ExecuteMenuAction(4);
    EXPECT_EQ(rig.Take(), (Lines{"MOVE_MODE MODE=2", kHidden, kHidden})) << "mode 1 is already the movement mode";
}

// The item slot's question: its yes button sends the click on the context item's slot with flag 2.
TEST(ContextMenus, TheItemQuestionPreparesTheSlotClick) {
    MenuRig rig;
    // The context item is 555 at location 40. Row 4 of menu 5 (#171) asks question 131 about it.
    rig.game->m_evaluationPick = {555, 40};
    rig.game->BuildContextMenu(5, 1);
    rig.game->ExecuteMenuAction(4);
    NetMessage yes{};
    // Once the question is shown, the accept reply is ready and carries the slot click.
    ASSERT_EQ(rig.game->m_dialogReplies.GetReply(CMVL_DialogReplies::kAccept, yes), 1);
    // The delivery class is 7, and the same class is passed to Decode so the payload is read as
    // that class.
    EXPECT_EQ(rig.game->m_dialogReplies.DeliveryClass(), 7u);
    const std::vector<uint8_t> payload(yes.data, yes.data + yes.length);
    EXPECT_EQ(CommandRig::Decode({yes.id, payload, 7}), "REQ_CLICK_SLOT FLAGS=2 LOC=40");
    NetMessage no{};
    // The decline side has no reply, so GetReply returns 0.
    EXPECT_EQ(rig.game->m_dialogReplies.GetReply(CMVL_DialogReplies::kDecline, no), 0);
}
