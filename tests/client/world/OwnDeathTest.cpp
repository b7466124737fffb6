// The player's own death on the game project's windows: every death message, a repeated one too, closes the
// container windows, the merchant windows, the clan upgrade window and the auction window.
#include "GameWindowsRig.h"

#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerItems.h"
#include "tools/peer/PeerSocial.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kOwnId = 0x10000021;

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
    // The stash from the server, then the dealers' windows as their screens show them.
    void OpenDealings() {
        peer::MessageValues stash;
        stash.values = {{"GOLD", 40}, {"TAB", 1}};
        Dispatch(0x701F, peer::EncodeItemMessage("STASH_DATA", stash));
        Ui().ShowMerchantWindow(1, 0);
        Ui().ShowShopWindow(1, 0);
        Ui().ShowClanUpgradeWindow(1, 0, 0);
        Ui().ShowAuctionWindow(1, 0);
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
    DeathRig rig;
    rig.OpenDealings();
    ASSERT_EQ(rig.Open(), all);
    rig.State(3);
    EXPECT_EQ(rig.Open(), all) << "translucent: nothing closes";
    rig.State(1);
    EXPECT_EQ(rig.Open(), none);
    rig.OpenDealings();
    ASSERT_EQ(rig.Open(), all);
    rig.State(1);
    EXPECT_EQ(rig.Open(), none) << "dead already";
}
