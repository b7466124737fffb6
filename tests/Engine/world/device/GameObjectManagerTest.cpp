// The game-object manager with real models and animation sets: loads and their failures, placing into a
// recording scene and collision part, the animated objects' distance rules, removal and the pools.
#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"
#include "tests/Engine/world/device/GameObjectsFixture.h"

#include <gtest/gtest.h>

// The radius expected is 1.7 times 40, the largest of the three sizes the fixture gives
// MakeBoxModel for the house, and the three boxes are the three collision frames the fixture adds
// to it.
TEST_F(GameObjectsTest, StaticObjectsTakeTheirEntrysBoxAndRadius) {
    CZPH_GameObjectRecord* record = m_manager->LoadGO("house.zpm", At(100, 0, 0), 0);
    ASSERT_NE(record, nullptr);
    CZPH_StaticGameObject* house = record->Static();
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->kind, 0u);
    EXPECT_STREQ(house->name, "house.zpm");
    EXPECT_FLOAT_EQ(house->radius, 1.7f * 40.0f);
    EXPECT_EQ(house->owner, record);
    EXPECT_EQ(record->boxCount, 3);
    EXPECT_EQ(record->index, -1);
    EXPECT_EQ(house->entry->models[0]->BuffersBuilt(), 1);
    int32_t untagged = 0, tagged = 0;
    // The last argument of LoadGO is the tag: the house loaded with 0 counts as untagged and the
    // tree with 77 as tagged, so GetCounts reports one of each.
    m_manager->LoadGO("tree.zpm", At(0, 0, 0), 77);
    m_manager->GetCounts(untagged, tagged);
    EXPECT_EQ(untagged, 1);
    EXPECT_EQ(tagged, 1);
}

TEST_F(GameObjectsTest, FailedLoadsLogAndGiveTheirItemsBack) {
    // The two downsample values differ so the logged levels show which one a load pushes: a static
    // load sets level 2 and then 0, an animated load sets 3 and then 0, and this holds even when
    // the load fails.
    m_engine.downsample = 2;
    m_engine.charDownsample = 3;
    struct Case { const char* what; const char* model; const char* set; const char* line; };
    const Case cases[] = {
        {"missing model", "none.zpm", nullptr, "ERROR:: Failed to load GO none.zpm\n"},
        {"missing instance", "none.zms", "limb3.zpa", "ERROR:: Failed to load GO none.zms\n"},
        {"missing set", "limb.zms", "none.zpa", "ERROR:: Failed to load GO limb.zms animation none.zpa\n"},
    };
    // The logs and levels are cleared before each case so that each case compares only the single
    // error line and the two level changes of its own load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_engine.lines.clear();
        m_engine.levels.clear();
        CZPH_GameObjectRecord* r = c.set ? m_manager->LoadAnimatedGO(c.model, c.set, At(0, 0, 0), 2, 0, 0.0f, 0)
                                         : m_manager->LoadGO(c.model, At(0, 0, 0), 0);
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(m_engine.lines, std::vector<std::string>{c.line});
        EXPECT_EQ(m_engine.levels, (std::vector<int32_t>{c.set ? 3 : 2, 0}));
    }
    // After the three failures nothing stays taken: every record made is free again and both
    // object pools hold a whole block, so a failed load gives back what it drew from the pools.
    EXPECT_EQ(m_manager->RecordsFree(), m_manager->RecordsMade());
    EXPECT_EQ(m_manager->StaticFree(), CZPH_GameObjectManager::kBlock);
    EXPECT_EQ(m_manager->AnimatedFree(), CZPH_GameObjectManager::kBlock);
    int32_t inUse = 0, idle = 0, instances = 0, sets = 0, paths = 0;
    m_models->GetCounts(inUse, idle, instances, sets, paths);
    // The failed animated loads leave no animation instance behind in the model manager.
    EXPECT_EQ(instances, 0);
}

// The fifth argument is the animation index and the sixth the start offset: -1 plays at random, 7
// of three animations is held to the last (2), an offset of 0.5 is wrapped by the bend's length
// through fmod, and still.zpa's only animation, with msPerFrame 0, starts at 0.
TEST_F(GameObjectsTest, AnimationIndicesAndOffsets) {
    CZPH_GameObjectRecord* random = m_manager->LoadAnimatedGO("limb.zms", "limb3.zpa", At(0, 0, 0), 2, -1, 0.0f, 0);
    CZPH_GameObjectRecord* past = m_manager->LoadAnimatedGO("limb.zms", "limb3.zpa", At(0, 0, 0), 2, 7, 0.0f, 0);
    CZPH_GameObjectRecord* offset = m_manager->LoadAnimatedGO("limb.zms", "limb3.zpa", At(0, 0, 0), 0, 1, 0.5f, 0);
    CZPH_GameObjectRecord* still = m_manager->LoadAnimatedGO("limb.zms", "still.zpa", At(0, 0, 0), 0, 0, 0.5f, 0);
    ASSERT_TRUE(random && past && offset && still);
    EXPECT_EQ(random->Animated()->flags, 0x42u) << "a negative index plays at random";
    EXPECT_EQ(random->Animated()->player.RandomRange(), 3) << "over the whole set";
    EXPECT_EQ(past->Animated()->animation, 2) << "7 of 3 plays the last";
    EXPECT_EQ(past->Animated()->player.Current(), 2);
    const float bend = offset->Animated()->instance->AnimSet()->Animations()[1].length;
    EXPECT_FLOAT_EQ(offset->Animated()->startOffset, std::fmod(0.5f, bend));
    EXPECT_EQ(still->Animated()->startOffset, 0.0f) << "an animation of no length starts at its beginning";
    EXPECT_EQ(random->Animated()->kind, 1u);
    EXPECT_EQ(random->animated, 1u);
}

