// An evaluated item's description and set texts, the effect bar, a trade slot's tooltip, the question's item,
// the respawn prompt, the forum and chain power commands and the small entries of the UI controller, on the
// datagen game project. The game answers its own in-world calls, as the running client routes them: the
// message handlers' and the controller's calls reach it, the windows are the real ones.
#include "ActionBarRig.h"

#include "platform/core/ByteIO.h"
#include "tests/client/OwnFlags.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

// Opaque colours compared with the colour of each line in the information box.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u, kGreen = 0xFF00FF00u, kMagenta = 0xFFFF00FFu,
                   kTeal = 0xFF00FFFFu;
// The box whose lines Info() reads back.
constexpr uint32_t kInfoBox = 670;
// kUnknown has no entry in kItems, so evaluating it shows "Invalid ID".
constexpr uint32_t kBlade = 0x20001, kHilt = 0x20002, kEdge = 0x20003, kUnknown = 0x20009;
constexpr uint32_t kWornGear = 75, kCrackedGear = 76;      // the break warnings' effects, types 0 and 1
// kFullSet has three lines in the set table written by InfoRig; kEmptySet has none, so it adds no
// set lines.
constexpr uint32_t kFullSet = 3, kEmptySet = 4;

// Packs the 16-bit units in order into a byte buffer for an item's records. The blade's units come
// out as the lines "Worth 3-9" and "Weight 12", and the hilt's as "Weight 2".
std::vector<uint8_t> Records(std::initializer_list<uint16_t> units)
{
    plat::ByteWriter w;
    for (uint16_t u : units) w.U16(u);
    return w.Data();
}

// Text ids the tests look up. Patterned texts are filled from their listed values, so text 50 with
// 3 and 9 gives "Worth 3-9". Text 900 carries a colour code, and its set line is expected in teal,
// while 901 stays white.
const std::vector<std::pair<uint32_t, std::u16string>> kTexts = {
    {50, u"(Worth %u-%u) VAL,VAL"}, {51, u"(Weight %u) VAL"}, {620, u"Set parts:"}, {1979, u"Wagered item:"},
    {784, u"You stay."}, {961, u"Respawn?"}, {1130, u"Unidentified"}, {1958, u"Team challenge"},
    {900, u"(%c00FFFFAll parts: +%u) VAL"}, {901, u"(Two parts: +%u %u) VAL,VAL"}, {963, u"Level up"},
    {2359, u"(%s v %s) STRING,STRING"}, {2360, u"(Kind %s) STRING"}, {2361, u"(Score %u) VAL"},
    {2362, u"(Status %s) STRING"}, {2363, u"(Ends %u) VAL"}, {2364, u"clan war"}, {2367, u"open"},
    {55009, u"Nine"}, {55011, u"Eleven"},
};

// Gives names and descriptions to the blade, hilt and edge used as parts. The two gear entries
// give the effect bar its tooltips.
const std::vector<datagen::ItemTableEntry> kItems = {
    {kBlade, 0, 0, 40, 0, {{u"Blade", u"A fine blade"}}, Records({50, 3, 9, 0, 1, 1, 51, 12, 0})},
    {kHilt, 0, 0, 41, 0, {{u"Hilt", u"Wrapped grip"}}, Records({51, 2, 0})},
    {kEdge, 0, 0, 42, 0, {{u"Edge", u"Keen"}}, {}},
    {kWornGear, 5, 0, 0, 0, {{u"Worn gear", u"Repair soon"}}, {}},
    {kCrackedGear, 5, 0, 0, 0, {{u"Cracked gear", u"About to break"}}, {}},
};

// The game's own answers to the in-world port's entries these windows need; the rest is recorded.
class InfoWorld : public RecordingFramePorts {
public:
    explicit InfoWorld(CMVL_Game& g) : m_game(g) {}
    void ShowItemDescription(uint32_t box, uint32_t item, uint32_t type, int32_t clear, uint8_t parts,
                             const uint32_t* ids, int32_t flags) override {
        m_game.ShowItemDescription(box, item, type, clear, parts, ids, flags);
    }
    bool ShowSetItemText(uint32_t set) override { return m_game.ShowSetItemText(set); }
    void SetSlotIcon(uint32_t id, uint32_t kind, uint32_t value, uint32_t object, int32_t tooltip, int32_t first,
                     int32_t second) override {
        m_game.SetSlotIcon(id, kind, value, object, tooltip, first, second);
    }
    void RefreshEffectIcons() override { m_game.RefreshEffectIcons(); }
    void ToggleForumWindow() override { m_game.ToggleForumWindow(); }
    void ShowChainPowers() override { m_game.ShowChainPowers(); }

private:
    CMVL_Game& m_game;
};

