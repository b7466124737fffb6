/*
 * Tests the model file reader and writer on files built by the datagen writers. It covers parsing
 * with pooled or own level lists, writing back the same bytes, saving to disk, accepting edge
 * cases, and refusing malformed or truncated data. Most cases start from the generated limb and
 * change one thing in its description before it is written. Parse returns 0 on success and E_FAIL
 * on refusal. The tests also check that a refused file leaves the model able to parse again, that
 * unknown chunk types go to ReadExtraChunk, which a derived model can override, and that Load
 * gives its buffer back to the locator.
 */
#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimSet.h"
#include "Engine/model/Model.h"
#include "platform/core/Files.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ModelWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using datagen::ModelFileDesc;

namespace {

// Parses a copy of exactly the file's bytes, so a read past them is caught.
plat::HRESULT ParseBytes(CZPH_Model& model, const std::vector<uint8_t>& bytes, int32_t pooled = 0) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    // memcpy is skipped for an empty file so that no null data pointer reaches it; Parse still
    // gets the size of 0.
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return model.Parse(copy.get(), bytes.size(), pooled);
}

plat::HRESULT ParseDesc(CZPH_Model& model, const ModelFileDesc& desc, int32_t pooled = 0) {
    return ParseBytes(model, datagen::WriteModelFile(desc), pooled);
}

// The generated limb with an optional change applied before writing, so each case differs from a
// known-good file in one place.
ModelFileDesc Limb(const std::function<void(ModelFileDesc&)>& change = {}) {
    ModelFileDesc desc = datagen::MakeLimbModel();
    if (change) change(desc);
    return desc;
}

// Packs words as little-endian bytes for hand-built chunk bodies.
std::vector<uint8_t> Body(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

std::vector<uint16_t> Levels(const CZPH_ModelLevel& level, bool vertices) {
    // Copies either the vertex list or the index list of a level, to compare with the
    // description's vectors.
    const uint16_t* p = vertices ? level.vertices : level.indices;
    return {p, p + (vertices ? level.vertexCount : level.indexCount)};
}

} // namespace