// With the radius set to 100, each case name holds the values the rules compare with it: the
// object animates while the first stays under 100 and is drawn while the second does, and the
// level is the nearest whole number (3.4989 gives 3, 3.5001 gives 4); a frozen object keeps the
// level it last had.
TEST_F(GameObjectsTest, AnimatedObjectsFollowTheirDistanceRules) {
    CZPH_GameObjectRecord* record = m_manager->LoadAnimatedGO("limb.zms", "limb3.zpa", At(0, 0, 0), 2, 1, 0.0f, 0);
    ASSERT_NE(record, nullptr);
    CZPH_AnimatedGameObject* limb = record->Animated();
    limb->radius = 100.0f;
    struct Case { const char* what; float d; bool animates; bool drawn; int32_t level; };
    const Case cases[] = {
        {"2999: level 3 (3.4989)", 2999.0f, true, true, 3},
        {"3000: animates (81 < 100) at level 4 (3.5001) and is drawn (57 < 100)", 3000.0f, true, true, 4},
        {"4000: drawn but frozen (108 > 100), its level kept", 4000.0f, false, true, 4},
        {"5300: not drawn (100.7 > 100)", 5300.0f, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frame and time advance on each case because Render animates an object once per frame
        // value only, as the next test shows.
        ++m_sceneEngine.frame;
        m_sceneEngine.time += 0.1f;
        m_renderer->BeginFrame(0, 0);
        const int32_t drawnBefore = m_engine.animatedDrawn;
        // Whether the root matrix's x equals the distance afterwards tells whether this Render
        // call ran an animation step.
        limb->world = At(c.d, 0, 0);                        // where the next animation step poses it
        limb->Render(&m_sceneEngine, c.d);
        EXPECT_EQ(limb->instance->RootMatrix().m[3][0] == c.d, c.animates);
        EXPECT_EQ(MeshesQueued() > 0, c.drawn);
        EXPECT_EQ(limb->instance->CurrentLevel(), c.level);
        EXPECT_EQ(m_engine.animatedDrawn, drawnBefore + 1) << "counted whether drawn or not";
    }
}

// Render animates once per frame value: the second call of frame 0 leaves the root at x 1, the
// next frame takes x 2, and a frame counter set back to 3 still counts as new, with lastFrame
// following it.
TEST_F(GameObjectsTest, TwoPassesInOneFrameAnimateOnce) {
    CZPH_GameObjectRecord* record = m_manager->LoadAnimatedGO("limb.zms", "limb3.zpa", At(0, 0, 0), 2, 1, 0.0f, 0);
    CZPH_AnimatedGameObject* limb = record->Animated();
    limb->radius = 100.0f;
    limb->world = At(1, 0, 0);
    limb->Render(&m_sceneEngine, 10.0f);
    limb->world = At(2, 0, 0);
    limb->Render(&m_sceneEngine, 10.0f);                    // the reflection pass of the same frame
    EXPECT_FLOAT_EQ(limb->instance->RootMatrix().m[3][0], 1.0f);
    ++m_sceneEngine.frame;
    limb->Render(&m_sceneEngine, 10.0f);
    EXPECT_FLOAT_EQ(limb->instance->RootMatrix().m[3][0], 2.0f);
    m_sceneEngine.frame = 3;                                // the frame counter started again
    limb->Render(&m_sceneEngine, 10.0f);
    EXPECT_EQ(limb->lastFrame, 3u);
}

// Placing inserts the entity once and its three boxes, each at the house's x of 100 plus its
// frame's offset of 10 times (i + 1), so box 2 stands at 130, with half-extent x of 1 + i.
TEST_F(GameObjectsTest, PlacingMovingAndRemovingCarryTheBoxes) {
    CZPH_GameObjectRecord* record = m_manager->LoadGO("house.zpm", At(100, 0, 0), 0);
    ASSERT_NE(record, nullptr);
    m_manager->PlaceObject(record);
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"insert house.zpm"});
    ASSERT_EQ(m_part.boxes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(m_part.matrices[i].m[3][0], 100.0f + 10.0f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(m_part.boxes[i]->halfExtents.x, 1.0f + static_cast<float>(i));
        EXPECT_EQ(m_part.boxes[i]->owner, record->object);
        EXPECT_TRUE(m_part.boxes[i]->roleFlags & kBoxSolid);
    }
    EXPECT_FLOAT_EQ(record->object->centre.x, 100.0f);
    // Moved to 500 and turned a quarter round: each box's own offset along x turns to -z.
    Matrix4 turned = At(500, 0, 0);
    // A quarter turn: with m[0][2] at -1 and m[2][0] at 1, a box's local x offset of 10 becomes z
    // -10, so the boxes come to x 500 and z -10, -20 and -30.
    turned.m[0][0] = 0.0f;
    turned.m[0][2] = -1.0f;
    turned.m[2][0] = 1.0f;
    turned.m[2][2] = 0.0f;
    m_manager->MoveObject(record, turned);
    ASSERT_EQ(m_part.boxes.size(), 3u);
    // Moving takes all three boxes out and puts them back with the new matrices, so the part still
    // holds three and has removed three.
    EXPECT_EQ(m_part.removed, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(m_part.matrices[i].m[3][0], 500.0f);
        EXPECT_FLOAT_EQ(m_part.matrices[i].m[3][2], -10.0f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(m_part.matrices[i].m[0][2], -1.0f);
    }
    EXPECT_FLOAT_EQ(record->object->inverseWorld.m[3][2], -500.0f) << "x of the world comes back as z";
    m_manager->RemoveObject(record);
    EXPECT_TRUE(m_part.boxes.empty());
    // Moving removes the entity from the scene and inserts it again; removing takes it out for
    // good and frees its model, leaving the library empty.
    EXPECT_EQ(m_scene.calls, (std::vector<std::string>{"insert house.zpm", "remove house.zpm", "insert house.zpm",
                                                       "remove house.zpm"}));
    EXPECT_EQ(m_library->Count(), 0);
}

// An object flagged kObjectWaterSurface is neither inserted by PlaceAll nor removed by
// RemoveObject, and without a scene PlaceObject does nothing.
TEST_F(GameObjectsTest, WaterSurfacesAreNeverInserted) {
    CZPH_GameObjectRecord* water = m_manager->LoadGO("tree.zpm", At(0, 0, 0), 0);
    CZPH_GameObjectRecord* tree = m_manager->LoadGO("tree.zpm", At(0, 0, 0), 5);
    water->object->flags |= kObjectWaterSurface;
    m_manager->PlaceAll();
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"insert tree.zpm"});
    m_manager->RemoveObject(water);
    m_manager->RemoveObject(tree);
    EXPECT_EQ(m_scene.calls, (std::vector<std::string>{"insert tree.zpm", "remove tree.zpm"}));
    m_manager->SetScene(nullptr, nullptr);
    CZPH_GameObjectRecord* later = m_manager->LoadGO("tree.zpm", At(0, 0, 0), 0);
    m_manager->PlaceObject(later);                          // no scene: nothing happens
    EXPECT_EQ(m_scene.calls.size(), 2u);
}

