#include "Engine/model/Model.h"
#include "Engine/scene/ModelEntity.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/OpenPortalScene.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/PortalSceneWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace datagen;

// A boxed entity that counts how often a trace asks for its box.
struct CountedEntity : CZPH_ModelEntity {
    int32_t boxes = 0;
    void GetBoundingBox(Vector3& centre, Vector3& half) override {
        ++boxes;
        CZPH_ModelEntity::GetBoundingBox(centre, half);
    }
    void Render(CZPH_SceneEngineServices*, float) override {}
};

// An entity without a model of its own, as an effect is.
struct PlainEntity : CZPH_SceneEntity {
    void Render(CZPH_SceneEngineServices*, float) override {}
};

// Cells of 1000 units in a row along x (z 0 to 1000), doorways at x 1000 and 2000 (z 300 to 700); no device.
class PortalPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        engine.renderer = &renderer;
        scene.SetEngine(&engine);
        const std::vector<uint8_t> file = MakePortalGrid(3, 1).scene;
        ASSERT_EQ(scene.Load("row.zsc", file.data(), file.size()), 0);
        const std::vector<uint8_t> bytes = WriteModelFile(MakeBoxModel({50, 50, 50}));
        ASSERT_EQ(box.Parse(bytes.data(), bytes.size(), 0), 0);
    }
    void TearDown() override { scene.Unload(); }

    std::unique_ptr<CountedEntity> Entity(const Vector3& at, uint32_t kind = 2, float half = 50.0f) {
        auto e = std::make_unique<CountedEntity>();
        Matrix4 world;
        world.MakeTranslationXYZ(at.x, at.y, at.z);
        e->SetWorldMatrix(world);
        e->centre = at;
        e->halfExtents = Vector3(half, half, half);
        e->radius = half * 1.8f;
        e->kind = kind;
        e->model = &box;
        return e;
    }
    std::vector<int32_t> CellsOf(const CZPH_ModelEntity& e) const {
        std::vector<int32_t> cells;
        for (int32_t c : e.cellList) {
            if (c < 0) break;
            cells.push_back(c);
        }
        return cells;
    }
    int32_t Listed(uint32_t cell) { return scene.m_cells[cell].objects.GetCount(); }

    CZPH_Renderer renderer;
    RecordingWorld world;
    RecordingEngine engine{world};
    OpenPortalScene scene;
    CZPH_Model box;
};

} // namespace

