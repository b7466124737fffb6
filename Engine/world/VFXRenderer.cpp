/*
 * Shares particle batches keyed by texture, shader, frame layout and stage, finds them through a
 * hashed bucket array, and each frame turns their particles into quad vertices for the renderer.
 * GetBatch either finds a matching batch and adds a reference or loads a new one. ReleaseBatch
 * deletes it when the last reference goes, removing it from both its bucket and the owning vector.
 * A frame runs ResetParticleCounts, then callers add particles, then FlushParticles sets up one of
 * two drawing paths and lets FlushBatch fill and queue every non-empty batch. All batches share a
 * single static index table.
 */
#include "Engine/world/VFXRenderer.h"

#include "Engine/core/TextUtils.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// True only for a non-null, non-empty string, so null and an empty name count as the same "no
// name" here and in GetBatch's shader match.
bool Named(const char* name) { return name && *name; }

// A null name hashes exactly as an empty one, so a null shader and an empty shader land on the
// same key.
uint32_t Hash(const char* name) { return static_cast<uint32_t>(HashName(Named(name) ? name : "")); }

// Fetches only while nothing is held, so a second LoadShaders takes no extra reference.
void GetShader(CZPH_Renderer* renderer, CZPH_UserShader*& held, const char* name) {
    if (!held && renderer) held = renderer->UserShaders().Get(name);
}

// The pointer is cleared even when there is no renderer to release to.
void PutShader(CZPH_Renderer* renderer, CZPH_UserShader*& held) {
    if (held && renderer) renderer->UserShaders().Release(held);
    held = nullptr;
}

// One table for every batch, filled once; the renderer only reads it.
uint16_t* IndexTable() {
    // Built once, on the first call, by a function-local static. Quad q uses vertices 4q..4q+3 as
    // the triangles (4q,4q+1,4q+2) and (4q,4q+2,4q+3). For q = 2 that gives 8,9,10,8,10,11.
    static auto table = [] {
        std::array<uint16_t, 6 * CZPH_ParticleBatch::kMaxParticles> t{};
        for (size_t q = 0; q < CZPH_ParticleBatch::kMaxParticles; ++q) {
            const auto v = static_cast<uint16_t>(4 * q);
            const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2), v,
                                      static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
            std::copy(quad, quad + 6, &t[6 * q]);
        }
        return t;
    }();
    return table.data();
}

} // namespace

// Returns the same table the batches draw with.
const uint16_t* CZPH_VFXRenderer::QuadIndices() { return IndexTable(); }

CZPH_VFXRenderer::CZPH_VFXRenderer(CZPH_Renderer* renderer) : m_renderer(renderer) {}

// Shaders are given back first. The bucket pointers are cleared before the owning vector destroys
// the batches they point to.
CZPH_VFXRenderer::~CZPH_VFXRenderer() {
    ReleaseShaders();
    for (auto& bucket : m_buckets) bucket.clear();
    m_batches.clear();
}

void CZPH_VFXRenderer::LoadShaders() {
    GetShader(m_renderer, m_tfactor, "TFactor.ush");
    GetShader(m_renderer, m_tfactorZ, "TFactorZ.ush");
}

void CZPH_VFXRenderer::ReleaseShaders() {
    PutShader(m_renderer, m_tfactor);
    PutShader(m_renderer, m_tfactorZ);
}

