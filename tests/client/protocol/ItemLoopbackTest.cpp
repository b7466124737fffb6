// Trades, containers, auctions, evaluation, the journal and the game master's spawn information against the
// loopback zone server: the client's requests go out, the server answers from its item script, the client
// dispatches what arrives.
#include "GameSession.h"
#include "TextFixture.h"

#include "client/frontend/UIEvent.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/PeerItems.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPartner = 0x10000077;

peer::MessageValues Values(std::map<std::string, uint32_t> values)
{
    peer::MessageValues v;
    v.values = std::move(values);
    return v;
}

// The client in a zone of the loopback servers with the game's own UI controller on the datagen game project,
// as a world entry leaves it; the in-world side stays the recording one.
struct Zone {
    Zone() {
        LoadTexts(*s.game, folder, {{100, u"(Trade with %s?) VAL"}, {647, u"(Identify for %s?) VAL"}, {694, u"(On %s) VAL"},
                                    {695, u"(Max %s) VAL"}, {696, u"(Third %s) VAL"}, {1130, u"Unknown"}, {50, u"(Worth %s) VAL"}});
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        CMVL_Game& g = *s.game;
        g.m_uiEvent.SetOwner(&g);
        g.m_uiEvent.SetHost(&g);
        EXPECT_EQ(g.m_guiProject.Load("game.prj", nullptr, nullptr, 2), 1);
        g.m_uiEvent.AttachProject(&g.m_guiProject);
        g.m_uiEvent.State().uiState = CMVL_UIEvent::kStateWorld;
        g.m_uiEvent.ResetGameUI();
        g.AttachPorts(&g.m_uiEvent);
        EXPECT_TRUE(s.EnterZone());
        s.session.servers->SetItemScript(script);
    }
    ~Zone() { s.game->m_uiEvent.AttachProject(nullptr); }
    void Script() { s.session.servers->SetItemScript(script); }
    // The client sends, the peer decodes.
    std::vector<peer::MessageRecord> Sent(const std::function<void(CMVL_Game&)>& senders) { return s.Messages(senders); }
    const MVL_UIState& Ui() const { return s.game->m_uiEvent.State(); }
    // A text box's or a list's text as the window shows it.
    std::string Text(uint32_t id, int32_t scrolling) {
        char16_t buffer[512];
        const int32_t n = s.game->m_uiEvent.GetObjectText(id, scrolling, buffer, 512);
        return n < 0 ? "(none)" : std::string(buffer, buffer + n);
    }
    // The question box's answer as its button gives it (the reply the box prepared, sent on the zone link).
    void Answer(int32_t button) {
        CMVL_Game& g = *s.game;
        NetMessage reply;
        if (g.m_dialogReplies.GetReply(button, reply) == 1)
            g.m_comms.Send(reply, static_cast<uint8_t>(g.m_dialogReplies.DeliveryClass()));
    }
    WorkFolder folder;
    GameSession s;
    peer::ItemScript script;
};

constexpr uint32_t kQuestionText = 1183, kInfoBox = 670;

} // namespace

