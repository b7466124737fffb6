/*
 * Checks how CZPH_AnimSet builds bone transforms after Evaluate. It covers root motion under Play
 * and PlayInPlace, blending of rotation, scale and position along the fade weight, and overlays
 * taken bone by bone by their weights. It also covers position overrides loaded through
 * CZPH_AnimData, skin matrices at rest, and the walk from bone 0 through broken and very deep
 * hierarchies. Results are read from each bone's world, position and skin.
 */
#include "AnimFixtures.h"
#include "Engine/model/AnimData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace animfix;

namespace {

// Three bones; animation 0 "walk" and 1 "wave" (with scale keys), each 2 frames of 1 s. Bone 1 is weighted
// 0 in "wave"; bone 2 is weighted 0 in both.
struct PoseSet : ::testing::Test {
    void SetUp() override {
        datagen::AnimFileDesc file = Chain(3, {{"walk", 2, 1000, false}, {"wave", 2, 1000, true}});
        // tracks[a] is the bone's track in animation a, so this zeroes bone 1 in "wave".
        file.bones[1].tracks[1].weight = 0.0f;
        file.bones[2].tracks[0].weight = 0.0f;
        file.bones[2].tracks[1].weight = 0.0f;
        ASSERT_EQ(Parse(set, datagen::WriteAnimFile(file)), plat::S_OK);
    }
    // A rotation by angle about z with every axis scaled by s, then the translation.
    static void ExpectTransform(const Matrix4& m, float angle, float s, float x, float y, float z) {
        // Rows are the basis vectors, and row 3 holds the translation.
        ExpectVector(Row(m, 0), s * std::cos(angle), -s * std::sin(angle), 0.0f);
        ExpectVector(Row(m, 1), s * std::sin(angle), s * std::cos(angle), 0.0f);
        ExpectVector(Row(m, 2), 0.0f, 0.0f, s);
        ExpectVector(Row(m, 3), x, y, z);
    }
    CZPH_AnimSet set;
    CZPH_AnimPlayState state;
};

} // namespace

// Bone 0's own position is (0, 1, 0). PlayInPlace drops it, putting bone 0 at the root's (5, 6,
// 7), while Play adds it to give (5, 7, 7). Bone 1 keeps its (1, 1, 0) offset from bone 0 in both.
TEST_F(PoseSet, PlayInPlaceDropsTheRootMotion) {
    const Matrix4 root = Translation(5, 6, 7);
    ASSERT_EQ(set.PlayInPlace(0, 0.0f, 0, state), plat::S_OK);
    set.Evaluate(0.0f, root, state);
    ExpectVector(Row(set.Bone(0).world, 3), 5, 6, 7);
    ExpectVector(Row(set.Bone(1).world, 3), 6, 7, 7);
    ASSERT_EQ(set.Play(0, 0.0f, 0, state), plat::S_OK);
    set.Evaluate(0.0f, root, state);
    ExpectVector(Row(set.Bone(0).world, 3), 5, 7, 7);
    ExpectVector(Row(set.Bone(1).world, 3), 6, 8, 7);
}

TEST_F(PoseSet, CrossFadeFollowsTheWeightPastOne) {
    struct Case { float t, weight, x, z; };
    // x follows the fade weight, so at 1.5 s it reaches 15, past animation 1's 10. z follows
    // channel time, which stops at the 1 s end.
    const Case cases[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 10.0f, 1.0f}, {1.5f, 1.5f, 15.0f, 1.0f}};
    ASSERT_EQ(set.CrossFade(0, 1, 0.0f, 1.0f, 0.0f, 0.0f, 0, state), plat::S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        set.Evaluate(c.t, Matrix4(true), state);
        // Rotation 0 to 0.5 radians, scale 1 to 2, root position x 0 to 10, all along the weight.
        ExpectTransform(set.Bone(0).world, 0.5f * c.weight, 1.0f + c.weight, c.x, 1.0f, c.z);
        ExpectVector(set.Bone(1).position, 1.0f + c.x, 1.0f, c.z);
    }
    // Under the in-place fade, bone 0's rotation and scale are still blended, but its translation
    // is just the root's.
    ASSERT_EQ(set.CrossFadeInPlace(0, 1, 0.0f, 1.0f, 0.0f, 0.0f, 0, state), plat::S_OK);
    set.Evaluate(1.0f, Translation(5, 6, 7), state);
    ExpectTransform(set.Bone(0).world, 0.5f, 2.0f, 5.0f, 6.0f, 7.0f);
}

