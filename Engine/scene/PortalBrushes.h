#pragma once
#include "Engine/scene/BrushFaces.h"
#include "Engine/scene/PortalBrush.h"
#include "Engine/scene/PortalCells.h"
#include "platform/core/Result.h"
#include "renderer/GeometryBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CZPH_AnimatedTexture;
class CZPH_LightmapFile;
class CZPH_Renderer;
class CZPH_UserShader;
struct CZPH_Texture;

// The brushes of a portal scene: every brush's vertices and indices in one pool each, in file order, the
// brushes pointing into them, and the device buffers over runs of brushes of at most 6000 vertices.
class CZPH_PortalBrushes {
public:
    static constexpr size_t kNameSize = 64;
    static constexpr size_t kTextureName = 256;
    static constexpr uint32_t kTextureSlots = 8;
    static constexpr uint32_t kBatchVertices = 6000;
    static constexpr uint16_t kFadeStageShader = 14;
    static constexpr uint32_t kProgressEvery = 30;

    // What the brush chunk binds besides its own textures and shaders.
    struct Looks {
        const CZPH_LightmapFile* lightmaps;
        CZPH_Texture* fadeTexture;
        CZPH_UserShader* fadeShader;
    };

    CZPH_PortalBrushes() = default;
    CZPH_PortalBrushes(const CZPH_PortalBrushes&) = delete;
    CZPH_PortalBrushes& operator=(const CZPH_PortalBrushes&) = delete;

    // The brush chunk. E_FAIL for a second chunk, no brushes, counts past the body, an index count that is
    // no multiple of 3 or a vertex index beyond the brush's vertices, each with its line on the console.
    plat::HRESULT Read(const CZPH_PortalLoad& load, CZPH_Renderer* renderer, const Looks& looks,
                       const uint8_t* body, size_t size, uint32_t version);
    // Device buffers over runs of brushes; E_FAIL (and no buffers) for a brush over 6000 vertices or a
    // buffer the device refuses. Dynamic buffers when the engine asks for the buffer workaround.
    plat::HRESULT BuildBatches(CZPH_Renderer* renderer, bool dynamic, const Looks& looks);
    void ReleaseBatches(CZPH_Renderer* renderer);
    // Gives back every brush's textures and shader (not the lightmaps, which are the lightmap set's), the
    // pools and the brushes.
    void Release(CZPH_Renderer* renderer);

    uint32_t Count() const { return static_cast<uint32_t>(m_brushes.size()); }
    PortalBrush* Brushes() { return m_brushes.data(); }
    const PortalBrush* Brushes() const { return m_brushes.data(); }
    PortalBrush& operator[](uint32_t i) { return m_brushes[i]; }
    // What collision reads of each brush.
    const std::vector<CZPH_BrushFaces>& Faces() const { return m_faces; }
    uint32_t BatchCount() const { return static_cast<uint32_t>(m_batches.size()); }
    const GeometryBuffer& Batch(uint32_t i) const { return *m_batches[i]; }
    size_t VertexTotal() const { return m_vertices.size(); }
    size_t IndexTotal() const { return m_indices.size(); }

private:
    void ApplyFade(PortalBrush& brush, const Looks& looks) const;

    std::vector<PortalBrush> m_brushes;
    // Slot 1 of a brush whose lightmap took it: its own texture, given back at release.
    struct OwnSlot {
        bool lightmapBound = false;
        CZPH_Texture* texture = nullptr;
        CZPH_AnimatedTexture* animated = nullptr;
    };
    std::vector<OwnSlot> m_ownSlot;
    std::vector<CZPH_BrushFaces> m_faces;
    std::vector<PlainVertex> m_vertices;                   // of all brushes, in file order
    std::vector<uint16_t> m_indices;
    std::vector<std::unique_ptr<GeometryBuffer>> m_batches;
};