// A trade from the partner's request to its end: the question box asks, the accept reply is {own id,
// SRC_CHAR}; the partner begins, offers and agrees while the trade window shows; a stranger's offer and a
// trade between two others leave the running trade; the side pockets redraw the trade window while it is open
// and open their own window after the end.
TEST(ItemLoopback, ATradeFromItsRequestToItsEnd)
{
    Zone z;
    GameSession& s = z.s;
    const MVL_UIState& ui = z.Ui();
    z.script.offer = Values({{"ITEM[0]", 700}, {"COUNT[0]", 3}, {"IDENT[0]", 1}, {"GOLD", 250}});
    z.Script();

    s.session.servers->Send(0x7007, peer::EncodeItemMessage("PCTRADE_REQ", Values({{"SRC_CHAR", kPartner},
                                                                                 {"DEST_CHAR", GameSession::kOwnId}})),
                            peer::kGuaranteed);
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->ReceiveRecord().id == 0x7007; }));
    EXPECT_NE(ui.windows[kWinQuestionBox], 0);
    EXPECT_EQ(z.Text(kQuestionText, 1), "Trade with " + std::to_string(kPartner) + "?");

    const auto sent = z.Sent([&](CMVL_Game&) { z.Answer(CMVL_DialogReplies::kAccept); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x7008);
    const peer::DecodedRequest accept = peer::DecodeZoneRequest(0x7008, sent[0].payload);
    EXPECT_EQ(accept.check, peer::RequestCheck::Ok) << peer::RequestCheckName(accept.check);
    EXPECT_EQ(accept.values.at("OWN"), GameSession::kOwnId);
    EXPECT_EQ(accept.values.at("CHAR"), kPartner);
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_items.trade && s.game->m_items.trade->partnerAgrees == 1; }));
    EXPECT_EQ(ui.uiState, CMVL_UIEvent::kStateInventory);
    EXPECT_NE(ui.windows[kWinTrade136], 0);
    const MVL_TradeRecord& trade = *s.game->m_items.trade;
    EXPECT_EQ(trade.partner, kPartner);
    EXPECT_EQ(trade.wager, 0u);
    EXPECT_EQ(trade.offer[0].item, 700u);
    EXPECT_EQ(trade.offer[0].count, 3);
    EXPECT_EQ(trade.offer[0].identified, 1);
    EXPECT_EQ(trade.partnerGold, 250u);

    const std::vector<std::pair<uint16_t, peer::Bytes>> later = {
        {0x7035, peer::EncodeItemMessage("TRADE_DATA", Values({{"TRADER", 0x10000099}, {"GOLD", 1}}))},
        {0x700A, peer::EncodeItemMessage("TRADE_AGREE", Values({{"CHAR", GameSession::kOwnId}, {"FLAG", 1}}))},
        {0x700B, peer::EncodeItemMessage("BEGIN_TRADE", Values({{"SRC_CHAR", 0x10000098}, {"DEST_CHAR", 0x10000099}}))},
    };
    for (const auto& [id, payload] : later)
        s.session.servers->Send(id, payload, peer::kGuaranteed);
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->ReceiveRecord().id == 0x700B; }));
    ASSERT_TRUE(s.game->m_items.trade.has_value());
    EXPECT_EQ(s.game->m_items.trade->partnerGold, 250u);
    EXPECT_EQ(s.game->m_items.trade->ownAgrees, 1u);
    EXPECT_EQ(s.game->m_items.trade->partner, kPartner);
    EXPECT_NE(ui.windows[kWinTrade136], 0);

    s.ports.Take();
    s.session.servers->Send(0x7034, peer::EncodeItemMessage("SIDEPOCKET_DATA", Values({{"ITEM[0]", 9}})),
                            peer::kGuaranteed);
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_items.sidePockets[0].item == 9; }));
    EXPECT_EQ(s.ports.Take(), std::vector<std::string>{"RefreshTradeWindow"});
    EXPECT_EQ(ui.windows[kWinSidePocket176], 0);

    // The player ends it: END_TRADE {own, partner}; the server's END_TRADE closes the window.
    const auto ended = z.Sent([](CMVL_Game& g) { g.SendEndTrade(); });
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].id, 0x700C);
    EXPECT_EQ(peer::DecodeZoneRequest(0x700C, ended[0].payload).values.at("PARTNER"), kPartner);
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->ReceiveRecord().id == 0x700C; }));
    EXPECT_FALSE(s.game->m_items.trade.has_value());
    EXPECT_EQ(ui.windows[kWinTrade136], 0);

    s.session.servers->Send(0x7034, peer::EncodeItemMessage("SIDEPOCKET_DATA", Values({{"ITEM[0]", 8}})),
                            peer::kGuaranteed);
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_items.sidePockets[0].item == 8; }));
    EXPECT_NE(ui.windows[kWinSidePocket176], 0);
}