class InfoHost : public BarWorldHost {
public:
    // Passes the controller's host entries these tests click through on to the game, while keeping
    // the bar host's own behaviour.
    explicit InfoHost(CMVL_Game& g) : BarWorldHost(g), m_game(g) {}
    void ShowDialogItemInfo() override { m_game.ShowDialogItemInfo(); }
    void AnswerRespawnPrompt(int32_t yes) override { m_game.AnswerRespawnPrompt(yes); }
    void ShowQuestStepDetails(int32_t tag) override { m_game.ShowQuestStepDetails(tag); }
    void OpenGoldEntryForTarget() override { m_game.OpenGoldEntryForTarget(); }
    void OpenGoldEntryForMerchant() override { m_game.OpenGoldEntryForMerchant(); }
    void ClearNpcMessageFlag() override { m_game.ClearNpcMessageFlag(); }
    void RefreshEffectIcons() override { m_game.RefreshEffectIcons(); }

private:
    CMVL_Game& m_game;
};

struct InfoRig : BarRig {
    // Builds on the bar rig with this file's texts and items. It then writes and loads the set
    // table, which must be on disk before LoadSetItem reads it.
    InfoRig() : BarRig(kTexts, kItems) {
        datagen::SetItemTableFile sets;
        sets.entries = {{kFullSet, 0, 0, 0, 0, 0, {{900, 5, 0, 0}, {0, 1, 1, 0}, {901, 2, 4, 0}}},
                        {kEmptySet, 0, 0, 0, 0, 0, {}}};
        folder.Write("setitem.bin", datagen::SetItemTableFileBytes(sets));
        game->m_tables.LoadSetItem("setitem.bin");
        // The game's calls to its ports reach its own UI controller, and in-world calls reach
        // InfoWorld, which answers them with the game.
        game->AttachPorts(&game->m_uiEvent);
        game->AttachWorldPort(&world);
        infoHost.AttachTo(Ui());
    }
    std::vector<BoxLine> Info() { return BoxLines(Ui(), kInfoBox); }
    // A window counts as open while its entry in the controller's window state is nonzero.
    bool Open(int32_t window) { return Ui().State().windows[window] != 0; }
    void Say(const std::u16string& line) { game->PreprocessChatLine(line.data(), static_cast<int32_t>(line.size())); }
    // ITEM_EVALUATED of the item naming the part ids hilt, edge, hilt, edge, hilt.
    void Evaluated(uint32_t item, uint8_t identified, uint8_t parts, uint32_t set) {
        plat::ByteWriter w;
        w.U32(item);
        for (uint32_t part : {kHilt, kEdge, kHilt, kEdge, kHilt}) w.U32(part);
        w.Zeros(12);                          // no evaluation texts
        w.U8(parts);
        w.U8(identified);
        w.Zeros(2);
        w.U32(set);
        w.Zeros(4);
        Receive(0x702A, w.Data());
    }
    // The warning type (0 worn, 1 cracked) and its state byte. A state of 2 makes the icon blink,
    // 1 shows it steadily and 0 removes it.
    void BreakIcon(uint8_t type, uint8_t on) { Receive(0x704C, {type, on}); }
    // The own character's state message with a sequence number; the tests pass a higher one on
    // each call. State 1 raises the death notice and 0 is alive.
    void OwnState(uint32_t sequence, uint8_t state) {
        plat::ByteWriter w;
        w.U32(sequence);
        w.U32(kOwnId);
        w.U8(state);
        w.Zeros(3);
        Receive(0x1002, w.Data());
    }

    // Declared after the base, so *game already exists when these are built; the constructor body
    // then attaches them.
    InfoWorld world{*game};
    InfoHost infoHost{*game};
};

} // namespace

