/*
 * Checks how a parsed model packs all its meshes and detail levels into one shared vertex and
 * index buffer pair on the offscreen device, and how the meshes draw from it. TwoLimbs() builds
 * the test limb with a second mesh whose level-1 list can be cut short. Contents() reads a device
 * buffer back, and Append() builds the expected bytes to compare against. The tests cover layout
 * and per-level start indices, models without levels, the stage shader given to the build, tangent
 * layout, refused builds, releasing and rebuilding, and queuing meshes for drawing.
 */
#include "renderer/Renderer.h"
#include "tests/Engine/model/device/ModelFixture.h"
#include "tools/datagen/StageShaderWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using datagen::ModelFileDesc;

namespace {

// The limb twice: the second mesh's level-1 list holds only its first secondLevel indices.
ModelFileDesc TwoLimbs(size_t secondLevel = 6) {
    // The copy has mesh 0's data; only its level-1 list is resized. A secondLevel of 0 leaves that
    // level with no triangles.
    return TestLimb([secondLevel](ModelFileDesc& d) {
        d.meshes.push_back(d.meshes[0]);
        d.meshes[1].name = "second";
        d.meshes[1].levels[0].indices.resize(secondLevel);
    });
}

template <typename Buffer> std::vector<uint8_t> Contents(Buffer* buffer, size_t bytes) {
    void* data = nullptr;
    // A null buffer or a failed read-only lock gives an empty vector, so a missing buffer fails
    // the comparison instead of crashing.
    if (!buffer || plat::FAILED(buffer->Lock(0, static_cast<plat::UINT>(bytes), &data, plat::D3DLOCK_READONLY))) return {};
    std::vector<uint8_t> out(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    buffer->Unlock();
    return out;
}

template <typename T> void Append(std::vector<uint8_t>& out, const T* items, size_t count) {
    // Copies the items' raw bytes, so the expected bytes follow the buffers' memory layout
    // exactly.
    const auto* bytes = reinterpret_cast<const uint8_t*>(items);
    out.insert(out.end(), bytes, bytes + count * sizeof(T));
}

class ModelBuffers : public ModelDeviceTest {};

TEST_F(ModelBuffers, OneBufferPairHoldsEveryMeshAndEveryLevelInTableOrder) {
    auto model = Parsed(TwoLimbs());
    // Level 1 is set before building to show that the build puts the model back at level 0.
    model->SetLevel(1);
    ASSERT_EQ(model->BuildBuffers(-1), 0);
    ASSERT_EQ(model->BuffersBuilt(), 1);
    EXPECT_EQ(model->CurrentLevel(), 0);
    const CZPH_ModelMesh& first = model->Mesh(0);
    const CZPH_ModelMesh& second = model->Mesh(1);

    // Level 0 of both meshes, then level 1 of both.
    const uint32_t full = first.indexCount;
    // Level 0 of both meshes comes first, then level 1 of both. The second mesh's level-1 list
    // starts after both full lists and mesh 0's level-1 list.
    const uint32_t starts[2][2] = {{0, full}, {2 * full, 2 * full + first.levels[0].indexCount}};
    for (int32_t level = 0; level < 2; ++level)
        for (int32_t mesh = 0; mesh < 2; ++mesh) EXPECT_EQ(model->LevelStart(level, mesh), starts[level][mesh]);
    std::vector<uint8_t> indices;
    Append(indices, first.indices.data(), full);
    Append(indices, second.indices.data(), full);
    Append(indices, first.levels[0].indices, first.levels[0].indexCount);
    Append(indices, second.levels[0].indices, second.levels[0].indexCount);
    std::vector<uint8_t> vertices;
    Append(vertices, first.plain.data(), first.vertexCount);
    Append(vertices, second.plain.data(), second.vertexCount);

    GeometryBuffer* buffer = model->SharedBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->flags, kGeometryManaged);
    EXPECT_EQ(buffer->fvf, 0x252u);
    EXPECT_EQ(buffer->stride, 44u);
    EXPECT_EQ(buffer->vertexCount, 56u);
    // Indices take two bytes each, so the byte count halves to the index count.
    EXPECT_EQ(buffer->indexCount, indices.size() / 2);
    EXPECT_EQ(buffer->vertexData, nullptr);             // the combined copies are gone; the device keeps its own
    EXPECT_EQ(buffer->indexData, nullptr);
    EXPECT_EQ(Contents(buffer->indexBuffer, indices.size()), indices);
    EXPECT_EQ(Contents(buffer->vertexBuffer, vertices.size()), vertices);
    // Managed buffers outlive a lost device, so nothing needs the freed copies to fill them again.
    plat::gfx::LoseDevice(m_renderer->Device());
    plat::gfx::RestoreDevice(m_renderer->Device());
    ASSERT_EQ(m_renderer->Reset(), 0);
    EXPECT_EQ(Contents(buffer->indexBuffer, indices.size()), indices);
    EXPECT_EQ(Contents(buffer->vertexBuffer, vertices.size()), vertices);

    struct Case {
        const char* what;
        int32_t level;
        uint32_t start[2];
        uint32_t count[2];
    };
    // The default TwoLimbs keeps six level-1 indices for the second mesh, so at level 1 it draws
    // two triangles.
    const Case cases[] = {
        {"built at level 0", -1, {starts[0][0], starts[0][1]}, {full, full}},
        {"level 1", 1, {starts[1][0], starts[1][1]}, {first.levels[0].indexCount, 6}},
        {"back to level 0", 0, {starts[0][0], starts[0][1]}, {full, full}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.level >= 0) model->SetLevel(c.level);
        for (int32_t i = 0; i < 2; ++i) {
            const DrawDesc& d = model->Mesh(i).desc;
            EXPECT_EQ(d.geometryBuffer, buffer);
            // Every mesh draws from the same buffer, offset by the 28 vertices of each mesh before
            // it.
            EXPECT_EQ(d.baseVertexIndex, 28 * i);
            EXPECT_EQ(d.startIndex, c.start[i]);
            EXPECT_EQ(d.indexCount, c.count[i]);
            EXPECT_EQ(d.primitiveCount, c.count[i] / 3);
            EXPECT_EQ(d.stride, 44u);
            EXPECT_EQ(d.stageShader, 1);
        }
    }
}

TEST_F(ModelBuffers, AModelWithoutLevelsStartsEachMeshAfterTheLastOne) {
    // The limb plus a box mesh, with levels switched off and every mesh's level lists cleared.
    auto model = Parsed(TestLimb([](ModelFileDesc& d) {
        d.meshes.push_back(datagen::MakeBoxModel({1.0f, 1.0f, 1.0f}).meshes[0]);
        d.levels = false;
        for (auto& mesh : d.meshes) mesh.levels.clear();
    }));
    ASSERT_EQ(model->BuildBuffers(-1), 0);
    EXPECT_EQ(model->Mesh(1).desc.baseVertexIndex, 28);
    // Without levels the index buffer holds only full lists. Mesh 1 starts right after mesh 0's
    // indices, and the buffer's totals equal the model's.
    EXPECT_EQ(model->Mesh(1).desc.startIndex, model->Mesh(0).indexCount);
    EXPECT_EQ(model->SharedBuffer()->indexCount, static_cast<uint32_t>(model->GetIndexCount()));
    EXPECT_EQ(model->SharedBuffer()->vertexCount, static_cast<uint32_t>(model->GetVertexCount()));
}

TEST_F(ModelBuffers, TheStageShaderGivenHoldsUntilTheNextRefresh) {
    auto model = Parsed(TwoLimbs());
    ASSERT_EQ(model->BuildBuffers(5), 0);
    EXPECT_EQ(model->Mesh(0).desc.stageShader, 5);
    EXPECT_EQ(model->Mesh(1).desc.stageShader, 5);
    EXPECT_EQ(model->Mesh(0).desc.textures.textures[0], m_renderer->TextureManager().Find("limb.tga"));
    // Built already: nothing changes, not even the shader.
    GeometryBuffer* buffer = model->SharedBuffer();
    // A second build returns 0 without touching the meshes, so stage shader 2 is ignored.
    EXPECT_EQ(model->BuildBuffers(2), 0);
    EXPECT_EQ(model->SharedBuffer(), buffer);
    EXPECT_EQ(model->Mesh(0).desc.stageShader, 5);
    // Selecting a skin sets the stage shader to 1 but keeps the meshes on the shared buffer.
    model->SelectSkin(1);
    EXPECT_EQ(model->Mesh(0).desc.stageShader, 1);
    EXPECT_EQ(model->Mesh(0).desc.geometryBuffer, buffer);
}

TEST_F(ModelBuffers, TangentMeshesGoIntoA52ByteBuffer) {
    auto model = Parsed(TwoLimbs());
    // Mesh() returns a const reference, so the cast is needed to convert each mesh in place before
    // building.
    for (int32_t i = 0; i < 2; ++i) const_cast<CZPH_ModelMesh&>(model->Mesh(i)).ConvertToTangentVertices();
    ASSERT_EQ(model->BuildBuffers(-1), 0);
    GeometryBuffer* buffer = model->SharedBuffer();
    // Unlike the instance, the model keeps the tangent layout: 52-byte vertices holding each
    // mesh's tangent array in mesh order.
    EXPECT_EQ(buffer->stride, 52u);
    EXPECT_EQ(buffer->fvf, 0x402D2u);
    std::vector<uint8_t> vertices;
    Append(vertices, model->Mesh(0).tangents.data(), 28);
    Append(vertices, model->Mesh(1).tangents.data(), 28);
    EXPECT_EQ(Contents(buffer->vertexBuffer, vertices.size()), vertices);
    EXPECT_EQ(model->Mesh(1).desc.stride, 52u);
    EXPECT_EQ(model->Mesh(1).desc.fvf, 0x402D2u);
}

TEST_F(ModelBuffers, RefusedBuildsLeaveTheMeshesDrawnFromTheirOwnArrays) {
    CZPH_Renderer bare;                                 // never started: it makes no buffers
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CZPH_Model>()> make;
    };
    // Each case yields a model the build must refuse: no meshes, mixed layouts, no renderer, or a
    // renderer never started. In the last case the model also sits at level 1.
    const Case cases[] = {
        {"no meshes", [] { return std::make_unique<CZPH_Model>(); }},
        {"both vertex layouts",
         [this] {
             auto model = Parsed(TwoLimbs());
             const_cast<CZPH_ModelMesh&>(model->Mesh(1)).ConvertToTangentVertices();
             return model;
         }},
        {"no renderer",
         [] {
             auto model = std::make_unique<CZPH_Model>();
             const std::vector<uint8_t> bytes = datagen::WriteModelFile(datagen::MakeBoxModel({1.0f, 1.0f, 1.0f}));
             EXPECT_EQ(model->Parse(bytes.data(), bytes.size(), 0), 0);
             return model;
         }},
        {"the renderer cannot make them",
         [&bare, this] {
             auto model = std::make_unique<CZPH_Model>(&m_locator, &bare);
             const std::vector<uint8_t> bytes = datagen::WriteModelFile(TestLimb([](ModelFileDesc& d) {
                 d.materials[0][0].textures.clear();
                 d.materials[0][0].userShader.reset();
             }));
             EXPECT_EQ(model->Parse(bytes.data(), bytes.size(), 0), 0);
             model->SetLevel(1);
             return model;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = c.make();
        // A refused build must leave nothing half-made: no built count, no buffer. Every mesh
        // still points at its own vertex array with zero offsets.
        EXPECT_EQ(model->BuildBuffers(-1), plat::E_FAIL);
        EXPECT_EQ(model->BuffersBuilt(), 0);
        EXPECT_EQ(model->SharedBuffer(), nullptr);
        for (int32_t i = 0; i < model->MeshCount(); ++i) {
            const CZPH_ModelMesh& mesh = model->Mesh(i);
            EXPECT_EQ(mesh.desc.geometryBuffer, nullptr);
            EXPECT_EQ(mesh.desc.baseVertexIndex, 0);
            EXPECT_EQ(mesh.desc.startIndex, 0u);
            EXPECT_EQ(mesh.desc.vertices, const_cast<CZPH_ModelMesh&>(mesh).VertexData());
            EXPECT_EQ(mesh.desc.indexCount, mesh.indexCount);
        }
    }
}

TEST_F(ModelBuffers, ReleasingGivesTheBuffersBackAndDrawsFromTheArraysAgain) {
    auto model = Parsed(TwoLimbs());
    ASSERT_EQ(model->BuildBuffers(-1), 0);
    model->ReleaseBuffers();
    EXPECT_EQ(model->BuffersBuilt(), 0);
    EXPECT_EQ(model->SharedBuffer(), nullptr);
    model->SetLevel(1);
    // A level change after a release points the mesh at its own level-1 index array, not at a
    // start in the buffer.
    const DrawDesc& d = model->Mesh(1).desc;
    EXPECT_EQ(d.geometryBuffer, nullptr);
    EXPECT_EQ(d.baseVertexIndex, 0);
    EXPECT_EQ(d.startIndex, 0u);
    EXPECT_EQ(d.indices, model->Mesh(1).levels[0].indices);

    // Built again, then gone with the model's contents, and with a new file parsed over them.
    ASSERT_EQ(model->BuildBuffers(-1), 0);
    // Free drops the buffers along with the meshes, so the next build has nothing to pack and
    // fails.
    model->Free();
    EXPECT_EQ(model->SharedBuffer(), nullptr);
    ASSERT_EQ(model->BuildBuffers(-1), plat::E_FAIL);
    const std::vector<uint8_t> bytes = datagen::WriteModelFile(TwoLimbs());
    ASSERT_EQ(model->Parse(bytes.data(), bytes.size(), 0), 0);
    ASSERT_EQ(model->BuildBuffers(-1), 0);
    // Parsing over a built model drops its buffers, leaving the new meshes on their own arrays.
    ASSERT_EQ(model->Parse(bytes.data(), bytes.size(), 0), 0);
    EXPECT_EQ(model->BuffersBuilt(), 0);
    EXPECT_EQ(model->Mesh(0).desc.geometryBuffer, nullptr);
}

TEST_F(ModelBuffers, QueueMeshesHandsOnEveryMeshWithIndicesInOrder) {
    // Stage shaders are written to the data folder and loaded from it before any mesh is queued.
    ASSERT_TRUE(datagen::WriteSampleStageShaders(m_data.Path()));
    m_locator.AddSearchDir(m_data.Unix("Shaders").c_str());
    ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("Shaders/shader.shd").c_str(), 0, nullptr), 0);
    auto model = Parsed(TwoLimbs(0));
    struct Case {
        const char* what;
        int32_t level;
        bool built;
        size_t queued;
    };
    // At level 1 the second mesh has no triangles left.
    const Case cases[] = {
        {"own arrays", 0, false, 2},
        {"own arrays, second mesh empty", 1, false, 1},
        {"shared buffers", 0, true, 2},
        {"shared buffers, second mesh empty", 1, true, 1},
    };
    // The cases run in order on one model. After the third case builds, the fourth case's build
    // returns 0 and changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.built) {
            ASSERT_EQ(model->BuildBuffers(-1), 0);
        }
        model->SetLevel(c.level);
        m_renderer->BeginFrame(0, 0);
        // QueueMeshes returns the mesh count, 2, even when a mesh with no indices is left out of
        // the pass table.
        EXPECT_EQ(model->QueueMeshes(), 2);
        const std::vector<MeshItem*>& queued = m_renderer->PassTable().Meshes(0);
        ASSERT_EQ(queued.size(), c.queued);
        for (size_t i = 0; i < queued.size(); ++i) {
            EXPECT_EQ(queued[i]->mesh, &model->Mesh(static_cast<int32_t>(i)));
            EXPECT_EQ(queued[i]->item.desc.startIndex, model->Mesh(static_cast<int32_t>(i)).desc.startIndex);
            // Before the build SharedBuffer is null, so queued items then carry a null buffer just
            // as the meshes do.
            EXPECT_EQ(queued[i]->item.desc.geometryBuffer, model->SharedBuffer());
        }
        m_renderer->EndFrame(0);
    }
}

} // namespace
