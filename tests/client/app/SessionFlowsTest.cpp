// The demo's play rehearsed in-process: the game with its main window, its own UI controller on the datagen
// game project and the sample set's data files, against the zone server of tools/peer playing the sample
// session's rules. Each flow enters the world from the zone's OK_TO_PLAY and is driven as the running client
// is: posted keys and characters, the video driver's pointer events, messages received in the game's frames.
#include "InputFixture.h"
#include "SampleSessionRig.h"

#include "Engine/engine/RegistryEntry.h"
#include "tools/datagen/SampleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace plat;

namespace {

using U = CMVL_UIEvent;

constexpr int kSubnet = 67;                  // 127.0.67.N: no other test binary uses it
constexpr uint32_t kHero = datagen::kSampleHeroId, kBren = datagen::kSampleFriendId, kBeast = datagen::kSampleBeastId;
constexpr uint32_t kChatBoxes[] = {78, 1049, 1068};
constexpr uint32_t kInfoWindow = 665, kInfoBox = 670;
constexpr uint32_t kFirstBarLocation = 28, kFirstBagLocation = 86;
constexpr uint32_t kCursorLocation = 1, kPartnerOfferLocation = 163;
constexpr uint32_t kFirstMenuRow = 673, kPlayerMenuRows = 9;
constexpr uint32_t kTradeMenuRow = kFirstMenuRow + 2 * 6;   // menu 1's seventh row, the trade
constexpr uint32_t kTradeWindow = 136, kPartnerAgreeBox = 151, kTradeAgreeBox = 155;

// The sample set's string table as the text table reads it, noting every id it was asked for and could not
// give: an id the table lacks, or one whose text is empty, shows nothing where the game wanted a text.
class RecordingTextSource : public CMVL_TextSource {
public:
    explicit RecordingTextSource(CMVL_TextSource& table) : m_table(table) {}
    int32_t GetString(uint32_t id, char16_t* out, uint32_t* length) override {
        return Noted(m_table.GetString(id, out, length), "text " + std::to_string(id));
    }
    int32_t GetTipString(uint32_t id, char16_t* out, uint32_t* length) override {
        return Noted(m_table.GetTipString(id, out, length), "tip " + std::to_string(id));
    }
    int32_t GetItemName(uint32_t id, uint32_t type, char16_t* out, uint32_t* length) override {
        return Noted(m_table.GetItemName(id, type, out, length),
                     "entry " + std::to_string(id) + " of type " + std::to_string(type));
    }
    std::set<std::string> missing;

private:
    int32_t Noted(int32_t found, const std::string& what) {
        if (!found) missing.insert(what);
        return found;
    }
    CMVL_TextSource& m_table;
};

class SessionFlows : public SampleSessionRig {
protected:
    SessionFlows() : SampleSessionRig(kSubnet) {}

    RecordingTextSource texts{game->m_tables};

    // The demo's own game project, as the sample set's client data names it for an 800-wide screen.
    const char* ProjectFile() const override { return "uigame800.prj"; }

    void SetUp() override {
        GameWindowRig::SetUp();
        if (HasFatalFailure()) return;
        ReadStartUpFiles();
        game->m_textTable.SetStringTable(&texts);
        EnterFromOkToPlay();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([this] { return Present(kBren) && Present(kBeast); })) << "who stands around was never shown";
    }

    // Whatever a flow played, every text it led to is in the sample table.
    void TearDown() override {
        EXPECT_TRUE(texts.missing.empty()) << Joined(texts.missing);
        game->m_textTable.SetStringTable(&game->m_tables);
        GameWindowRig::TearDown();
    }
    static std::string Joined(const std::set<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }

