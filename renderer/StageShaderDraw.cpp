/*
 * Draws the queued items of one pass of a stage shader. Draw sets the shader's stage states,
 * resets the cache to base states and the plain FVF, and forgets cached texture matrices. It then
 * feeds each item to a Batch made for this call. Per item, the Batch sets user or blur shaders,
 * per-stage textures, world and texture transforms, material, texture factor and the fixed or
 * programmable vertex path. It draws either from the item's own geometry buffer or by copying
 * vertices and 16-bit indices into the renderer's shared dynamic buffer at advancing cursors.
 * Failed device calls are logged; only a failed fill or a failed index bind on the geometry-buffer
 * path ends the batch early.
 */
#include "renderer/Renderer.h"
#include "renderer/StageShader.h"
#include "renderer/TextureManager.h"
#include "renderer/UserShader.h"

using namespace plat;

namespace {

constexpr const char* kSource = "zephine renderer\\ZPH_Shader";
// Used when an item gives no FVF, and as the layout Draw starts from.
constexpr uint32_t kPlainFvf = 0x252;
constexpr uint32_t kPlainStride = 44;

constexpr const char* kSetIndicesFailed = "Error::Failed to SetIndices at file %s line %u ERROR(%8X)\n";
constexpr const char* kFillVertexFailed = "Error::Failed to Fill Vertex Buffer at file %s line %u ERROR(%8X)\n";
constexpr const char* kFillIndexFailed = "Error::Failed to Fill Index Buffer at file %s line %u ERROR(%8X)\n";
constexpr const char* kSetStreamSourceFailed = "Error::Failed to SetStreamSource at file %s line %u ERROR(%8X)\n";
constexpr const char* kStreamSourceFailed = "Error::Failed to set stream source at file %s line %u ERROR(%8X)\n";
constexpr const char* kDrawIndexedFailed = "Error::Failed to DrawIndexedPrim at file %s line %u ERROR(%8X)\n";
constexpr const char* kDrawFailed = "Error::Failed to DrawPrim at file %s line %u ERROR(%8X)\n";

// One call of the batch draw: its dynamic-buffer cursors and what it sent last.
class Batch {
public:
    Batch(CZPH_Renderer& renderer, const std::vector<StageRecord>& stages)
        : m_renderer(renderer), m_cache(renderer.StateCache()), m_device(renderer.Device()), m_stages(stages),
          m_dynamic(renderer.DynamicBuffer()) {
        // The batch starts from the cache's current factor, so the first item sends its factor
        // only if it differs.
        m_lastTextureFactor = m_cache.GetRenderState(D3DRS_TEXTUREFACTOR);
    }

    // False when a fill failed and the batch stops.
    bool DrawItem(ScreenItem& item);

private:
    enum class Mode { Indexed, NonIndexed };

    bool SetItemStates(ScreenItem& item);
    void BindTextures(ScreenItem& item);
    void SetTransforms(const ScreenItem& item);
    bool SetVertexPath(const ScreenItem& item);
    bool DrawGeometryBuffer(const ScreenItem& item);
    bool DrawDynamicIndexed(const ScreenItem& item);
    bool DrawDynamic(const ScreenItem& item);
    // The vertex and byte cursors mark the same place in vertices and in bytes; the index cursor
    // counts indices.
    void Restart() { m_vertexCursor = m_byteCursor = m_indexCursor = 0; }
    void Counted(const DrawDesc& desc);
    HRESULT Check(HRESULT hr, const char* format, uint32_t line);

