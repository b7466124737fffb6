/*
 * Tests how CZPH_CharBase attaches meshes, animated models, objects and other characters to its
 * model's attachment points. Each record carries a slot id, and DetachSlot removes records by that
 * id. The fixture writes a box model file and loads body. CountsNow reads the resource manager's
 * counters, so a test can check that every detach hands its reference back. The tests check
 * matrices, failure messages, riders and effects tied to attachments.
 */
#include "CharFixtures.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace charfix;

namespace {

constexpr float kNoOffset[3] = {0.0f, 0.0f, 0.0f};
constexpr float kNoTurn[3] = {0.0f, 0.0f, 0.0f};
// kHand and kElbow are points that have a matrix. Attaching at kEmptySlot fails.
constexpr int32_t kHand = 0;                              // the limb's attachment points
constexpr int32_t kElbow = 3;
constexpr int32_t kEmptySlot = 1;

class CharAttach : public ::testing::Test {
protected:
    void SetUp() override {
        // The box file must exist in the folder before any test attaches it.
        world.folder.Write("box.zpm", datagen::WriteModelFile(datagen::MakeBoxModel({0.5f, 0.5f, 0.5f})));
        world.Load(body);
    }

    struct Counts {
        int32_t inUse, idle, instances, sets, paths;
    };
    Counts CountsNow() const {
        Counts c{};
        world.manager.GetCounts(c.inUse, c.idle, c.instances, c.sets, c.paths);
        return c;
    }

    CharacterWorld world;
    CZPH_CharBase body;
};

} // namespace

// Slot id 7 is given to two records and slot 8 to a third. DetachSlot(7) removes both slot-7
// records, yet the box stays in use because the third record holds it. Only the last detach moves
// the box from in use to idle.
TEST_F(CharAttach, OneSlotIdTakesEveryRecordAndEachGivesBackItsReference) {
    ASSERT_EQ(body.AttachMesh("box.zpm", kHand, 7, 1.0f, kNoOffset, kNoTurn, nullptr), plat::S_OK);
    ASSERT_EQ(body.AttachMesh("box.zpm", kElbow, 7, 1.0f, kNoOffset, kNoTurn, nullptr), plat::S_OK);
    ASSERT_EQ(body.AttachMesh("box.zpm", kElbow, 8, 1.0f, kNoOffset, kNoTurn, nullptr), plat::S_OK);
    const Counts before = CountsNow();
    body.DetachSlot(7);
    EXPECT_EQ(body.AttachmentList.GetCount(), 1);
    EXPECT_EQ(CountsNow().inUse, before.inUse);           // the third record still holds the box
    body.DetachSlot(9);                                   // nothing uses it
    EXPECT_EQ(body.AttachmentList.GetCount(), 1);
    body.DetachSlot(8);
    EXPECT_EQ(body.AttachmentList.GetCount(), 0);
    EXPECT_EQ(CountsNow().inUse, before.inUse - 1);
    EXPECT_EQ(CountsNow().idle, before.idle + 1);
}

// Point 10 and a null object fail, and so does attaching a character to itself. Of all these
// failures, only the two missing files write a line.
TEST_F(CharAttach, RefusesEmptyPointsAndMissingFiles) {
    EXPECT_EQ(body.AttachMesh("box.zpm", kEmptySlot, 1, 1.0f, kNoOffset, kNoTurn, nullptr), plat::E_FAIL);
    EXPECT_EQ(body.AttachMesh("box.zpm", 10, 1, 1.0f, kNoOffset, kNoTurn, nullptr), plat::E_FAIL);
    EXPECT_EQ(body.AttachMesh("none.zpm", kHand, 1, 1.0f, kNoOffset, kNoTurn, nullptr), plat::E_FAIL);
    EXPECT_EQ(body.AttachModel("none.zpm", "body.zpa", kHand, 1, 1.0f, kNoOffset, kNoTurn, nullptr), plat::E_FAIL);
    EXPECT_EQ(body.AttachObject(nullptr, kHand, 1, 1.0f, kNoOffset, kNoTurn, nullptr), plat::E_FAIL);
    EXPECT_EQ(body.AttachCharacter(&body, kHand, 1, 1.0f, kNoOffset, kNoTurn, nullptr), plat::E_FAIL);
    EXPECT_EQ(world.engine.lines, (std::vector<std::string>{"ERROR: Failed to load attachment mesh none.zpm\r\n",
                                                            "ERROR: Failed to load attachment model none.zpm\r\n"}));
    EXPECT_EQ(body.AttachmentList.GetCount(), 0);
}