TEST(ModelFile, TheLimbReadsAsWrittenPooledOrNot) {
    const ModelFileDesc desc = Limb();
    // Parsing with pooled set to 0 and to 1 must read the same content; only levelsBorrowed tells
    // the two apart.
    for (int32_t pooled : {0, 1}) {
        SCOPED_TRACE(pooled ? "pooled" : "own lists");
        CZPH_Model model;
        ASSERT_EQ(ParseDesc(model, desc, pooled), 0);
        ASSERT_EQ(model.MeshCount(), 1);
        EXPECT_EQ(model.BoneCount(), 3u);
        EXPECT_EQ(model.SetCount(), 2);
        EXPECT_EQ(model.CurrentSet(), 0);

        const CZPH_ModelMesh& mesh = model.Mesh(0);
        EXPECT_EQ(mesh.name, "limb");
        // The 28 vertices are seven rings of four, half a unit apart from 0 to 3. Six bands of 4
        // quads give 6 × 4 × 6 = 144 indices and 48 triangles in secondCount.
        EXPECT_EQ(mesh.vertexCount, 28u);
        EXPECT_EQ(mesh.indexCount, 6u * 4 * 6);
        EXPECT_EQ(mesh.secondCount, 6u * 4 * 2);
        EXPECT_EQ(mesh.paletteLength, 3u);
        EXPECT_EQ(mesh.materialIndex, 0);
        ASSERT_EQ(mesh.weights.size(), 28u);
        EXPECT_EQ(mesh.weights[8].slots[1], 0);         // the ring on the first joint
        EXPECT_EQ(mesh.weights[8].weights[1], 0.5f);
        // rest holds six floats per vertex, position then normal, so 6 × 27 + 1 is the last
        // vertex's height and 6 × 27 + 3 is its normal x.
        ASSERT_EQ(mesh.rest.size(), 28u * 6);
        EXPECT_EQ(mesh.rest[6 * 27 + 1], 3.0f);          // the top ring's height
        EXPECT_EQ(mesh.rest[6 * 27 + 3], mesh.plain[27].normal[0]);
        EXPECT_FLOAT_EQ(mesh.plain[27].uv0[1], 1.0f);

        EXPECT_EQ(model.LevelCount(), 1);
        EXPECT_EQ(mesh.levelCount, 1);
        EXPECT_EQ(mesh.levelsBorrowed, pooled);
        ASSERT_EQ(mesh.levels.size(), 1u);
        EXPECT_EQ(Levels(mesh.levels[0], false), desc.meshes[0].levels[0].indices);
        EXPECT_EQ(Levels(mesh.levels[0], true), desc.meshes[0].levels[0].vertices);

        // A centre and half size of 1.5 on y mean the box spans the limb's height from 0 to 3.
        EXPECT_FLOAT_EQ(model.BoxCentre()[1], 1.5f);
        EXPECT_FLOAT_EQ(model.BoxHalf()[1], 1.5f);

        // Material takes a set and an index; this is set 1's first material, whose texture and
        // shader names stay pending as read, folder prefixes included.
        const CZPH_ModelMaterial& red = model.Material(1, 0);
        ASSERT_TRUE(red.pending.has_value());
        EXPECT_EQ(red.pending->textures, (std::vector<std::string>{"Textures\\limb_red.tga", "Textures\\detail.tga"}));
        EXPECT_EQ(red.pending->userShader, "Shaders\\limb.ush");
        EXPECT_EQ(red.stageShader, 1u);
        EXPECT_EQ(red.untextured, 0);
        EXPECT_FLOAT_EQ(red.lighting.Diffuse.g, 1.0f);

        ASSERT_EQ(model.Frames().size(), 2u);
        // The first frame follows bone 2 and keeps its stored bytes; the second is tied to no
        // bone, shown by -1.
        EXPECT_EQ(model.Frames()[0].bone, 2);
        EXPECT_EQ(model.Frames()[0].kept[0], 0xAB);
        EXPECT_EQ(model.Frames()[0].tail[7], 0xCD);
        EXPECT_EQ(model.Frames()[0].local.m[3][1], 1.0f);
        EXPECT_EQ(model.Frames()[1].bone, -1);

        ASSERT_TRUE(model.AttachPoints().has_value());
        Matrix4 hand;
        EXPECT_EQ(model.AttachPoints()->GetMatrix(0, hand), 1);
        EXPECT_EQ(model.AttachPoints()->Points()[0].offset.m[3][1], 1.0f);
    }
}

TEST(ModelFile, SavingWritesTheSameBytesAndReadsBackTheSame) {
    const ModelFileDesc desc = Limb();
    const std::vector<uint8_t> written = datagen::WriteModelFile(desc);
    for (int32_t pooled : {0, 1}) {
        SCOPED_TRACE(pooled ? "pooled" : "own lists");
        CZPH_Model model;
        ASSERT_EQ(ParseBytes(model, written, pooled), 0);
        // Write(0, nullptr) reproduces the parsed bytes exactly, whichever way the level lists are
        // held.
        EXPECT_EQ(model.Write(0, nullptr), written);

        TempFolder folder;
        const std::string path = folder.Unix("model_saved.zpm");
        std::vector<uint8_t> block(CZPH_Model::kExtraBlockSize, 0x5A);
        // Saving with the extra block adds one chunk, 8 header bytes plus the block, as the size
        // check below counts.
        ASSERT_EQ(model.Save(path.c_str(), 1, block.data()), 0);
        std::vector<uint8_t> saved;
        ASSERT_TRUE(plat::ReadWholeFile(path.c_str(), saved));
        EXPECT_EQ(saved.size(), written.size() + 8 + CZPH_Model::kExtraBlockSize);

        CZPH_Model again;
        // Reading back with the other pooled setting shows that the saved file does not depend on
        // how the lists were held.
        ASSERT_EQ(ParseBytes(again, saved, 1 - pooled), 0);
        // The saved names lose their folder part, so the file holds "limb.tga" where Write kept
        // the full path.
        EXPECT_EQ(again.Material(0, 0).pending->textures, (std::vector<std::string>{"limb.tga", "detail.tga"}));
        EXPECT_EQ(again.Material(1, 0).pending->userShader, "limb.ush");
        EXPECT_EQ(Levels(again.Mesh(0).levels[0], true), desc.meshes[0].levels[0].vertices);
        EXPECT_EQ(again.Frames()[0].kept[0], 0xAB);
        EXPECT_EQ(again.AttachPoints()->Points()[1].slot, 3);
        EXPECT_EQ(std::memcmp(again.Mesh(0).plain.data(), model.Mesh(0).plain.data(), 28 * sizeof(PlainVertex)), 0);
    }
    TempFolder folder;
    // A path into a folder that does not exist makes Save return E_FAIL.
    EXPECT_EQ(CZPH_Model().Save(folder.Unix("no_such_folder/model.zpm").c_str(), 0, nullptr), plat::E_FAIL);
}

