// Name labels and minimap markers by distance, view and the label filter, and the HUD's texts and blinking
// health gauge on the driven clock, on the game's own controller with the datagen game project.
#include "tests/client/world/TargetingRig.h"

#include "Engine/scene/SceneEntity.h"
#include "Engine/world/GameObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Two player ids; the kind values are what Character records as player and non-player.
constexpr uint32_t kPlayerA = 0x10000100, kPlayerB = 0x10000101;
constexpr uint8_t kPlayer = 1, kNonPlayer = 2;

// The frame's camera: identity view and projection, so the clip box -1..1 by -1..1 by 0..1 is the view.
struct LabelRig : TargetingRig {
    // An 800 by 600 screen and back buffer, so projected label positions land in known pixels.
    LabelRig() {
        CMVL_Game::ScreenView view;
        view.backBufferWidth = view.screenWidth = 800;
        view.backBufferHeight = view.screenHeight = 600;
        game->SetScreenView(view);
    }
    // In view at the origin of the engine's space; the record says how far it is from the own character.
    MVL_CharacterRecord& Placed(uint32_t id, uint8_t kind, float distance, bool inView = true) {
        MVL_CharacterRecord& r = Character(id, kind, 0.0f);
        Matrix4 world(true);
        // Depth 0.5 lies inside the 0..1 range of the identity camera, while -5 falls outside it
        // and counts as out of view.
        world.m[3][2] = inView ? 0.5f : -5.0f;
        Body(r).SetWorldMatrix(world);
        r.x = distance;
        return r;
    }
    // Reaches the engine character through the record's handle; the record must have been made
    // with an engine character.
    CZPH_CharBase& Body(const MVL_CharacterRecord& r) { return *static_cast<CHandle*>(r.engineHandle->object)->character; }
    bool Hidden(const MVL_CharacterRecord& r) {
        return (static_cast<CHandle*>(r.engineHandle->object)->entity.flags & kEntitySkip) != 0;
    }
    // Markers are judged against an own position at the origin.
    void Markers(MVL_CharacterRecord& r) { game->UpdateCharacterMarkers(r, Vector3(0, 0, 0)); }
    // Mask slot 2 is the label filter that the bits in these tests select from.
    uint32_t& LabelMask() { return game->m_data.m_filterMasks[2]; }
};

} // namespace

