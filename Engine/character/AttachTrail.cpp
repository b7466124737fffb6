/*
 * Builds a motion trail from past skinned shapes of a model instance. Setup lays out every mesh's
 * five copy blocks end to end in one geometry buffer and creates that buffer. AddSample copies the
 * instance's current vertices and indices into the block TakeCopy hands out, then puts a draw
 * description for it at the front of the mesh's deque. Render queues the copies with opacity taken
 * from kCopyAlpha by age. AddSample does nothing unless Setup ran on an instance with the same
 * mesh count.
 */
#include "Engine/character/AttachTrail.h"

#include "Engine/model/AnimInstance.h"
#include "renderer/Renderer.h"

namespace {

// The texture factor Render leaves in the context once its copies are queued.
constexpr uint32_t kNoTextureFactor = 0xFFFFFFFF;

} // namespace

CZPH_AttachTrail::~CZPH_AttachTrail() { ReleaseBuffer(); }

void CZPH_AttachTrail::ReleaseBuffer() {
    if (m_buffer && m_renderer) m_renderer->ReleaseBuffers(m_buffer.get());
    m_buffer.reset();
}

void CZPH_AttachTrail::Setup(const CZPH_AnimInstance& instance, CZPH_Renderer* renderer, const CZPH_UserShader* shader) {
    ReleaseBuffer();
    m_meshes.clear();
    m_renderer = renderer;
    m_shader = shader;
    uint32_t vertices = 0, indices = 0;
    for (int32_t i = 0; i < instance.MeshCount(); ++i) {
        const CZPH_ModelMesh& mesh = instance.Mesh(i);
        MeshTrail trail;
        trail.vertexCount = mesh.vertexCount;
        trail.indexCount = mesh.indexCount;
        // Block 0 of a mesh follows all five copies of every earlier mesh. With meshes of 100 and
        // 60 vertices, the second starts at 100*5*44 = 22000 bytes, which is vertex 500.
        trail.vertexOffset = vertices * kCopies * PlainVertex::kStride;
        // Two bytes per 16-bit index.
        trail.indexOffset = indices * kCopies * 2;
        trail.firstVertex = vertices * kCopies;
        trail.firstIndex = indices * kCopies;
        vertices += mesh.vertexCount;
        indices += mesh.indexCount;
        m_meshes.push_back(std::move(trail));
    }
    // The mesh records stay, but with no buffer HasBuffer is false, so AddSample and Render do
    // nothing.
    if (!renderer || vertices == 0) return;
    m_buffer = std::make_unique<GeometryBuffer>();
    m_buffer->vertexCount = kCopies * vertices;
    m_buffer->indexCount = kCopies * indices;
    m_buffer->fvf = PlainVertex::kFVF;
    m_buffer->stride = PlainVertex::kStride;
    // Managed buffers first; system memory when the device has no room for them.
    for (uint32_t flags : {kGeometryManaged, kGeometrySystemMemory}) {
        m_buffer->flags = flags;
        if (renderer->CreateBuffers(m_buffer.get(), true) == plat::S_OK) return;
        // Frees what the failed attempt made before the next kind is tried.
        renderer->ReleaseBuffers(m_buffer.get());
    }
    m_buffer.reset();
}

CZPH_AttachTrail::Copy CZPH_AttachTrail::TakeCopy(size_t n) {
    MeshTrail& trail = m_meshes[n];
    // When all five blocks are in use, the oldest copy is taken off the back. Its block is reused
    // and the caller puts it back at the front.
    if (trail.copies.size() == kCopies) {
        Copy oldest = trail.copies.back();
        trail.copies.pop_back();
        return oldest;
    }
    Copy copy;
    // New copies take blocks 0 to 4 in order. Copy 2 of a 100-vertex mesh starts 2*100*44 = 8800
    // bytes into the mesh's area.
    copy.number = static_cast<uint32_t>(trail.copies.size());
    copy.vertexOffset = trail.vertexOffset + copy.number * trail.vertexCount * PlainVertex::kStride;
    copy.indexOffset = trail.indexOffset + copy.number * trail.indexCount * 2;
    copy.firstVertex = trail.firstVertex + copy.number * trail.vertexCount;
    copy.firstIndex = trail.firstIndex + copy.number * trail.indexCount;
    return copy;
}

