/*
 * Checks the single geometry buffer an animated instance builds for all its meshes and detail
 * levels, on the offscreen device. The first test loads a two-mesh limb through the model manager
 * and checks the buffer's counts and the per-level start indices the meshes draw from. It then
 * plays an animation and reads back the vertices that skinning wrote into that buffer. The second
 * test shows that sharing needs every mesh in one layout and a renderer. The third shows the
 * skeleton draws only once an animation set is attached.
 */
#include "Engine/model/AnimInstance.h"
#include "Engine/model/ModelManager.h"
#include "Engine/model/Skinning.h"
#include "tests/Engine/model/InstanceFixtures.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/ModelWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using instfix::AlongBone;
using instfix::ExpectNear;
using instfix::RingCentre;

namespace {

// The limb twice over: two skinned meshes of 28 vertices, 144 indices and 48 at level 1.
datagen::ModelFileDesc TwoLimbs() {
    // The copied mesh has the same data as the first, so each has 28 vertices, 144 indices and 48
    // at level 1.
    datagen::ModelFileDesc desc = datagen::MakeLimbModel();
    desc.meshes.push_back(desc.meshes[0]);
    desc.meshes[1].name = "limb2";
    return desc;
}

// Reaches the meshes, as a content tool would, to give them another vertex layout.
struct OpenInstance : CZPH_AnimInstance {
    using CZPH_AnimInstance::CZPH_AnimInstance;
    using CZPH_Model::MeshAt;
};

// Reads the device vertex buffer back as plain vertices. A failed lock returns an empty vector,
// which the callers' size assertions then catch.
std::vector<PlainVertex> BufferVertices(const GeometryBuffer& buffer) {
    void* data = nullptr;
    std::vector<PlainVertex> out(buffer.vertexCount);
    if (plat::FAILED(buffer.vertexBuffer->Lock(0, 0, &data, plat::D3DLOCK_READONLY))) return {};
    std::memcpy(out.data(), data, out.size() * sizeof(PlainVertex));
    buffer.vertexBuffer->Unlock();
    return out;
}

class AnimInstanceBuffers : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        Start();
        // Skinning runs through SkinMeshPlain in these tests.
        SkinMesh = SkinMeshPlain;
    }

    std::unique_ptr<CZPH_AnimSet> set = instfix::LimbSet();
};

} // namespace

TEST_F(AnimInstanceBuffers, TheSharedBufferHoldsEveryMeshLevelByLevelAndSkinningWritesIntoIt) {
    CZPH_ModelManager manager(&m_locator, m_renderer.get());
    const std::vector<uint8_t> bytes = datagen::WriteModelFile(TwoLimbs());
    CZPH_AnimInstance* instance = manager.CreateInstanceFromMemory("limbs", bytes.data(), bytes.size());
    ASSERT_NE(instance, nullptr);
    const GeometryBuffer* buffer = instance->SharedBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->vertexCount, 56u);
    // Both meshes' full lists plus their level-1 lists: 2 × (144 + 48) = 384.
    EXPECT_EQ(buffer->indexCount, 2u * (144u + 48u));
    EXPECT_EQ(buffer->fvf, PlainVertex::kFVF);
    EXPECT_EQ(buffer->stride, PlainVertex::kStride);
    EXPECT_EQ(buffer->flags, kGeometryManaged);
    EXPECT_EQ(buffer->vertexData, instance->CombinedVertices().data());
    // Level 0 of both meshes comes first, then level 1. Mesh 1's level-1 list therefore starts at
    // 2 × 144 + 48 = 336.
    const uint32_t starts[2][2] = {{0, 144}, {288, 336}};
    for (int32_t level = 0; level < 2; ++level)
        for (int32_t mesh = 0; mesh < 2; ++mesh) EXPECT_EQ(instance->LevelStart(level, mesh), starts[level][mesh]);

    const CZPH_ModelMesh& second = instance->Mesh(1);
    std::vector<uint16_t> expected(second.indices.begin(), second.indices.end());
    // The expected list is mesh 0's indices, then mesh 1's, then each mesh's level-1 list in mesh
    // order. The indices are stored unshifted.
    expected.insert(expected.begin(), instance->Mesh(0).indices.begin(), instance->Mesh(0).indices.end());
    for (int32_t i = 0; i < 2; ++i)
        expected.insert(expected.end(), instance->Mesh(i).levels[0].indices,
                        instance->Mesh(i).levels[0].indices + instance->Mesh(i).levels[0].indexCount);
    EXPECT_EQ(instance->CombinedIndices(), expected);
    // The meshes draw from the buffer; a level change moves only their start indices.
    EXPECT_EQ(instance->Mesh(1).desc.geometryBuffer, buffer);
    // Because mesh 1's indices stay unshifted, the draw offsets them by mesh 0's 28 vertices.
    EXPECT_EQ(instance->Mesh(1).desc.baseVertexIndex, 28);
    EXPECT_EQ(instance->Mesh(1).desc.startIndex, 144u);
    instance->SetLevel(1);
    EXPECT_EQ(instance->Mesh(1).desc.startIndex, 336u);
    EXPECT_EQ(instance->Mesh(1).desc.indexCount, 48u);
    instance->SetLevel(0);
    EXPECT_EQ(instance->BuildBuffers(-1), 0);              // built already: nothing new
    EXPECT_EQ(instance->SharedBuffer(), buffer);

    // Skinning writes the buffer in place; the combined copy and the meshes keep the rest pose.
    instance->SetAnimSet(set.get());
    ASSERT_EQ(instance->Play(1, 0.0f, 0), plat::S_OK);
    // Update returns 1 here, after which the buffer holds the posed vertices read back below.
    EXPECT_EQ(instance->Update(0.32f, Matrix4(true), 1, 0), 1);
    const std::vector<PlainVertex> skinned = BufferVertices(*buffer);
    ASSERT_EQ(skinned.size(), 56u);
    // In both meshes the first ring of six vertices centres on the point AlongBone gives for bone
    // 2. This shows each copy was skinned at its own offset in the buffer.
    ExpectNear(RingCentre(skinned.data(), 6), AlongBone(*set, 2, 1.0f));
    ExpectNear(RingCentre(skinned.data() + 28, 6), AlongBone(*set, 2, 1.0f));
    EXPECT_EQ(skinned[24].uv0[1], instance->CombinedVertices()[24].uv0[1]);
    // Vertex 52 is mesh 1's vertex 24. In the combined copy it keeps its rest height of 3.
    EXPECT_EQ(instance->CombinedVertices()[52].position[1], 3.0f);
    EXPECT_EQ(instance->Mesh(1).plain[24].position[1], 3.0f);
    // Each mesh has its own skin output, one mesh's 28 vertices of 44 bytes apart.
    EXPECT_EQ(instance->GetSkinOutput(1) - instance->GetSkinOutput(0), 28 * 44);
    manager.ReleaseInstance(instance);
}