TEST_F(PoseSet, OverlayTakesEachBoneByItsWeights) {
    ASSERT_EQ(set.Play(0, 0.0f, 1, state), plat::S_OK);
    ASSERT_EQ(set.PlayOverlay(1, 0.0f, 1, state), plat::S_OK);
    // At overlay weight 0 every bone shows the base pose.
    set.Evaluate(0.0f, Matrix4(true), state);
    for (int32_t b = 0; b < 3; ++b)
        ExpectVector(set.Bone(b).position, static_cast<float>(b), 1.0f, 0.0f);
    ExpectTransform(set.Bone(0).world, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);

    // At 0.075 s the overlay weighs 0.5: bone 0 (1 and 1) takes it by 0.5 / 1.5.
    set.Evaluate(0.075f, Matrix4(true), state);
    ASSERT_NEAR(state.overlay.weight, 0.5f, 1e-5f);
    // With bone weight 1 in both, the overlay weight 0.5 gives it a share of 0.5 / (1 + 0.5) =
    // 1/3. So rotation is 0.5 / 3, scale 1 + 1/3, and x 10/3. z, 0.075, comes from the base's
    // time.
    ExpectTransform(set.Bone(0).world, 0.5f / 3.0f, 4.0f / 3.0f, 10.0f / 3.0f, 1.0f, 0.075f);
    // Bone 1 weighs 0 in the overlay and bone 2 0 in both: the base pose.
    ExpectVector(set.Bone(1).position, 1.0f, 1.0f, 0.075f);
    ExpectVector(set.Bone(2).position, 2.0f, 1.0f, 0.075f);
    // Bone 2 adds no rotation or scale of its own, so its upper three rows equal bone 1's.
    for (int r = 0; r < 3; ++r)
        ExpectVector(Row(set.Bone(2).world, r), set.Bone(1).world.m[r][0], set.Bone(1).world.m[r][1],
                     set.Bone(1).world.m[r][2]);
}

TEST_F(PoseSet, BonePositionsOverrideEveryBoneButTheRoot) {
    datagen::AnimDataDesc desc;
    desc.boneCount = 3;
    desc.animationCount = 2;
    desc.bonePositions = {{100, 200, 300}, {101, 200, 300}, {102, 200, 300}};
    const std::vector<uint8_t> bytes = datagen::WriteAnimData(desc);
    CZPH_AnimData data;
    // The data is parsed against this set, so its bone and animation counts must match the set's 3
    // and 2.
    ASSERT_EQ(data.Parse(&set, bytes.data(), bytes.size(), 0), plat::S_OK);
    data.ApplyTo(state);
    ASSERT_EQ(set.Play(1, 0.0f, 0, state), plat::S_OK);
    set.Evaluate(0.0f, Matrix4(true), state);
    // Bone 0 keeps the animated position, (10, 1, 0) in animation 1, while bones 1 and 2 take the
    // override.
    ExpectVector(set.Bone(0).position, 10, 1, 0);
    ExpectVector(set.Bone(1).position, 101, 200, 300);
    ExpectVector(set.Bone(2).position, 102, 200, 300);
    ASSERT_EQ(set.CrossFade(0, 1, 0.0f, 1.0f, 0.0f, 0.0f, 0, state), plat::S_OK);
    set.Evaluate(0.5f, Matrix4(true), state);
    // Halfway through the fade, bone 0 blends x to 5 and z to 0.5, but bone 2 keeps its override.
    ExpectVector(set.Bone(0).position, 5, 1, 0.5f);
    ExpectVector(set.Bone(2).position, 102, 200, 300);
}

