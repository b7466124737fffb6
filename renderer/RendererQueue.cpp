/*
 * Collects a frame's draws. BeginFrame resets transform stacks, cached bindings and item counts
 * and can clear the target; QueueScreenItem and QueueMesh snapshot the current context into fixed
 * slots and give them to the pass table under the current draw layer; EndFrame records counts and
 * has the pass table flush them. Each item keeps the stack tops that were current when it was
 * queued.
 */
#include "renderer/RenderMesh.h"
#include "renderer/Renderer.h"

using namespace plat;

void CZPH_Renderer::BeginFrame(uint32_t clearColour, uint32_t clearFlags) {
    m_vertexShaderParameters.Clear();
    m_effectParameters.Clear();
    m_worldStack.Clear();
    // Every frame starts from m_baseWorld and identity texture matrices, so pushes never carry
    // over from the previous frame.
    m_worldStack.Push(m_baseWorld);
    for (MatrixStack& stack : m_textureStacks) {
        stack.Clear();
        stack.Push(Matrix4(true));
    }
    m_bindings.world = nullptr;
    for (const Matrix4*& cached : m_bindings.textureMatrices) cached = nullptr;
    // Clearing the cached projection level and bindings makes the frame's first draw set them
    // again.
    m_stateCache.SetCurrentProjectionLevel(CZPH_RenderStateCache::kNoLevel);
    m_bindings.boundBuffer = nullptr;
    m_context.overrideMaterial = nullptr;
    if (m_device) {
        m_device->SetStreamSource(0, nullptr, 0, 0);
        m_device->SetIndices(nullptr);
    }
    m_context.vertexShader = 0;
    m_context.pixelEffect = 0;
    m_screenItemCount = 0;
    m_meshItemCount = 0;
    if (clearFlags && m_device) m_device->Clear(0, nullptr, clearFlags, clearColour, 1.0f, 0);
}

void CZPH_Renderer::QueueScreenItem(const DrawDesc* desc) {
    if (!desc) return;
    // The count rises for a refused item too, so the statistics show the attempt.
    ++m_screenItemCount;
    // With a capacity of N, the Nth call already lands here, so stored items fill slots 0 to N-2.
    // Arrays handed over with a refused or unqueued description go through FreeHandedArrays.
    if (m_screenItemCount >= kScreenItemCapacity) {
        DrawDesc refused = *desc;
        FreeHandedArrays(refused);
        return;
    }
    ScreenItem& item = m_screenItems[m_screenItemCount - 1];
    if (!FillItem(item, *desc)) {
        FreeHandedArrays(item.desc);
        return;
    }
    if (!m_passTable.AddScreenItem(m_drawLayer, &item)) FreeHandedArrays(item.desc);
}

void CZPH_Renderer::QueueMesh(CZPH_RenderMesh* mesh) {
    if (!mesh) return;
    ++m_meshItemCount;
    // A refused mesh is only counted, with nothing freed.
    if (m_meshItemCount >= kMeshItemCapacity) return;
    MeshItem& queued = m_meshItems[m_meshItemCount - 1];
    queued = MeshItem{};
    queued.mesh = mesh;
    if (FillItem(queued.item, mesh->desc)) m_passTable.AddMeshItem(m_drawLayer, &queued);
}

bool CZPH_Renderer::FillItem(ScreenItem& item, const DrawDesc& desc) {
    item = ScreenItem{};
    item.desc = desc;
    item.userShader = m_context.userShader;
    item.textureFactor = m_context.textureFactor;
    item.vertexShader = m_context.vertexShader;
    item.pixelEffect = m_context.pixelEffect;
    if (m_context.overrideMaterial) item.desc.material = m_context.overrideMaterial;
    // A stage shader index outside the loaded list rejects the item.
    if (item.desc.stageShader >= m_stageShaders.size()) return false;
    item.vertexShaderParameters = m_vertexShaderParameters.Top();
    item.effectParameters = m_effectParameters.Top();
    item.world = m_worldStack.Top();
    for (int32_t i = 0; i < kTextureStacks; ++i) item.textureMatrices[i] = m_textureStacks[i].Top();
    return true;
}

void CZPH_Renderer::SetDrawLayer(int32_t pass) {
    const int32_t last = static_cast<int32_t>(m_passTable.PassCount()) - 1;
    // Only the upper end is clamped, to the last pass.
    m_drawLayer = pass > last ? last : pass;
}

void CZPH_Renderer::EndFrame(float time) {
    m_statistics = FrameStatistics{};
    // Counts include refused items, so they can exceed the slots used.
    m_statistics.meshItems = m_meshItemCount;
    m_statistics.screenItems = m_screenItemCount;
    m_passTable.Flush(*this, time);
    m_bindings.boundBuffer = nullptr;
    if (m_device) {
        // After the flush the device holds no vertex or index buffer between frames.
        m_device->SetStreamSource(0, nullptr, 0, 0);
        m_device->SetIndices(nullptr);
    }
}

void CZPH_Renderer::SetViewConstants() {
    if (!m_device) return;
    const D3DMATRIX projection = Transposed(m_stateCache.Projection(0));
    const D3DMATRIX view = Transposed(ToD3D(m_view));
    // Projection fills registers 1 to 4 and view registers 5 to 7, so the fourth transposed view
    // row, the view's last column, is not sent.
    m_device->SetVertexShaderConstantF(1, &projection.m[0][0], 4);
    m_device->SetVertexShaderConstantF(5, &view.m[0][0], 3);
}