TEST_F(AnimInstanceBuffers, OnlyMeshesOfOneLayoutShareABufferAndItMakesThemPlain) {
    std::unique_ptr<CZPH_Model> model = instfix::LimbModel(TwoLimbs(), m_renderer.get());
    OpenInstance mixed(nullptr, m_renderer.get());
    ASSERT_EQ(mixed.CopyFrom(*model, 0), 0);
    mixed.MeshAt(1).ConvertToTangentVertices();
    // Meshes in two vertex layouts cannot share one buffer, so the build fails and leaves none.
    EXPECT_EQ(mixed.BuildBuffers(-1), plat::E_FAIL);
    EXPECT_EQ(mixed.SharedBuffer(), nullptr);

    mixed.MeshAt(0).ConvertToTangentVertices();
    // With both meshes in tangent layout the build succeeds. The buffer is still made in the plain
    // 44-byte layout, and both meshes' tangent flags are cleared.
    ASSERT_EQ(mixed.BuildBuffers(3), 0);
    EXPECT_EQ(mixed.BuffersBuilt(), 1);
    EXPECT_EQ(mixed.Mesh(0).desc.stageShader, 3);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(mixed.Mesh(i).tangentFlag, 0u);   // the meshes became plain too
    ASSERT_NE(mixed.SharedBuffer(), nullptr);
    EXPECT_EQ(mixed.SharedBuffer()->stride, PlainVertex::kStride);
    const std::vector<PlainVertex> held = BufferVertices(*mixed.SharedBuffer());
    ASSERT_EQ(held.size(), 56u);
    // The first and last vertex of mesh 1 hold the model's plain position and first UV, with the
    // second UV zeroed.
    for (uint32_t v : {0u, 27u}) {
        EXPECT_EQ(std::vector<float>(held[28 + v].position, held[28 + v].position + 3),
                  std::vector<float>(model->Mesh(1).plain[v].position, model->Mesh(1).plain[v].position + 3));
        EXPECT_EQ(held[28 + v].uv0[0], model->Mesh(1).plain[v].uv0[0]);
        EXPECT_EQ(held[28 + v].uv1[0], 0.0f);
    }

    OpenInstance empty(nullptr, m_renderer.get());
    EXPECT_EQ(empty.BuildBuffers(-1), plat::E_FAIL);
    // A copy takes its model's renderer: one without cannot make the buffers.
    OpenInstance noRenderer;
    ASSERT_EQ(noRenderer.CopyFrom(*instfix::LimbModel(TwoLimbs()), 0), 0);
    // The build fails for want of a renderer, yet the combined vertex copy made by CopyFrom
    // remains.
    EXPECT_EQ(noRenderer.BuildBuffers(-1), plat::E_FAIL);
    EXPECT_EQ(noRenderer.SharedBuffer(), nullptr);
    EXPECT_EQ(noRenderer.CombinedVertices().size(), 56u);   // the copies stay
}

TEST_F(AnimInstanceBuffers, TheSkeletonIsALineItemAndAPointItem) {
    std::unique_ptr<CZPH_Model> model = instfix::LimbModel(datagen::MakeLimbModel(), m_renderer.get());
    CZPH_AnimInstance instance(nullptr, m_renderer.get());
    ASSERT_EQ(instance.CopyFrom(*model, 0), 0);
    m_renderer->BeginFrame(0, 0);
    instance.DrawSkeleton(0xFFFF0000u, 0xFF00FF00u);
    EXPECT_EQ(m_renderer->ScreenItemCount(), 0u);           // no set, no skeleton
    instance.SetAnimSet(set.get());
    // After one update at time 0, the skeleton adds two screen items.
    instance.UpdateAt(0.0f, Matrix4(true), 0, 0);
    instance.DrawSkeleton(0xFFFF0000u, 0xFF00FF00u);
    EXPECT_EQ(m_renderer->ScreenItemCount(), 2u);
    m_renderer->EndFrame(0.0f);
}