CZPH_ParticleBatch* CZPH_VFXRenderer::GetBatch(const char* texture, const char* shader, int32_t frameSize,
                                               int32_t frameCount, uint32_t stage) {
    // A null texture yields no batch and takes no reference.
    if (!texture) return nullptr;
    const uint32_t textureHash = Hash(texture), shaderHash = Hash(shader);
    // Several texture and shader pairs can give the same key, which is why the loop below also
    // compares hashes and names. The bucket is the key's low ten bits, because kBuckets is 1024.
    // For example, key 0x12345 goes to bucket 0x345 (837).
    const uint32_t key = 4 * textureHash + shaderHash;
    auto& bucket = m_buckets[key & (kBuckets - 1)];
    for (CZPH_ParticleBatch* b : bucket) {
        // Integer fields are checked first as cheap filters before the case-insensitive name
        // compares. An unnamed shader matches only a batch stored with an empty shader name.
        if (b->m_key == key && b->m_stage == stage && b->m_frameCount == frameCount && b->m_frameSize == frameSize &&
            b->m_textureHash == textureHash && b->m_shaderHash == shaderHash &&
            CompareNoCase(b->m_sheet.Name().c_str(), texture) == 0 &&
            (Named(shader) ? CompareNoCase(b->m_shaderName.c_str(), shader) == 0 : b->m_shaderName.empty())) {
            ++b->m_refs;
            return b;
        }
    }
    auto batch = std::make_unique<CZPH_ParticleBatch>();
    // On a failed load the unique_ptr frees the batch before it is listed anywhere, so nothing has
    // to be undone.
    if (batch->m_sheet.Load(m_renderer, texture, shader, frameSize, frameCount) != plat::S_OK) return nullptr;
    batch->m_stage = stage;
    batch->m_frameSize = frameSize;
    batch->m_frameCount = frameCount;
    // Null is stored as empty so the empty() test in the lookup matches it.
    batch->m_shaderName = Named(shader) ? shader : "";
    batch->m_textureHash = textureHash;
    batch->m_shaderHash = shaderHash;
    batch->m_key = key;
    DrawDesc& d = batch->m_desc;
    d.primitiveType = plat::D3DPT_TRIANGLELIST;
    // The desc points into the batch's own arrays. Those pointers stay valid because the batch
    // lives on the heap and is not moved when m_batches grows.
    d.vertices = batch->m_vertices.data();
    d.indices = IndexTable();
    d.fvf = CZPH_BillboardBatch::kFormat;
    d.stride = sizeof(CZPH_BillboardVertex);
    d.stageShader = static_cast<uint16_t>(stage);
    d.textures.textures[0] = batch->m_sheet.Texture();
    d.textures.count = 1;
    d.userShader = batch->m_sheet.Shader();
    // The raw pointer is taken before ownership moves into the vector.
    CZPH_ParticleBatch* made = batch.get();
    m_batches.push_back(std::move(batch));
    bucket.push_back(made);
    return made;
}

void CZPH_VFXRenderer::ReleaseBatch(CZPH_ParticleBatch* batch) {
    // A null batch is ignored. The batch is deleted only when its count falls to zero or below.
    if (!batch || --batch->m_refs > 0) return;
    // The bucket entry goes first, because erasing from m_batches destroys the batch, and its
    // m_key is needed here.
    std::erase(m_buckets[batch->m_key & (kBuckets - 1)], batch);
    std::erase_if(m_batches, [batch](const std::unique_ptr<CZPH_ParticleBatch>& b) { return b.get() == batch; });
}

void CZPH_VFXRenderer::ResetParticleCounts() {
    // Only the counts are zeroed. Old vertex data stays in place and is overwritten by the next
    // flush.
    for (auto& batch : m_batches) batch->m_count = 0;
}