TEST(InfoWindows, AnEvaluatedItemDescribesItselfItsPartsAndItsSet) {
    const std::vector<BoxLine> blade = {
        {"Blade", kYellow, -1}, {"Worth 3-9", kWhite, -1}, {"Weight 12", kWhite, -1},
        {"A fine blade", kGreen, -1}};
    const std::vector<BoxLine> parts = {
        {" ", kWhite, -1}, {"Set parts:", kMagenta, -1}, {" ", kWhite, -1}, {"Hilt", kYellow, -1},
        {"Weight 2", kWhite, -1}, {"Wrapped grip", kGreen, -1}, {" ", kWhite, -1}, {"Edge", kYellow, -1},
        {"Keen", kGreen, -1}};
    const std::vector<BoxLine> set = {{"All parts: +5", kTeal, -1}, {"Two parts: +2 4", kWhite, -1}};
    const BoxLine blank{" ", kWhite, -1};
    auto join = [](std::initializer_list<std::vector<BoxLine>> pieces) {
        std::vector<BoxLine> all;
        for (const auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case { const char* what; uint32_t item; uint8_t parts; uint32_t set; std::vector<BoxLine> lines; };
    // Lists the expected box for each case. For example, two parts with kFullSet give the blade
    // lines, the parts block, a blank line, the two set lines and a closing blank line.
    const Case cases[] = {
        {"two parts and a set", kBlade, 2, kFullSet, join({blade, parts, {blank}, set, {blank}})},
        {"no parts, a set without lines", kBlade, 0, kEmptySet, join({blade, {blank}})},
        {"an item the table lacks", kUnknown, 2, 0, {{"Invalid ID", kWhite, -1}, blank}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InfoRig rig;
        // This line is absent from every expected result, so the evaluation must clear the box
        // first.
        rig.Ui().AddInfoLine(u"old", 3, kWhite, 0, 0, 1);
        rig.Evaluated(c.item, 1, c.parts, c.set);
        EXPECT_EQ(rig.Info(), c.lines);
        EXPECT_TRUE(rig.Open(kWinInformation665));
    }
}

TEST(InfoWindows, AnEvaluationNamingMorePartsThanItCarriesShowsTheFive) {
    InfoRig rig;
    // A part count of 255 is more than the five ids carried, so the yellow name lines are the
    // blade plus exactly the five parts.
    rig.Evaluated(kBlade, 1, 255, 0);
    std::vector<std::string> names;
    for (const BoxLine& line : rig.Info())
        if (line.colour == kYellow) names.push_back(line.text);
    EXPECT_EQ(names, (std::vector<std::string>{"Blade", "Hilt", "Edge", "Hilt", "Edge", "Hilt"}));
}

TEST(InfoWindows, ADescribedBoxTakesTheWheelUntilAWindowChanges) {
    InfoRig rig;
    CMVL_InputUIPort& input = rig.game->m_uiLink;
    const uint32_t none[CMVL_Game::kDescriptionParts] = {};
    // Describing into box 623 makes it the mouse wheel's target.
    rig.game->ShowItemDescription(623, kBlade, 0, 1, 0, none, 0);
    uint32_t box = 0;
    ASSERT_TRUE(input.GetWheelTarget(box));
    EXPECT_EQ(box, 623u);
    // A window change clears the wheel target.
    rig.Ui().ShowInfoWindow(1, 1, 1);
    EXPECT_FALSE(input.GetWheelTarget(box));
}

TEST(InfoWindows, TheEffectBarShowsTheNewestEffectFirstAndBlinksOnlyForAValue) {
    InfoRig rig;
    struct Step { const char* what; uint8_t type, on; std::vector<int32_t> icons; std::vector<bool> blinking; };
    // The steps run in order on one rig. Worn gear puts 75 in the first slot. Cracked gear with
    // state 2 takes the first slot, blinking, and pushes 75 to the second. Removing it brings 75
    // back to the front. Type 2 is not known and changes nothing.
    const Step steps[] = {
        {"worn gear", 0, 1, {75, 0}, {false, false}},
        {"cracked gear with its value", 1, 2, {76, 75}, {true, false}},
        {"cracked gear gone", 1, 0, {75, 0}, {false, false}},
        {"an unknown warning", 2, 1, {75, 0}, {false, false}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        rig.BreakIcon(s.type, s.on);
        for (size_t i = 0; i < s.icons.size(); ++i) {
            const uint32_t object = CMVL_Game::kFirstEffectIcon + static_cast<uint32_t>(i);
            EXPECT_EQ(rig.Icon(object), s.icons[i]) << object;
            ASSERT_NE(rig.Slot(object), nullptr);
            EXPECT_EQ(rig.Slot(object)->IsFlashing() != 0, s.blinking[i]) << object;
        }
    }
    CGUIIconSlot* first = rig.Slot(CMVL_Game::kFirstEffectIcon);
    // The tooltip is the item name and description, each followed by a literal backslash-n; an
    // empty slot has an empty tooltip.
    EXPECT_EQ(first->GetTooltipText(), u"Worn gear\\nRepair soon\\n");
    EXPECT_EQ(rig.Slot(CMVL_Game::kFirstEffectIcon + 1)->GetTooltipText(), u"");
}

TEST(InfoWindows, ATradeSlotGetsItsItemsDetailedTooltip) {
    InfoRig rig;
    plat::ByteWriter w;
    w.U32(kBlade);
    // Slot index 5 maps to object 162.
    w.U8(5);                                  // object 162
    w.U8(3);
    rig.Receive(0x601D, w.Data());
    ASSERT_NE(rig.Slot(162), nullptr);
    EXPECT_EQ(rig.Slot(162)->GetTooltipText(), u"Blade\\nWorth 3-9\\nWeight 12\\nA fine blade\\n");
}

TEST(InfoWindows, TheQuestionsItemButtonDescribesOnlyAnOfferedItem) {
    InfoRig rig;
    // This question names no item, so its item button opens no information window.
    rig.Receive(0x7049, {0x10, 0, 0, 0});     // the identify price: a question about no item
    ASSERT_TRUE(rig.Open(kWinQuestionBox));
    rig.Event(1187, U::kEvClick);
    EXPECT_FALSE(rig.Open(kWinInformation665));

    plat::ByteWriter w;
    w.U32(0x500);
    w.U32(FrameRig::kOwnId);
    w.U32(kBlade);
    w.U8(1);
    w.Zeros(3);
    // Offers the blade as a wager, so the same button now shows the wagered item's description.
    rig.Receive(0x502F, w.Data());
    rig.Event(1187, U::kEvClick);
    EXPECT_EQ(rig.Info(), (std::vector<BoxLine>{{"Wagered item:", kGreen, -1}, {"A fine blade", kWhite, -1}}));
    EXPECT_TRUE(rig.Open(kWinInformation665));
    EXPECT_TRUE(rig.Open(kWinQuestionBox)) << "the question stays to be answered";
}

TEST(InfoWindows, TheDeathNoticeAnswersRespawnOrStay) {
    InfoRig rig;
    rig.Sent();
    rig.OwnState(1, 1);
    ASSERT_TRUE(rig.Open(kWinNotice1146));
    // Button 1151 on the death notice asks to respawn and closes the notice.
    rig.Event(1151, U::kEvClick);
    EXPECT_EQ(rig.Sent(), (std::vector<std::string>{"REQ_RESPAWN"}));
    EXPECT_FALSE(rig.Open(kWinNotice1146));

    // Going alive then dead again reopens the notice; button 1150 sends nothing and shows the stay
    // text instead.
    rig.OwnState(2, 0);
    rig.OwnState(3, 1);
    rig.Event(1150, U::kEvClick);
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{});
    EXPECT_EQ(rig.Info(), (std::vector<BoxLine>{{"You stay.", kMagenta, -1}}));
    EXPECT_TRUE(rig.Open(kWinInformation665));

    // The own state is alive again here, so button 1151 on a different notice sends no respawn
    // request.
    rig.OwnState(4, 0);                       // alive: the same buttons on the level notice ask nothing
    rig.Ui().ShowNoticeBox(1, 963, 0, nullptr);
    rig.Event(1151, U::kEvClick);
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{});
}

TEST(InfoWindows, TheForumCommandOpensTheForumAtTheFirstLoginServerAndClosesIt) {
    InfoRig rig;
    rig.Say(u"/forum");
    // With an empty login server list, the command opens nothing.
    EXPECT_EQ(rig.Ui().IsForumShown(), 0) << "no login server to take the forum from";

    auto* server = new MVL_ServerName{"forum.example"};
    ASSERT_TRUE(rig.game->m_loginServers.PushFront(server));
    // Opens the help window, so the check below shows the forum replacing it.
    rig.Ui().ShowHelpWindow(1, 0, nullptr);
    rig.Say(u"/forum");
    EXPECT_EQ(rig.Ui().IsForumShown(), 1);
    EXPECT_EQ(rig.Ui().IsHelpShown(), 0);
    rig.Say(u"/forum");
    EXPECT_EQ(rig.Ui().IsForumShown(), 0);
}

TEST(InfoWindows, TheChainCommandsShowTheChainPowerWindowAndAskForTheChains) {
    for (const char16_t* command : {u"/chain", u"/chainpower"}) {
        InfoRig rig;
        rig.Sent();
        rig.Say(command);
        EXPECT_TRUE(rig.Open(kWinChainPower947));
        EXPECT_EQ(rig.Sent(), (std::vector<std::string>{"REQ_CHAIN_POWERS"}));
    }
}

TEST(InfoWindows, TheGoldButtonsOpenTheAmountDialogOfTheirWindow) {
    InfoRig rig;
    rig.game->m_items.container.type = MVL_ContainerRecord::kStash;
    rig.Ui().ShowStashWindow(1, 0, 0);
    // Button 131 on the stash opens the amount dialog with dialog type 1.
    rig.Event(131, U::kEvClick);
    EXPECT_TRUE(rig.Open(kWinAmount99));
    EXPECT_EQ(rig.game->m_goldEntryReplies.m_dialogType, 1u);
    // Closes the dialog and the stash, so the trade check starts with neither open.
    rig.Ui().ShowAmountDialog(0);
    rig.Ui().ShowStashWindow(0, 0, 0);

    rig.game->m_items.trade = MVL_TradeRecord{0, 0x1234, {}, 0, 0, 0, 0};
    rig.Ui().ShowTradeWindow(1, 1, 0);
    // Button 154 on the trade window opens the same dialog, this time with type 2.
    rig.Event(154, U::kEvClick);
    EXPECT_TRUE(rig.Open(kWinAmount99));
    EXPECT_EQ(rig.game->m_goldEntryReplies.m_dialogType, 2u);
}

TEST(InfoWindows, AGameMastersWarLineOpensItsDetails) {
    InfoRig rig;
    MVL_GMWarList& list = rig.game->m_gmWarList;
    // Fills one war row. The clan ids 9 and 11 name the texts "Nine" and "Eleven", and valuesA and
    // valuesB come out as the score 30 and the end 40.
    list.firstClans[0] = 9;
    list.secondClans[0] = 11;
    list.kinds[0] = 1;
    list.states[0] = 1;
    list.valuesA[0] = 30;
    list.valuesB[0] = 40;
    list.rowCount = 1;
    // Sets the journal page before opening the screen, so the tagged line below belongs to the war
    // list.
    rig.Ui().State().questPage = 2;
    rig.Ui().ToggleQuestScreen();
    for (uint32_t privileges : {0u, CMVL_Game::kGameMasterPrivilege}) {
        SCOPED_TRACE(privileges);
        ReceiveOwnFlags(*rig.game, privileges);
        int32_t data[2] = {1, 0};
        // A tagged-line event with word 1 on the journal box. It opens the details only once the
        // own flags include the game master privilege.
        rig.Ui().OnEvent(CMVL_Game::kJournalBox, U::kEvTaggedLine, data, nullptr);
        EXPECT_EQ(rig.Open(kWinInformation665), privileges != 0);
    }
    EXPECT_EQ(rig.Info(), (std::vector<BoxLine>{{"Nine v Eleven", kGreen, -1}, {"Kind clan war", kWhite, -1},
                                                {"Score 30", kWhite, -1}, {"Status open", kWhite, -1},
                                                {"Ends 40", kWhite, -1}}));
}

TEST(InfoWindows, ClosingTheInformationWindowEndsTheDialogue) {
    InfoRig rig;
    std::vector<uint8_t> npc(144, 0);
    // An NPC message of 144 zero bytes starts a dialogue.
    rig.Receive(0x8006, npc);
    ASSERT_TRUE(rig.game->m_dialogueShown);
    // Hiding the information window ends the dialogue.
    rig.Ui().ShowInfoWindow(0, 1, 0);
    EXPECT_FALSE(rig.game->m_dialogueShown);
}