// An entity is filed at the front of each cell its box overlaps and follows its moves, keeping the nodes of
// the cells it stays in; a removal takes it out of them all.
TEST_F(PortalPlacement, EntitiesFollowTheCellsTheyOverlap) {
    auto inside = Entity({500, 100, 500});
    auto straddling = Entity({1000, 100, 500});
    scene.InsertObject(*inside);
    scene.InsertObject(*straddling);
    EXPECT_EQ(CellsOf(*inside), (std::vector<int32_t>{0}));
    EXPECT_EQ(CellsOf(*straddling), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(scene.m_cells[0].objects.GetAt(0), straddling.get()) << "at the front";

    struct Move {
        const char* what;
        Vector3 to;
        std::vector<int32_t> cells;
        int32_t listed[3];
    };
    const Move moves[] = {
        {"into the middle cell alone", {1500, 100, 500}, {1}, {1, 1, 0}},
        {"nowhere new", {1500, 100, 500}, {1}, {1, 1, 0}},
        {"across the second doorway", {2000, 100, 500}, {1, 2}, {1, 1, 1}},
        {"outside every cell", {5000, 100, 500}, {}, {1, 0, 0}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        ListNode* node = scene.m_cells[1].objects.FindNode(straddling.get());
        scene.MoveObject(*straddling, m.to);
        straddling->centre = m.to;
        EXPECT_EQ(CellsOf(*straddling), m.cells);
        for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(Listed(c), m.listed[c]) << c;
        if (node && !m.cells.empty() && m.cells[0] == 1) {
            EXPECT_EQ(scene.m_cells[1].objects.FindNode(straddling.get()), node) << "the node kept";
        }
    }
    scene.RemoveObject(*inside);
    EXPECT_EQ(Listed(0), 0);
}

// An entity without a model of its own (an effect) has its cells kept by the scene; one over more than 10
// cells is filed under the first 10 and its list has no end mark.
TEST_F(PortalPlacement, PlainAndWideEntities) {
    PlainEntity effect;
    effect.centre = Vector3(1000, 100, 500);
    effect.halfExtents = Vector3(10, 10, 10);
    scene.InsertObject(effect);
    EXPECT_EQ(Listed(0) + Listed(1), 2);
    scene.MoveObject(effect, Vector3(2500, 100, 500));
    EXPECT_EQ(Listed(0) + Listed(1), 0);
    EXPECT_EQ(Listed(2), 1);
    scene.RemoveObject(effect);
    EXPECT_EQ(Listed(2), 0);

    scene.Unload();
    const std::vector<uint8_t> file = MakePortalGrid(12, 1).scene;
    ASSERT_EQ(scene.Load("wide.zsc", file.data(), file.size()), 0);
    auto wide = Entity({6000, 100, 500}, 2, 6000.0f);
    scene.InsertObject(*wide);
    EXPECT_EQ(CellsOf(*wide), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Listed(10), 0);
    scene.RemoveObject(*wide);
}

// A scene of one cell keeps everything in it, appended at the end, and leaves the entity's list alone.
TEST_F(PortalPlacement, OneCellKeepsEverything) {
    scene.Unload();
    const std::vector<uint8_t> file = MakePortalGrid(1, 1).scene;
    ASSERT_EQ(scene.Load("one.zsc", file.data(), file.size()), 0);
    auto first = Entity({500, 100, 500}), second = Entity({50000, 100, 500});
    scene.InsertObject(*first);
    scene.InsertObject(*second);
    EXPECT_EQ(scene.m_cells[0].objects.GetAt(1), second.get()) << "at the end";
    EXPECT_EQ(second->cellList[0], -1);
    scene.MoveObject(*second, Vector3(0, 0, 0));
    EXPECT_EQ(Listed(0), 2);
    scene.RemoveObject(*second);
    EXPECT_EQ(Listed(0), 1);
    scene.RemoveObject(*first);
}

struct TraceCase {
    const char* what;
    Vector3 origin, direction;
    std::vector<Vector3> entities;                         // kind 2 boxes of half size 50, filed by their place
    int32_t hit;                                           // index into entities, -1 none
    float distance;
};

// Rays from the first cell (distances to the boxes' faces, within the segment test's float steps over 3000
// units): entities are found through the doorways in the order of distance, a portal
// farther than the best hit is not followed, and each entity is tested once however many cells list it.
TEST_F(PortalPlacement, RaysWalkTheCellsThroughThePortals) {
    const TraceCase cases[] = {
        {"nothing along the ray", {100, 100, 500}, {1, 0, 0}, {}, -1, 0},
        {"through the first doorway", {100, 100, 500}, {1, 0, 0}, {{1500, 100, 500}}, 0, 1350},
        {"through both doorways", {100, 100, 500}, {1, 0, 0}, {{2500, 100, 500}}, 0, 2350},
        {"the nearer of two", {100, 100, 500}, {1, 0, 0}, {{2500, 100, 500}, {1500, 100, 500}}, 1, 1350},
        {"listed in two cells", {100, 100, 500}, {1, 0, 0}, {{1000, 100, 500}}, 0, 850},
        {"behind the origin's cell's portals, which face away", {900, 100, 500}, {-1, 0, 0}, {{300, 100, 500}}, 0, 550},
        {"past the distance", {100, 100, 500}, {1, 0, 0}, {{3500, 100, 500}}, -1, 0},
        {"beside the ray", {100, 100, 500}, {1, 0, 0}, {{1500, 100, 800}}, -1, 0},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<CountedEntity>> entities;
        for (const Vector3& at : c.entities) {
            entities.push_back(Entity(at));
            scene.InsertObject(*entities.back());
        }
        float distance = -1.0f;
        CZPH_SceneEntity* hit = nullptr;
        EXPECT_EQ(scene.TraceEntities(c.origin, c.direction, 3000.0f, distance, hit), c.hit >= 0 ? 1 : 0);
        EXPECT_EQ(hit, c.hit >= 0 ? entities[static_cast<size_t>(c.hit)].get() : nullptr);
        if (c.hit >= 0) {
            EXPECT_NEAR(distance, c.distance, 0.25f);
        }
        for (const auto& e : entities) {
            EXPECT_LE(e->boxes, 1) << "tested once";
            EXPECT_EQ(e->queried, 0u) << "marks cleared";
            scene.RemoveObject(*e);
        }
        for (uint32_t cell = 0; cell < 3; ++cell) EXPECT_EQ(scene.Cells()[cell].rayFlag, 0u);
    }
}

// A segment that ends before the last cell seeds only the first two; the last is then entered only through
// the doorway between them, and only while that doorway is nearer than the best hit. Y is listed in the last
// cell alone though it stands nearer.
TEST_F(PortalPlacement, APortalPastTheBestHitIsNotFollowed) {
    auto x = Entity({1500, 100, 500}), y = Entity({1200, 100, 500});
    scene.m_cells[2].objects.PushBack(y.get());
    float distance = 0.0f;
    CZPH_SceneEntity* hit = nullptr;
    ASSERT_EQ(scene.TraceEntities(Vector3(100, 100, 500), Vector3(1, 0, 0), 1800.0f, distance, hit), 1);
    EXPECT_EQ(hit, y.get()) << "no other hit: the doorway at 1900 is followed";
    EXPECT_NEAR(distance, 1050.0f, 0.25f);

    scene.InsertObject(*x);
    y->boxes = 0;
    ASSERT_EQ(scene.TraceEntities(Vector3(100, 100, 500), Vector3(1, 0, 0), 1800.0f, distance, hit), 1);
    EXPECT_EQ(hit, x.get());
    EXPECT_NEAR(distance, 1350.0f, 0.25f);
    EXPECT_EQ(y->boxes, 0) << "the last cell is not entered";
    scene.RemoveObject(*x);
    scene.m_cells[2].objects.RemoveItem(y.get());
}

// Kinds the trace never hits; and an entity the cull has listed for drawing (its draw word set) is still
// hit by a pick made before the drawing.
TEST_F(PortalPlacement, WhatATraceHits) {
    struct Case {
        const char* what;
        uint32_t kind, flags, drawn;
        bool hit;
    };
    const Case cases[] = {
        {"a boxed entity", 2, 0, 0, true},
        {"listed for drawing this frame", 2, 0, 1, true},
        {"kind 4", 4, 0, 0, false},
        {"boxed but not pickable", 2, kEntityNotPickable, 0, false},
        {"a static model's mesh boxes", 0, 0, 0, true},
        {"an animated object without its posed copy", 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = Entity({500, 100, 500}, c.kind);
        e->flags = c.flags;
        e->drawn = c.drawn;
        scene.InsertObject(*e);
        float distance = 0.0f;
        CZPH_SceneEntity* hit = nullptr;
        EXPECT_EQ(scene.TraceEntities(Vector3(100, 100, 500), Vector3(1, 0, 0), 3000.0f, distance, hit), c.hit ? 1 : 0);
        if (c.hit) {
            EXPECT_NEAR(distance, 350.0f, 0.25f);
        }
        EXPECT_EQ(e->drawn, c.drawn) << "the draw word is the cull's";
        scene.RemoveObject(*e);
    }
}
