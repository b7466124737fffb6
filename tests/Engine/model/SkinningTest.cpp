/*
 * Tests the skinning routines, plain and SSE. Each reads rest positions and normals (six floats a
 * vertex) and up to four weighted palette slots, then writes the blended position and normal
 * through the mesh's skinOutput pointer, leaving other vertex fields alone. A level limits the
 * writes to that level's vertex list, and detail changes how normals are made. Hand-traced
 * vertices, agreement on random input, the SkinMesh dispatch pointer, and a whole animated limb
 * are each checked.
 */
#include "Engine/model/AnimSet.h"
#include "Engine/model/Model.h"
#include "Engine/model/Skinning.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/ModelWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Vec = std::array<float, 3>;

// Preset into outputs so unwritten vertices can be told apart.
constexpr float kUntouched = -99.0f;

// Bone 0 turns a quarter about z and moves 10 along x; bone 1 moves 20 along y; bone 2 doubles.
std::vector<CZPH_Bone> Bones() {
    // With row vectors, bone 0 maps the rest point (1, 2, 3) to (-2 + 10, 1, 3) = (8, 1, 3) and
    // the normal (1, 0, 0) to (0, 1, 0). Bone 1 gives (1, 22, 3), and bone 2 gives (2, 4, 6).
    std::vector<CZPH_Bone> bones(3);
    bones[0].skin = Matrix4(false);
    bones[0].skin.m[0][1] = 1.0f;
    bones[0].skin.m[1][0] = -1.0f;
    bones[0].skin.m[2][2] = 1.0f;
    bones[0].skin.m[3][0] = 10.0f;
    bones[0].skin.m[3][3] = 1.0f;
    bones[1].skin.MakeTranslationXYZ(0.0f, 20.0f, 0.0f);
    bones[2].skin.SetIdentity();
    for (int k = 0; k < 3; ++k) bones[2].skin.m[k][k] = 2.0f;
    return bones;
}

struct SkinnedMesh {
    CZPH_ModelMesh mesh;
    std::vector<uint16_t> lists;
    std::vector<PlainVertex> output;
};

// Every vertex rests at (1, 2, 3) with normal (1, 0, 0). Levels 1 to 3 update vertices {0, 1}, {1, 2} and
// {1, 3}.
void Build(SkinnedMesh& s) {
    CZPH_ModelMesh& mesh = s.mesh;
    // Vertex 2's tiny second weight stops the sum, so its 0.4 on bone 2 is never used. Vertex 3
    // has only 0.8 on bone 2, and the weight is not scaled up to 1.
    mesh.weights = {
        {{0, 1, 2, 0}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {{0, 1, 2, 0}, {0.5f, 0.5f, 0.0f, 0.0f}},
        {{0, 1, 2, 0}, {0.6f, 0.000001f, 0.4f, 0.0f}},
        {{2, 0, 0, 0}, {0.8f, 0.0f, 0.0f, 0.0f}},
        {{1, 0, 0, 0}, {0.5f, 0.5f, 0.0f, 0.0f}},
    };
    mesh.palette = {0, 1, 2};
    mesh.paletteLength = 3;
    mesh.vertexCount = static_cast<uint32_t>(mesh.weights.size());
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) mesh.rest.insert(mesh.rest.end(), {1, 2, 3, 1, 0, 0});
    // Level l reads the pair at offset 2(l - 1), so level 3 covers vertices 1 and 4.
    s.lists = {0, 1, 1, 2, 1, 4};
    mesh.levelCount = 3;
    for (int l = 0; l < 3; ++l) mesh.levels.push_back({nullptr, 0, s.lists.data() + 2 * l, 2});
    // The diffuse value is a marker that skinning must leave as it was.
    s.output.assign(mesh.vertexCount, PlainVertex{{kUntouched, kUntouched, kUntouched},
                                                  {kUntouched, kUntouched, kUntouched}, 0x12345678u, {}, {}});
    // The routines write PlainVertex records through this byte pointer.
    mesh.skinOutput = reinterpret_cast<uint8_t*>(s.output.data());
}

} // namespace