TEST_F(GameObjectsTest, PoolsGrowByBlocksAndNeverShrink) {
    // Nothing has been loaded in this test yet, so after RemoveAll no record has been made.
    m_manager->RemoveAll();
    EXPECT_EQ(m_manager->RecordsMade(), 0u);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        std::vector<CZPH_GameObjectRecord*> records;
        for (int i = 0; i < 250; ++i) records.push_back(m_manager->LoadGO("tree.zpm", At(0, 0, 0), i % 2));
        records.push_back(m_manager->LoadAnimatedGO("limb.zms", "limb3.zpa", At(0, 0, 0), 2, 0, 0.0f, 0));
        m_manager->PlaceAll();
        // 251 objects make 400 records with 149 free, so the pool grows in whole blocks, and the
        // same numbers in every cycle show a freed record is reused rather than a new one made.
        EXPECT_EQ(m_manager->RecordsMade(), 400u);
        EXPECT_EQ(m_manager->RecordsFree(), 149u);
        if (cycle == 1) {
            for (CZPH_GameObjectRecord* r : records) m_manager->RemoveObject(r);
        } else {
            m_manager->RemoveAll();
        }
        // Whether emptied by RemoveAll or one RemoveObject at a time, every record and pool item
        // comes back and no tag count stays.
        EXPECT_EQ(m_manager->RecordsFree(), 400u);
        EXPECT_EQ(m_manager->StaticFree(), 400u);
        EXPECT_EQ(m_manager->AnimatedFree(), 200u);
        int32_t untagged = -1, tagged = -1;
        m_manager->GetCounts(untagged, tagged);
        EXPECT_EQ(untagged + tagged, 0);
    }
    // After the three cycles no model stays in the library and no animation instance or set stays
    // in the model manager.
    EXPECT_EQ(m_library->Count(), 0);
    int32_t inUse = 0, idle = 0, instances = 0, sets = 0, paths = 0;
    m_models->GetCounts(inUse, idle, instances, sets, paths);
    EXPECT_EQ(instances, 0);
    EXPECT_EQ(sets, 0);
}
