/*
 * Checks CZPH_AnimInstance, which copies a shared CZPH_Model, attaches a CZPH_AnimSet, plays
 * through its own play state, and on Update skins its own mesh copy and moves its frames and
 * attach points. The LimbInstance fixture selects the plain skinning routine, copies the limb
 * model and attaches the bending limb set. Tests then play, update with a root matrix and compare
 * vertex ring centres with points along bones. Other tests cover events forwarded to an owner,
 * switching sets, animation boxes, and anim data that is either taken whole or refused, leaving
 * the instance and its play state as they were.
 */
#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimInstance.h"
#include "Engine/model/Skinning.h"
#include "platform/core/DebugOutput.h"
#include "tests/Engine/model/InstanceFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using instfix::AlongBone;
using instfix::ExpectNear;
using instfix::RingCentre;

namespace {

// A pure translation built from the identity.
Matrix4 Moved(float x, float y, float z) {
    Matrix4 m(true);
    m.MakeTranslationXYZ(x, y, z);
    return m;
}

// Bytewise comparison: exact bits, where even 0 and -0 differ.
bool SameMatrix(const Matrix4& a, const Matrix4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The owner of an instance: what reaches it, as it arrived.
struct RecordingOwner : CZPH_EventHandler {
    struct Call {
        uint32_t type;
        float time;
        const void* object;
        uintptr_t flags;
    };
    void OnEvent(CZPH_EngineEvent* event, float time, void* flags) override {
        // The flags pointer is kept as an integer so it can be compared with kKeyEventFlags.
        calls.push_back({event->type, time, event->arg3.Ptr<const void>(), reinterpret_cast<uintptr_t>(flags)});
    }
    std::vector<Call> calls;
};

// The limb copied into an instance with its bending skeleton attached.
class LimbInstance : public ::testing::Test {
protected:
    void SetUp() override {
        // The skinning routine is chosen before the copy, for every test using the fixture.
        SkinMesh = SkinMeshPlain;
        // CopyFrom returns 0 on success.
        ASSERT_EQ(instance.CopyFrom(*model, 1), 0);
        instance.SetAnimSet(set.get());
    }

    // Members are destroyed in reverse order, so the instance goes before the set and model it
    // points at.
    std::unique_ptr<CZPH_AnimSet> set = instfix::LimbSet();
    std::unique_ptr<CZPH_Model> model = instfix::LimbModel();
    CZPH_AnimInstance instance;
};

datagen::AnimDataDesc LimbData() {
    datagen::AnimDataDesc d;
    // The counts match the limb set; data of other counts is refused or dropped.
    d.boneCount = 3;
    d.animationCount = 2;
    d.bonePositions = {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    for (int b = 0; b < 3; ++b) {
        datagen::Mat4 bind = datagen::IdentityMatrix();
        // Bone b's bind matrix moves by -b along y, undoing its rest height.
        bind[13] = -static_cast<float>(b);
        d.bindMatrices.push_back(bind);
    }
    // Animation 0's box spans y from 0 to 3 around the limb; animation 1's distinct values show
    // which box is picked.
    d.boxes = {{{{0, 1.5f, 0}, {0.1f, 1.5f, 0.1f}}}, {{{1, 2, 3}, {4, 5, 6}}}};
    return d;
}

} // namespace

TEST(AnimInstance, WithoutASetTheGivenMatrixIsTheRootAndNothingEnds) {
    CZPH_AnimInstance instance;
    const Matrix4 where = Moved(1, 2, 3);
    // Without a set, Update reports nothing ended and takes the given matrix as the root.
    EXPECT_EQ(instance.Update(5.0f, where, 1, 0), 0);
    EXPECT_TRUE(SameMatrix(instance.RootMatrix(), where));
    // UpdateAt fails without a set but still stores the matrix, whose z of 6 is checked next.
    EXPECT_EQ(instance.UpdateAt(1.0f, Moved(4, 5, 6), 1, 0), plat::E_FAIL);
    EXPECT_EQ(instance.RootMatrix().m[3][2], 6.0f);
    EXPECT_EQ(instance.HasFinished(5.0f), 0);
    EXPECT_EQ(instance.Play(0, 0.0f, 1), 0);
    EXPECT_EQ(instance.CrossFade(0, 1, 0.0f, 0.3f, 0.0f, 0.0f, 0), 0);
    EXPECT_EQ(instance.PlayOverlay(0, 0.0f, 0), 0);
    instance.StopOverlay();
    EXPECT_EQ(instance.ParseAnimData(nullptr, 0, 0), plat::E_FAIL);
    EXPECT_EQ(instance.LoadAnimData("none.zpad", 0), plat::E_FAIL);

    // A set without bones animates nothing either.
    CZPH_AnimSet empty;
    plat::DebugOutputCapture debug;
    instance.SetAnimSet(&empty);
    // No warning is expected for a set without bones.
    EXPECT_EQ(debug.Text(), "");                            // a model of no bones needs none
    EXPECT_EQ(instance.Update(1.0f, where, 1, 0), 0);
    EXPECT_TRUE(SameMatrix(instance.RootMatrix(), where));
}

TEST_F(LimbInstance, TheLimbBendsWithItsAnimationAndItsFramesAndPointsFollow) {
    ASSERT_EQ(instance.Play(1, 0.0f, 0), plat::S_OK);
    const Matrix4 root = Moved(10, 0, 0);
    EXPECT_EQ(instance.Update(0.2f, root, 1, 0), 0);
    // Update returns 1 once animation 1 has run out, which happens between 0.2 and 0.32 seconds.
    EXPECT_EQ(instance.Update(0.32f, root, 1, 0), 1);
    // The root is bone 0's world matrix and carries the root translation of x = 10.
    EXPECT_TRUE(SameMatrix(instance.RootMatrix(), set->Bone(0).world));
    EXPECT_EQ(instance.RootMatrix().m[3][0], 10.0f);

    // Without shared buffers skinning writes the mesh's own vertices.
    const auto* vertices = reinterpret_cast<const PlainVertex*>(instance.GetSkinOutput(0));
    ASSERT_EQ(vertices, instance.Mesh(0).plain.data());
    // The limb model has one mesh, so index 1 has no output.
    EXPECT_EQ(instance.GetSkinOutput(1), nullptr);
    // Ring 6 sits at bone 2's tip and ring 3 halfway along bone 1.
    ExpectNear(RingCentre(vertices, 6), AlongBone(*set, 2, 1.0f));
    ExpectNear(RingCentre(vertices, 3), AlongBone(*set, 1, 0.5f));
    // Each bone turned by pi / 2, the lower one points back down: the tip is one unit aside at the root's height.
    EXPECT_NEAR(std::fabs(RingCentre(vertices, 6).x - 10.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(RingCentre(vertices, 6).y, 0.0f, 1e-4f);
    // The shared model stays at rest.
    EXPECT_EQ(model->Mesh(0).plain[24].position[1], 3.0f);

    Matrix4 tip;
    // Frame 0 follows bone 2: its local matrix times the bone's world matrix.
    MatrixMultiply(tip, instance.Frames()[0].local, set->Bone(2).world);
    EXPECT_TRUE(SameMatrix(instance.Frames()[0].matrix, tip));
    EXPECT_TRUE(SameMatrix(instance.Frames()[1].matrix, model->Frames()[1].matrix));   // fixed
    Matrix4 hand;
    // Attach point 0 sits at bone 2's tip.
    ASSERT_EQ(instance.AttachPoints()->GetMatrix(0, hand), 1);
    ExpectNear(Vector3(hand.m[3][0], hand.m[3][1], hand.m[3][2]), AlongBone(*set, 2, 1.0f));

    // At a local time nothing loops or ends: the rest pose at 0.
    EXPECT_EQ(instance.UpdateAt(0.0f, Matrix4(true), 1, 0), 0);
    ExpectNear(RingCentre(vertices, 6), Vector3(0, 3, 0));
}

TEST_F(LimbInstance, ADetailBeyondTheLevelsSkinsAsDetailZeroAndSkipIsLeftAlone) {
    ASSERT_EQ(instance.Play(1, 0.0f, 0), plat::S_OK);
    const auto* vertices = reinterpret_cast<const PlainVertex*>(instance.Mesh(0).plain.data());
    // Updates at the given detail and collects the normals of every vertex.
    auto normals = [&](int32_t detail) {
        instance.Update(0.2f, Matrix4(true), 1, detail);
        std::vector<float> out;
        for (uint32_t v = 0; v < instance.Mesh(0).vertexCount; ++v) out.insert(out.end(), vertices[v].normal, vertices[v].normal + 3);
        return out;
    };
    const std::vector<float> blended = normals(0);
    const std::vector<float> firstBone = normals(1);
    EXPECT_NE(blended, firstBone);                         // the joint rings blend their normals at detail 0
    // Details above the levels and negative details both skin like detail 0.
    EXPECT_EQ(normals(5), blended);
    EXPECT_EQ(normals(-1), blended);

    // Without skin nothing is written.
    const std::vector<float> before = normals(1);
    instance.Update(0.0f, Matrix4(true), 0, 0);
    EXPECT_EQ(std::vector<float>(before), normals(1));
}

// Mesh 1 is a copy of mesh 0 with its level-0 indices removed.
TEST(AnimInstance, AtALevelOnlyItsVerticesMoveAndAMeshWithoutTrianglesThereIsNotSkinned) {
    datagen::ModelFileDesc desc = datagen::MakeLimbModel();
    desc.meshes.push_back(desc.meshes[0]);
    desc.meshes[1].levels[0].indices.clear();
    std::unique_ptr<CZPH_Model> model = instfix::LimbModel(desc);
    std::unique_ptr<CZPH_AnimSet> set = instfix::LimbSet();
    CZPH_AnimInstance instance;
    ASSERT_EQ(instance.CopyFrom(*model, 0), 0);
    instance.SetAnimSet(set.get());
    // At level 1 only that level's vertices are skinned.
    instance.SetLevel(1);
    ASSERT_EQ(instance.Play(1, 0.0f, 0), plat::S_OK);
    instance.Update(0.32f, Matrix4(true), 1, 1);
    const PlainVertex* first = instance.Mesh(0).plain.data();
    ExpectNear(RingCentre(first, 6), AlongBone(*set, 2, 1.0f));
    ExpectNear(RingCentre(first, 5), Vector3(0.0f, 2.5f, 0.0f));   // not a vertex of level 1
    // Mesh 1 stays at rest, and its skin output is its own vertex storage.
    ExpectNear(RingCentre(instance.Mesh(1).plain.data(), 6), Vector3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(instance.GetSkinOutput(1), reinterpret_cast<const uint8_t*>(instance.Mesh(1).plain.data()));
}

TEST_F(LimbInstance, ASkeletonTooSmallForTheModelLeavesItAtRestAndSaysSoOnce) {
    datagen::AnimFileDesc two = datagen::MakeBendingLimb();
    // Drops the third bone, so the set has two bones while the model needs three.
    two.bones.pop_back();
    std::unique_ptr<CZPH_AnimSet> small = instfix::LimbSet(two);
    plat::DebugOutputCapture debug;
    instance.SetAnimSet(small.get());
    EXPECT_NE(debug.Text().find("has 2 bones, the model needs 3"), std::string::npos) << debug.Text();
    ASSERT_EQ(instance.Play(1, 0.0f, 0), plat::S_OK);
    // The animation still runs and ends on time.
    EXPECT_EQ(instance.Update(0.32f, Matrix4(true), 1, 0), 1);
    // With too few bones the mesh stays at rest.
    EXPECT_EQ(instance.Mesh(0).plain[24].position[1], 3.0f);
    EXPECT_EQ(instance.Frames()[0].matrix.m[3][1], model->Frames()[0].matrix.m[3][1]);   // bone 2 is missing
    Matrix4 elbow;
    // Attach point 3 follows bone 1, which the small set has.
    ASSERT_EQ(instance.AttachPoints()->GetMatrix(3, elbow), 1);
    EXPECT_TRUE(SameMatrix(elbow, small->Bone(1).world));
    const std::string said = debug.Text();
    // One line of output over attaching and updating.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

TEST_F(LimbInstance, AKeyEventReachesTheOwnerWithFlagsThreeAndTheRootMatrix) {
    datagen::AnimFileDesc desc = datagen::MakeBendingLimb();
    // Animation 1 gets event 700 at 0.1 seconds and event 701 at 0.25 seconds.
    desc.events = {{}, {{700, 1, 2, 0, 0.1f}, {701, 0, 0, 0, 0.25f}}};
    std::unique_ptr<CZPH_AnimSet> withEvents = instfix::LimbSet(desc);
    instance.SetAnimSet(withEvents.get());
    // Play starts at time 1.0, so local time is the given time minus 1.
    ASSERT_EQ(instance.Play(1, 1.0f, 0), plat::S_OK);

    // At local time 0.05 no event is due yet.
    EXPECT_EQ(instance.HasFinished(1.05f), 0);             // nothing is owned yet: nothing happens
    RecordingOwner owner;
    instance.SetOwner(&owner);
    EXPECT_EQ(instance.HasFinished(1.15f), 0);
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].type, 700u);
    // At 1.15 the local time is 0.15, which is 0.05 past the event at 0.1.
    EXPECT_NEAR(owner.calls[0].time, 0.05f, 1e-5f);
    // The event's object is the instance's root matrix.
    EXPECT_EQ(owner.calls[0].object, &instance.RootMatrix());
    EXPECT_EQ(owner.calls[0].flags, CZPH_AnimInstance::kKeyEventFlags);
    // By 1.4 the animation has ended and the event at 0.25 has been delivered.
    EXPECT_EQ(instance.HasFinished(1.4f), 1);
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[1].type, 701u);
}

TEST_F(LimbInstance, AnotherSetStartsTheChannelsAfreshAndKeepsOnlyDataOfItsCounts) {
    ASSERT_EQ(instance.ParseAnimData(datagen::WriteAnimData(LimbData()).data(), datagen::WriteAnimData(LimbData()).size(), 0), 0);
    ASSERT_EQ(instance.Play(1, 0.0f, 0), plat::S_OK);
    // Channel 0 reads bone positions straight from the instance's data.
    EXPECT_EQ(instance.PlayState().channel0.bonePositions, instance.AnimData().BonePositions().data());

    std::unique_ptr<CZPH_AnimSet> sameCounts = instfix::LimbSet();
    // A set with the same counts clears the channels but keeps the data and its pointers.
    instance.SetAnimSet(sameCounts.get());
    const CZPH_AnimPlayState& state = instance.PlayState();
    // No animation is playing after the switch.
    EXPECT_EQ(state.channel0.animations, nullptr);
    EXPECT_EQ(state.handler, &instance);
    EXPECT_EQ(state.channel0.bonePositions, instance.AnimData().BonePositions().data());
    EXPECT_EQ(state.channel1.bindMatrices, instance.AnimData().BindMatrices().data());

    std::unique_ptr<CZPH_AnimSet> otherCounts = instfix::LimbSet(datagen::MakeSkeleton(3, 4, 2));
    // Four animations against the data's two: the data is dropped and the channel pointers
    // cleared.
    instance.SetAnimSet(otherCounts.get());
    EXPECT_TRUE(instance.AnimData().BonePositions().empty());
    EXPECT_TRUE(instance.AnimData().AnimBoxes().empty());
    // state refers to the live play state, so it shows the switch.
    EXPECT_EQ(state.channel0.bonePositions, nullptr);
    float c[3], h[3];
    instance.GetAnimBoundingBox(1, c, h);
    // Without data the box falls back to the model's box.
    EXPECT_EQ(h[1], model->BoxHalf()[1]);
}

TEST_F(LimbInstance, AnimationBoxesComeFromTheDataForAnimationsOfTheSetOnly) {
    float c[3], h[3];
    instance.GetAnimBoundingBox(1, c, h);
    // Without anim data every animation uses the model's box.
    EXPECT_EQ(std::vector<float>(c, c + 3), std::vector<float>(model->BoxCentre(), model->BoxCentre() + 3));

    const std::vector<uint8_t> bytes = datagen::WriteAnimData(LimbData());
    ASSERT_EQ(instance.ParseAnimData(bytes.data(), bytes.size(), 0), 0);
    struct Case { const char* what; int32_t n; std::array<float, 3> centre; };
    const Case cases[] = {
        {"animation 1", 1, {1, 2, 3}},
        {"animation 0", 0, {0, 1.5f, 0}},
        {"beyond the set", 2, {model->BoxCentre()[0], model->BoxCentre()[1], model->BoxCentre()[2]}},
        {"negative", -1, {model->BoxCentre()[0], model->BoxCentre()[1], model->BoxCentre()[2]}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        instance.GetAnimBoundingBox(k.n, c, h);
        EXPECT_EQ((std::array<float, 3>{c[0], c[1], c[2]}), k.centre);
    }
    ASSERT_EQ(instance.Play(1, 0.0f, 0), plat::S_OK);
    instance.GetCurrentAnimBox(c, h);
    // The current animation's box is animation 1's, with half extents (4, 5, 6).
    EXPECT_EQ((std::array<float, 3>{h[0], h[1], h[2]}), (std::array<float, 3>{4, 5, 6}));
}

TEST_F(LimbInstance, AnimationDataIsReadWholeOrNotAtAll) {
    const std::vector<uint8_t> good = datagen::WriteAnimData(LimbData());
    ASSERT_EQ(instance.ParseAnimData(good.data(), good.size(), 0), 0);
    const Vector3* positions = instance.AnimData().BonePositions().data();

    datagen::AnimDataDesc otherBones = LimbData();
    otherBones.boneCount = 4;
    datagen::AnimDataDesc otherAnimations = LimbData();
    otherAnimations.animationCount = 3;
    datagen::AnimDataDesc shortBoxes = LimbData();
    shortBoxes.boxes.pop_back();
    std::vector<uint8_t> wrongVersion = good;
    wrongVersion[4] = 101;
    std::vector<uint8_t> hugeChunk = good;
    // Byte 20 is the low byte of the first chunk's size.
    hugeChunk[20] = 0xFF;                                  // the size of the first chunk
    std::vector<uint8_t> tinyChunk = good;
    tinyChunk[20] = 4;
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases = {
        {"other bone count", datagen::WriteAnimData(otherBones)},
        {"other animation count", datagen::WriteAnimData(otherAnimations)},
        {"a box short", datagen::WriteAnimData(shortBoxes)},
        {"wrong version", wrongVersion},
        {"chunk past the end", hugeChunk},
        {"chunk shorter than its head", tinyChunk},
    };
    // Cut inside the header or a chunk (a cut between chunks is a file with fewer chunks).
    const std::vector<size_t> between = {16, 16 + 8 + 3 * 64, 16 + 8 + 3 * 64 + 8 + 3 * 12, good.size()};
    for (size_t cut = 0; cut < good.size(); ++cut)
        if (std::find(between.begin(), between.end(), cut) == between.end())
            cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what + std::string(" ") + std::to_string(k.bytes.size()));
        // A copy of exactly its size: the sanitizer sees any read past it.
        std::vector<uint8_t> exact(k.bytes);
        EXPECT_EQ(instance.ParseAnimData(exact.data(), exact.size(), 0), plat::E_FAIL);
        // A refusal keeps the earlier data and the play state's pointers into it.
        EXPECT_EQ(instance.AnimData().BonePositions().data(), positions);
        EXPECT_EQ(instance.PlayState().channel0.bonePositions, positions);
    }
    const std::vector<uint8_t> bindsOnly(good.begin(), good.begin() + static_cast<long>(between[1]));
    // Bind matrices alone are accepted and replace the earlier data.
    ASSERT_EQ(instance.ParseAnimData(bindsOnly.data(), bindsOnly.size(), 0), 0);
    // That data has no bone positions, so channel 0 gets none.
    EXPECT_EQ(instance.PlayState().channel0.bonePositions, nullptr);
    EXPECT_EQ(instance.PlayState().channel0.bindMatrices, instance.AnimData().BindMatrices().data());
}

TEST_F(LimbInstance, AnimationDataSavesAsItWasWrittenAndLoadsThroughTheLocator) {
    TempFolder folder;
    datagen::AnimDataDesc withMatrices = LimbData();
    withMatrices.matrices = {datagen::IdentityMatrix(), datagen::IdentityMatrix()};
    const std::vector<uint8_t> bytes = datagen::WriteAnimData(withMatrices);
    folder.Write("limb.zpad", bytes);
    CZPH_FileLocator locator;
    locator.AddSearchDir(folder.Path().c_str());
    // This instance loads through the given locator.
    CZPH_AnimInstance loaded(&locator);
    ASSERT_EQ(loaded.CopyFrom(*model, 0), 0);
    // Loading needs an attached set.
    EXPECT_EQ(loaded.LoadAnimData("limb.zpad", 1), plat::E_FAIL);   // no set to read it for
    loaded.SetAnimSet(set.get());
    // The name in upper case still finds the file through the locator.
    ASSERT_EQ(loaded.LoadAnimData("LIMB.ZPAD", 1), 0);
    EXPECT_EQ(loaded.AnimData().Matrices().size(), 2u);
    EXPECT_EQ(loaded.PlayState().channel1.bindMatrices, loaded.AnimData().BindMatrices().data());
    EXPECT_EQ(loaded.LoadAnimData("missing.zpad", 1), plat::E_FAIL);
    EXPECT_EQ(loaded.LoadAnimData(nullptr, 1), plat::E_FAIL);

    // Saving reproduces the written bytes.
    ASSERT_EQ(loaded.SaveAnimData(folder.Unix("saved.zpad").c_str()), 0);
    EXPECT_EQ(folder.Bytes("saved.zpad"), bytes);
    // The fixture's instance has no data to save.
    EXPECT_EQ(instance.SaveAnimData(folder.Unix("nothing.zpad").c_str()), plat::E_FAIL);
}
