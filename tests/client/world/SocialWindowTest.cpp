// The social window's list box filled from received list pages, its paging buttons, a clicked entry and
// the tell target tab, on the game project's windows.
#include "GameWindowsRig.h"

#include "tests/client/RecordingWorldPort.h"
#include "tests/client/frontend/RecordingUIHost.h"
#include "tests/client/protocol/TextFixture.h"
#include "tools/peer/PeerSocial.h"
#include "tools/peer/RequestDecoder.h"
#include "tests/client/OwnFlags.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;
using Lines = std::vector<std::string>;

constexpr uint32_t kFriendWindow = 654, kFriendBox = 659, kFriendPrevious = 660, kFriendNext = 661;
constexpr uint32_t kClanPrevious = 649, kClanNext = 653, kWhoNext = 755;
constexpr uint32_t kHallWindow = 916, kHallBox = 921, kHallPrevious = 924, kHallNext = 925;
constexpr uint32_t kGuildNext = 1242;
constexpr uint32_t kTellTab = 875;
constexpr uint32_t kGuildNameDialog = 911, kGuildNameEntry = 912, kGuildNameOk = 913;
constexpr uint32_t kListPending = 5;         // the list window's counter that starts the next page anew
constexpr uint32_t kListFirstIndex = 3;      // the counter holding the page's first index

// The controller's calls into the in-world side and the game's calls through its port reach the game's own
// members, as they do once the game is both; the rest is recorded.
class SocialWorldHost : public RecordingUIHost {
public:
    explicit SocialWorldHost(CMVL_Game& g) : m_game(g) {}
    void OnSocialListEntryClicked(int32_t tag) override { m_game.OnSocialListEntryClicked(tag); }
    void PageFriendList(int32_t previous) override { m_game.PageFriendList(previous); }
    void PageClanLists(int32_t previous) override { m_game.PageClanLists(previous); }
    void PageWhoLists(int32_t previous) override { m_game.PageWhoLists(previous); }
    void ScrollLargeSocialList(int32_t previous) override { m_game.ScrollLargeSocialList(previous); }
    void PageGuildLists(int32_t previous) override { m_game.PageGuildLists(previous); }
    void RefreshTellTargetLabel(int32_t show) override { m_game.RefreshTellTargetLabel(show); }
    void ClearTellTarget() override { m_game.ClearTellTarget(); }
    void SubmitGuildCreation() override { m_game.SubmitGuildCreation(); }

private:
    CMVL_Game& m_game;
};

class SocialWorldPort : public RecordingWorldPort {
public:
    explicit SocialWorldPort(CMVL_Game& g) : m_game(g) {}
    void FillSocialList(int32_t clear, int32_t first, int32_t limit) override { m_game.FillSocialList(clear, first, limit); }
    void RefreshTellTargetLabel(int32_t show) override { m_game.RefreshTellTargetLabel(show); }

private:
    CMVL_Game& m_game;
};