// The minimap markers need the map view's textures: GameMapViews.CharactersAreMarkedWithinThreeThousandUnits
// checks them on a device.
TEST(Labels, DistanceDecidesHidingAndLabel) {
    // At 3001 units the character is hidden, and 3000 still shows. A label needs a nearer
    // character: 1500 gets one, while 2000 gets none even as the target. The record is kept
    // whether hidden or not.
    const struct {
        const char* what;
        float distance;
        bool target;
        bool hidden;
        bool label;
    } cases[] = {
        {"3001 units: hidden", 3001, false, true, false},
        {"3000 units: shown without a label", 3000, false, false, false},
        {"2000 units, the target: no label", 2000, true, false, false},
        {"1500 units: a label", 1500, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LabelRig rig;
        rig.LabelMask() = 0x01;
        MVL_CharacterRecord& r = rig.Placed(kPlayerA, kPlayer, c.distance);
        r.flags = 0x1000;
        if (c.target) rig.Select(kPlayerA);
        rig.Take();
        rig.Markers(r);
        EXPECT_EQ(rig.Hidden(r), c.hidden);
        EXPECT_EQ(r.labelSlot >= 0, c.label);
        EXPECT_TRUE(rig.game->m_data.FindCharacter(kPlayerA)) << "the record stays";
    }
}

// Bit 0x01 names players, 0x02 non-players, 0x04 characters with flags 1, and 0x08 friendly ones.
// With mask 0, only the target is named. Out of view nothing is named. A character left unnamed
// also has no second label.
TEST(Labels, TheFilterMaskPicksWhoIsNamed) {
    const struct {
        const char* what;
        uint32_t mask;
        uint8_t kind;
        uint32_t flags;
        bool target, inView;
        bool label;
    } cases[] = {
        {"players with 0x01", 0x01, kPlayer, 0, false, true, true},
        {"non-players need 0x02", 0x01, kNonPlayer, 0, false, true, false},
        {"non-players with 0x02", 0x02, kNonPlayer, 0, false, true, true},
        {"flagged characters need 0x04", 0x02, kNonPlayer, 1, false, true, false},
        {"flagged characters with 0x04", 0x04, kNonPlayer, 1, false, true, true},
        {"mask 0: only the target", 0, kPlayer, 0, true, true, true},
        {"mask 0, not the target", 0, kPlayer, 0, false, true, false},
        {"out of view: none", 0x01, kPlayer, 0, false, false, false},
        {"friendly with 0x08 (no clan: bit 0 of the friendly mask)", 0x08, kNonPlayer, 1, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LabelRig rig;
        rig.LabelMask() = c.mask;
        // Bit 0 of the friendly mask is set so the 0x08 case finds the character friendly.
        rig.game->m_data.m_filterMasks[1] = 1;
        MVL_CharacterRecord& r = rig.Placed(kPlayerA, c.kind, 100, c.inView);
        r.flags = c.flags;
        if (c.target) rig.Select(kPlayerA);
        rig.Markers(r);
        EXPECT_EQ(r.labelSlot >= 0, c.label);
        if (!c.label) {
            EXPECT_EQ(r.secondLabelSlot, -1);
        }
    }
}

// A guild unknown to the client gets no second label and sends a guild name request. Once the name
// is stored, the guild line sits 20 units below the name's bottom edge. A lone name is placed on
// that same lower line. Vertex 2's y is taken as a label's bottom.
TEST(Labels, AGuildLabelSitsTwentyBelowTheName) {
    LabelRig rig;
    rig.LabelMask() = 0x01;
    MVL_CharacterRecord& plain = rig.Placed(kPlayerA, kPlayer, 100);
    MVL_CharacterRecord& guild = rig.Placed(kPlayerB, kPlayer, 100);
    guild.guildId = 77;
    rig.Take();
    rig.Markers(guild);
    EXPECT_EQ(guild.secondLabelSlot, -1) << "an unknown guild is asked for";
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{"REQ_GUILD_NAME"});
    rig.game->m_data.SetGuildName(77, kGuildName, u"Wardens", 7);
    rig.Markers(guild);
    rig.Markers(plain);
    ASSERT_GE(guild.secondLabelSlot, 0);
    const auto bottom = [&](int32_t slot) { return rig.Ui().GetLabelVertices(slot)[2].position[1]; };
    EXPECT_FLOAT_EQ(bottom(guild.labelSlot) - bottom(guild.secondLabelSlot), 20.0f);
    EXPECT_FLOAT_EQ(bottom(guild.secondLabelSlot), bottom(plain.labelSlot)) << "a lone name takes the guild's line";

    // Updating with 0 frees both slots of the character.
    rig.game->UpdateCharacterLabel(guild, 0);
    EXPECT_EQ(guild.labelSlot, -1);
    EXPECT_EQ(guild.secondLabelSlot, -1);
}

// Game objects are named only under mask bit 0x04 (or as the target), in view and within 1500 units.
TEST(Labels, GameObjectsAreNamedUnderTheFlaggedBit) {
    const struct {
        const char* what;
        uint32_t mask;
        float distance;
        bool target, inView;
        bool label;
    } cases[] = {
        {"mask 0x04", 0x04, 100, false, true, true},
        {"mask 0x03 (players, non-players)", 0x03, 100, false, true, false},
        {"mask 0, the target", 0, 100, true, true, true},
        {"1500 units", 0x04, 1500, false, true, true},
        {"1501 units", 0x04, 1501, false, true, false},
        {"out of view", 0x04, 100, false, false, false},
    };
    // Id for the test's single game object.
    constexpr uint32_t kObject = 0x30000040;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LabelRig rig;
        rig.LabelMask() = c.mask;
        // A placed model without a model file, under a registry entry made as the registry makes one.
        CZPH_StaticGameObject model;
        Matrix4 world(true);
        // For game objects, distance comes from the world matrix's x translation, not from a
        // record field.
        world.m[3][0] = c.distance;
        model.SetWorldMatrix(world);
        // The bounding centre's depth decides the view, as with the characters.
        model.centre = Vector3(0.0f, 0.0f, c.inView ? 0.5f : -5.0f);
        model.radius = 0.1f;
        CZPH_GameObjectRecord placed;
        placed.object = &model;
        CZPH_RegistryEntry entry;
        entry.id = kObject;
        entry.kind = CZPH_RegistryEntry::kGameObject;
        entry.gameObject = &placed;
        // The record points at entry, a local of this pass, so ClearEntities at the end of the
        // pass must drop it before entry goes out of scope.
        MVL_EntityRecord& r = *rig.game->m_data.CreateGameObject(kObject);
        r.engineHandle = &entry;
        // A game object becomes the target through the selected-target state word.
        if (c.target) rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = kObject;
        rig.game->UpdateObjectLabels();
        EXPECT_EQ(r.labelSlot >= 0, c.label);
        rig.game->m_data.ClearEntities(1);
    }
}

