// The player's own death on the game project's windows: every death message, a repeated one too, closes the
// container windows, the merchant windows, the clan upgrade window and the auction window, ends the dealing on
// the merchant screen with END_TRADE and answers the open gold entry with its third reply, which no gold
// entry fills: the gold typed for the trade is not given.
#include "GameWindowsRig.h"

#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerItems.h"
#include "tools/peer/PeerSocial.h"
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kOwnId = 0x10000021;
constexpr uint32_t kPartner = 0x10000077;
constexpr uint32_t kMerchantScreen = 0x200C;   // no screen opener enters it: set as the state word

struct DeathRig : GameWindowsRig {
    DeathRig() { game->m_data.m_own.record.id = kOwnId; }

    void Dispatch(uint16_t id, const std::vector<uint8_t>& payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        ASSERT_EQ(game->ProcessGameMessage(), 1);
    }
    void State(uint8_t state) {
        peer::MessageValues v;
        v.values = {{"SEQUENCE", ++sequence}, {"CHAR", kOwnId}, {"STATE", state}};
        Dispatch(0x1002, peer::EncodeEntityMessage("ENTITY_STATE", v));
    }
    // The stash and a trade from the server, the merchant screen, the gold entry of the trade window's own
    // gold (its second reply prepared), then the dealers' windows as their screens show them.
    void OpenDealings() {
        peer::MessageValues stash;
        stash.values = {{"GOLD", 40}, {"TAB", 1}};
        Dispatch(0x701F, peer::EncodeItemMessage("STASH_DATA", stash));
        peer::MessageValues begin;
        begin.values = {{"SRC_CHAR", kPartner}, {"DEST_CHAR", kOwnId}};
        Dispatch(0x700B, peer::EncodeItemMessage("BEGIN_TRADE", begin));
        Ui().State().uiState = kMerchantScreen;
        Click(154);
        EXPECT_NE(Ui().State().windows[kWinAmount99], 0);
        Ui().ShowMerchantWindow(1, 0);
        Ui().ShowShopWindow(1, 0);
        Ui().ShowClanUpgradeWindow(1, 0, 0);
        Ui().ShowAuctionWindow(1, 0);
    }
    // What the server hears once the update has sent the replies the death posted, by the peer's names.
    std::vector<std::string> Sent() {
        for (int frame = 0; frame < 4; ++frame) game->Update(1);
        std::vector<std::string> out;
        for (const ScriptedMessages::Sent& s : net.sent) {
            const peer::DecodedRequest d = peer::DecodeZoneRequest(s.id, s.payload);
            std::string line = d.check == peer::RequestCheck::Ok ? d.form->name : "undecoded";
            for (const auto& [name, value] : d.values) line += " " + name + "=" + std::to_string(value);
            out.push_back(line);
        }
        net.sent.clear();
        return out;
    }
    std::vector<bool> Open() {
        const MVL_UIState& s = Ui().State();
        return {s.windows[kWinContainer107] != 0, s.windows[kWinMerchant339] != 0, s.windows[kWinMerchant994] != 0,
                s.windows[kWinClanUpgrade1074] != 0, s.windows[kWinAuction695] != 0};
    }

    uint32_t sequence = 0;
};

} // namespace

TEST(OwnDeath, EveryDeathMessageClosesTheDealings) {
    const std::vector<bool> none(5, false), all(5, true);
    const std::vector<std::string> endTrade = {"END_TRADE OWN=" + std::to_string(kOwnId) +
                                               " PARTNER=" + std::to_string(kPartner)};
    DeathRig rig;
    rig.OpenDealings();
    ASSERT_EQ(rig.Open(), all);
    ASSERT_EQ(rig.Sent(), std::vector<std::string>{});
    rig.State(3);
    EXPECT_EQ(rig.Open(), all) << "translucent: nothing closes";
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{});
    rig.State(1);
    EXPECT_EQ(rig.Open(), none);
    EXPECT_EQ(rig.Sent(), endTrade) << "no gold given";
    rig.OpenDealings();
    ASSERT_EQ(rig.Open(), all);
    rig.Sent();
    rig.State(1);
    EXPECT_EQ(rig.Open(), none) << "dead already";
    EXPECT_EQ(rig.Sent(), endTrade);
}