// Scale 2 and a quarter turn about y, applied in the mesh's own axes. The offset of 1 along x then
// lands at the point's origin plus its x row.
TEST_F(CharAttach, TurnsAndScalesInItsOwnAxesAndMovesInThePoints) {
    const float offset[3] = {1.0f, 0.0f, 0.0f};
    const float turn[3] = {0.0f, 90.0f, 0.0f};
    ASSERT_EQ(body.AttachMesh("box.zpm", kHand, 1, 2.0f, offset, turn, nullptr), plat::S_OK);
    body.PlayAction(3, 0.0f, 0);
    body.Update(0.5f, 0);
    Matrix4 point;
    ASSERT_EQ(body.Model->AttachPoints()->GetMatrix(kHand, point), 1);
    const Matrix4& w = body.AttachmentList.GetAt(0)->world;
    // A quarter turn about y makes the own x axis the point's z axis and the own z axis the point's -x axis,
    // each twice as long; the offset runs along the point's x axis.
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(w.m[0][j], 2.0f * point.m[2][j], 1e-5f) << j;
        EXPECT_NEAR(w.m[1][j], 2.0f * point.m[1][j], 1e-5f) << j;
        EXPECT_NEAR(w.m[2][j], -2.0f * point.m[0][j], 1e-5f) << j;
        EXPECT_NEAR(w.m[3][j], point.m[0][j] + point.m[3][j], 1e-5f) << j;
    }
}

TEST_F(CharAttach, AnAttachedCharacterFollowsItsCarrierAndGoesWithIt) {
    // Allocated with new and never deleted here, because detaching slot 4 destroys the rider.
    auto* rider = new CZPH_CharBase;
    world.Load(*rider);
    ASSERT_EQ(body.AttachCharacter(rider, kElbow, 4, 1.0f, kNoOffset, kNoTurn, nullptr), plat::S_OK);
    ASSERT_EQ(body.AttachModel("box.zpm", "body.zpa", kHand, 4, 1.0f, kNoOffset, kNoTurn, nullptr), plat::S_OK);
    body.PlayAction(3, 0.0f, 0);
    body.Update(0.4f, 0);
    Matrix4 point;
    body.Model->AttachPoints()->GetMatrix(kElbow, point);
    // Matrices are row-vector, so m[3] is the point's position.
    EXPECT_EQ(rider->Position.y, point.m[3][1]);
    EXPECT_EQ(rider->CurrentAction, 0);                   // its own update started its idle
    // The rider's clock starts at the carrier's 0.4, so UpdateAnimation(0.6) advances it by 0.2.
    EXPECT_FLOAT_EQ(rider->AnimTimer.lastTime, 0.4f);      // its clock runs from the carrier's time
    body.UpdateAnimation(0.6f);
    EXPECT_FLOAT_EQ(rider->AnimTimer.time, 0.2f);
    body.SetLod(2);
    EXPECT_EQ(rider->Lod, 2);
    const Counts before = CountsNow();
    body.DetachSlot(4);                                   // the rider is destroyed, the animated box given back
    // Two instances go: the rider's model and the animated box, which share slot 4.
    EXPECT_EQ(CountsNow().instances, before.instances - 2);
    EXPECT_EQ(body.AttachmentList.GetCount(), 0);
}

TEST_F(CharAttach, ATiedLoopingEffectGoesWithItsAttachment) {
    // Only the looping effect is released when its record goes. The timed one stays in VFXList
    // until Release clears both lists.
    RecordingEffect looping(CZPH_CharEffect::kLooping, 0.0f, 1.0f), timed(0, 0.0f, 100.0f);
    body.AddEffect(&looping);
    body.AddEffect(&timed);
    ASSERT_EQ(body.AttachMesh("box.zpm", kHand, 5, 1.0f, kNoOffset, kNoTurn, &looping), plat::S_OK);
    ASSERT_EQ(body.AttachMesh("box.zpm", kHand, 6, 1.0f, kNoOffset, kNoTurn, &timed), plat::S_OK);
    body.DetachSlot(5);
    EXPECT_EQ(world.effects.released, (std::vector<CZPH_CharEffect*>{&looping}));
    body.DetachSlot(6);                                   // a timed effect is not tied to the record
    EXPECT_EQ(body.VFXList.GetCount(), 1);
    body.Release();
    EXPECT_EQ(body.AttachmentList.GetCount(), 0);
    EXPECT_EQ(body.VFXList.GetCount(), 0);
}
