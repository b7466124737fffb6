#pragma once
#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/ModelWriters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The datagen limb as an animated instance: its model parsed and copied, its bending skeleton attached.
namespace instfix {

inline std::unique_ptr<CZPH_AnimSet> LimbSet(const datagen::AnimFileDesc& desc = datagen::MakeBendingLimb()) {
    auto set = std::make_unique<CZPH_AnimSet>();
    const std::vector<uint8_t> bytes = datagen::WriteAnimFile(desc);
    EXPECT_EQ(set->ParseAnimFile(bytes.data(), bytes.size(), 0, 1), plat::S_OK);
    return set;
}

// The shared model an instance copies.
inline std::unique_ptr<CZPH_Model> LimbModel(const datagen::ModelFileDesc& desc = datagen::MakeLimbModel(),
                                             CZPH_Renderer* renderer = nullptr) {
    auto model = std::make_unique<CZPH_Model>(nullptr, renderer);
    const std::vector<uint8_t> bytes = datagen::WriteModelFile(desc);
    EXPECT_EQ(model->Parse(bytes.data(), bytes.size(), 1), 0);
    return model;
}

// Where a point at (0, y, 0) of bone b's space lies once the skeleton is posed.
inline Vector3 AlongBone(const CZPH_AnimSet& set, int32_t b, float y) {
    const Matrix4& w = set.Bone(b).world;
    return Vector3(y * w.m[1][0] + w.m[3][0], y * w.m[1][1] + w.m[3][1], y * w.m[1][2] + w.m[3][2]);
}

// The centre of the four vertices of ring r (rings every half unit up the limb).
inline Vector3 RingCentre(const PlainVertex* vertices, uint32_t ring) {
    Vector3 c(0.0f, 0.0f, 0.0f);
    for (uint32_t v = ring * 4; v < ring * 4 + 4; ++v) {
        c.x += vertices[v].position[0] / 4.0f;
        c.y += vertices[v].position[1] / 4.0f;
        c.z += vertices[v].position[2] / 4.0f;
    }
    return c;
}

inline void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace instfix