    CZPH_Renderer& m_renderer;
    CZPH_RenderStateCache& m_cache;
    IDirect3DDevice9* m_device;
    const std::vector<StageRecord>& m_stages;
    GeometryBuffer* m_dynamic;
    // Starts as the FVF Draw set, so an item in that layout keeps the cursors.
    uint32_t m_fvf = kPlainFvf;
    uint32_t m_vertexCursor = 0;
    uint32_t m_byteCursor = 0;
    uint32_t m_indexCursor = 0;
    Mode m_mode = Mode::Indexed;
    // Stream 0 must be bound to the dynamic buffer before the next dynamic draw. This holds at the
    // start, after a layout or mode change, and after a geometry-buffer item took stream 0.
    bool m_streamNeeded = true;
    uint32_t m_lastTextureFactor = 0;
    // Set by SetVertexPath and read by the next item's SetTransforms.
    bool m_previousUsedVertexShader = false;
    HRESULT m_lastResult = 0;   // what the capacity lines report: they have no failing call of their own
};

HRESULT Batch::Check(HRESULT hr, const char* format, uint32_t line) {
    // The result is kept even on success, so a later capacity message may report a success code.
    m_lastResult = hr;
    if (FAILED(hr)) CZPH_LogWriter::Printf(&g_RendererLog, format, kSource, line, static_cast<uint32_t>(hr));
    return hr;
}

void Batch::Counted(const DrawDesc& desc) {
    m_renderer.Statistics().primitivesDrawn += desc.primitiveCount;
    m_renderer.Statistics().verticesDrawn += desc.vertexCount;
}

bool Batch::DrawItem(ScreenItem& item) {
    DrawDesc& desc = item.desc;
    // Selectors naming no shader, and a blur without its record, would read past the holders or through null.
    if (item.vertexShader > 2) return true;
    if (item.pixelEffect == 1 && (!item.effectParameters || !m_renderer.PixelEffectObject(1))) return true;
    if (desc.fvf == 0) {
        desc.fvf = kPlainFvf;
        desc.stride = kPlainStride;
    }
    // A new layout may bring a new stride, so vertex positions restart and the stream is rebound;
    // the index cursor is kept.
    if (desc.fvf != m_fvf) {
        m_fvf = desc.fvf;
        m_vertexCursor = m_byteCursor = 0;
        m_streamNeeded = true;
    }
    // An item whose shaders refused is skipped, not counted as a failure.
    if (!SetItemStates(item)) return true;
    if (desc.geometryBuffer) return DrawGeometryBuffer(item);
    // Forgetting the bound geometry buffer makes the next geometry-buffer item bind stream 0 again
    // after the dynamic buffer took it.
    m_renderer.Bindings().boundBuffer = nullptr;
    return desc.indices ? DrawDynamicIndexed(item) : DrawDynamic(item);
}

bool Batch::SetItemStates(ScreenItem& item) {
    DrawDesc& desc = item.desc;
    if (item.pixelEffect == 0) {
        // With both set, the descriptor's shader goes first and the item's second; with only the
        // item's, it goes first.
        const CZPH_UserShader* first = desc.userShader ? desc.userShader : item.userShader;
        const CZPH_UserShader* second = desc.userShader ? item.userShader : nullptr;
        m_cache.ApplyUserShaders(first, second);
        MaterialTextures& textures = desc.textures;
        // Shaded items with one texture or none still have texels to combine with: white ones.
        if ((first || second) && textures.count <= 2) {
            if (!textures.textures[0]) textures.textures[0] = m_renderer.WhiteTexture();
            if (m_cache.GetTextureStageState(1, D3DTSS_COLOROP) != D3DTOP_DISABLE && !textures.textures[1]) {
                textures.textures[1] = m_renderer.WhiteTexture();
                textures.count = 2;
            }
        }
    } else if (item.pixelEffect == 1 && !m_renderer.PixelEffectObject(1)->Apply(*item.effectParameters)) {
        return false;
    }
    BindTextures(item);
    SetTransforms(item);
    // The default is written back into the descriptor.
    if (!desc.material) desc.material = &DefaultMaterial;
    m_cache.SetMaterial(desc.material);
    // Compared with the last value this batch sent, not with the device.
    if (item.textureFactor != m_lastTextureFactor) {
        m_cache.SetRenderState(D3DRS_TEXTUREFACTOR, item.textureFactor);
        m_lastTextureFactor = item.textureFactor;
    }
    return SetVertexPath(item);
}

void Batch::BindTextures(ScreenItem& item) {
    const MaterialTextures& textures = item.desc.textures;
    if (textures.count != 0) {
        for (size_t i = 0; i < m_stages.size(); ++i) {
            const int32_t slot = m_stages[i].textureIndex;
            // A stage reads the slot its record names, so textureIndex 3 with two textures leaves
            // that stage unbound.
            const CZPH_Texture* texture = slot < textures.count ? textures.textures[slot] : nullptr;
            m_cache.SetTexture(static_cast<uint32_t>(i), texture ? texture->texture : nullptr);
        }
        // Only the one stage at index count is cleared; with count 2 that is stage 2.
        if (textures.count < MaterialTextures::kSlots) m_cache.SetTexture(textures.count, nullptr);
    } else {
        // Without textures, only stages 0 and 1 are cleared.
        m_cache.SetTexture(0, nullptr);
        m_cache.SetTexture(1, nullptr);
    }
    m_renderer.PassTable().SetCurrentTextures(&textures);
}

void Batch::SetTransforms(const ScreenItem& item) {
    BatchBindings& bindings = m_renderer.Bindings();
    // A null world is recorded but not sent, so the device keeps the previous world matrix.
    if (item.world != bindings.world) {
        bindings.world = item.world;
        if (item.world) {
            const D3DMATRIX world = ToD3D(*item.world);
            m_device->SetTransform(D3DTS_WORLD, &world);
        }
    }
    // A vertex shader read the texture matrices from its own copies: the fixed path needs them sent again.
    for (uint32_t stage = 0; stage < 4; ++stage) {
        const Matrix4* matrix = item.textureMatrices[stage];
        // After a vertex-shader item, every matrix is taken again even when its pointer matches.
        if (matrix == bindings.textureMatrices[stage] && !m_previousUsedVertexShader) continue;
        bindings.textureMatrices[stage] = matrix;
        if (!matrix) continue;
        const D3DMATRIX d = ToD3D(*matrix);
        // This runs before SetVertexPath, so the copies a vertex shader's Apply reads already hold
        // this item's matrices.
        if (item.vertexShader == 0)
            m_device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &d);
        else
            m_renderer.VertexShaderTextureTransform(stage) = Transposed(d);
    }
}