    // The game's frames over ms of the clock.
    void Play(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 10) {
            session.Advance(10);
            Frames(1);
        }
    }

    // A character the game shows: its record with an engine handle.
    MVL_CharacterRecord* Character(uint32_t id) { return game->m_data.FindCharacter(id); }
    bool Present(uint32_t id) {
        const MVL_CharacterRecord* r = Character(id);
        return r && r->engineHandle;
    }
    uint32_t Target() { return game->m_data.m_stateWords[CMVL_Data::kSelectedTarget]; }

    void RightClickAt(int x, int y) {
        Push({Motion(windowId, x, y), Button(windowId, true, SDL_BUTTON_RIGHT, x, y),
              Button(windowId, false, SDL_BUTTON_RIGHT, x, y)});
        Frames(1);
    }
    // A line typed as the keyboard gives it, each key's character after its key-down, then Enter.
    void TypeLine(const char* line) {
        Key(VK_RETURN);
        Type(line);
        Key(VK_RETURN);
    }
    // What the chat window of the shown layout holds.
    std::string ChatShown() {
        std::u16string all;
        for (uint32_t box : kChatBoxes) all += BoxText(box);
        return Narrow(all);
    }
    // The health the target bar shows, in percent, from where its texture window slid.
    int32_t TargetBarPercent() {
        const float v = game->m_targetHealthBar.Vertices()[0].uv0[1];
        return static_cast<int32_t>(std::lround(100.0f - (1.0f - v) / 0.005f));
    }
};

// The zone entry: the own character where OK_TO_PLAY puts it with its data, and on the first frames the
// second player and the monster asked for and made where their movements put them.
TEST_F(SessionFlows, ZoneEntryShowsTheOwnCharacterAndWhoStandsAround) {
    EXPECT_EQ(game->m_data.m_own.record.id, kHero);
    const MVL_CharacterRecord& own = game->m_data.m_own.record;
    EXPECT_FLOAT_EQ(own.x, datagen::kSampleWorldStart[0]);
    EXPECT_FLOAT_EQ(own.z, datagen::kSampleWorldStart[2]);
    EXPECT_EQ(game->m_data.m_own.data.hitPoints, 60u);
    EXPECT_EQ(game->m_data.m_own.data.maxHitPoints, 100u);
    ASSERT_TRUE(game->ItemSlot(kFirstBagLocation));
    EXPECT_EQ(game->ItemSlot(kFirstBagLocation)->item, datagen::kSamplePotionItem) << "the inventory's first slot";
    EXPECT_EQ(game->ItemSlot(kFirstBagLocation)->count, 3u);

    std::vector<std::string> asked;
    for (const peer::DecodedRequest& r : Requests())
        if (std::string(r.form->name) == "REQ_UNKNOWN_ENTITY") asked.push_back(std::to_string(r.Value("ENTITY")));
    EXPECT_EQ(asked, (std::vector<std::string>{std::to_string(kBren), std::to_string(kBeast)}));

    const struct {
        const char* what;
        uint32_t id;
        uint32_t kind;
        const float* place;
    } cases[] = {
        {"Bren", kBren, CZPH_RegistryEntry::kPlayerCharacter, datagen::kSampleFriendPlace},
        {"the beast", kBeast, CZPH_RegistryEntry::kNonPlayerCharacter, datagen::kSampleBeastPlace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MVL_CharacterRecord* r = Character(c.id);
        ASSERT_TRUE(r && r->engineHandle);
        EXPECT_EQ(r->engineHandle->kind, c.kind);
        EXPECT_NEAR(r->x, c.place[0], 1.0f);
        EXPECT_NEAR(r->z, c.place[2], 1.0f);
        const Matrix4& at = static_cast<CHandle*>(r->engineHandle->object)->character->Matrix;
        EXPECT_NEAR(at.m[3][0], c.place[0], 1.0f);
        EXPECT_NEAR(at.m[3][2], c.place[2], 1.0f);
    }
    const MVL_CharacterRecord* bren = Character(kBren);
    EXPECT_EQ(std::u16string(bren->displayName, bren->displayNameLength), datagen::kSampleFriendName);
}

// The first arrival's information window: the message of the day from its first line, the letters' count
// under it in view as well; the count, written last, does not leave the box scrolled to its end.
TEST_F(SessionFlows, ZoneEntryShowsTheMessageOfTheDayFromItsFirstLine) {
    ASSERT_TRUE(Until([this] { return game->m_motd.state == MVL_MOTDState::kShown; }));
    CGUIObject* window = Ui().FindObject(kInfoWindow);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsShown());
    auto* list = dynamic_cast<CGUIScrollTextBox*>(Ui().FindObject(kInfoBox));
    ASSERT_TRUE(list);
    CGUITextBox& box = list->GetTextBox();
    // The box's lines as it lays them out, counted from 1, and the line a text ends on (0 when not there).
    std::vector<std::string> lines;
    const std::u16string drawn = box.CopyText();
    for (size_t from = 0;;) {
        const size_t end = drawn.find(u"\r\n", from);
        lines.emplace_back(drawn.begin() + static_cast<std::ptrdiff_t>(from),
                           end == std::u16string::npos ? drawn.end() : drawn.begin() + static_cast<std::ptrdiff_t>(end));
        if (end == std::u16string::npos) break;
        from = end + 2;
    }
    std::string joined, shown;
    std::vector<size_t> ends;
    for (const std::string& line : lines) {
        joined += line;
        ends.push_back(joined.size());
        shown += "[" + line + "]";
    }
    const auto lineOf = [&](const std::string& text) {
        const size_t at = joined.find(text);
        if (at == std::string::npos) return 0;
        const auto line = std::lower_bound(ends.begin(), ends.end(), at + text.size());
        return static_cast<int32_t>(line - ends.begin() + 1);
    };
    EXPECT_TRUE(joined.rfind("Welcome to ", 0) == 0) << "the message of the day first: " << shown;
    EXPECT_GT(lineOf("Welcome to Morvalen, the sample world."), 0) << shown;
    const int32_t count = lineOf("Letters waiting for you: 0");
    ASSERT_GT(count, 1) << shown;
    EXPECT_EQ(box.GetFirstLine(), 1) << shown << " bar " << (list->GetScrollBar() != nullptr) << " visible " << box.GetVisibleLines();
    EXPECT_LT(count, box.GetFirstLine() + box.GetVisibleLines()) << "the count in view: " << shown;
}

