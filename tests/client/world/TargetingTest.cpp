// Selecting, cycling, following and the target and guard-range windows, on the game's own controller with the
// datagen game project and the requests decoded as the zone reads them.
#include "tests/client/world/TargetingRig.h"

#include "Engine/model/AnimInstance.h"
#include "Engine/world/GameObjects.h"
#include "tests/Engine/model/AnimFixtures.h"
#include "tools/peer/PeerEntities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Lines = std::vector<std::string>;

// The decimal forms appear in the announced lines: 0x10000100 is 268435712 and 0x40000200 is
// 1073742336.
constexpr uint32_t kPlayerA = 0x10000100, kPlayerB = 0x10000101, kPlayerC = 0x10000102, kNPC = 0x40000200;
// Kind 1 makes the rig create a player engine character, any other kind a non-player one.
constexpr uint8_t kPlayer = 1, kNonPlayer = 2;

// Drains the captured lines, so each check sees only what was printed since the previous call.
Lines MessageLines(TargetingRig& rig) {
    Lines lines = rig.ports.messageLines;
    rig.ports.messageLines.clear();
    return lines;
}

} // namespace

// A quiet selection sends REQ_TARGET_DATA and prints nothing. A loud one prints text 105 for a
// player or a record with flag 0x02, text 106 otherwise, and sends no request. Either way the
// target window opens.
TEST(Targeting, QuietSelectionAsksForDataAndALoudOneAnnounces) {
    const struct {
        const char* what;
        uint32_t id;
        uint8_t kind;
        uint32_t flags;
        int32_t quiet;
        Lines lines;
        Names sent;
    } cases[] = {
        {"quiet 1: target data, nothing shown", kPlayerA, kPlayer, 0, 1, {}, {"REQ_TARGET_DATA"}},
        {"quiet 0 on a player: text 105, no data request", kPlayerA, kPlayer, 0, 0, {"Player 268435712 targeted"}, {}},
        {"quiet 0 on a flag 0x02 record: text 105", kNPC, kNonPlayer, 0x02, 0, {"Player 1073742336 targeted"}, {}},
        {"quiet 0 on a non-player: text 106", kNPC, kNonPlayer, 0, 0, {"Target 1073742336"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TargetingRig rig;
        rig.Character(c.id, c.kind, 100).flags = c.flags;
        rig.Select(c.id, c.quiet);
        EXPECT_EQ(rig.Target(), c.id);
        EXPECT_EQ(MessageLines(rig), c.lines);
        EXPECT_EQ(rig.Sent(), c.sent);
        EXPECT_TRUE(rig.Ui().IsTargetWindowOpen());
    }
}

TEST(Targeting, AChangedTargetClosesTheMerchantWindowsAndNoneAfterNoneOnlyRefreshes) {
    TargetingRig rig;
    rig.Character(kPlayerA, kPlayer, 100);
    rig.Character(kPlayerB, kPlayer, 200);
    rig.Select(kPlayerA);
    rig.Ui().ShowMerchantWindow(1, 0);
    rig.Ui().ShowClanUpgradeWindow(1, 1, 0);
    // Clears the requests sent so far, so the checks below see only later ones.
    rig.Take();
    rig.Select(kPlayerA);
    EXPECT_TRUE(rig.Ui().State().windows[kWinMerchant339]) << "the same id keeps them";
    rig.Select(kPlayerB);
    EXPECT_FALSE(rig.Ui().State().windows[kWinMerchant339]);
    EXPECT_FALSE(rig.Ui().State().windows[kWinClanUpgrade1074]);

    // Selecting no entity sets the target word to 0 and closes the target window.
    rig.game->SelectTarget(nullptr, 1);
    EXPECT_EQ(rig.Target(), 0u);
    EXPECT_FALSE(rig.Ui().IsTargetWindowOpen());
    rig.Take();
    rig.Ui().ShowMerchantWindow(1, 0);
    rig.game->m_control.followCamera = 1;   // a change would also stop the attack
    // Already without a target, so the open merchant window stays and nothing is sent.
    rig.game->SelectTarget(nullptr, 1);
    EXPECT_TRUE(rig.Ui().State().windows[kWinMerchant339]) << "none after none changes nothing";
    EXPECT_EQ(rig.Sent(), Names{});
    rig.Select(kPlayerA);
    EXPECT_EQ(rig.Sent(), (Names{"REQ_STOP_ATTACK", "REQ_TARGET_DATA"})) << "orbit camera: the attack stops";
}

// The own character sits at the origin. Kind 1 cycles living players up to 3000 units inclusive,
// nearest first and outward, wrapping to the nearest. The one at 50 has no engine character, so it
// is skipped, and each cycle asks for it with REQ_UNKNOWN_ENTITY.
TEST(Targeting, CyclingWalksOutwardAndWrapsWithinThreeThousandUnits) {
    TargetingRig rig;
    rig.Character(kPlayerA, kPlayer, 300);
    rig.Character(kPlayerB, kPlayer, 3000);            // exactly 3000 units: a candidate
    rig.Character(kPlayerC, kPlayer, 3000.5f);         // beyond
    rig.Character(0x10000103, kPlayer, 100).state = 1; // dead
    rig.Character(0x10000104, kPlayer, 50, 0, false);  // no engine character: asked for
    rig.Character(kNPC, kNonPlayer, 10);               // another kind
    const struct {
        const char* what;
        uint32_t target;
        Names sent;
    } steps[] = {
        {"no target: the nearest", kPlayerA, {"REQ_UNKNOWN_ENTITY", "TARGETING", "REQ_TARGET_DATA"}},
        {"outward to the one at 3000", kPlayerB, {"REQ_UNKNOWN_ENTITY", "TARGETING", "REQ_TARGET_DATA"}},
        {"none farther: back to the nearest", kPlayerA, {"REQ_UNKNOWN_ENTITY", "TARGETING", "REQ_TARGET_DATA"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // The clock moves 10000 ticks so the unknown-entity request is not held back by its gap.
        rig.clock.Advance(10000);   // past the entity request's gap
        rig.game->CycleTarget(1);
        EXPECT_EQ(rig.Target(), s.target);
        EXPECT_EQ(rig.Sent(), s.sent);
        rig.Take();
    }
    // Kind 3 finds no candidate here: it prints text 139 and keeps the current target.
    rig.game->CycleTarget(3);
    EXPECT_EQ(MessageLines(rig), Lines{"Nobody near"});
    EXPECT_EQ(rig.Target(), kPlayerA);
    rig.game->CycleTarget(2);
    EXPECT_EQ(rig.Target(), kNPC);
    rig.game->CycleTarget(6);
    EXPECT_EQ(rig.Target(), kNPC) << "kind 6 does nothing";
}

// Following needs a distance below 1500, so 1499 follows and 1500 fails. Mode 0 announces success,
// mode 1 is silent, and on failure mode 2 says too far to approach. Own state 1 or 2 refuses with
// "Not now". Success sets followedId and clears autoRun; failure leaves autoRun as it was.
TEST(Targeting, FollowingStartsWithinFifteenHundredUnits) {
    const struct {
        const char* what;
        float distance;
        uint8_t ownState;
        int32_t mode;
        int32_t result;
        Lines lines;
    } cases[] = {
        {"1499 units: following", 1499, 0, 0, 1, {"Following"}},
        {"1499 units, to attack: silent", 1499, 0, 1, 1, {}},
        {"1500 units: too far to follow", 1500, 0, 0, 0, {"Too far to follow"}},
        {"1500 units, to use: too far to approach", 1500, 0, 2, 0, {"Too far to approach"}},
        {"dead", 10, 1, 0, 0, {"Not now"}},
        {"seated", 10, 2, 0, 0, {"Not now"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TargetingRig rig;
        rig.Character(kPlayerA, kPlayer, c.distance);
        rig.Select(kPlayerA);
        rig.Take();
        // Set after the selection, so only the follow itself is refused.
        rig.game->m_data.m_own.record.state = c.ownState;
        rig.game->m_worldEntry.autoRun = true;
        EXPECT_EQ(rig.game->FollowTarget(c.mode), c.result);
        EXPECT_EQ(MessageLines(rig), c.lines);
        EXPECT_EQ(rig.game->m_worldEntry.followedId, c.result ? kPlayerA : 0u);
        EXPECT_EQ(rig.game->m_worldEntry.autoRun, c.result == 0);
        if (c.result) {
            // Text 2096 is printed only when following began in mode 0.
            rig.game->StopFollowing(2096);
            EXPECT_EQ(MessageLines(rig), c.mode == 0 ? Lines{"Stopped following"} : Lines{}) << "modes 1, 2 quiet";
            EXPECT_EQ(rig.game->m_worldEntry.followedId, 0u);
        }
    }
    // With no target, following fails at once with "No target".
    TargetingRig rig;
    EXPECT_EQ(rig.game->FollowTarget(0), 0);
    EXPECT_EQ(MessageLines(rig), Lines{"No target"});
}

// The relation sits in flag bits 2 to 4 and picks the name colour and the text of 890. Relations 0
// and 4 are yellow, 0 with an empty relation line. Flag bit 0 gives a yellow name, no relation,
// and hides both gauges 885 and 886.
TEST(Targeting, TheTargetWindowByRelation) {
    const uint32_t yellow = 0xFFFFFF00u;
    const struct {
        const char* what;
        uint32_t flags;
        uint32_t colour;
        std::u16string relation;
    } cases[] = {
        {"relation 0", 0 << 2, yellow, u""},          {"relation 1", 1 << 2, 0xFF7F7F7Fu, u"Neutral"},
        {"relation 2", 2 << 2, 0xFF00FF00u, u"Ally"}, {"relation 3", 3 << 2, 0xFF7FBFFFu, u"Party"},
        {"relation 4", 4 << 2, yellow, u"Friend"},    {"relation 5", 5 << 2, 0xFFFF7F3Fu, u"Rival"},
        {"relation 6", 6 << 2, 0xFFFF0000u, u"Enemy"}, {"relation 7", 7 << 2, 0xFF7F00FFu, u"Outlaw"},
        {"flag bit 0: yellow, no relation", (6 << 2) | 1, yellow, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TargetingRig rig;
        MVL_CharacterRecord& r = rig.Character(kPlayerA, kPlayer, 100);
        r.flags = c.flags;
        r.healthPercent = 40;
        // The name is copied without a terminator; displayNameLength alone gives its length.
        std::copy_n(u"Hero", 4, r.displayName);
        r.displayNameLength = 4;
        rig.Select(kPlayerA);
        EXPECT_EQ(rig.Text(884), u"Hero");
        EXPECT_EQ(rig.TextColour(884), c.colour);
        EXPECT_EQ(rig.Text(890), c.relation);
        const bool gauge = (c.flags & 1) == 0;
        EXPECT_EQ(rig.Shown(885), gauge);
        EXPECT_EQ(rig.Shown(886), gauge);
        if (gauge) {
            EXPECT_EQ(rig.Ui().GetGaugeValue(885, 0), 40);
        }
    }
}

TEST(Targeting, TheClanLineAndTheTargetDataMarks) {
    TargetingRig rig;
    MVL_CharacterRecord& r = rig.Character(kPlayerA, kPlayer, 100);
    rig.Select(kPlayerA);
    EXPECT_EQ(rig.Text(889), u"") << "neither clan nor guild";

    r.faction = 55003;
    rig.game->RefreshTargetWindow(0);
    EXPECT_EQ(rig.Text(889), u"Clan Three");
    // A clan with a logo: its icon leads the line, once however often the window is refreshed.
    rig.game->m_data.m_clanLogos[0] = {3, 7};
    rig.game->RefreshTargetWindow(0);
    rig.game->RefreshTargetWindow(0);
    const auto* clanLine = dynamic_cast<CGUITextBox*>(rig.Ui().FindObject(889));
    ASSERT_NE(clanLine, nullptr);
    ASSERT_EQ(clanLine->Layout().Count(), 11);
    EXPECT_EQ(clanLine->Layout().At(0).icon, 1);
    EXPECT_EQ(clanLine->Layout().At(0).source, 6) << "logo 7 is the icon table's group 6";
    EXPECT_EQ(rig.Text(889).substr(1), u"Clan Three");
    rig.game->m_data.m_clanLogos[0] = {};
    // Text 55004 is empty, so the clan line is cleared rather than left as before.
    r.faction = 55004;   // an empty clan text clears the line
    rig.game->RefreshTargetWindow(0);
    EXPECT_EQ(rig.Text(889), u"");

    r.faction = 0;
    r.guildId = 77;
    rig.game->m_data.SetGuildName(77, kGuildName, u"Wardens", 7);
    rig.game->RefreshTargetWindow(0);
    EXPECT_EQ(rig.Text(889), u"Wardens") << "a known guild";
    r.guildId = 78;
    rig.game->RefreshTargetWindow(0);
    EXPECT_EQ(rig.Text(889), u"Wardens") << "an unknown guild leaves the line as it was";

    // Exactly one of the three marks shows: byte 0 shows 888, 1 shows 887, 2 shows 882.
    const struct {
        uint8_t byte;
        bool none, some, full;
    } marks[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.byte);
        r.byte = m.byte;
        rig.game->RefreshTargetWindow(0);
        EXPECT_EQ(rig.Shown(888), m.none);
        EXPECT_EQ(rig.Shown(887), m.some);
        EXPECT_EQ(rig.Shown(882), m.full);
    }
}

// The tracked entity is 100 units away, within the 200 allowed, so 1159 is made active and 1158
// inactive, in that order. A refresh without a change makes no calls. Moving the own character to
// x -150 puts it 250 away and swaps the two.
TEST(Targeting, TheGuardWindowFollowsTheRange) {
    TargetingRig rig;
    MVL_CharacterRecord& r = rig.Character(kPlayerA, kPlayer, 100);
    std::copy_n(u"Ward", 4, r.displayName);
    r.displayNameLength = 4;
    r.flags = 2 << 2;
    r.healthPercent = 70;
    MVL_TrackedEntity& t = rig.game->m_trackedEntity;
    t.id = kPlayerA;
    // The range is stored squared: 200 units.
    t.rangeSquared = 200.0f * 200.0f;
    rig.game->RefreshTrackedEntity();
    EXPECT_TRUE(rig.Ui().State().windows[kWinGuardRange1152]);
    EXPECT_EQ(rig.Text(1155), u"Ward");
    EXPECT_EQ(rig.TextColour(1155), 0xFF00FF00u);
    EXPECT_EQ(rig.Ui().GetGaugeValue(1156, 0), 70);
    EXPECT_EQ(rig.frame.calls, (Lines{"SetObjectActive 1159,1", "SetObjectActive 1158,0"}));
    rig.frame.calls.clear();
    rig.game->RefreshTrackedEntity();
    EXPECT_EQ(rig.frame.calls, Lines{}) << "no change, nothing set";

    rig.game->m_data.m_own.record.x = -150;   // 250 units away
    rig.game->RefreshTrackedEntity();
    EXPECT_EQ(rig.frame.calls, (Lines{"SetObjectActive 1159,0", "SetObjectActive 1158,1"}));

    rig.game->TargetTrackedEntity();
    EXPECT_EQ(rig.Target(), kPlayerA);
    // A tracked id of 0 closes the guard window.
    t.id = 0;
    rig.game->RefreshTrackedEntity();
    EXPECT_FALSE(rig.Ui().State().windows[kWinGuardRange1152]);
}

// TargetEntityById returns 0 for an id without an engine entity. A known id sends TARGETING, then
// REQ_TARGET_DATA. Selecting the current target again returns 1 and sends nothing.
TEST(Targeting, ByIdByPartyRowByTellNameAndTheLastTarget) {
    TargetingRig rig;
    rig.Character(kPlayerA, kPlayer, 100);
    MVL_CharacterRecord& b = rig.Character(kPlayerB, kPlayer, 200);
    std::copy_n(u"Annabel", 7, b.displayName);
    b.displayNameLength = 7;
    EXPECT_EQ(rig.game->TargetEntityById(0x10000999), 0) << "no engine entity";
    EXPECT_EQ(rig.game->TargetEntityById(kPlayerA), 1);
    EXPECT_EQ(rig.Sent(), (Names{"TARGETING", "REQ_TARGET_DATA"}));
    rig.Take();
    EXPECT_EQ(rig.game->TargetEntityById(kPlayerA), 1) << "already the target";
    EXPECT_EQ(rig.Sent(), Names{});

    // Row 0 is the own character. (1, 1) picks members[1] and (3, 0) picks members[2]; 4 lies past
    // the count of 3, so the target stays.
    MVL_PartyRecord& party = rig.game->m_data.m_own.party;
    party.memberCount = 3;
    party.members[0].id = FrameRig::kOwnId;
    party.members[1].id = kPlayerB;
    party.members[2].id = kPlayerA;
    rig.game->TargetPartyMember(1, 1);
    EXPECT_EQ(rig.Target(), kPlayerB) << "the first row past the own character";
    rig.game->TargetPartyMember(3, 0);
    EXPECT_EQ(rig.Target(), kPlayerA) << "the screen's third panel";
    rig.game->TargetPartyMember(4, 0);
    EXPECT_EQ(rig.Target(), kPlayerA) << "past the member count";

    // Partner 2 is "Anna"; "Annabel" begins with it and is chosen. A has no name.
    MVL_TellPartners& tells = rig.game->m_data.m_tellPartners;
    std::copy_n(u"Anna", 4, tells.names[2]);
    tells.lengths[2] = 4;
    tells.replyTarget = 2;
    rig.game->TargetTellName();
    EXPECT_EQ(rig.Target(), kPlayerB) << "a longer name beginning with the partner's matches";

    // The key's target is the last attacker COMBAT_FEEDBACK names, not the last one selected.
    peer::MessageValues hit;
    // A hit on the own character by A makes A the reselect target. Clearing the target twice and
    // reselecting both times shows A is kept and not replaced by the selections.
    hit.values = {{"ATT", kPlayerA}, {"TAR", FrameRig::kOwnId}, {"FEEDBACK", 10}, {"KIND", 1}, {"HEALTH", 50}};
    const peer::Bytes feedback = peer::EncodeEntityMessage("COMBAT_FEEDBACK", hit);
    rig.game->SetReceived(peer::EntityMessageId("COMBAT_FEEDBACK"), feedback.data(),
                          static_cast<uint16_t>(feedback.size()));
    ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
    rig.game->SelectTarget(nullptr, 1);
    rig.game->ReselectLastTarget();
    EXPECT_EQ(rig.Target(), kPlayerA);
    rig.game->SelectTarget(nullptr, 1);
    rig.game->ReselectLastTarget();
    EXPECT_EQ(rig.Target(), kPlayerA) << "the attacker is kept";
}

// A click on the tell label targets the partner: a character of exactly the partner's name first, else the
// first one whose name begins with it.
TEST(Targeting, TheTellLabelTargetsThePartnersOwnNameBeforeALongerOne) {
    // An exact name wins even over a longer one met earlier. Failing that, the first name in
    // iteration order that begins with the partner's is taken. A shorter name never matches, which
    // leaves the target at 0.
    const struct {
        const char* what;
        std::vector<std::u16string> names;   // of kPlayerA, kPlayerB, kPlayerC in iteration order
        uint32_t target;
    } cases[] = {
        {"Annabel met first, Anna after it", {u"Annabel", u"Anna"}, kPlayerB},
        {"only longer names: the first of them", {u"Bo", u"Annabel", u"Annakin"}, kPlayerB},
        {"a shorter name does not match", {u"Ann"}, 0},
    };
    const uint32_t ids[] = {kPlayerA, kPlayerB, kPlayerC};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TargetingRig rig;
        for (size_t i = 0; i < c.names.size(); ++i) {
            // Each character at its own distance: 100, 200, 300.
            MVL_CharacterRecord& r = rig.Character(ids[i], kPlayer, 100.0f * static_cast<float>(i + 1));
            std::copy(c.names[i].begin(), c.names[i].end(), r.displayName);
            r.displayNameLength = static_cast<uint32_t>(c.names[i].size());
        }
        MVL_TellPartners& tells = rig.game->m_data.m_tellPartners;
        std::copy_n(u"Anna", 4, tells.names[1]);
        tells.lengths[1] = 4;
        tells.replyTarget = 1;
        rig.Ui().ShowTellTargetTab(1, 0);
        int32_t data[2] = {0, 0};
        // Clicking label 879 on the shown tell tab targets reply partner 1.
        rig.Ui().OnEvent(879, CMVL_UIEvent::kEvClick, data, nullptr);
        EXPECT_EQ(rig.Target(), c.target);
    }
}

// A flagged guarded character's name still takes its relation's colour; the target window shows it yellow.
TEST(Targeting, TheGuardWindowNamesInTheRelationColourEvenAFlaggedRecord) {
    // Unlike the target window, flag bit 0 does not make the guard window's name yellow.
    const struct {
        const char* what;
        uint32_t flags;
        uint32_t colour;
    } cases[] = {
        {"relation 6: red", 6 << 2, 0xFFFF0000u},
        {"relation 6 and flag bit 0: red", 6 << 2 | 1, 0xFFFF0000u},
        {"relation 4: yellow", 4 << 2, 0xFFFFFF00u},
        {"relation 3: light blue", 3 << 2, 0xFF7FBFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TargetingRig rig;
        MVL_CharacterRecord& r = rig.Character(kPlayerA, kPlayer, 100);
        std::copy_n(u"Ward", 4, r.displayName);
        r.displayNameLength = 4;
        r.flags = c.flags;
        rig.game->m_trackedEntity.id = kPlayerA;
        rig.game->m_trackedEntity.rangeSquared = 200.0f * 200.0f;
        rig.game->RefreshTrackedEntity();
        EXPECT_EQ(rig.Text(1155), u"Ward");
        EXPECT_EQ(rig.TextColour(1155), c.colour);
    }
}

// An animated game object plays its default animation while it is the target and random ones again when
// another target, or none, replaces it.
TEST(Targeting, ASelectedAnimatedObjectPlaysItsDefaultAndRandomOnesOnceLeft) {
    // Three animations make the last, index 2, the default. Selecting the object fades it into 2.
    // Selecting another target fades it to a random one below 2.
    TargetingRig rig;
    CZPH_AnimSet set;
    ASSERT_EQ(animfix::Parse(set, datagen::WriteAnimFile(animfix::Chain(1, {{"idle", 11, 33, false},
                                                                            {"turn", 11, 33, false},
                                                                            {"stand", 11, 33, false}}))),
              plat::S_OK);
    CZPH_AnimInstance instance;
    instance.SetAnimSet(&set);
    CZPH_AnimatedGameObject prop;
    prop.instance = &instance;
    prop.player.Attach(&instance);           // the default is the last animation, 2
    prop.player.PlayBlended(0, 0.0f);
    CZPH_GameObjectRecord placed;
    placed.object = &prop;
    placed.animated = 1;
    constexpr uint32_t kProp = 0x30000040;
    CZPH_RegistryEntry entry;
    entry.id = kProp;
    entry.kind = CZPH_RegistryEntry::kGameObject;
    entry.gameObject = &placed;
    rig.game->m_data.CreateGameObject(kProp)->engineHandle = &entry;
    rig.Character(kPlayerA, kPlayer, 100);

    rig.game->SelectTarget(&entry, 1);
    EXPECT_EQ(prop.player.Pending(), 2) << "fading into the default";
    EXPECT_TRUE(prop.player.Fading());
    // A full second of update ends the fade, so the default becomes current.
    prop.player.Update(1.0f, Matrix4(true));  // the fade over
    EXPECT_EQ(prop.player.Current(), 2);

    rig.Select(kPlayerA);
    EXPECT_TRUE(prop.player.Fading()) << "the old target fades into a random animation";
    EXPECT_LT(prop.player.Pending(), 2);
    // Clears the entities before the stack locals go. Entry, prop, instance and set are destroyed
    // before the rig, and the record still points at the entry.
    rig.game->m_data.ClearEntities(1);
}