TEST(Skinning, HandComputedVertices) {
    struct Case {
        const char* what;
        int32_t level, detail;
        uint32_t vertex;
        Vec position, normal;
    };
    const Vec U{kUntouched, kUntouched, kUntouched};
    // Half and half, for example: position ((8 + 1) / 2, (1 + 22) / 2, 3) = (4.5, 11.5, 3), and
    // normal 0.5(0, 1, 0) + 0.5(1, 0, 0). With detail 1, or inside a level, the normal is the
    // first bone's whole. At level 3, slot 0 alone decides, so vertex 4 follows bone 1 to (1, 22,
    // 3).
    const Case cases[] = {
        {"one full weight is its bone's transform", 0, 0, 0, {8, 1, 3}, {0, 1, 0}},
        {"half and half lies between both", 0, 0, 1, {4.5f, 11.5f, 3}, {0.5f, 0.5f, 0}},
        {"a tiny second weight ends the list", 0, 0, 2, {4.8f, 0.6f, 1.8f}, {0, 0.6f, 0}},
        {"a single 0.8 is not renormalised", 0, 0, 3, {1.6f, 3.2f, 4.8f}, {1.6f, 0, 0}},
        {"with detail the normal follows the first bone", 0, 1, 1, {4.5f, 11.5f, 3}, {0, 1, 0}},
        {"with detail a single 0.8 normal is whole", 0, 1, 3, {1.6f, 3.2f, 4.8f}, {2, 0, 0}},
        {"level 1 blends the position", 1, 0, 1, {4.5f, 11.5f, 3}, {0, 1, 0}},
        {"level 1 leaves other vertices", 1, 0, 3, U, U},
        {"level 2 blends the position", 2, 0, 2, {4.8f, 0.6f, 1.8f}, {0, 1, 0}},
        {"level 3 follows slot 0 fully", 3, 0, 1, {8, 1, 3}, {0, 1, 0}},
        {"level 3 ignores the first weight too", 3, 0, 4, {1, 22, 3}, {1, 0, 0}},
        {"level 3 leaves other vertices", 3, 0, 0, U, U},
        {"a level the mesh lacks writes every vertex", 4, 0, 4, {4.5f, 11.5f, 3}, {0.5f, 0.5f, 0}},
        {"a negative level writes every vertex", -1, 1, 2, {4.8f, 0.6f, 1.8f}, {0, 1, 0}},
    };
    const std::vector<CZPH_Bone> bones = Bones();
    const std::pair<const char*, SkinMeshFunction> routines[] = {{"plain", SkinMeshPlain}, {"SSE", SkinMeshSSE}};
    for (const auto& [name, skin] : routines) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            SkinnedMesh s;
            Build(s);
            // A fresh mesh per case keeps one case's writes from leaking into the next.
            skin(s.mesh, bones.data(), c.level, c.detail);
            const PlainVertex& v = s.output[c.vertex];
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(v.position[k], c.position[static_cast<size_t>(k)], 1e-5f);
                EXPECT_NEAR(v.normal[k], c.normal[static_cast<size_t>(k)], 1e-5f);
            }
            EXPECT_EQ(v.diffuse, 0x12345678u);
        }
    }
}