void CZPH_AttachTrail::AddSample(const CZPH_AnimInstance& instance, const Vector3& position) {
    if (!HasBuffer() || static_cast<size_t>(instance.MeshCount()) != m_meshes.size()) return;
    // The skinned vertices are read where skinning wrote them: the instance's shared buffer when it has one.
    plat::IDirect3DVertexBuffer9* source = instance.SharedBuffer() ? instance.SharedBuffer()->vertexBuffer : nullptr;
    void* locked = nullptr;
    // If the skinned vertices cannot be read, no sample is taken.
    if (source && plat::FAILED(source->Lock(0, 0, &locked, plat::D3DLOCK_READONLY))) return;
    for (size_t n = m_meshes.size(); n-- > 0;) {
        const CZPH_ModelMesh& mesh = instance.Mesh(static_cast<int32_t>(n));
        MeshTrail& trail = m_meshes[n];
        // Without a shared buffer, the mesh's own plain vertex array is copied.
        const uint8_t* vertices = locked ? static_cast<const uint8_t*>(locked) +
                                               static_cast<size_t>(mesh.desc.baseVertexIndex) * PlainVertex::kStride
                                         : reinterpret_cast<const uint8_t*>(mesh.plain.data());
        // Skipped meshes get no new copy this time, so their trails can hold fewer copies than
        // others.
        if (!vertices || mesh.tangentFlag || mesh.indices.size() < trail.indexCount) continue;
        Copy copy = TakeCopy(n);
        FillVB(m_buffer->vertexBuffer, vertices, copy.vertexOffset, trail.vertexCount * PlainVertex::kStride, false);
        FillIB(m_buffer->indexBuffer, mesh.indices.data(), copy.indexOffset, trail.indexCount * 2, false);
        // The copy is drawn from the trail's buffer at its own block, with the mesh's other draw
        // settings kept.
        copy.desc = mesh.desc;
        copy.desc.geometryBuffer = m_buffer.get();
        copy.desc.vertices = nullptr;
        copy.desc.indices = nullptr;
        copy.desc.freesArrays = 0;
        copy.desc.fvf = PlainVertex::kFVF;
        copy.desc.stride = PlainVertex::kStride;
        copy.desc.baseVertexIndex = static_cast<int32_t>(copy.firstVertex);
        copy.desc.startIndex = copy.firstIndex;
        copy.desc.vertexCount = trail.vertexCount;
        copy.desc.indexCount = trail.indexCount;
        // Three indices per triangle.
        copy.desc.primitiveCount = trail.indexCount / 3;
        // The sample's position is stored as the centre the item is sorted by.
        copy.desc.centre = position;
        trail.copies.push_front(copy);
    }
    if (locked) source->Unlock();
}

void CZPH_AttachTrail::Render() {
    if (!HasBuffer() || !m_renderer) return;
    DrawContext& context = m_renderer->Context();
    context.userShader = m_shader;
    for (MeshTrail& trail : m_meshes) {
        uint32_t k = 0;
        for (Copy& copy : trail.copies) {
            // White with the age's alpha in the top byte: the newest is 0xCCFFFFFF. k stays below
            // 5 because no deque holds more than five copies.
            context.textureFactor = 0x00FFFFFFu | (static_cast<uint32_t>(kCopyAlpha[k++]) << 24);
            m_renderer->QueueScreenItem(&copy.desc);
        }
    }
    // Later draws must not inherit the trail's fade or shader.
    context.textureFactor = kNoTextureFactor;
    context.userShader = nullptr;
}