// The entity update culls and names every character it shows; a fading record keeps what it had.
TEST(Labels, TheEntityUpdateMarksEveryShownCharacter) {
    LabelRig rig;
    rig.LabelMask() = 0x01;
    // A removing record whose fade has not begun yet is neither hidden nor labelled, even at 3001
    // units.
    MVL_CharacterRecord& far = rig.Placed(kPlayerA, kPlayer, 3001);
    MVL_CharacterRecord& near = rig.Placed(kPlayerB, kPlayer, 100);
    MVL_CharacterRecord& fading = rig.Placed(0x10000102, kPlayer, 3001);
    fading.removing = 1;
    fading.fadeStartTick = rig.clock.Now() + 5;
    rig.game->UpdateEntities();
    EXPECT_TRUE(rig.Hidden(far));
    EXPECT_FALSE(rig.Hidden(near));
    EXPECT_GE(near.labelSlot, 0);
    EXPECT_FALSE(rig.Hidden(fading));
    EXPECT_EQ(fading.labelSlot, -1);
}

// Object 60 is the HP text, 62 the experience text, 58 the level gauge and 56 the blinking health
// piece. Passing 0 sets gauges at once, while 1 animates them.
TEST(Hud, TextsAndTheBlinkingHealthGauge) {
    LabelRig rig;
    MVL_OwnData& own = rig.game->m_data.m_own.data;
    own.maxHitPoints = 0;
    own.levelGauge = 42;
    rig.game->UpdateHUDGauges(0);
    EXPECT_EQ(rig.Text(60), u"HP: 0%") << "no maximum gives 0";
    EXPECT_EQ(rig.Text(62), u"Exp: 42%");
    EXPECT_EQ(rig.Ui().GetGaugeValue(58, 0), 42) << "animate 0 sets at once";

    const struct {
        const char* what;
        uint16_t hp;
        uint32_t advance;
        bool shown;
    } steps[] = {
        {"34 %: steady", 34, 0, true},
        {"33 %: blinking starts, still shown", 33, 0, true},
        {"250 ms later: not yet past", 33, 250, true},
        {"1 ms more: off", 33, 1, false},
        {"251 ms more: on again", 33, 251, true},
        {"back to 34 %: on and steady", 34, 0, true},
        {"1000 ms later: still on", 34, 1000, true},
    };
    // At 34 % health is steady. At 33 % blinking starts, and the piece flips only once more than
    // 250 ms have passed: after 250 it is still on, after 251 it is off, and after another 251 it
    // is on again.
    own.maxHitPoints = 100;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        rig.clock.Advance(s.advance);
        own.hitPoints = s.hp;
        rig.game->UpdateHUDGauges(1);
        EXPECT_EQ(rig.Shown(56), s.shown);
    }
    EXPECT_EQ(rig.Text(60), u"HP: 34%");

    // Above 42,949,672 the product overflows 32 bits; in 64 bits it does not.
    own.hitPoints = 50000000;
    // 50,000,000 times 100 is 5,000,000,000, which exceeds 4,294,967,296. The result is 100 % only
    // because the product is formed in 64 bits.
    own.maxHitPoints = 50000000;
    rig.game->UpdateHUDGauges(0);
    EXPECT_EQ(rig.Text(60), u"HP: 100%");
    // Gauge 57 is the chi gauge. An animated update moves it one step toward 50, or leaves it if
    // already there.
    const int32_t before = rig.Ui().GetGaugeValue(57, 0);
    own.chiPoints = 50;
    own.maxChiPoints = 100;
    rig.game->UpdateHUDGauges(1);
    EXPECT_EQ(rig.Ui().GetGaugeValue(57, 0), before + (before < 50 ? 1 : before > 50 ? -1 : 0)) << "one step a frame";
}