void CZPH_VFXRenderer::FlushBatch(CZPH_ParticleBatch& batch, const Matrix4& view, bool processor) {
    const int32_t frames = batch.m_sheet.FrameCount();
    // Held in locals: the vertex stores below could otherwise be the sheet's or the batch's own fields.
    const float* table = batch.m_sheet.Frame(0);
    const CZPH_ParticleBatch::Particle* particles = batch.m_particles.data();
    CZPH_BillboardVertex* vertices = batch.m_vertices.data();
    // Particle i fills vertices 4i..4i+3, matching quad i of the shared index table.
    for (int32_t i = batch.m_count - 1; i >= 0; --i) {
        const CZPH_ParticleBatch::Particle& p = particles[i];
        // A frame the sheet does not have, below 0 too, shows frame 0.
        const float* uv = table + 8 * static_cast<size_t>(p.frame >= 0 && p.frame < frames ? p.frame : 0);
        CZPH_BillboardVertex* q = vertices + 4 * static_cast<size_t>(i);
        // On the shader path all four corners get the same centre and size and differ only in u,v.
        // The billboard vertex shader spreads them apart.
        if (!processor) {
            // Position and colour lie side by side in the vertex, and so do u and v: three stores a vertex.
            struct Head {
                float x, y, z;
                uint32_t colour;
            };
            static_assert(offsetof(CZPH_BillboardVertex, colour) == 3 * sizeof(float) &&
                          offsetof(CZPH_BillboardVertex, v) == offsetof(CZPH_BillboardVertex, u) + sizeof(float));
            const Head head{p.centre.x, p.centre.y, p.centre.z, p.colour};
            const float size = p.size;
            for (size_t k = 0; k < 4; ++k) {
                // Copies 16 bytes at once, x, y, z and colour. This relies on the layout checked
                // by the static_assert.
                std::memcpy(&q[k].x, &head, sizeof head);
                std::memcpy(&q[k].u, uv + 2 * k, 2 * sizeof(float));
                q[k].size = size;
            }
            continue;
        }
        // On the processor path the centre is moved into view space and the corners are offset by
        // plus or minus size along view x and y, so each square faces the camera. The inverse view
        // pushed in FlushParticles takes them back to world space.
        Vector3 c;
        Vector3TransformPoint(c, view, p.centre);
        const float s = p.size;
        // The corner order (-,-), (-,+), (+,+), (+,-) pairs with the frame's four u,v pairs and
        // with the index table's two triangles.
        const float corners[4][2] = {{c.x - s, c.y - s}, {c.x - s, c.y + s}, {c.x + s, c.y + s}, {c.x + s, c.y - s}};
        for (size_t k = 0; k < 4; ++k) {
            q[k].x = corners[k][0];
            q[k].y = corners[k][1];
            q[k].z = c.z;
            q[k].colour = p.colour;
            q[k].u = uv[2 * k];
            q[k].v = uv[2 * k + 1];
        }
    }
    // n particles give 4n vertices, 6n indices and 2n triangles. For example, 10 particles give
    // 40, 60 and 20.
    const auto n = static_cast<uint32_t>(batch.m_count);
    DrawDesc& d = batch.m_desc;
    d.vertexCount = 4 * n;
    d.indexCount = 6 * n;
    d.primitiveCount = 2 * n;
    // The centre is particle 0's first vertex. It is in view space on the processor path and holds
    // the untransformed centre on the shader path. It is filled this frame, since only batches
    // with particles are flushed.
    d.centre = {batch.m_vertices[0].x, batch.m_vertices[0].y, batch.m_vertices[0].z};
    m_renderer->QueueScreenItem(&d);
}

void CZPH_VFXRenderer::FlushParticles() {
    // Without a renderer nothing is flushed and no matrix is pushed.
    if (!m_renderer) return;
    const Matrix4 view = m_renderer->ViewMatrix();
    const bool processor = (m_renderer->RenderFlags() & kRenderNoVertexShader) != 0;
    if (processor) {
        Matrix4 inverse;
        view.Inverse(inverse);
        // One matrix is pushed for all batches. On this path vertices are in view space, so the
        // inverse view returns them to world space.
        m_renderer->PushMatrix(inverse);
    } else {
        m_renderer->PushMatrix(Matrix4(true));
        m_renderer->Context().vertexShader = 2;
        m_renderer->VertexShaderParameters().Push(ParameterRecord{});
    }
    // Batches are flushed in creation order. Empty batches queue nothing.
    for (auto& batch : m_batches)
        if (batch->m_count > 0) FlushBatch(*batch, view, processor);
    // The shader path's vertex shader setting is put back to 0, and identity matrices are pushed
    // on texture stages 0 and 1.
    if (!processor) {
        m_renderer->Context().vertexShader = 0;
        m_renderer->TextureStack(0).Push(Matrix4(true));
        m_renderer->TextureStack(1).Push(Matrix4(true));
    }
}