bool Batch::SetVertexPath(const ScreenItem& item) {
    if (item.vertexShader == 0) {
        m_cache.SetVertexShaderOrFVF(item.desc.fvf, false);
        m_previousUsedVertexShader = false;
        return true;
    }
    m_previousUsedVertexShader = true;
    // Used when the item has no record or no world.
    static const ParameterRecord kZeros{};
    static const Matrix4 kIdentity(true);
    CZPH_VertexShader* shader = m_renderer.VertexShaderObject(item.vertexShader);
    const ParameterRecord& record = item.vertexShaderParameters ? *item.vertexShaderParameters : kZeros;
    if (!shader || !shader->Apply(item.world ? *item.world : kIdentity, item.desc.centre, record)) return false;
    // Binding the shader leaves the vertex layout as the last fixed-function item set it: the shader would
    // read the item's vertices in another layout and stride.
    m_device->SetFVF(item.desc.fvf);
    m_renderer.SetViewConstants();
    return true;
}

bool Batch::DrawGeometryBuffer(const ScreenItem& item) {
    const DrawDesc& desc = item.desc;
    GeometryBuffer* buffer = desc.geometryBuffer;
    // The cache gets the buffer's layout, which may differ from the item's own.
    if (buffer->fvf != m_fvf) {
        m_cache.SetVertexShaderOrFVF(buffer->fvf, false);
        m_fvf = buffer->fvf;
    }
    // Stream 0 now holds this buffer, so the next dynamic draw must rebind.
    m_streamNeeded = true;
    BatchBindings& bindings = m_renderer.Bindings();
    // Compared by vertex buffer, so buffers sharing one are not rebound.
    if (!bindings.boundBuffer || bindings.boundBuffer->vertexBuffer != buffer->vertexBuffer) {
        const bool replacing = bindings.boundBuffer != nullptr;
        bindings.boundBuffer = buffer;
        Check(m_device->SetStreamSource(0, buffer->vertexBuffer, 0, desc.stride), kStreamSourceFailed,
              replacing ? 439 : 448);
    }
    if (!buffer->indexBuffer) {
        // With no indices and no index buffer, the item is drawn straight from baseVertexIndex.
        if (desc.indexCount == 0) {
            m_device->DrawPrimitive(desc.primitiveType, static_cast<UINT>(desc.baseVertexIndex), desc.primitiveCount);
            Counted(desc);
            return true;
        }
        IDirect3DIndexBuffer9* dynamicIndices = m_dynamic ? m_dynamic->indexBuffer : nullptr;
        // indexCount 16-bit indices, 2 bytes each, are copied to the start of the dynamic index
        // buffer.
        if (FAILED(Check(FillIB(dynamicIndices, desc.indices, 0, desc.indexCount * 2, true), kFillIndexFailed, 466)))
            return false;
        // That copy overwrote the front of the shared buffer, so all cursors restart from 0.
        Restart();
        if (FAILED(Check(m_device->SetIndices(dynamicIndices), kSetIndicesFailed, 471))) return false;
        Check(m_device->DrawIndexedPrimitive(desc.primitiveType, desc.baseVertexIndex, 0, desc.vertexCount,
                                             desc.startIndex, desc.primitiveCount),
              kDrawIndexedFailed, 482);
        Counted(desc);
        return true;
    }
    // Results here are only logged; the item is counted either way.
    Check(m_device->SetIndices(buffer->indexBuffer), kSetIndicesFailed, 490);
    Check(m_device->DrawIndexedPrimitive(desc.primitiveType, desc.baseVertexIndex, 0, desc.vertexCount,
                                         desc.startIndex, desc.primitiveCount),
          kDrawIndexedFailed, 498);
    Counted(desc);
    return true;
}

