#pragma once
#include "Engine/model/AnimSet.h"
#include "tools/datagen/AnimWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

// Small skeletons for the animation tests, written by the datagen writers and read back.
namespace animfix {

// A chain of bones one unit apart along y. Bone b in animation a: position key f = (10 a + b, 1, f),
// rotation about z by 0.5 a, scale (2, 2, 2) in animations with scale keys, weight 1.
inline datagen::AnimFileDesc Chain(uint32_t bones, std::vector<datagen::AnimDesc> animations) {
    datagen::AnimFileDesc file;
    file.animations = std::move(animations);
    for (uint32_t b = 0; b < bones; ++b) {
        datagen::BoneDesc bone;
        bone.name = "bone" + std::to_string(b);
        bone.index = b;
        bone.parent = static_cast<int32_t>(b) - 1;
        bone.pivot = {0.0f, b == 0 ? 0.0f : 1.0f, 0.0f};
        bone.bind[13] = -static_cast<float>(b);
        for (size_t a = 0; a < file.animations.size(); ++a) {
            datagen::AnimTrackDesc t;
            for (uint32_t f = 0; f < file.animations[a].frames; ++f) {
                t.positions.push_back({10.0f * static_cast<float>(a) + static_cast<float>(b), 1.0f, static_cast<float>(f)});
                t.rotations.push_back(datagen::AboutZ(0.5f * static_cast<float>(a)));
                t.scales.push_back({2.0f, 2.0f, 2.0f});
            }
            bone.tracks.push_back(std::move(t));
        }
        file.bones.push_back(std::move(bone));
    }
    return file;
}

inline plat::HRESULT Parse(CZPH_AnimSet& set, const std::vector<uint8_t>& bytes, int32_t append = 0, int32_t pool = 0) {
    return set.ParseAnimFile(bytes.data(), bytes.size(), append, pool);
}

// Overwrites a little-endian 32-bit word of a file, to spoil it.
inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline Matrix4 Translation(float x, float y, float z) {
    Matrix4 m(true);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

inline void ExpectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

inline Vector3 Row(const Matrix4& m, int row) { return Vector3(m.m[row][0], m.m[row][1], m.m[row][2]); }

inline void ExpectMatrix(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
}

} // namespace animfix