TEST(ModelFile, GeneratedModelsSurviveASave) {
    const ModelFileDesc models[] = {datagen::MakeBoxModel({1.0f, 2.0f, 3.0f}), datagen::MakeGridModel(4, 3)};
    for (const ModelFileDesc& desc : models) {
        SCOPED_TRACE(desc.meshes[0].name);
        const std::vector<uint8_t> written = datagen::WriteModelFile(desc);
        CZPH_Model model;
        ASSERT_EQ(ParseBytes(model, written), 0);
        EXPECT_EQ(model.Write(0, nullptr), written);
        // Every index must name an existing vertex.
        for (uint32_t i = 0; i < model.Mesh(0).indexCount; ++i) EXPECT_LT(model.Mesh(0).indices[i], model.Mesh(0).vertexCount);
    }
    CZPH_Model box;
    ASSERT_EQ(ParseDesc(box, datagen::MakeBoxModel({1.0f, 2.0f, 3.0f})), 0);
    EXPECT_EQ(box.Mesh(0).secondCount, 12u);
    EXPECT_EQ(box.Material(0, 0).untextured, 1);
    // The box's {1, 2, 3} come back as half sizes, and its 12 triangles as secondCount.
    EXPECT_FLOAT_EQ(box.BoxHalf()[2], 3.0f);
}

TEST(ModelFile, TangentMeshesAreWrittenPlain) {
    CZPH_Model model;
    ASSERT_EQ(ParseDesc(model, datagen::MakeGridModel(1, 1)), 0);
    const std::vector<uint8_t> plain = model.Write(0, nullptr);
    const_cast<CZPH_ModelMesh&>(model.Mesh(0)).ConvertToTangentVertices();
    // The grid's second coordinates equal its first, which the tangent form does not keep: they go out as 0.
    std::vector<uint8_t> expected = plain;
    // The first vertex starts after the 20-byte file header, the 8-byte chunk header and 92 bytes:
    // the 64-byte name, 24 bytes of fields and the vertex count, as the "vertices past the chunk"
    // body lays them out. Each of the grid's 4 vertices takes 44 bytes, with its second
    // coordinates at bytes 36 to 43.
    const size_t firstVertex = 20 + 8 + 92;
    for (size_t v = 0; v < 4; ++v) std::memset(&expected[firstVertex + 44 * v + 36], 0, 8);
    EXPECT_EQ(model.Write(0, nullptr), expected);
    EXPECT_EQ(model.Mesh(0).tangentFlag, 1u);
}

