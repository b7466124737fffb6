// Effects the server starts on a character, on the sample set's own effects as the game's engine plays them:
// the EFFECT message through the game's dispatcher, the engine's frames on a driven clock.
#include "Engine/character/CharHandle.h"
#include "Engine/engine/ObjectRegistry.h"
#include "platform/core/Clock.h"
#include "tests/client/app/device/SampleSetGame.h"
#include "tools/datagen/SampleData.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kPlayer = 0x10000100, kOwn = 0x10000021;
constexpr uint32_t kFrameMs = 50;            // below the engine's longest frame step
constexpr float kStandingAt[3] = {10.0f, 0.0f, 0.0f};

// The game's engine started on the sample set with its first scene, the game its own in-world port as the
// program wires it; a second player stands before the camera.
class EffectLifetimes : public SampleSetGame {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WriteSampleSet());
        ASSERT_NO_FATAL_FAILURE(StartGame());
        m_game->m_data.m_own.record.id = kOwn;
        Matrix4 camera(true);
        camera.m[3][0] = kStandingAt[0];
        camera.m[3][1] = kStandingAt[1] + 40.0f;
        camera.m[3][2] = kStandingAt[2] - 300.0f;
        m_game->m_engineObject.Camera().SetWorldMatrix(camera);

        MVL_CharacterRecord* record = m_game->m_data.CreateCharacter(kPlayer);
        record->x = kStandingAt[0];
        record->y = kStandingAt[1];
        record->z = kStandingAt[2];
        ASSERT_EQ(Receive("PC_INFO", {{"CHAR", kPlayer}, {"MODEL", 0}}), 1);
        ASSERT_NE(record->engineHandle, nullptr);
        m_player = static_cast<CHandle*>(record->engineHandle->object)->character;
        Frames(2);
    }
    // The engine's frames, the clock moved on before each.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            m_clock.Advance(kFrameMs);
            m_game->m_engineObject.Update();
        }
    }
    int32_t LiveEffects() {
        int32_t attached = 0, oneShot = 0, cached = 0;
        m_game->m_engineObject.Effects().GetCounts(attached, oneShot, cached);
        return attached + oneShot;
    }
    // The effect the character took on last, null when it shows none.
    CZPH_CharEffect* Newest() {
        CZPH_CharEffect* newest = nullptr;
        for (m_player->VFXList.MoveFirst(); CZPH_CharEffect* e = m_player->VFXList.GetCursorItem(); m_player->VFXList.MoveNext())
            newest = e;
        return newest;
    }
    bool Shows(CZPH_CharEffect* effect) { return m_player->VFXList.FindNode(effect) != nullptr; }

    plat::DrivenClock m_clock{1000};
    CZPH_CharBase* m_player = nullptr;
};

} // namespace

// The potion's puffs show on the drinker and are gone within their lifetime; a looping effect plays on past
// many of its lengths, until the world is left.
TEST_F(EffectLifetimes, AnEffectEndsWithinItsLifetimeUnlessItLoops) {
    struct Case {
        const char* what;
        uint32_t effect;
        bool loops;
    };
    const Case cases[] = {
        {"the potion's puffs", datagen::kSamplePotionEffect, false},
        {"the smoke, which loops", datagen::kSampleSmokeEffect, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = LiveEffects();
        ASSERT_EQ(Receive("EFFECT", {{"SFXID", c.effect}, {"TARGET", kPlayer}}), 1);
        CZPH_CharEffect* effect = Newest();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ((effect->Flags() & CZPH_CharEffect::kLooping) != 0, c.loops);
        const float lifetime = effect->Lifetime();
        ASSERT_GT(lifetime, 0.0f);
        const int lifetimeFrames = static_cast<int>(lifetime * 1000.0f) / static_cast<int>(kFrameMs);
        Frames(lifetimeFrames / 2);
        EXPECT_TRUE(Shows(effect)) << "halfway through";
        EXPECT_EQ(LiveEffects(), before + 1);
        Frames(lifetimeFrames / 2 + 2);
        if (!c.loops) {
            EXPECT_FALSE(Shows(effect)) << "past its lifetime of " << lifetime << " s";
            EXPECT_EQ(LiveEffects(), before);
            continue;
        }
        Frames(3 * lifetimeFrames);
        EXPECT_TRUE(Shows(effect)) << "three lengths on";
        EXPECT_EQ(LiveEffects(), before + 1);
        m_game->ClearWorld();
        EXPECT_EQ(LiveEffects(), 0) << "the world left";
    }
}
