/*
 * Tests a character carrying head and hair models alongside its body. After the body's files load
 * through CharacterWorld, head and hair are loaded as further copies of the limb. The tests check
 * that head and hair share the body's animation set, are skinned with its pose on full updates
 * only, and pick up a set loaded after them. They also check that both follow the body's level,
 * are duplicated by CloneFrom and are given back by Release, counted through the model manager's
 * instances.
 */
#include "CharFixtures.h"
#include "Engine/character/CharWithAttachments.h"

#include <gtest/gtest.h>

using namespace charfix;

namespace {

// The head and the hair are the limb as well, so skinned with the body's pose they match it vertex by vertex.
class CharHeadHair : public ::testing::Test {
protected:
    void SetUp() override {
        world.folder.Write("head.zpm", datagen::WriteModelFile(datagen::MakeLimbModel()));
        world.folder.Write("hair.zpm", datagen::WriteModelFile(datagen::MakeLimbModel()));
        world.Load(pc);
        ASSERT_EQ(pc.LoadHead("head.zpm"), plat::S_OK);
        ASSERT_EQ(pc.LoadHair("hair.zpm"), plat::S_OK);
    }

    // GetCounts fills five totals; only the number of animation instances is returned, one each
    // for a body, head and hair.
    int32_t Instances() const {
        int32_t inUse, idle, instances, sets, paths;
        world.manager.GetCounts(inUse, idle, instances, sets, paths);
        return instances;
    }

    // Vertex 24 of mesh 0 is compared across body, head and hair, which are built from the same
    // vertices.
    static float TopY(const CZPH_AnimInstance* part) { return part->Mesh(0).plain[24].position[1]; }
    static float TopX(const CZPH_AnimInstance* part) { return part->Mesh(0).plain[24].position[0]; }

    CharacterWorld world;
    CZPH_CharWithAttachments pc;
};

} // namespace

TEST_F(CharHeadHair, HeadAndHairAreSkinnedWithTheBodysPoseOnFullFramesOnly) {
    EXPECT_EQ(pc.Head->AnimSet(), pc.Skeleton);
    EXPECT_EQ(pc.Hair->AnimSet(), pc.Skeleton);
    pc.PlayAction(3, 0.0f, 0);
    // At 0.8 s action 3 is still on animation 3; the first Update after loading is a full one.
    ASSERT_EQ(pc.Update(0.8f, 0), 1);
    const float bodyX = TopX(pc.Model);
    ASSERT_NE(bodyX, 0.0f);                               // the pose bends the limb
    EXPECT_FLOAT_EQ(TopX(pc.Head), bodyX);
    EXPECT_FLOAT_EQ(TopY(pc.Hair), TopY(pc.Model));
    // Status 2 makes the next Update light; the head's vertex keeping its 0.8 s value shows it was
    // not skinned again.
    pc.UpdateStatus = 2;
    ASSERT_EQ(pc.Update(0.9f, 0), 0);                     // a light frame skins nothing
    EXPECT_FLOAT_EQ(TopX(pc.Head), bodyX);
}

TEST_F(CharHeadHair, AnAnimationSetLoadedLaterReachesHeadAndHair) {
    CZPH_CharWithAttachments late;
    late.SetServices(&world.engine, &world.manager, &world.effects, &world.sink);
    ASSERT_EQ(late.LoadModel("body.zpm"), plat::S_OK);
    ASSERT_EQ(late.LoadHead("head.zpm"), plat::S_OK);
    // A head loaded before any set has none; LoadAnimSet passes the body's set to it as well.
    EXPECT_EQ(late.Head->AnimSet(), nullptr);
    ASSERT_EQ(late.LoadAnimSet("body.zpa"), plat::S_OK);
    EXPECT_EQ(late.Head->AnimSet(), late.Skeleton);
    // An empty name and a name not in the folder both fail and leave Hair null.
    EXPECT_EQ(late.LoadHair(""), plat::E_FAIL);
    EXPECT_EQ(late.LoadHair("none.zpm"), plat::E_FAIL);
    EXPECT_EQ(late.Hair, nullptr);
}

TEST_F(CharHeadHair, LevelsCloningAndRelease) {
    pc.SetLod(1);
    EXPECT_EQ(pc.Head->CurrentLevel(), pc.Model->CurrentLevel());
    EXPECT_EQ(pc.Hair->CurrentLevel(), pc.Model->CurrentLevel());
    EXPECT_EQ(Instances(), 3);
    CZPH_CharWithAttachments clone;
    ASSERT_EQ(clone.CloneFrom(pc), plat::S_OK);
    ASSERT_NE(clone.Head, nullptr);
    EXPECT_NE(clone.Head, pc.Head);
    EXPECT_EQ(clone.Hair->AnimSet(), pc.Skeleton);
    // The clone creates three instances of its own rather than sharing pc's, yet its hair uses
    // pc's animation set.
    EXPECT_EQ(Instances(), 6);
    clone.Release();
    EXPECT_EQ(clone.Head, nullptr);
    EXPECT_EQ(Instances(), 3);
    // Releasing pc brings the count back to 0, so Release gives back all three instances of a
    // character.
    pc.Release();
    EXPECT_EQ(Instances(), 0);
}