struct SocialRig : GameWindowsRig {
    SocialRig() {
        LoadTexts(*game, folder, {{2118, u"on"}, {2119, u"off"}, {7001, u"Halls"}, {931, u"Members"}});
        Ui().SetWorldHost(&host);
        game->AttachWorldPort(&port);
        for (uint32_t id = 1; id <= 30; ++id) {
            const std::u16string name = u"P" + Digits(id);
            game->m_data.SetGuildName(id, kCharacterName, name.data(), static_cast<uint32_t>(name.size()));
            const std::u16string hall = u"H" + Digits(id);
            game->m_data.SetGuildName(100 + id, kGuildName, hall.data(), static_cast<uint32_t>(hall.size()));
        }
    }
    static std::u16string Digits(uint32_t n) {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }
    void Receive(uint16_t id, const std::string& form, const peer::MessageValues& values, uint16_t size = 0) {
        const peer::Bytes payload = peer::EncodeMessage(form, values, size);
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        EXPECT_EQ(game->ProcessGameMessage(), 1);
    }
    // A friend page of count entries from id first, every other one online.
    void FriendPage(uint32_t index, uint32_t total, uint32_t count, uint32_t first = 1) {
        peer::MessageValues v{{{"COUNT", count}, {"IDX", index}, {"TOTAL", total}}, {}};
        for (uint32_t n = 0; n < count; ++n) {
            v.values["ID[" + std::to_string(n) + "]"] = first + n;
            v.values["ONLINE[" + std::to_string(n) + "]"] = n % 2 == 0 ? 1 : 0;
        }
        Receive(0xD01F, "FRIENDLIST", v);
    }
    // The box's lines as drawn.
    Lines BoxLines(uint32_t id) {
        auto* box = dynamic_cast<CGUIScrollTextBox*>(Ui().FindObject(id));
        if (!box) return {"<no list box>"};
        const std::u16string text = box->GetTextBox().CopyText();
        Lines out(1);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r') continue;
            if (text[i] == u'\n') out.emplace_back();
            else out.back().push_back(static_cast<char>(text[i]));
        }
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    int32_t TaggedLines(uint32_t id) {
        auto* box = dynamic_cast<CGUIScrollTextBox*>(Ui().FindObject(id));
        return box ? box->GetTextBox().CountTaggedLines() : -1;
    }
    // The requests sent, decoded as the peer decodes them: "NAME IDX" (and the group id when there is one).
    Lines Sent() {
        Lines out;
        for (const ScriptedMessages::Sent& s : net.sent) {
            const peer::DecodedRequest d = peer::DecodeZoneRequest(s.id, s.payload);
            if (d.check != peer::RequestCheck::Ok) {
                out.push_back("undecoded");
                continue;
            }
            std::string line = d.form->name;
            if (d.values.count("ID")) line += " ID=" + std::to_string(d.Value("ID"));
            if (d.values.count("IDX")) line += " IDX=" + std::to_string(d.Value("IDX"));
            out.push_back(line);
        }
        net.sent.clear();
        return out;
    }
    uint32_t Pending() const { return game->m_data.m_listCounters[kListPending]; }

    SocialWorldHost host{*game};
    SocialWorldPort port{*game};
};

} // namespace

TEST(SocialWindow, AFriendPageFillsTheBoxNumberedFromItsFirstIndex) {
    SocialRig rig;
    rig.FriendPage(22, 50, 3);
    EXPECT_TRUE(rig.Shown(kFriendWindow));
    EXPECT_EQ(rig.BoxLines(kFriendBox), (Lines{"23) P1 on ", "24) P3 on ", "25) P2 off "})) << "online first";
    EXPECT_EQ(rig.TaggedLines(kFriendBox), 3) << "each entry's line names it";
}