// A skill merchant's list opens the skill page, whose list request reaches the server, and the merchant window
// over it; a skill page already shown stays open and asks for nothing.
TEST(ItemLoopback, ASkillMerchantOpensTheSkillPageAndAsksForItsList)
{
    Zone z;
    GameSession& s = z.s;
    const MVL_UIState& ui = z.Ui();
    const auto merchant = [&](uint32_t id) {
        return z.Sent([&](CMVL_Game& g) {
            s.session.servers->Send(0x7012, peer::EncodeItemMessage("MERCHANT_INVENTORY",
                                                                    Values({{"CHAR", id}, {"ITEM[0]", 0x00030001},
                                                                            {"PRICE[0]", 25}, {"ITEM[1]", 0x00030002}})),
                                    peer::kGuaranteed);
            EXPECT_TRUE(s.DispatchUntil([&] { return g.m_merchantList && g.m_merchantList->merchantId == id; }));
        });
    };
    const auto first = merchant(0x40000071);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].id, 0xC00B);
    const peer::DecodedRequest request = peer::DecodeZoneRequest(first[0].id, first[0].payload);
    EXPECT_EQ(request.check, peer::RequestCheck::Ok) << peer::RequestCheckName(request.check);
    EXPECT_EQ(request.values.at("INDEX"), 0u);
    EXPECT_EQ(ui.uiState, CMVL_UIEvent::kStateSkills);
    EXPECT_NE(ui.windows[kWinMerchant339], 0);
    EXPECT_EQ(s.game->m_merchantList->kind, 1u);
    EXPECT_EQ(s.game->m_merchantList->third, 3u);
    EXPECT_EQ(s.game->m_merchantList->count, 2u);

    EXPECT_TRUE(merchant(0x40000072).empty()) << "the skill page was shown already";
    EXPECT_EQ(ui.uiState, CMVL_UIEvent::kStateSkills);
    EXPECT_NE(ui.windows[kWinMerchant339], 0);
}

TEST(ItemLoopback, IdentifyPriceAcceptedSendsAnEmptyReplyDeclinedNothing)
{
    Zone z;
    GameSession& s = z.s;
    for (int32_t button : {CMVL_DialogReplies::kAccept, CMVL_DialogReplies::kDecline}) {
        SCOPED_TRACE(button);
        s.game->SetReceived(0, nullptr, 0);
        s.session.servers->Send(0x7049, peer::EncodeItemMessage("IDENT_PRICE", Values({{"GOLD", 35}})),
                                peer::kGuaranteed);
        ASSERT_TRUE(s.DispatchUntil([&] { return s.game->ReceiveRecord().id == 0x7049; }));
        EXPECT_NE(z.Ui().windows[kWinQuestionBox], 0);
        EXPECT_EQ(z.Text(kQuestionText, 1), "Identify for 35?");
        const auto sent = z.Sent([&](CMVL_Game&) { z.Answer(button); });
        if (button == CMVL_DialogReplies::kDecline) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, 0x704A);
        EXPECT_TRUE(sent[0].payload.empty());
    }
}

TEST(ItemLoopback, AuctionPagesFillTheList)
{
    Zone z;
    GameSession& s = z.s;
    // Page 1 resets and lists keys 1 and 2; page 2 updates key 2 in place and adds key 3 with COUNT 200.
    z.script.auctionPages = {
        Values({{"SET", 6}, {"COUNT", 2}, {"RESET", 1}, {"ITEM[0]", 100}, {"KEY[0]", 1}, {"ITEM[1]", 101}, {"KEY[1]", 2}}),
        Values({{"COUNT", 200}, {"ITEM[0]", 201}, {"KEY[0]", 2}, {"PRICE[0]", 77}, {"ITEM[1]", 102}, {"KEY[1]", 3}}),
    };
    z.Script();
    s.game->RequestAuctionList(6);
    const MVL_AuctionList& list = s.game->m_data.m_auction;
    ASSERT_TRUE(s.DispatchUntil([&] { return list.rows[2].key == 3; }));
    EXPECT_EQ(list.set, 6u);
    EXPECT_EQ(list.rows[0].itemId, 100u);
    EXPECT_EQ(list.rows[1].itemId, 201u);
    EXPECT_EQ(list.rows[1].price, 77u);
    EXPECT_EQ(list.rows[3].itemId, 0u);

    // A full list: a 51st key is dropped, a listed key still updated.
    z.script.auctionPages.clear();
    for (uint32_t page = 0; page < 26; ++page)
        z.script.auctionPages.push_back(Values({{"SET", 7}, {"COUNT", 2}, {"RESET", page == 0},
                                                {"ITEM[0]", 300 + 2 * page}, {"KEY[0]", 1000 + 2 * page},
                                                {"ITEM[1]", 301 + 2 * page}, {"KEY[1]", 1001 + 2 * page}}));
    z.script.auctionPages.back().values["KEY[1]"] = 1000;
    z.Script();
    s.game->RequestAuctionList(7);
    ASSERT_TRUE(s.DispatchUntil([&] { return list.rows[0].itemId == 351; }));
    EXPECT_EQ(list.rows[49].key, 1049u);
    for (const MVL_AuctionRow& row : list.rows)
        EXPECT_NE(row.key, 1050u);
}

