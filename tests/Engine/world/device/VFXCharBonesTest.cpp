// A bone-attached sprite of an effect played on a real character: bound to the bone records of the
// character's animation set by name when the character adopts it, it follows that bone as the character
// moves, and it is unbound when it goes back to the manager.
#include "Engine/model/AnimSet.h"
#include "Engine/world/VFXManager.h"
#include "tests/Engine/character/CharFixtures.h"
#include "tests/Engine/world/VFXManagerDoubles.h"
#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

#include <memory>

// The fixture writes "bound.zfx", a looping effect with one sprite in attach mode 2. The sprite
// names bone "BONE2" and carries a stale parent index of 9 from the file. The character is loaded
// into the world and given this manager as its effect service.
class VFXCharBones : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        datagen::VfxElement sprite;
        sprite.kind = 3;
        sprite.texture = "a.tga";
        sprite.frameSize = 4;
        sprite.frameCount = 1;
        sprite.attachMode = 2;
        sprite.parent = 9;
        sprite.bone = "BONE2";
        datagen::VfxFile f;
        f.flags = CZPH_VFX::kLoops;
        f.elements = {sprite};
        m_data.Write("bound.zfx", datagen::WriteVfxFile(f));
        m_engine.locator = &m_locator;
        m_engine.scene = &m_scene;
        m_manager = std::make_unique<CZPH_VFXManager>(m_renderer.get());
        m_manager->SetEngine(&m_engine);
        m_world.Load(m_char);
        m_char.SetServices(&m_world.engine, &m_world.manager, m_manager.get(), &m_world.sink);
    }
    // The character is released while m_manager still exists, so effects it still holds can go
    // back to it.
    void TearDown() override {
        m_char.Release();
        m_manager.reset();
        WorldDeviceTest::TearDown();
    }

    // The bone's position is the translation row of its world matrix.
    Vector3 BoneAt(int32_t bone) const {
        const Matrix4& m = m_char.Skeleton->Bone(bone).world;
        return Vector3(m.m[3][0], m.m[3][1], m.m[3][2]);
    }

    vfxfix::EffectScene m_scene;
    vfxfix::RecordingVFXEngine m_engine;
    charfix::CharacterWorld m_world;
    std::unique_ptr<CZPH_VFXManager> m_manager;
    CZPH_CharBase m_char;
};

// The character is placed at x 100 and updated once before the effect is made. That way its bones
// already stand where it is when the sprite binds to them.
TEST_F(VFXCharBones, TheElementFollowsItsBoneByName) {
    Matrix4 at(true);
    at.MakeTranslationXYZ(100.0f, 0.0f, 40.0f);
    m_char.SetWorldMatrix(at);
    m_char.Update(0.5f, 0);
    CZPH_VFXInstance* fx = m_manager->CreateByName("bound.zfx", m_char.Matrix, &m_char, 0.5f);
    ASSERT_NE(fx, nullptr);
    const CZPH_VFXElement& sprite = *fx->Effect().Elements()[0];
    // Each round moves the character 10 further along x and updates it at a later time. The
    // sprite's translation must match bone 2 exactly, so it follows the bone rather than the
    // effect's own matrix.
    EXPECT_EQ(sprite.Parent(), 2) << "found by name, not the file's index";
    for (const float t : {0.6f, 1.4f}) {
        SCOPED_TRACE(t);
        at.m[3][0] += 10.0f;
        m_char.SetWorldMatrix(at);
        m_char.Update(t, 0);
        const Vector3 bone = BoneAt(2);
        EXPECT_GT(bone.x, 100.0f) << "the bone is where the character stands";
        EXPECT_FLOAT_EQ(sprite.World().m[3][0], bone.x);
        EXPECT_FLOAT_EQ(sprite.World().m[3][1], bone.y);
        EXPECT_FLOAT_EQ(sprite.World().m[3][2], bone.z);
    }
    // Removing the effect unbinds the sprite, and a later update of the effect alone no longer
    // moves it.
    m_char.RemoveEffect(fx);
    const float x = sprite.World().m[3][0];
    fx->Update(2.0f);
    EXPECT_FLOAT_EQ(sprite.World().m[3][0], x) << "unbound: the element stays where it was";
}