// The rows' flags as the box shows them: no number (0x01), a blank after each column (0x02), an empty line
// after (0x10, drawn as a blank line), never skipped (0x40), hidden (0x80); a row without a name is passed
// over and an id of 0 tags nothing. Numbers count from the page's first index, skipped rows included.
TEST(SocialWindow, RowFlagsShapeTheBox) {
    struct Row {
        uint32_t id;
        std::u16string name, second;
        uint8_t flags;
    };
    const Row rows[] = {
        {11, u"Ann", u"x", 0x00}, {12, u"Bob", u"y", 0x02}, {0, u"Head", u"", 0x41}, {14, u"Cid", u"", 0x10},
        {15, u"Hid", u"", 0x80},  {16, u"", u"z", 0x00},    {17, u"Dan", u"", 0x00}, {18, u"Eve", u"", 0x00},
    };
    struct Case {
        const char* what;
        int32_t skip, limit;
        Lines lines;
        int32_t tagged;
    };
    const Case cases[] = {
        {"every row", 0, 0, {"21) Annx", "22) Bob y ", "Head", "23) Cid", " ", "24) Dan", "25) Eve"}, 5},
        {"three numbered: the unnumbered row is not counted", 0, 3, {"21) Annx", "22) Bob y ", "Head", "23) Cid", " "}, 3},
        {"three skipped, one shown: the never-skipped row stays", 3, 1, {"Head", "24) Dan"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocialRig rig;
        for (const Row& r : rows) {
            MVL_ListRow row;
            row.id = r.id;
            std::copy(r.name.begin(), r.name.end(), row.columns[0]);
            row.columnLengths[0] = static_cast<uint32_t>(r.name.size());
            std::copy(r.second.begin(), r.second.end(), row.columns[1]);
            row.columnLengths[1] = static_cast<uint32_t>(r.second.size());
            row.flags = static_cast<uint8_t>(r.flags | kListRowAppend);
            rig.game->m_data.AddListWindowEntry(row, 0);
        }
        rig.game->m_data.m_listCounters[kListFirstIndex] = 20;
        rig.game->FillSocialList(1, c.skip, c.limit);
        EXPECT_TRUE(rig.Shown(kFriendWindow));
        EXPECT_EQ(rig.BoxLines(kFriendBox), c.lines);
        EXPECT_EQ(rig.TaggedLines(kFriendBox), c.tagged);
    }
}

// The server lists ask for 22 entries either way from the full page shown; past the end nothing is asked.
TEST(SocialWindow, FriendPagesAskForTheNeighbouringPage) {
    struct Case {
        uint32_t index, total;
        uint32_t button;
        Lines sent;
    };
    const Case cases[] = {
        {22, 50, kFriendNext, {"REQ_FRIEND_LIST IDX=44"}},
        {22, 50, kFriendPrevious, {"REQ_FRIEND_LIST IDX=0"}},
        {44, 50, kFriendNext, {}},
        {44, 50, kFriendPrevious, {"REQ_FRIEND_LIST IDX=22"}},
        {23, 50, kFriendPrevious, {"REQ_FRIEND_LIST IDX=1"}},
        {0, 22, kFriendNext, {}},
    };
    for (const Case& c : cases) {
        SocialRig rig;
        rig.FriendPage(c.index, c.total, std::min<uint32_t>(22, c.total - c.index));
        rig.Sent();
        rig.Click(c.button);
        EXPECT_EQ(rig.Sent(), c.sent) << c.index << " of " << c.total << " button " << c.button;
        EXPECT_EQ(rig.Pending(), c.sent.empty() ? 0u : 1u);
    }
}

TEST(SocialWindow, AnotherListShownStartsTheListFromItsFirstPage) {
    SocialRig rig;
    rig.FriendPage(22, 50, 2);
    rig.Sent();
    rig.Ui().ShowWhoWindow(1, 1);
    rig.Click(kWhoNext);
    EXPECT_EQ(rig.Sent(), Lines{"REQ_WHO IDX=0"});
    EXPECT_EQ(rig.game->m_data.m_listKind, -1) << "the list window emptied";
    rig.Ui().ShowGuildInfoWindow(1, 1, 13);
    rig.Click(kGuildNext);
    EXPECT_EQ(rig.Sent(), Lines{}) << "the guild page's buttons leave other lists alone";
    rig.Ui().ShowClanWindow(1, 1);
    rig.Click(kClanNext);
    EXPECT_EQ(rig.Sent(), Lines{"REQ_GUILD_LIST IDX=0"});
}

// A pending page replaces the list: the next friend page shows alone, numbered from its own index.
TEST(SocialWindow, ThePageAskedForReplacesTheList) {
    SocialRig rig;
    rig.FriendPage(0, 50, 3);
    rig.Click(kFriendNext);
    EXPECT_EQ(rig.Sent(), Lines{"REQ_FRIEND_LIST IDX=22"});
    rig.FriendPage(22, 50, 2, 10);
    EXPECT_EQ(rig.BoxLines(kFriendBox), (Lines{"23) P10 on ", "24) P11 off "}));
}

TEST(SocialWindow, AClickedFriendBecomesThePendingNameAndStartsAChatLine) {
    SocialRig rig;
    rig.FriendPage(0, 3, 3);
    rig.port.calls.clear();
    rig.Event(kFriendBox, U::kEvTaggedLine, 2);
    EXPECT_EQ(rig.game->m_pendingListName, 2u);
    EXPECT_EQ(rig.port.calls, Lines{"StartChatWithPrefix 0"});
    EXPECT_EQ(rig.Sent(), Lines{});
}

// The hall list arrives whole and scrolls by 16 rows locally, its heading always shown; a hall clicked opens
// its members, and previous on their first page goes back to the halls.
TEST(SocialWindow, HallsScrollLocallyAndOpenTheirMembers) {
    SocialRig rig;
    peer::MessageValues halls{{{"COUNT", 20}, {"IDX", 0}, {"TOTAL", 20}, {"TITLE", 7001}}, {}};
    for (uint32_t n = 0; n < 20; ++n) halls.values["ID[" + std::to_string(n) + "]"] = 101 + n;
    rig.Receive(0xE03E, "HALL_LIST", halls, 160);
    EXPECT_TRUE(rig.Shown(kHallWindow));
    Lines lines = rig.BoxLines(kHallBox);
    ASSERT_EQ(lines.size(), 19u) << "two heading rows, their empty line and 16 halls";
    EXPECT_EQ(lines[0], "Halls");
    EXPECT_EQ(lines[1], "Members");
    EXPECT_EQ(lines[2], " ");
    EXPECT_EQ(lines[3], "1) H1");
    EXPECT_EQ(lines[18], "16) H16");
    EXPECT_EQ(rig.TaggedLines(kHallBox), 16) << "the headings name no entry";

    rig.Click(kHallNext);
    EXPECT_EQ(rig.BoxLines(kHallBox), (Lines{"Halls", "Members", " ", "17) H17", "18) H18", "19) H19", "20) H20"}));
    rig.Click(kHallNext);
    EXPECT_EQ(rig.BoxLines(kHallBox).size(), 7u) << "16 more would pass the total";
    rig.Click(kHallPrevious);
    EXPECT_EQ(rig.BoxLines(kHallBox).size(), 19u);
    rig.Click(kHallPrevious);
    EXPECT_EQ(rig.BoxLines(kHallBox).size(), 19u) << "already at the first row";
    EXPECT_EQ(rig.Sent(), Lines{}) << "local scrolling asks nothing";

    rig.Event(kHallBox, U::kEvTaggedLine, 103);
    EXPECT_EQ(rig.Sent(), Lines{"REQ_HALL_MEMBERLIST ID=103 IDX=0"});
    peer::MessageValues members{{{"COUNT", 2}, {"IDX", 0}, {"TOTAL", 30}, {"GROUP", 103}}, {}};
    members.values["ID[0]"] = 4;
    members.values["ID[1]"] = 5;
    rig.Receive(0xE03C, "HALL_MEMBERLIST", members, 88);
    EXPECT_EQ(rig.game->m_data.m_listKind, 9);
    rig.Click(kClanNext);
    EXPECT_EQ(rig.Sent(), Lines{"REQ_HALL_MEMBERLIST ID=103 IDX=22"});
    rig.Receive(0xE03C, "HALL_MEMBERLIST", members, 88);
    rig.Click(kClanPrevious);
    EXPECT_EQ(rig.Sent(), Lines{"REQ_CLAN_HALL_LIST IDX=0"});
}

// A game master's clan list of a category pages on through the game-master request for that category; a
// player's clan list through the member list request.
TEST(SocialWindow, AGameMastersCategoryListPagesThroughItsOwnRequest) {
    for (const bool gameMaster : {true, false}) {
        SCOPED_TRACE(gameMaster ? "game master" : "player");
        SocialRig rig;
        if (gameMaster) ReceiveOwnFlags(*rig.game, CMVL_Game::kGameMasterPrivilege);
        rig.game->SendAdminClanList(7, 0);
        EXPECT_EQ(rig.Sent(), Lines{"ADMIN_CLAN_LIST ID=7 IDX=0"});
        std::vector<uint8_t> page(476, 0);          // ten members of thirty, without the clan's heading
        for (uint8_t n = 0; n < 10; ++n) page[4 * n] = static_cast<uint8_t>(n + 1);
        page[470] = 10;
        page[474] = 30;
        rig.game->SetReceived(0xE017, page.data(), static_cast<uint16_t>(page.size()));
        ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
        ASSERT_EQ(rig.game->m_data.m_listKind, 1);
        rig.Click(kClanNext);
        const Lines sent = rig.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].substr(0, sent[0].find(' ')), gameMaster ? "ADMIN_CLAN_LIST" : "REQ_CLAN_MEMBERLIST");
        if (gameMaster) {
            EXPECT_EQ(sent[0].substr(0, 21), "ADMIN_CLAN_LIST ID=7 ");
        }
    }
}