TEST(Skinning, PlainAndSSEAgreeOnRandomInputs) {
    // A fixed seed keeps the random inputs the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    std::uniform_int_distribution<int> bone(0, 7);
    std::vector<CZPH_Bone> bones(8);
    for (CZPH_Bone& b : bones)
        for (auto& row : b.skin.m)
            for (float& f : row) f = value(random);

    CZPH_ModelMesh mesh;
    // The reversed palette sends slot k to bone 7 - k, so slot and bone indexes cannot be swapped
    // unnoticed.
    mesh.palette = {7, 6, 5, 4, 3, 2, 1, 0};
    mesh.paletteLength = 8;
    mesh.vertexCount = 500;
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        for (int k = 0; k < 6; ++k) mesh.rest.push_back(value(random));
        CZPH_VertexWeights w{};
        for (int k = 0; k < 4; ++k) {
            w.slots[k] = static_cast<uint8_t>(bone(random));
            // About one weight in four is zero; the rest fall in [0, 2], so zeros are met at every
            // slot position.
            w.weights[k] = random() % 4 == 0 ? 0.0f : value(random) / 4.0f + 1.0f;
        }
        mesh.weights.push_back(w);
    }
    std::vector<PlainVertex> plain(mesh.vertexCount), sse(mesh.vertexCount);
    // Outputs of magnitude up to about 200; the two sum in the same order, so they differ by rounding only.
    const float bound = 1e-4f;
    for (int32_t detail : {0, 1}) {
        mesh.skinOutput = reinterpret_cast<uint8_t*>(plain.data());
        SkinMeshPlain(mesh, bones.data(), 0, detail);
        mesh.skinOutput = reinterpret_cast<uint8_t*>(sse.data());
        SkinMeshSSE(mesh, bones.data(), 0, detail);
        for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_NEAR(plain[i].position[k], sse[i].position[k], bound) << i;
                ASSERT_NEAR(plain[i].normal[k], sse[i].normal[k], bound) << i;
            }
        }
    }
}

TEST(Skinning, TheRoutineStartsPlainAndTurnsToSSEWhenTheProcessorHasIt) {
    // SkinMesh is a global routine pointer; it is saved and restored so other tests see it
    // unchanged.
    SkinMeshFunction before = SkinMesh;
    SkinMesh = SkinMeshPlain;
    // Starting from the plain routine, initialisation must switch to SSE when HasSSE reports it,
    // and otherwise leave plain.
    InitSkinningFunctions();
    EXPECT_EQ(SkinMesh, HasSSE() ? &SkinMeshSSE : &SkinMeshPlain);
    SkinMesh = before;
}

// Parses the bending skeleton and the limb model, poses entry 1 at 0.32 s under an identity root,
// and skins the limb's only mesh with both routines.
TEST(Skinning, TheLimbFollowsItsBendingSkeleton) {
    CZPH_AnimSet set;
    const std::vector<uint8_t> skeleton = datagen::WriteAnimFile(datagen::MakeBendingLimb());
    ASSERT_EQ(set.ParseAnimFile(skeleton.data(), skeleton.size(), 0, 0), plat::S_OK);
    CZPH_Model model;
    const std::vector<uint8_t> limb = datagen::WriteModelFile(datagen::MakeLimbModel());
    ASSERT_EQ(model.Parse(limb.data(), limb.size(), 0), 0);
    CZPH_ModelMesh mesh = model.Mesh(0);
    // Output starts as the mesh's plain vertices, so fields skinning leaves alone, such as texture
    // coordinates, keep their values.
    std::vector<PlainVertex> output(mesh.plain);
    mesh.skinOutput = reinterpret_cast<uint8_t*>(output.data());

    CZPH_AnimPlayState state;
    ASSERT_EQ(set.Play(1, 0.0f, 0, state), plat::S_OK);
    set.Evaluate(0.32f, Matrix4(true), state);
    std::vector<CZPH_Bone> skins(3);
    // The routines take CZPH_Bone records, so only each posed skin matrix is copied across.
    for (int32_t b = 0; b < 3; ++b) skins[static_cast<size_t>(b)].skin = set.Bone(b).skin;
    for (const SkinMeshFunction skin : {SkinMeshPlain, SkinMeshSSE}) {
        skin(mesh, skins.data(), 0, 0);
        // The top ring sits one unit along the lower bone; its centre is where that bone takes (0, 1, 0).
        const Matrix4& lower = set.Bone(2).world;
        float centre[3] = {};
        for (uint32_t v = 24; v < 28; ++v)
            for (int k = 0; k < 3; ++k) centre[k] += output[v].position[k] / 4.0f;
        // With row vectors, (0, 1, 0) maps to row 1 plus row 3 of the lower bone's world matrix.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], lower.m[1][k] + lower.m[3][k], 1e-4f);
        EXPECT_EQ(output[24].uv0[1], mesh.plain[24].uv0[1]);
    }
}
