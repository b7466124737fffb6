/*
 * Checks CZPH_ModelEntity through a subclass whose Render does nothing: Reset returns every field
 * to its empty state, SetWorldMatrix stores the matrix with its inverse, SetName cuts long names,
 * and GetBoundingBox reports the model's box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/model/Model.h"
#include "Engine/scene/ModelEntity.h"
#include "tools/datagen/ModelWriters.h"

namespace {

struct PlacedModel : CZPH_ModelEntity {
    void Render(CZPH_SceneEngineServices*, float) override {}
};

TEST(ModelEntity, ResetGivesIdentityMatricesNoCellsAndNothingHeld) {
    CZPH_Model shape;
    PlacedModel e;
    Matrix4 moved;
    moved.MakeTranslationXYZ(5, 6, 7);
    e.SetWorldMatrix(moved);
    e.model = &shape;
    e.ownMeshes = &shape;
    e.owner = &shape;
    // Marks in the first and a later slot of cellList; Reset must restore -1 across all of
    // cellList and cells.
    e.cellList[0] = 3;
    e.cellList[9] = 4;
    e.kind = 2;
    e.flags = kEntityNotPickable;
    e.SetName("tree");
    e.Reset();

    Matrix4 identity;
    identity.SetIdentity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(e.world.m[r][c], identity.m[r][c]);
            EXPECT_EQ(e.inverseWorld.m[r][c], identity.m[r][c]);
        }
    EXPECT_EQ(e.model, nullptr);
    EXPECT_EQ(e.ownMeshes, nullptr);
    EXPECT_EQ(e.owner, nullptr);
    for (int32_t cell : e.cellList) EXPECT_EQ(cell, -1);
    for (int32_t cell : e.cells) EXPECT_EQ(cell, -1);
    EXPECT_EQ(e.kind, 0u);
    EXPECT_EQ(e.flags, 0u);
    EXPECT_STREQ(e.name, "");
}

TEST(ModelEntity, SetWorldMatrixKeepsTheInverse) {
    PlacedModel e;
    Matrix4 turn;
    // A turn plus a translation in the bottom row, so the inverse has to undo both; world times
    // inverse must give the identity within 1e-5.
    turn.RotationY(0.5f);
    turn.m[3][0] = 10.0f;
    turn.m[3][1] = -2.0f;
    turn.m[3][2] = 4.0f;
    e.SetWorldMatrix(turn);
    Matrix4 product;
    MatrixMultiply(product, e.world, e.inverseWorld);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
    EXPECT_EQ(e.world.m[3][0], 10.0f);
}

TEST(ModelEntity, NamesAreCutAt63Characters) {
    struct Case { const char* what; std::string given; std::string kept; };
    const Case cases[] = {
        {"short", "door", "door"},
        {"63 characters", std::string(63, 'a'), std::string(63, 'a')},
        {"64 characters", std::string(64, 'b'), std::string(63, 'b')},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacedModel e;
        // A longer old name is set first, so each case also shows that the new name replaces the
        // old text completely; a null name leaves the name empty.
        e.SetName("old name");
        e.SetName(c.given.c_str());
        EXPECT_EQ(std::string(e.name), c.kept);
    }
    PlacedModel e;
    e.SetName("old name");
    e.SetName(nullptr);
    EXPECT_STREQ(e.name, "");
}

TEST(ModelEntity, BoundingBoxIsTheModelsBoxOrZeros) {
    PlacedModel e;
    Vector3 centre(9, 9, 9), half(9, 9, 9);
    // Without a model both vectors are zeroed; they start at 9 so that a missed write would show.
    e.GetBoundingBox(centre, half);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(half.z, 0.0f);

    // A generated box with half extents 1, 2 and 3; Parse returns 0 on success.
    const std::vector<uint8_t> file = datagen::WriteModelFile(datagen::MakeBoxModel({1.0f, 2.0f, 3.0f}));
    CZPH_Model box;
    ASSERT_EQ(box.Parse(file.data(), file.size(), 0), 0);
    e.model = &box;
    e.GetBoundingBox(centre, half);
    EXPECT_FLOAT_EQ(centre.y, box.BoxCentre()[1]);
    EXPECT_FLOAT_EQ(half.x, 1.0f);
    EXPECT_FLOAT_EQ(half.y, 2.0f);
    EXPECT_FLOAT_EQ(half.z, 3.0f);
}

} // namespace