TEST(AnimPose, TheSkinMatrixAtRestIsTheIdentityAndTheLimbBends) {
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(datagen::MakeBendingLimb())), plat::S_OK);
    CZPH_AnimPlayState state;
    ASSERT_EQ(set.Play(0, 0.0f, 0, state), plat::S_OK);
    set.Evaluate(0.0f, Matrix4(true), state);
    // Animation 0 at time 0 is the rest pose, where each skin matrix is the identity.
    for (int32_t b = 0; b < 3; ++b)
        ExpectMatrix(set.Bone(b).skin, Matrix4(true));
    // At the end of "bend" each joint has turned a quarter: the lower bone lies one unit to the side.
    ASSERT_EQ(set.Play(1, 0.0f, 0, state), plat::S_OK);
    EXPECT_EQ(set.Evaluate(0.32f, Matrix4(true), state), 1);
    ExpectVector(Row(set.Bone(1).world, 3), 0, 1, 0);
    ExpectVector(Row(set.Bone(2).world, 3), 1, 1, 0);
}

TEST(AnimPose, OnlyBoneZerosSubtreeIsPosedAndLoopsAreBroken) {
    // Bone 1 is its own parent, bones 2 and 3 each other's; bone 4 hangs below bone 0.
    datagen::AnimFileDesc file = Chain(5, {{"a", 2, 40, false}});
    // Bones 1 to 3 cannot be reached from bone 0, so they keep identity world matrices. Bone 4
    // gets the root's z of 50.
    const int32_t parents[] = {-1, 1, 3, 2, 0};
    for (size_t b = 0; b < 5; ++b)
        file.bones[b].parent = parents[b];
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(file)), plat::S_OK);
    CZPH_AnimPlayState state;
    ASSERT_EQ(set.Play(0, 0.0f, 0, state), plat::S_OK);
    set.Evaluate(0.0f, Translation(0, 0, 50), state);
    EXPECT_NEAR(set.Bone(4).world.m[3][2], 50.0f, 1e-5f);
    for (int32_t b = 1; b <= 3; ++b)
        ExpectMatrix(set.Bone(b).world, Matrix4(true));
    CZPH_Bone* root = &set.Bone(0);
    // FindBone searches only the subtree below the bone it is given. Name matching is
    // case-sensitive, and the search from inside the 2–3 loop still ends.
    EXPECT_EQ(set.FindBone(root, 4), &set.Bone(4));
    EXPECT_EQ(set.FindBone(root, "bone4"), &set.Bone(4));
    EXPECT_EQ(set.FindBone(root, "BONE4"), nullptr);
    EXPECT_EQ(set.FindBone(root, 2), nullptr);
    EXPECT_EQ(set.FindBone(&set.Bone(3), "bone2"), &set.Bone(2));
    EXPECT_EQ(set.FindBone(&set.Bone(1), 1), &set.Bone(1));
    EXPECT_EQ(set.Bone(1).parent, 1);                      // the file's value is kept
}

TEST(AnimPose, AVeryDeepChainIsWalkedWithoutRecursion) {
    constexpr uint32_t kBones = 20000;
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(Chain(kBones, {{"a", 1, 40, false}}))), plat::S_OK);
    CZPH_AnimPlayState state;
    ASSERT_EQ(set.Play(0, 0.0f, 0, state), plat::S_OK);
    set.Evaluate(0.0f, Matrix4(true), state);
    // Each bone adds 1 in y, so the last of 20000 lies at y 20000. The tolerance allows for float
    // error summed along the chain.
    EXPECT_NEAR(set.Bone(kBones - 1).world.m[3][1], static_cast<float>(kBones), 1e-2f);
    EXPECT_EQ(set.FindBone(&set.Bone(0), static_cast<int32_t>(kBones - 1)), &set.Bone(kBones - 1));
}