bool Batch::DrawDynamicIndexed(const ScreenItem& item) {
    const DrawDesc& desc = item.desc;
    // Skips the item and logs the last checked result. The mode switch makes the next indexed item
    // restart the cursors and rebind.
    const auto tooLarge = [this](const char* format, uint32_t line) {
        CZPH_LogWriter::Printf(&g_RendererLog, format, kSource, line, static_cast<uint32_t>(m_lastResult));
        m_mode = Mode::NonIndexed;   // the next indexed item starts the buffers again
        return true;
    };
    // Without the streaming buffer (its creation failed) there is nowhere to put the item.
    if (!m_dynamic) return tooLarge(kFillVertexFailed, 307);
    // Bound even for items with no indices, which then draw nothing.
    Check(m_device->SetIndices(m_dynamic->indexBuffer), kSetIndicesFailed, 288);
    if (desc.indexCount == 0) return true;
    if (m_mode != Mode::Indexed) {
        Restart();
        m_mode = Mode::Indexed;
        m_streamNeeded = true;
    }
    // 64-bit so that stride times count cannot wrap.
    const uint64_t bytes = uint64_t{desc.stride} * desc.vertexCount;
    // An item larger than the whole buffer is skipped wherever the cursor stands: starting again would not
    // make room, and the failed fill would stop the batch.
    if (m_byteCursor + bytes > m_dynamic->vertexBytes) {
        // Take 65536 bytes of room, the cursor at 60000 and an item of 44 × 200 = 8800 bytes. The
        // total of 68800 exceeds the room, so the cursors wrap to 0 and the item goes at the
        // start. An item of 70000 bytes is skipped.
        if (m_byteCursor == 0 || bytes > m_dynamic->vertexBytes) return tooLarge(kFillVertexFailed, 307);
        m_byteCursor = m_vertexCursor = 0;
    }
    // Advanced before the fill, which writes at the cursor minus bytes.
    m_byteCursor += static_cast<uint32_t>(bytes);
    // Indices wrap on their own by the same rule, counted in indices.
    if (uint64_t{m_indexCursor} + desc.indexCount > m_dynamic->indexCount) {
        if (m_indexCursor == 0 || desc.indexCount > m_dynamic->indexCount) return tooLarge(kFillIndexFailed, 318);
        m_indexCursor = 0;
    }
    if (FAILED(Check(FillVB(m_dynamic->vertexBuffer, desc.vertices, m_byteCursor - static_cast<uint32_t>(bytes),
                            static_cast<uint32_t>(bytes), true),
                     kFillVertexFailed, 334)))
        return false;
    m_indexCursor += desc.indexCount;
    if (FAILED(Check(FillIB(m_dynamic->indexBuffer, desc.indices, (m_indexCursor - desc.indexCount) * 2,
                            desc.indexCount * 2, true),
                     kFillIndexFailed, 343)))
        return false;
    if (m_streamNeeded) {
        Check(m_device->SetStreamSource(0, m_dynamic->vertexBuffer, 0, desc.stride), kSetStreamSourceFailed, 351);
        m_streamNeeded = false;
    }
    // The base vertex is the item's first vertex, so its indices stay relative to its own
    // vertices; the start index is where they were written.
    Check(m_device->DrawIndexedPrimitive(desc.primitiveType, static_cast<int32_t>(m_vertexCursor), 0, desc.vertexCount,
                                         m_indexCursor - desc.indexCount, desc.primitiveCount),
          kDrawIndexedFailed, 361);
    Counted(desc);
    m_vertexCursor += desc.vertexCount;
    return true;
}