TEST(ModelFile, EdgeCasesAreAccepted) {
    struct Case {
        const char* what;
        std::function<void(ModelFileDesc&)> change;
        std::function<void(const CZPH_Model&)> check;
    };
    // Each case changes the limb, must still parse, and then checks what was read. In the weight
    // case, the tiny second weight ends the list before slot 200 is checked, yet the slot is still
    // stored; the refused case with 0.5 in that place is checked.
    const Case cases[] = {
        {"version 102 with a palette length reads the material right after it",
         [](ModelFileDesc& d) {
             // Version 102 stores no palette, weights or rest data. A second material is added to
             // show that the material index is found right after the palette length.
             d.version = 102;
             d.materialsPerSet = 2;
             d.materials.push_back(d.materials[0]);
             d.meshes[0].material = 1;
         },
         [](const CZPH_Model& m) {
             EXPECT_EQ(m.Mesh(0).paletteLength, 0u);
             EXPECT_TRUE(m.Mesh(0).weights.empty() && m.Mesh(0).rest.empty());
             EXPECT_EQ(m.Mesh(0).materialIndex, 1);
         }},
        {"version 103 stores v negated", [](ModelFileDesc& d) { d.version = 103; },
         [](const CZPH_Model& m) {
             // Version 103 stores v negated and the reader undoes it, so both coordinate sets
             // still read 1.0 at the top.
             EXPECT_FLOAT_EQ(m.Mesh(0).plain[27].uv0[1], 1.0f);
             EXPECT_FLOAT_EQ(m.Mesh(0).plain[27].uv1[1], 1.0f);
             EXPECT_EQ(m.Mesh(0).paletteLength, 3u);
         }},
        {"version 104 as stored", [](ModelFileDesc& d) { d.version = 104; },
         [](const CZPH_Model& m) { EXPECT_FLOAT_EQ(m.Mesh(0).plain[27].uv0[1], 1.0f); }},
        {"set count 0 is one set", [](ModelFileDesc& d) { d.setCount = 0; d.materials[0].resize(1); },
         [](const CZPH_Model& m) { EXPECT_EQ(m.SetCount(), 1); }},
        {"148-byte frames follow no bone", [](ModelFileDesc& d) { d.shortFrames = true; },
         [](const CZPH_Model& m) {
             ASSERT_EQ(m.Frames().size(), 2u);
             // Short frames carry no bone and no tail, so the bone reads -1 and the tail stays
             // zero while the kept bytes still arrive.
             EXPECT_EQ(m.Frames()[0].bone, -1);
             EXPECT_EQ(m.Frames()[0].kept[0], 0xAB);
             EXPECT_EQ(m.Frames()[0].tail[7], 0);
         }},
        {"a frame count of 0 keeps no frames",
         [](ModelFileDesc& d) { d.frames.clear(); d.extraChunks.push_back({2, Body({0}), {}}); },
         [](const CZPH_Model& m) { EXPECT_TRUE(m.Frames().empty()); }},
        {"a short material chunk leaves the second set zero", [](ModelFileDesc& d) { d.materials[0].resize(1); },
         [](const CZPH_Model& m) {
             // With only set 0 written, set 1's materials stay zeroed: no pending names, shader 0
             // and a black diffuse.
             EXPECT_FALSE(m.Material(1, 0).pending.has_value());
             EXPECT_EQ(m.Material(1, 0).stageShader, 0u);
             EXPECT_EQ(m.Material(1, 0).lighting.Diffuse.r, 0.0f);
         }},
        {"a record ending after its names has no user shader",
         [](ModelFileDesc& d) { d.materials[0][1].userShader.reset(); },
         [](const CZPH_Model& m) {
             EXPECT_EQ(m.Material(0, 0).pending->userShader, "Shaders\\limb.ush");
             EXPECT_EQ(m.Material(1, 0).pending->userShader, "");
             EXPECT_EQ(m.Material(1, 0).pending->textures.size(), 2u);
         }},
        {"more than eight texture names are all kept",
         [](ModelFileDesc& d) { d.materials[0][0].textures.resize(10, "extra.tga"); },
         [](const CZPH_Model& m) { EXPECT_EQ(m.Material(0, 0).pending->textures.size(), 10u); }},
        {"the later point of a slot wins",
         [](ModelFileDesc& d) { d.points[1].slot = 0; d.points[1].offset[12] = 7.0f; },
         [](const CZPH_Model& m) {
             // With two points on slot 0, GetMatrix finds the slot, both points stay in the list,
             // and the later one keeps its own offset, whose element 12 is m[3][0].
             Matrix4 out;
             EXPECT_EQ(m.AttachPoints()->GetMatrix(0, out), 1);
             EXPECT_EQ(m.AttachPoints()->Points().size(), 2u);
             EXPECT_EQ(m.AttachPoints()->Points()[1].offset.m[3][0], 7.0f);
         }},
        {"slot and bone keep their low 16 bits",
         [](ModelFileDesc& d) { d.points[0].slot = 0x10004; d.points[0].bone = 0x20001; },
         [](const CZPH_Model& m) {
             // 0x10004 keeps 4 and 0x20001 keeps 1.
             EXPECT_EQ(m.AttachPoints()->Points()[0].slot, 4);
             EXPECT_EQ(m.AttachPoints()->Points()[0].bone, 1);
         }},
        {"unknown chunks and the 16,388-byte block are skipped",
         [](ModelFileDesc& d) {
             // Type 9 is unknown and type 5 carries the extra block that Save writes; both are
             // passed over.
             d.extraChunks.push_back({9, {1, 2, 3}, {}});
             d.extraChunks.push_back({5, std::vector<uint8_t>(CZPH_Model::kExtraBlockSize, 1), {}});
         },
         [](const CZPH_Model& m) { EXPECT_EQ(m.MeshCount(), 1); }},
        {"fewer mesh chunks than meshes leaves the rest empty", [](ModelFileDesc& d) { d.meshCount = 2; d.levels = false; },
         [](const CZPH_Model& m) {
             // The second mesh has no chunk, so it stays empty with material index 0.
             EXPECT_EQ(m.MeshCount(), 2);
             EXPECT_EQ(m.Mesh(1).vertexCount, 0u);
             EXPECT_EQ(m.Mesh(1).materialIndex, 0);      // never read: it wears the first material
             EXPECT_EQ(m.Mesh(1).desc.indexCount, 0u);
         }},
        {"a weight list ended early only checks the slots it reads",
         [](ModelFileDesc& d) { d.meshes[0].weights[0] = {{0, 200, 0, 99}, {0.6f, 0.000001f, 0.4f, 0.0f}}; },
         [](const CZPH_Model& m) { EXPECT_EQ(m.Mesh(0).weights[0].slots[1], 200); }},
        {"no materials per set", [](ModelFileDesc& d) { d.materialsPerSet = 0; d.materials.clear(); },
         [](const CZPH_Model& m) { EXPECT_EQ(m.MaterialsPerSet(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Model model;
        ASSERT_EQ(ParseDesc(model, Limb(c.change)), 0);
        c.check(model);
    }
}

TEST(ModelFile, MalformedFilesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(ModelFileDesc&)> change;
    };
    // Each case must make Parse return E_FAIL. 300 sets × 300 materials = 90,000, past 65,536.
    // 0x10001 cannot fit a 16-bit index. Palette bone 3 is past the limb's bones 0 to 2. Slot 10
    // is past the slots 0 to 9 that GetMatrix accepts. Chunk sizes of 0 and 7 are shorter than the
    // 8-byte chunk header that sizes include.
    const Case cases[] = {
        {"version 101", [](ModelFileDesc& d) { d.version = 101; }},
        {"version 106", [](ModelFileDesc& d) { d.version = 106; }},
        {"no meshes", [](ModelFileDesc& d) { d.meshCount = 0; }},
        {"more meshes than the data can hold", [](ModelFileDesc& d) { d.meshCount = 0x40000000; }},
        {"more mesh chunks than meshes", [](ModelFileDesc& d) { d.meshCount = 0; d.meshes.push_back(d.meshes[0]); d.meshCount = 1; }},
        {"more material chunks than materials", [](ModelFileDesc& d) { d.materials.push_back(d.materials[0]); }},
        {"a material chunk with none per set", [](ModelFileDesc& d) { d.materialsPerSet = 0; }},
        {"sets by materials above 65,536", [](ModelFileDesc& d) { d.setCount = 300; d.materialsPerSet = 300; }},
        {"a mesh without vertices", [](ModelFileDesc& d) { d.meshes[0].vertices.clear(); }},
        {"a mesh without faces", [](ModelFileDesc& d) { d.meshes[0].indices.clear(); d.levels = false; }},
        {"an index past the vertices", [](ModelFileDesc& d) { d.meshes[0].indices[5] = 28; }},
        {"an index above 16 bits", [](ModelFileDesc& d) { d.meshes[0].indices[5] = 0x10001; }},
        {"a weight slot past the palette", [](ModelFileDesc& d) { d.meshes[0].weights[3].slots[0] = 3; }},
        {"a read second slot past the palette", [](ModelFileDesc& d) { d.meshes[0].weights[8].slots[1] = 7; }},
        {"a palette bone past the skeleton", [](ModelFileDesc& d) { d.meshes[0].palette[2] = 3; }},
        {"a frames chunk that fits neither size", [](ModelFileDesc& d) { d.frames.clear(); d.extraChunks.push_back({2, Body({1, 0}), {}}); }},
        {"a frame count far past the chunk", [](ModelFileDesc& d) { d.frames.clear(); d.extraChunks.push_back({2, Body({0x80000000u}), {}}); }},
        {"an empty frames chunk", [](ModelFileDesc& d) { d.frames.clear(); d.extraChunks.push_back({2, {}, {}}); }},
        {"no attachment points", [](ModelFileDesc& d) { d.points.clear(); d.extraChunks.push_back({3, Body({0}), {}}); }},
        {"points past their chunk", [](ModelFileDesc& d) { d.points.clear(); d.extraChunks.push_back({3, Body({1, 0, 0}), {}}); }},
        {"an attachment slot of 10", [](ModelFileDesc& d) { d.points[1].slot = 10; }},
        {"a level list past the chunk", [](ModelFileDesc& d) { d.levels = false; d.extraChunks.push_back({4, Body({1, 100}), {}}); }},
        {"a level count past the chunk", [](ModelFileDesc& d) { d.levels = false; d.extraChunks.push_back({4, Body({0x20000000u}), {}}); }},
        {"a level index past the vertices", [](ModelFileDesc& d) { d.meshes[0].levels[0].indices[0] = 28; }},
        {"a level vertex past the vertices", [](ModelFileDesc& d) { d.meshes[0].levels[0].vertices[0] = 40; }},
        {"a chunk size of 0", [](ModelFileDesc& d) { d.extraChunks.push_back({9, {}, 0u}); }},
        {"a chunk size of 7", [](ModelFileDesc& d) { d.extraChunks.push_back({9, {}, 7u}); }},
        {"a chunk past the data", [](ModelFileDesc& d) { d.extraChunks.push_back({9, {1, 2, 3}, 12u}); }},
        {"a texture count past the chunk", [](ModelFileDesc& d) { d.materials.clear(); d.extraChunks.push_back({1, Body({0, 0, 0, 0, 0, 0, 0x01000000u}), {}}); }},
        {"a material record cut in its colours", [](ModelFileDesc& d) { d.materials.clear(); d.extraChunks.push_back({1, Body({0, 0, 0}), {}}); }},
        {"a user shader name cut short", [](ModelFileDesc& d) {
             // Seven zero words form a record with a texture count of 0, followed by only 100 name
             // bytes, short of the 256-byte shader field.
             std::vector<uint8_t> body = Body({0, 0, 0, 0, 0, 0, 0});
             body.resize(body.size() + 100, 'a');
             d.materials.clear();
             d.extraChunks.push_back({1, body, {}});
         }},
        {"vertices past the chunk", [](ModelFileDesc& d) {
             // 64 name bytes and 24 bytes of fields, then a vertex count of 0x10000000 that a
             // chunk this small cannot hold.
             std::vector<uint8_t> body(64 + 24, 0);
             const std::vector<uint8_t> count = Body({0x10000000u});
             body.insert(body.end(), count.begin(), count.end());
             d.meshes.clear();
             d.meshCount = 1;
             d.levels = false;
             d.extraChunks.push_back({0, body, {}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Model model;
        EXPECT_EQ(ParseDesc(model, Limb(c.change)), plat::E_FAIL);
    }

    CZPH_Model model;
    std::vector<uint8_t> wrongMagic = datagen::WriteModelFile(Limb());
    // Changing the fourth magic byte, or giving only the four magic bytes, is refused.
    wrongMagic[3] = 'X';
    EXPECT_EQ(ParseBytes(model, wrongMagic), plat::E_FAIL);
    EXPECT_EQ(ParseBytes(model, {'Z', 'P', 'H', 'M'}), plat::E_FAIL);

    // A model keeps its bone count: a file made for another skeleton is refused.
    ASSERT_EQ(ParseDesc(model, Limb()), 0);
    // After a three-bone limb, a four-bone file fails, and the model still accepts the three-bone
    // limb afterwards.
    EXPECT_EQ(ParseDesc(model, Limb([](ModelFileDesc& d) { d.boneCount = 4; })), plat::E_FAIL);
    EXPECT_EQ(ParseDesc(model, Limb()), 0);
}

TEST(ModelFile, EveryCutInsideAChunkIsRefused) {
    const std::vector<uint8_t> whole = datagen::WriteModelFile(Limb());
    std::vector<size_t> boundaries;
    // Walks the chunks from the end of the 20-byte header, reading each chunk's size from the
    // three bytes at offsets 4 to 6. The size counts the chunk's header, since the walk steps
    // straight to the next chunk.
    for (size_t pos = 20; pos < whole.size();) {
        boundaries.push_back(pos);
        pos += static_cast<size_t>(whole[pos + 4]) | static_cast<size_t>(whole[pos + 5]) << 8 |
               static_cast<size_t>(whole[pos + 6]) << 16;
    }
    // Only a cut falling exactly between chunks, after at least one whole chunk, parses; a cut
    // inside the header or inside any chunk fails.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const bool atChunk = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        const bool hasMesh = cut > 20;
        CZPH_Model model;
        const plat::HRESULT hr = ParseBytes(model, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)));
        EXPECT_EQ(hr, atChunk && hasMesh ? 0 : plat::E_FAIL) << "cut at " << cut;
    }
}

namespace {

// Serves one file name from memory, handing out a new[] buffer and counting loads and the releases
// that delete it.
class OneFileLocator final : public CZPH_FileLocator {
public:
    explicit OneFileLocator(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    plat::HRESULT LoadFile(const char* name, uint8_t*& out, uint32_t& size, int32_t) override {
        if (std::string(name) != "limb.zpm") return plat::E_FAIL;
        out = new uint8_t[m_bytes.size()];
        std::memcpy(out, m_bytes.data(), m_bytes.size());
        size = static_cast<uint32_t>(m_bytes.size());
        ++loads;
        return 0;
    }
    void ReleaseBuffer(uint8_t* buffer) override {
        delete[] buffer;
        ++releases;
    }
    int loads = 0, releases = 0;

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace

TEST(ModelFile, LoadReadsThroughTheLocatorAndGivesTheBufferBack) {
    OneFileLocator locator(datagen::WriteModelFile(Limb()));
    CZPH_Model model(&locator);
    // One load and one release show that Load gives back the buffer it got.
    EXPECT_EQ(model.Load("limb.zpm", 0, nullptr, 1), 0);
    EXPECT_EQ(model.Mesh(0).name, "limb");
    EXPECT_EQ(locator.loads, 1);
    EXPECT_EQ(locator.releases, 1);
    // An unknown name fails inside the locator before its load count rises.
    EXPECT_EQ(model.Load("missing.zpm", 0, nullptr, 1), plat::E_FAIL);
    // There is no "MODEL" data built into this program.
    EXPECT_EQ(model.Load("limb.zpm", 1, nullptr, 1), plat::E_FAIL);
    // Neither failure counted a load, so the built-in load never reached the locator.
    EXPECT_EQ(locator.loads, 1);
}

TEST(ModelFile, AttachPointMatricesBySlot) {
    CZPH_AttachPoints points;
    CZPH_AttachPoint p;
    p.slot = 2;
    p.world.m[3][0] = 5.0f;
    points.Set({p});
    Matrix4 out(false);
    EXPECT_EQ(points.GetMatrix(2, out), 1);
    EXPECT_EQ(out.m[3][0], 5.0f);
    // A slot with no point returns 0 and resets the matrix to identity.
    EXPECT_EQ(points.GetMatrix(1, out), 0);
    EXPECT_EQ(out.m[3][0], 0.0f);
    EXPECT_EQ(out.m[0][0], 1.0f);
    out.m[0][0] = 9.0f;
    // Slots outside 0 to 9 return 0 and leave the matrix as it was, so m[0][0] stays 9.
    EXPECT_EQ(points.GetMatrix(10, out), 0);
    EXPECT_EQ(points.GetMatrix(-1, out), 0);
    EXPECT_EQ(out.m[0][0], 9.0f);
}

TEST(ModelFile, AttachPointsFollowTheirBonesWhenTheSkeletonHasThem) {
    CZPH_AttachPoints points;
    CZPH_AttachPoint onBone, pastSkeleton;
    onBone.slot = 0;
    onBone.bone = 1;
    onBone.offset.MakeTranslationXYZ(0.0f, 1.0f, 0.0f);
    pastSkeleton.slot = 1;
    pastSkeleton.bone = 2;
    pastSkeleton.world.MakeTranslationXYZ(4.0f, 0.0f, 0.0f);
    points.Set({onBone, pastSkeleton});
    std::vector<CZPH_Bone> bones(2);
    bones[1].world.MakeTranslationXYZ(1.0f, 2.0f, 3.0f);
    // The point on bone 1 has its offset applied within that bone: translation (0, 1, 0) then (1,
    // 2, 3) gives (1, 3, 3). Bone 2 is past the two bones passed, so that point keeps its own
    // world matrix of (4, 0, 0).
    points.Update(bones.data(), 2);
    Matrix4 out;
    ASSERT_EQ(points.GetMatrix(0, out), 1);
    EXPECT_EQ(out.m[3][0], 1.0f);
    EXPECT_EQ(out.m[3][1], 3.0f);
    EXPECT_EQ(out.m[3][2], 3.0f);
    ASSERT_EQ(points.GetMatrix(1, out), 1);
    EXPECT_EQ(out.m[3][0], 4.0f);
}

TEST(ModelFile, ANameFillingItsFieldKeepsOneByteLess) {
    ModelFileDesc desc = datagen::MakeGridModel(1, 1);
    desc.meshes[0].name = std::string(63, 'm');
    desc.materials[0][0].textures[0] = std::string(255, 't');
    std::vector<uint8_t> bytes = datagen::WriteModelFile(desc);
    // Overwriting the last byte of the 64-byte mesh name field and of the 256-byte texture field
    // leaves them with no terminator; the reader still keeps only 63 and 255 characters.
    bytes[20 + 8 + 63] = 'm';                          // the mesh name's last byte
    const size_t firstName = bytes.size() - 512;       // the texture name, then the shader name
    bytes[firstName + 255] = 't';
    CZPH_Model model;
    ASSERT_EQ(ParseBytes(model, bytes), 0);
    EXPECT_EQ(model.Mesh(0).name, std::string(63, 'm'));
    EXPECT_EQ(model.Material(0, 0).pending->textures[0], std::string(255, 't'));
    EXPECT_EQ(model.Material(0, 0).pending->userShader, "");
}

namespace {

// A model that keeps chunks of type 7 and refuses type 8, as a derived model may.
class ChunkKeeper final : public CZPH_Model {
public:
    // Type 8 fails the whole parse. Type 7 is copied, then every type still goes on to the base
    // reader, so the model's own chunk types keep working.
    plat::HRESULT ReadExtraChunk(uint32_t type, const uint8_t* body, size_t size) override {
        if (type == 8) return plat::E_FAIL;
        if (type == 7) kept.assign(body, body + size);
        return CZPH_Model::ReadExtraChunk(type, body, size);
    }
    std::vector<uint8_t> kept;
};

} // namespace

TEST(ModelFile, UnknownChunksGoToTheExtraChunkOperation) {
    ChunkKeeper keeper;
    ASSERT_EQ(ParseDesc(keeper, Limb([](ModelFileDesc& d) { d.extraChunks.push_back({7, {4, 5, 6}, {}}); })), 0);
    EXPECT_EQ(keeper.kept, (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_TRUE(keeper.AttachPoints().has_value());     // type 3 still reaches the model's own reader
    ChunkKeeper refuser;
    // A refusal from ReadExtraChunk makes Parse return E_FAIL.
    EXPECT_EQ(ParseDesc(refuser, Limb([](ModelFileDesc& d) { d.extraChunks.push_back({8, {}, {}}); })), plat::E_FAIL);
}

TEST(ModelFile, CountsSumOverTheMeshes) {
    CZPH_Model model;
    // An empty model counts zero of each.
    EXPECT_EQ(model.GetFaceCount() + model.GetVertexCount() + model.GetIndexCount(), 0);
    ModelFileDesc desc = datagen::MakeGridModel(2, 1);
    desc.meshes.push_back(datagen::MakeBoxModel({1, 1, 1}).meshes[0]);
    ASSERT_EQ(ParseDesc(model, desc), 0);
    // The 2 × 1 grid gives 4 faces, 6 vertices and 12 indices, and the box adds 12, 24 and 36.
    EXPECT_EQ(model.GetFaceCount(), 4 + 12);
    EXPECT_EQ(model.GetVertexCount(), 6 + 24);
    EXPECT_EQ(model.GetIndexCount(), 12 + 36);
}