TEST(ItemLoopback, StashEvaluationJournalAndServerSpawnAnswered)
{
    Zone z;
    GameSession& s = z.s;
    z.script.stashTabs[2] = Values({{"TAB", 2}, {"GOLD", 9000}, {"ITEM[0]", 55}, {"COUNT[0]", 1}});
    z.script.sidePockets = Values({{"ITEM[0]", 66}, {"COUNT[0]", 2}});
    z.script.evaluation = Values({{"IDEN", 0}, {"TEXT_A", 50}, {"VALUE_A", 12}});
    z.script.dynamicQuests = Values({{"TEXT[0]", 31}, {"VALUE[0]", 4}});
    peer::MessageValues story = Values({{"COUNT", 2}, {"IDX", 0}, {"QUEST[0]", 9}, {"TEXT[0]", 90}, {"QUEST[1]", 8},
                                        {"TEXT[1]", 80}});
    z.script.storyPages[0] = story;
    z.script.serverSpawn = Values({{"ON", 3}, {"MAX", 40}, {"THIRD", 5}});
    z.Script();

    // The stash's gold is the own data's; its shown tab's box is checked.
    s.game->RequestStash(2);
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_data.m_own.data.stashedGold == 9000; }));
    EXPECT_EQ(s.game->m_items.container.type, MVL_ContainerRecord::kStash);
    EXPECT_EQ(s.game->m_items.container.places[0].item, 55u);
    EXPECT_NE(z.Ui().windows[kWinContainer107], 0);
    EXPECT_EQ(s.game->m_items.container.shownTab, 1);
    EXPECT_EQ(s.game->m_uiEvent.GetCheckBox(134), 1);

    s.game->RequestSidePockets();
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_items.sidePockets[0].item == 66; }));

    // An unidentified item's lines in the information window.
    s.game->m_uiEvent.SetObjectText(kInfoBox, 1, u"", 0, 0xFFFFFFFFu, 1, 0, 1);
    s.game->m_evaluationPick = {0x00020003, 5};
    s.game->RequestEvaluate(0);
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->ReceiveRecord().id == 0x702A; }));
    EXPECT_EQ(z.Text(kInfoBox, 1), "Unknown  Worth 12  ") << "the name, a blank line, the value, a blank line";

    s.game->RequestQuestJournal();
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_dynamicQuests.textIds[0] == 31; }));
    EXPECT_EQ(s.game->m_dynamicQuests.values[0][0], 4u);
    s.game->RequestStoryQuest(0);
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_storyQuests.count == 2; }));
    EXPECT_EQ(s.game->m_storyQuests.entries[1].textId, 80u);

    s.game->m_uiEvent.SetObjectText(kInfoBox, 1, u"", 0, 0xFFFFFFFFu, 1, 0, 1);
    s.game->SendAdminServerSpawnInfo();
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->ReceiveRecord().id == 0x8A19; }));
    EXPECT_EQ(z.Text(kInfoBox, 1), "On 3Max 40Third 5");
}