bool Batch::DrawDynamic(const ScreenItem& item) {
    const DrawDesc& desc = item.desc;
    // Unlike the indexed path, the mode is left unchanged.
    const auto tooLarge = [this]() {
        CZPH_LogWriter::Printf(&g_RendererLog, kFillVertexFailed, kSource, 381u, static_cast<uint32_t>(m_lastResult));
        return true;
    };
    if (!m_dynamic) return tooLarge();
    if (desc.vertexCount == 0) return true;
    if (m_mode != Mode::NonIndexed) {
        Restart();
        m_mode = Mode::NonIndexed;
        m_streamNeeded = true;
    }
    const uint64_t stride = desc.stride;
    // Take 65536 bytes, stride 32, the cursor at 2000 and 100 vertices. 2100 × 32 = 67200 exceeds
    // the room and wraps, and an item over 2048 vertices is skipped.
    if ((uint64_t{m_vertexCursor} + desc.vertexCount) * stride > m_dynamic->vertexBytes) {
        if (m_vertexCursor == 0 || desc.vertexCount * stride > m_dynamic->vertexBytes) return tooLarge();
        m_vertexCursor = 0;
    }
    const uint32_t start = m_vertexCursor;
    if (FAILED(Check(FillVB(m_dynamic->vertexBuffer, desc.vertices, start * desc.stride, desc.vertexCount * desc.stride, true),
                     kFillVertexFailed, 396)))
        return false;
    m_vertexCursor += desc.vertexCount;
    if (m_streamNeeded) {
        Check(m_device->SetStreamSource(0, m_dynamic->vertexBuffer, 0, desc.stride), kStreamSourceFailed, 404);
        m_streamNeeded = false;
    }
    Check(m_device->DrawPrimitive(desc.primitiveType, start, desc.primitiveCount), kDrawFailed, 414);
    Counted(desc);
    return true;
}

} // namespace

int32_t CZPH_StageShader::Draw(uint32_t pass) {
    // Returns 0 without touching any device state.
    if (!m_renderer || pass >= m_passLists.size() || m_passLists[pass].empty()) return 0;
    CZPH_RenderStateCache& cache = m_renderer->StateCache();
    ApplyStageStates();
    cache.TakeBaseStates();
    cache.SetVertexShaderOrFVF(kPlainFvf, false);
    // Forgetting the cached texture matrices makes every item's first matrices be sent.
    for (const Matrix4*& cached : m_renderer->Bindings().textureMatrices) cached = nullptr;
    // Cursors live only in this Batch, so each Draw starts writing at the front of the dynamic
    // buffer.
    Batch batch(*m_renderer, m_stages);
    for (ScreenItem* item : m_passLists[pass])
        if (!batch.DrawItem(*item)) return 0;
    cache.ApplyUserShaders(nullptr, nullptr);
    return 1;
}