// A text is kept while running or still pending. It is dropped when its end has passed, when its
// end is not after its start, or when its entity has no engine character.
TEST(FloatingTexts, ExpiredAndLifelessTextsGoPendingOnesWait) {
    const struct {
        const char* what;
        int32_t start, end;          // ticks relative to now
        bool withEngine;
        bool kept;
    } cases[] = {
        {"running", -500, 1500, true, true},
        {"not started yet", 500, 2500, true, true},
        {"ended", -2500, -500, true, false},
        {"end equal to start", -10, -10, true, false},
        {"end before start", 100, 50, true, false},
        {"an entity without its engine character", -500, 1500, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LabelRig rig;
        MVL_CharacterRecord& r = rig.Character(kPlayerA, kPlayer, 0, 0.5f, c.withEngine);
        MVL_FloatingText* t = rig.game->m_data.CreateFloatingText();
        t->entity = &r;
        // A negative offset cast to uint32_t wraps, so Now() plus it lands before now in modular
        // tick arithmetic.
        t->startTick = rig.clock.Now() + static_cast<uint32_t>(c.start);
        t->endTick = rig.clock.Now() + static_cast<uint32_t>(c.end);
        rig.game->DrawFloatingTexts();
        EXPECT_EQ(rig.game->m_data.CountFloatingTexts(0), c.kept ? 1 : 0);
    }
}

TEST(FloatingTexts, TheTickWrapDoesNotEndARunningText) {
    LabelRig rig;
    // Brings the clock to 100 ms before the 32-bit tick counter wraps.
    rig.clock.Advance(0xFFFFFFFFu - rig.clock.Now() - 100);   // 100 ms before the wrap
    MVL_CharacterRecord& r = rig.Character(kPlayerA, kPlayer, 0, 0.5f);
    MVL_FloatingText* t = rig.game->m_data.CreateFloatingText();
    t->entity = &r;
    t->startTick = rig.clock.Now() - 100;
    // end is start plus 2000 and falls past the wrap. After 500 ms the text is kept, so ends past
    // the wrap are compared in wrapping ticks. After 1500 ms more, now is start plus 2100, 100
    // past the end, so the text goes.
    t->endTick = t->startTick + 2000;   // past the wrap
    rig.clock.Advance(500);
    rig.game->DrawFloatingTexts();
    EXPECT_EQ(rig.game->m_data.CountFloatingTexts(0), 1);
    rig.clock.Advance(1500);
    rig.game->DrawFloatingTexts();
    EXPECT_EQ(rig.game->m_data.CountFloatingTexts(0), 0);
}

// Dropping one entity's texts in the middle of the draw leaves the walk on the first text kept after them:
// another entity's ended text further on still goes in the same frame.
TEST(FloatingTexts, AnEntitysTextsDroppedMidWalkLeaveTheRestWalked) {
    LabelRig rig;
    MVL_CharacterRecord& lifeless = rig.Character(kPlayerA, kPlayer, 0, 0.5f, false);
    MVL_CharacterRecord& other = rig.Character(kPlayerB, kPlayer, 0, 0.5f);
    const auto add = [&](MVL_CharacterRecord& r, int32_t start, int32_t end) {
        MVL_FloatingText* t = rig.game->m_data.CreateFloatingText();
        t->entity = &r;
        t->startTick = rig.clock.Now() + static_cast<uint32_t>(start);
        t->endTick = rig.clock.Now() + static_cast<uint32_t>(end);
    };
    // Both texts of the entity without an engine character are dropped together. The other
    // entity's ended text after them must still be reached in the same walk.
    add(lifeless, -500, 1500);
    add(lifeless, -400, 1600);
    add(other, -2500, -500);
    add(other, -500, 1500);
    rig.game->DrawFloatingTexts();
    EXPECT_EQ(rig.game->m_data.CountFloatingTexts(kPlayerA), 0);
    EXPECT_EQ(rig.game->m_data.CountFloatingTexts(0), 1) << "the ended one went, the running one stays";
}

// The target markers stand on the box raised by 0.05 of its height, the height its size gives (the same the
// floating texts rise by); the health bar draws at depth-bias level 6.
TEST(TargetMarkers, TheBoxIsRaisedByAFiftiethOfItsHeightAndTheBarDrawsAtLevelSix) {
    LabelRig rig;
    MVL_CharacterRecord& r = rig.Placed(kPlayerA, kPlayer, 100);
    // A 40-unit cube, so the expected heights below come out in round numbers.
    CZPH_CharBox& box = rig.Body(r).BBox;
    box.size[0] = box.size[2] = 40.0f;
    box.size[1] = 40.0f;
    rig.Select(kPlayerA);
    Vector3 half;
    Matrix4 matrix(true);
    ASSERT_TRUE(rig.game->GetEntityBox(r.engineHandle, half, matrix));
    // 0.05 * 40 = 2 and 1.1 * 40 = 44, so the brackets' top lies 46 above the box matrix's y.
    const float top = matrix.m[3][1] + 0.05f * 40.0f + 1.1f * 40.0f;
    rig.game->DrawTargetMarkers();
    EXPECT_FLOAT_EQ(rig.game->m_targetArrow.Vertices(0)[0].position[1], top) << "the top-left bracket";
    EXPECT_FLOAT_EQ(rig.game->m_targetHealthBar.Vertices()[2].position[1], top + 3.0f) << "3 units over the box";
    // The health bar uses depth-bias stage 6, while the arrow stays at 0.
    EXPECT_EQ(rig.game->m_targetHealthBar.Desc().stageShader, 6);
    EXPECT_EQ(rig.game->m_targetArrow.Desc(0).stageShader, 0);
}