TEST(SocialWindow, TheTellTabShowsTheSelectedPartner) {
    SocialRig rig;
    MVL_TellPartners& tell = rig.game->m_data.m_tellPartners;
    const std::u16string bob = u"Bob";
    std::copy(bob.begin(), bob.end(), tell.names[2]);
    tell.lengths[2] = 3;
    auto tabOpen = [&] { return rig.Ui().State().windows[kWinTellTab875] != 0; };
    tell.replyTarget = -1;
    rig.game->RefreshTellTargetLabel(0);
    EXPECT_FALSE(tabOpen()) << "no partner selected";
    tell.replyTarget = 2;
    rig.game->RefreshTellTargetLabel(0);
    EXPECT_TRUE(tabOpen());
    EXPECT_TRUE(rig.Shown(kTellTab));
    rig.Click(877);
    EXPECT_EQ(tell.replyTarget, -1);
    EXPECT_FALSE(tabOpen()) << "clearing the partner hides the tab";
    EXPECT_FALSE(rig.Shown(kTellTab));
}

// The guild name goes out only once the server offered the creation, and only when not empty; the dialog
// closes in every case.
TEST(SocialWindow, GuildCreationSendsTheTypedName) {
    struct Case {
        bool offered;
        std::u16string typed;
        Lines sent;
    };
    const Case cases[] = {
        {true, u"Ravens", {"GUILD_CREATE Ravens"}},
        {true, u"", {}},
        {false, u"Ravens", {}},
    };
    for (const Case& c : cases) {
        SocialRig rig;
        if (c.offered) {
            rig.game->SetReceived(0xE027, nullptr, 0);
            EXPECT_EQ(rig.game->ProcessGameMessage(), 1);
        } else {
            rig.Ui().ShowGuildCreateDialog(1);
        }
        ASSERT_TRUE(rig.Shown(kGuildNameDialog));
        for (char16_t ch : c.typed) rig.Event(kGuildNameEntry, U::kEvChar, ch);
        rig.Click(kGuildNameOk);
        Lines sent;
        for (const ScriptedMessages::Sent& s : rig.net.sent) {
            const peer::DecodedRequest d = peer::DecodeZoneRequest(s.id, s.payload);
            const std::u16string name = d.Text("NAME");
            sent.push_back(std::string(d.form ? d.form->name : "undecoded") + " " + std::string(name.begin(), name.end()));
        }
        EXPECT_EQ(sent, c.sent) << std::string(c.typed.begin(), c.typed.end());
        EXPECT_FALSE(rig.Shown(kGuildNameDialog));
    }
}

// Opening an ability screen starts its list from the first page; the other lists keep theirs.
TEST(SocialWindow, SetListPageMovesOnlyThatList) {
    using H = CMVL_UIWorldHost;
    struct Case {
        H::ListPage page;
        uint32_t skills, stances, powers;
    };
    const Case cases[] = {{H::kSkillListPage, 0, 7, 14}, {H::kStanceListPage, 21, 0, 14}, {H::kPowerListPage, 21, 7, 0}};
    for (const Case& c : cases) {
        SocialRig rig;
        MVL_OwnData& own = rig.game->m_data.m_own.data;
        own.skills.firstShown = 21;
        own.stances.firstShown = 7;
        own.powers.firstShown = 14;
        rig.game->SetListPage(c.page, 0);
        EXPECT_EQ(own.skills.firstShown, c.skills);
        EXPECT_EQ(own.stances.firstShown, c.stances);
        EXPECT_EQ(own.powers.firstShown, c.powers);
    }
}