// "/say hello" typed reaches the zone server as REQ_CHAT type 1; its echo and the second player's answer show
// in the chat window with their senders.
TEST_F(SessionFlows, SayHelloIsAnsweredInTheChatWindow) {
    const size_t from = MessageCount();
    TypeLine("/say hello");
    peer::DecodedRequest chat;
    ASSERT_TRUE(WaitRequest("REQ_CHAT", from, chat));
    EXPECT_EQ(chat.Value("TYPE"), 1u);
    EXPECT_EQ(chat.Text("TEXT"), u"hello");
    ASSERT_TRUE(Until([this] { return ChatShown().find("Well met!") != std::string::npos; }, 10))
        << ChatShown();
    const std::string shown = ChatShown();
    EXPECT_NE(shown.find("Aria: hello"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Bren: Well met! Right-click me to trade."), std::string::npos) << shown;
}

// The nearest-NPC key targets the beast, the attack key attacks it; each blow's health moves the target bar
// until the beast is dead.
TEST_F(SessionFlows, TheBeastIsTargetedAttackedAndDies) {
    const size_t from = MessageCount();
    Key(game->m_data.m_keys.TargetNearestNPC);
    EXPECT_EQ(Target(), kBeast);
    peer::DecodedRequest asked;
    ASSERT_TRUE(WaitRequest("REQ_TARGET_DATA", from, asked));
    EXPECT_EQ(asked.Value("ID"), kBeast);
    ASSERT_TRUE(Until([this] { return TargetBarPercent() == 100; })) << TargetBarPercent();

    // Two blows leave 60 and 20 percent on the bar; the third kills the beast, which stops being the target.
    const int32_t health[] = {60, 20, 0};
    for (int32_t percent : health) {
        SCOPED_TRACE(percent);
        const size_t before = MessageCount();
        Key(game->m_data.m_keys.Attack);
        peer::DecodedRequest attack;
        ASSERT_TRUE(WaitRequest("REQ_ATTACK", before, attack));
        EXPECT_EQ(attack.Value("TARGET"), kBeast);
        EXPECT_EQ(attack.Value("OWN"), kHero);
        ASSERT_TRUE(Until([&] { return Character(kBeast)->healthPercent == percent; })) << Character(kBeast)->healthPercent;
        if (percent > 0) {
            EXPECT_EQ(TargetBarPercent(), percent);
        }
    }
    ASSERT_TRUE(Until([this] { return Character(kBeast)->state == 1; })) << "dead";
    EXPECT_EQ(Target(), 0u);
}

// The zone's OK_TO_PLAY for the scene the player is in puts the own character back with no target: the target
// window of the old target closes.
TEST_F(SessionFlows, EnteringTheWorldAgainClosesTheTargetWindow) {
    Key(game->m_data.m_keys.TargetNearestNPC);
    ASSERT_EQ(Target(), kBeast);
    ASSERT_TRUE(Ui().IsTargetWindowOpen());
    const ClientDriver::Event ok = session.Last(netid::OK_TO_PLAY);
    game->SetReceived(netid::OK_TO_PLAY, ok.payload.data(), static_cast<uint16_t>(ok.payload.size()));
    game->OnOkToPlay();
    ASSERT_TRUE(Until([this] { return game->m_worldReady; })) << "the own data never came";
    EXPECT_EQ(Target(), 0u);
    EXPECT_FALSE(Ui().IsTargetWindowOpen());
}

// The first hot-bar key drinks a potion: REQ_ACTIVATE_ITEM names its bar location, and the count the bar
// and the bag hold is one lower.
TEST_F(SessionFlows, TheHotBarKeyDrinksAPotion) {
    const MVL_HotbarSlot& bar = game->m_data.m_own.hotbar[0];
    EXPECT_EQ(bar.id, datagen::kSamplePotionItem);
    EXPECT_EQ(bar.filled, 3u);
    const size_t from = MessageCount();
    Key(game->m_data.m_keys.ActivateSlot1);
    peer::DecodedRequest use;
    ASSERT_TRUE(WaitRequest("REQ_ACTIVATE_ITEM", from, use));
    EXPECT_EQ(use.Value("ITEM"), datagen::kSamplePotionItem);
    EXPECT_EQ(use.Value("TARGET"), kHero);
    EXPECT_EQ(use.Value("LOC"), kFirstBarLocation);
    ASSERT_TRUE(Until([&] { return bar.filled == 2; })) << int(bar.filled);
    EXPECT_TRUE(Until([this] { return game->ItemSlot(kFirstBagLocation)->count == 2; }));
    EXPECT_TRUE(Until([this] { return game->m_data.m_own.data.hitPoints == 90; }));
}

// The character window by its key shows the hero's attribute points and the raise buttons; each click on the
// first raise button spends a point, and the window the server's answer redraws lets the same button take the
// next click.
TEST_F(SessionFlows, TheCharacterWindowsRaiseButtonTakesAClickAfterEachAnswer) {
    constexpr uint32_t kPoints = 264, kRaise = 281;
    Key(game->m_data.m_keys.CharacterScreen);
    ASSERT_TRUE(Until([this] { return Shown(kRaise) && BoxText(kPoints) == u"3"; })) << Narrow(BoxText(kPoints));
    int x = 0, y = 0;
    Middle(kRaise, x, y);
    for (const char16_t* left : {u"2", u"1"}) {
        SCOPED_TRACE(Narrow(left));
        const size_t from = MessageCount();
        ClickAt(x, y);
        peer::DecodedRequest raise;
        ASSERT_TRUE(WaitRequest("REQ_RAISE_ATTRIBUTE", from, raise)) << "the click raised nothing";
        ASSERT_TRUE(Until([&] { return BoxText(kPoints) == left; })) << Narrow(BoxText(kPoints));
    }
}

// A right click on the second player opens menu 1; its trade row asks for the trade, the partner's offer shows
// in the trade window, both agree and the sword lands in the bag.
TEST_F(SessionFlows, TheSecondPlayerTradesTheSword) {
    world.underCursor = Character(kBren)->engineHandle;
    int x = 0, y = 0;
    EmptyPlace(x, y);
    RightClickAt(x, y);
    EXPECT_EQ(Target(), kBren);
    ASSERT_TRUE(Shown(kTradeMenuRow));
    // Every row of the player's menu reads its label.
    for (uint32_t row = 0; row < kPlayerMenuRows; ++row) {
        const std::u16string label = BoxText(kFirstMenuRow + 2 * row);
        EXPECT_FALSE(label.empty()) << row;
        EXPECT_NE(label, u"Invalid ID") << row;
    }
    const size_t from = MessageCount();
    Click(kTradeMenuRow);
    peer::DecodedRequest trade;
    ASSERT_TRUE(WaitRequest("PCTRADE_REQ", from, trade));
    EXPECT_EQ(trade.Value("TARGET"), kBren);
    ASSERT_TRUE(Until([this] { return Shown(kTradeWindow); }, 10)) << "BEGIN_TRADE";
    const auto partnerOffer = [this] {
        const std::optional<MVL_SlotRef> slot = game->ItemSlot(kPartnerOfferLocation);
        return slot ? slot->item : 0u;
    };
    ASSERT_TRUE(Until([&] { return partnerOffer() != 0; }, 10)) << "TRADE_DATA";
    EXPECT_EQ(partnerOffer(), datagen::kSampleSwordItem);
    ASSERT_TRUE(Until([this] { return Checked(kPartnerAgreeBox) == 1; }, 10)) << "the partner's TRADE_AGREE";
    EXPECT_EQ(Checked(kTradeAgreeBox), 0);

    const size_t agreed = MessageCount();
    Click(kTradeAgreeBox);
    peer::DecodedRequest agree;
    ASSERT_TRUE(WaitRequest("TRADE_AGREE", agreed, agree));
    EXPECT_EQ(agree.Value("FLAG"), 1u);
    ASSERT_TRUE(Until([this] { return !Shown(kTradeWindow); }, 10)) << "END_TRADE";
    ASSERT_TRUE(Until([this] { return game->ItemSlot(kFirstBagLocation + 1)->item == datagen::kSampleSwordItem; }, 10));
    EXPECT_EQ(game->ItemSlot(kCursorLocation)->item, 0u) << "nothing on the cursor";
}

// Each list the HUD's menus ask for, chosen by its row's label as a player reads it, comes from the zone server
// and fills its window: the who list, the friends, the brotherhood, the clan's halls, the guild's members (from
// the Menu button and its second page), the party, the clan's and the guild's information and the clan's rating
// (from the Social button), one after another.
TEST_F(SessionFlows, TheHudMenusListsFillTheirWindows) {
    constexpr uint32_t kMenuButton = 44, kSocialButton = 51;
    constexpr uint32_t kMenuRows = 10;
    const struct {
        const char* row;
        uint32_t button;
        const char* page;            // the row of the menu's second page, or none
        const char* request;
        uint32_t window, box;
        std::vector<std::string> shown;
    } cases[] = {
        {"Who is here", kMenuButton, nullptr, "REQ_WHO", 746, 750, {"1) Aria", "2) Bren"}},
        {"Friends", kMenuButton, nullptr, "REQ_FRIEND_LIST", 654, 659, {"1) Bren online"}},
        {"Brother list", kMenuButton, nullptr, "REQ_BROTHER_LIST", 632, 637, {"Leader", "Aria online", "Brothers", "1) Bren online"}},
        {"Clan halls", kMenuButton, "More...", "REQ_CLAN_HALL_LIST", 916, 921, {"Meadow Wardens", "2 members", "1) Hearthguard"}},
        {"Guild members", kMenuButton, "More...", "REQ_GUILD_MEMBERLIST", 1230, 1232,
         {"Hearthguard", "1) Aria Leader online", "2) Bren Member online"}},
        {"Brothers", kSocialButton, nullptr, "REQ_BROTHER_LIST", 632, 637, {"Aria online", "1) Bren online"}},
        {"Party", kSocialButton, nullptr, "REQ_PARTY_LIST", 1188, 1197, {"Bren"}},
        {"Clan information", kSocialButton, nullptr, "REQ_CLAN_INFO", 927, 931,
         {"Meadow Wardens", "2 members", "Rating: 65", "No wars.", "No alliances."}},
        {"Guild information", kSocialButton, nullptr, "REQ_GUILD_INFO", 1230, 1232,
         {"Hearthguard", "2 members", "Sworn to the clan Meadow Wardens."}},
        {"Clan rating", kSocialButton, nullptr, "REQ_CLAN_RATING", kInfoWindow, kInfoBox,
         {"Clan rating", "Aria raised the rating of Meadow Wardens by 40.", "Bren raised the rating of Meadow Wardens by 25."}},
    };
    // The open menu's row that reads the label.
    const auto clickRow = [this](const char* label) {
        for (uint32_t row = 0; row < kMenuRows; ++row)
            if (Shown(kFirstMenuRow + 2 * row) && Narrow(BoxText(kFirstMenuRow + 2 * row)) == label) {
                Click(kFirstMenuRow + 2 * row);
                return true;
            }
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const size_t from = MessageCount();
        Click(c.button);
        if (c.page) {
            ASSERT_TRUE(clickRow(c.page));
        }
        ASSERT_TRUE(clickRow(c.row));
        peer::DecodedRequest asked;
        ASSERT_TRUE(WaitRequest(c.request, from, asked));
        const auto holdsAll = [&] {
            const std::string text = Narrow(BoxText(c.box));
            for (const std::string& line : c.shown)
                if (text.find(line) == std::string::npos) return false;
            return true;
        };
        EXPECT_TRUE(Until(holdsAll, 10)) << Narrow(BoxText(c.box));
        EXPECT_TRUE(Shown(c.window));
    }
}

// The chat commands a new player tries first answer in the message window with the sample table's texts.
TEST_F(SessionFlows, ChatCommandsAnswerWithTheirTexts) {
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"/zap", "There is no such command."},
        {"/chatlog 1", "The chat log is open."},
        {"/dir", "You face "},
        {"/pos", "You stand at "},
        {"/tell Bob", "You now tell Bob."},          // last: from here Enter starts a tell to Bob
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TypeLine(c.line);
        EXPECT_TRUE(Until([&] { return MessagesShown().find(c.shown) != std::string::npos; }, 10)) << MessagesShown();
    }
}

// "/quit" sits the character down; the countdown's lines follow every five seconds and the game is back on
// the menus' first screen.
TEST_F(SessionFlows, QuitCountsDownToTheLoginScreen) {
    const size_t from = MessageCount();
    TypeLine("/quit");
    peer::DecodedRequest sit;
    ASSERT_TRUE(WaitRequest("REQ_ACTION", from, sit));
    EXPECT_EQ(sit.Value("ID"), 1u);
    ASSERT_TRUE(Until([this] { return game->m_data.m_own.record.state == 2; })) << "seated";
    for (const char* line : {"Leaving the world in 20 seconds.", "Leaving the world in 15 seconds.",
                             "Leaving the world in 10 seconds.", "Leaving the world in 5 seconds."}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(Until([&] { return MessagesShown().find(line) != std::string::npos; }, 10)) << MessagesShown();
    }
    ASSERT_TRUE(Until([this] { return !game->m_inWorld; }, 10));
    EXPECT_EQ(U::StateFamily(Ui().State().uiState), U::kMenuFamily);
}

} // namespace
