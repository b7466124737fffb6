// The entity presence and combat messages as received in a world of characters with real handles: what an
// info, state, flag, removal, stance, weapon or combat message shows on the character, seen on the character
// and its record rather than on the calls that made it.
#include "tests/client/world/EntityRig.h"

#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerItems.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPlayer = 0x10000100, kNPC = 0x40000200;
using Effects = std::vector<uint32_t>;

// The message as the zone server's table encodes it, dispatched as the receive loop does.
int32_t Receive(EntityRig& rig, const std::string& form, const peer::MessageValues& values)
{
    const peer::Bytes payload = peer::EncodeEntityMessage(form, values);
    rig.game->SetReceived(peer::EntityMessageId(form), payload.data(), static_cast<uint16_t>(payload.size()));
    return rig.game->ProcessGameMessage();
}

peer::MessageValues Values(std::map<std::string, uint32_t> values)
{
    peer::MessageValues v;
    v.values = std::move(values);
    return v;
}

} // namespace

// A player's info shows it in its stance with its weapon drawn, resting with the resting effect, and the
// carried item of its clan as that item's effect; without the carried-item flag there is none.
TEST(EntityPresence, PlayerInfoDressesTheNewCharacter)
{
    struct Case { const char* what; uint32_t state; uint32_t flags; Effects effects; };
    const Case cases[] = {
        {"standing", 0, 0, {}},
        {"resting", 2, 0, {489}},
        {"dead", 1, 0, {}},
        {"carrying the clan's item", 0, 0x8000, {324}},
        {"resting and carrying", 2, 0x8000, {489, 324}},
        {"with a flag effect", 0, 0x40, {490}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityRig rig;
        MVL_CharacterRecord& r = *rig.game->m_data.CreateCharacter(kPlayer);
        r.x = 10.0f;
        peer::MessageValues v = Values({{"CHAR", kPlayer}, {"MODEL", 0x1234}, {"STANCE", 3}, {"WEAPON", 700},
                                        {"STATE", c.state}, {"FLAGS", c.flags}, {"FACTION", 55102}});
        v.texts = {{"NAME", u"Arwen"}};
        ASSERT_EQ(Receive(rig, "PC_INFO", v), 1);
        ASSERT_NE(r.engineHandle, nullptr);
        EXPECT_EQ(EffectsOn(rig.Shown(r)), c.effects);
        EXPECT_EQ(r.stance, 3u);
        EXPECT_EQ(r.drawnWeapon, 700u);
    }
}

// State, flag and removal messages reach the shown character: the newest state with its effect, a flag's
// effect put on and taken off, and the fade-out begun.
TEST(EntityPresence, StateFlagsAndRemovalShowOnTheCharacter)
{
    EntityRig rig;
    MVL_CharacterRecord& r = rig.Character(kPlayer, true, Vector3(10.0f, 0.0f, 0.0f));
    CZPH_CharBase& shown = rig.Shown(r);
    ASSERT_EQ(Receive(rig, "ENTITY_STATE", Values({{"SEQUENCE", 5}, {"CHAR", kPlayer}, {"STATE", 2}})), 1);
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.stateSequence, 5u);
    EXPECT_EQ(EffectsOn(shown), Effects{489});
    Receive(rig, "ENTITY_STATE", Values({{"SEQUENCE", 4}, {"CHAR", kPlayer}, {"STATE", 0}}));
    EXPECT_EQ(r.state, 2) << "an older state is dropped";

    Receive(rig, "ADDFLAG", Values({{"CHAR", kPlayer}, {"FLAGS", 0x80}}));
    EXPECT_EQ(EffectsOn(shown), (Effects{489, 491}));
    Receive(rig, "CLEARFLAG", Values({{"CHAR", kPlayer}, {"FLAGS", 0x80}}));
    EXPECT_EQ(EffectsOn(shown), Effects{489});

    ASSERT_EQ(Receive(rig, "REMOVE_ENTITY", Values({{"ID", kPlayer}})), 1);
    EXPECT_EQ(r.removing, 1u);
}

// STANCE changes the mode and draws the weapon; WEAPON draws another; RDY_WEAPON puts one on the back and
// keeps the drawn one; an avoided hit plays the hit reaction once.
TEST(EntityPresence, StanceWeaponsAndAvoidedHitsShowOnTheCharacter)
{
    EntityRig rig;
    MVL_CharacterRecord& r = rig.Character(kPlayer, true, Vector3(10.0f, 0.0f, 0.0f));
    ASSERT_EQ(Receive(rig, "STANCE", Values({{"CHAR", kPlayer}, {"WEAPON", 700}, {"STANCE", 4}, {"RANGE", 90},
                                             {"WEAPONLOC", 2}})), 1);
    EXPECT_EQ(r.stance, 4u);
    EXPECT_EQ(r.drawnWeapon, 700u);
    Receive(rig, "WEAPON", Values({{"CHAR", kPlayer}, {"WEAPON", 701}, {"WEAPONLOC", 1}}));
    EXPECT_EQ(r.drawnWeapon, 701u);
    Receive(rig, "RDY_WEAPON", Values({{"CHAR", kPlayer}, {"WEAPON", 702}}));
    EXPECT_EQ(r.drawnWeapon, 701u) << "a readied weapon goes on the back";

    MVL_CharacterRecord& npc = rig.Character(kNPC, false, Vector3(0.0f, 0.0f, 10.0f));
    const peer::MessageValues avoided =
        Values({{"ATT", FrameRig::kOwnId}, {"TAR", kNPC}, {"FEEDBACK", static_cast<uint32_t>(-2)}, {"HEALTH", 90}});
    ASSERT_EQ(Receive(rig, "COMBAT_FEEDBACK", avoided), 1);
    EXPECT_EQ(npc.queuedActionsRunning, 1u) << "the hit reaction plays";
}

// The own weapon drawn by the server's WEAPON message makes an emptied cursor the combat cursor; put away, the
// plain one.
TEST(EntityPresence, TheEmptiedCursorShowsWhetherTheOwnWeaponIsDrawn)
{
    struct Case { const char* what; uint32_t weapon; int32_t icon; };
    const Case cases[] = {{"drawn bare-handed", CMVL_Game::kBareHandedWeapon, 2}, {"put away", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityRig rig;
        rig.Avatar();
        rig.game->AttachWorldPort(rig.game.get());
        ASSERT_EQ(Receive(rig, "WEAPON", Values({{"CHAR", FrameRig::kOwnId}, {"WEAPON", c.weapon}, {"WEAPONLOC", 9}})), 1);
        rig.ports.calls.clear();
        const peer::Bytes setItem = peer::EncodeItemMessage("SET_ITEM", Values({{"ITEM", 0}, {"COUNT", 0}, {"LOC", 1}}));
        rig.game->SetReceived(peer::FindItemMessageForm("SET_ITEM")->id, setItem.data(),
                              static_cast<uint16_t>(setItem.size()));
        ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
        EXPECT_EQ(rig.game->m_cursor.icon, c.icon);
        EXPECT_EQ(rig.ports.calls, (std::vector<std::string>{"SetCursorIcon " + std::to_string(c.icon), "SetHeldIcon 0"}));
        rig.game->AttachWorldPort(nullptr);
    }
}
