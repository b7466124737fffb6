/*
 * Reads a portal scene's brush chunk into one vertex pool and one index pool, in file order, and
 * points each brush's draw description, fade description and collision faces into them. Read walks
 * the chunk twice: a first pass over a copy of the reader checks every record and sums the pool
 * sizes. The pools are then sized once, so the pointers the brushes keep never move. BuildBatches
 * must follow Read, since it takes each run's data from the run's first brush. Release gives back
 * what the brushes took.
 */
#include "Engine/scene/PortalBrushes.h"

#include "Engine/scene/LightmapFile.h"
#include "Engine/scene/SceneLoadServices.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "renderer/AnimatedTexture.h"
#include "renderer/Renderer.h"
#include "renderer/UserShader.h"

#include <algorithm>
#include <string>

using namespace plat;

namespace {

constexpr size_t kObjectTail = 24;
constexpr size_t kBrushHead = 68;                         // name, vertex count
// Stage shader 4, eight texture names 8 x 256, user shader 256, lightmap 4, half and centre 2 x
// 12, flags 4 and surface 4: 2344 bytes.
constexpr size_t kBrushTail = 2344;                       // stage shader to surface value
// A brush with no vertices and no indices, 68 + 4 + 2344 = 2416 bytes, is the least any record
// takes.
constexpr size_t kSmallestBrush = kBrushHead + 4 + kBrushTail;
constexpr uint32_t kSurfaceVersion = 9;
// Half extents (2, 5, 3) give a radius of 5 x 1.7 = 8.5.
constexpr float kRadiusScale = 1.7f;

Vector3 ReadVector(ByteReader& r) {
    const float x = r.F32(), y = r.F32(), z = r.F32();
    return Vector3(x, y, z);
}

// The first pass skips each vertex as PlainVertex::kStride bytes, so this read must take exactly
// that many.
PlainVertex ReadVertex(ByteReader& r) {
    PlainVertex v;
    for (float& f : v.position) f = r.F32();
    for (float& f : v.normal) f = r.F32();
    v.diffuse = r.U32();
    for (float& f : v.uv0) f = r.F32();
    for (float& f : v.uv1) f = r.F32();
    return v;
}

// The texture-downsample level while the brushes' textures load, and back to 0 after.
struct DownsampleWhileLoading {
    CZPH_SceneEngineServices* engine;
    bool set;
    // The level is set only when downsampling is configured and not disabled. The destructor runs
    // on every return from Read, early failures included.
    explicit DownsampleWhileLoading(CZPH_SceneEngineServices* e)
        : engine(e), set(e->Downsample() != 0 && e->DisableDownsample() == 0) {
        if (set) engine->SetDownsampleLevel(engine->Downsample());
    }
    ~DownsampleWhileLoading() {
        if (set) engine->SetDownsampleLevel(0);
    }
};

} // namespace

// Copies the whole description, then gives it two textures, with the fade texture in slot 1, the
// fade shader and stage shader 14. It must run again whenever the description changes.
void CZPH_PortalBrushes::ApplyFade(PortalBrush& brush, const Looks& looks) const {
    brush.fadeDesc = brush.desc;
    brush.fadeDesc.textures.count = 2;
    brush.fadeDesc.textures.animatedFlag = 0;
    brush.fadeDesc.textures.textures[1] = looks.fadeTexture;
    brush.fadeDesc.userShader = looks.fadeShader;
    brush.fadeDesc.stageShader = kFadeStageShader;
}

HRESULT CZPH_PortalBrushes::Read(const CZPH_PortalLoad& load, CZPH_Renderer* renderer, const Looks& looks,
                                 const uint8_t* body, size_t size, uint32_t version) {
    CZPH_SceneEngineServices* engine = load.engine;
    auto progress = [&](float percent) { load.Progress("Loading Brushes", percent); };
    progress(0.0f);
    engine->Print("Reading Brush Chunk...\n");
    const uint32_t start = plat::GetTickCount();
    // m_brushes is filled only by this method, so a non-empty vector means a chunk was already
    // read.
    if (!m_brushes.empty()) {
        engine->Print("\tERROR::Brush Chunk already Loaded!\n");
        return E_FAIL;
    }
    ByteReader r(body, size);
    const int32_t total = r.I32();
    const int32_t objects = r.I32();
    if (total <= 0) {
        engine->Print("\tERROR::Brush Chunk Empty!\n");
        return E_FAIL;
    }
    // Each brush takes at least kSmallestBrush bytes, so an impossible count fails before anything
    // is sized from it. For example, 10000 bytes left allow at most 4 brushes.
    if (!r.Ok() || objects < 0 || static_cast<size_t>(total) > r.Remaining() / kSmallestBrush) {
        load.Printf("\tERROR::Brush count %d runs past the chunk!\n", total);
        return E_FAIL;
    }
    load.Printf("\tThere are %d brush(es)\n", total);
    const DownsampleWhileLoading downsample(engine);
    const auto count = static_cast<uint32_t>(total);
    // The first pass fills 0 to 50 percent and the second fills 50 to 100. With 300 brushes, brush
    // 150 of the second pass shows 50 + 150 x 100 / 300 x 0.5 = 75.
    auto report = [&](uint32_t b, float base) {
        if (b % kProgressEvery == 0) progress(base + static_cast<float>(b) * 100.0f / static_cast<float>(count) * 0.5f);
    };

    // First pass: the pools' sizes, and every record inside the body.
    size_t vertices = 0, indices = 0;
    uint32_t b = 0;
    // This is a copy, so r still starts at the first object for the second pass.
    ByteReader walk = r;
    for (int32_t o = 0; o < objects; ++o) {
        const std::string name = walk.FixedString(kNameSize);
        walk.Skip(4);
        const int32_t inObject = walk.I32();
        // count - b is the number of brushes still unclaimed, so the objects together never name
        // more than the total and b stays a valid index.
        if (!walk.Ok() || inObject < 0 || static_cast<uint32_t>(inObject) > count - b) {
            load.Printf("\tERROR::Brush object (%s) holds more brushes than the chunk!\n", name.c_str());
            return E_FAIL;
        }
        for (int32_t i = 0; i < inObject; ++i, ++b) {
            report(b, 0.0f);
            walk.Skip(kNameSize);
            const int32_t v = walk.I32();
            // Counts are checked by division against the bytes left, so a huge count cannot
            // overflow a multiplication before the skip.
            const bool vertexFit = walk.Ok() && v >= 0 && static_cast<size_t>(v) <= walk.Remaining() / PlainVertex::kStride;
            if (vertexFit) walk.Skip(static_cast<size_t>(v) * PlainVertex::kStride);
            const int32_t n = walk.I32();
            const bool indexFit = vertexFit && walk.Ok() && n >= 0 && static_cast<size_t>(n) <= walk.Remaining() / 2;
            if (!indexFit || !walk.Skip(static_cast<size_t>(n) * 2 + kBrushTail)) {
                load.Printf("\tERROR::Brush %d of object (%s) runs past the chunk!\n", i, name.c_str());
                return E_FAIL;
            }
            if (n % 3 != 0) {
                load.Printf("\tERROR::Brush %d of object (%s) has %d indices, not whole triangles!\n", i, name.c_str(), n);
                return E_FAIL;
            }
            vertices += static_cast<size_t>(v);
            indices += static_cast<size_t>(n);
        }
        if (!walk.Skip(kObjectTail)) {
            load.Printf("\tERROR::Brush object (%s) runs past the chunk!\n", name.c_str());
            return E_FAIL;
        }
    }

    // The pools are sized once from the first pass, because descriptions and faces keep raw
    // pointers into them that a later resize would invalidate.
    m_brushes.resize(count);
    m_ownSlot.assign(count, OwnSlot{});
    m_faces.assign(count, CZPH_BrushFaces{});
    m_vertices.resize(vertices);
    m_indices.resize(indices);
    size_t vertexAt = 0, indexAt = 0;
    b = 0;
    for (int32_t o = 0; o < objects; ++o) {
        const std::string object = r.FixedString(kNameSize);
        r.Skip(4);
        const int32_t inObject = r.I32();
        // There are no bounds checks here, because the first pass has already proved every count
        // against the body.
        for (int32_t i = 0; i < inObject; ++i, ++b) {
            report(b, 50.0f);
            PortalBrush& brush = m_brushes[b];
            r.Skip(kNameSize);
            const auto v = static_cast<uint32_t>(r.I32());
            PlainVertex* firstVertex = m_vertices.data() + vertexAt;
            for (uint32_t k = 0; k < v; ++k) firstVertex[k] = ReadVertex(r);
            const auto n = static_cast<uint32_t>(r.I32());
            uint16_t* firstIndex = m_indices.data() + indexAt;
            for (uint32_t k = 0; k < n; ++k) {
                firstIndex[k] = r.U16();
                // Indices are local to their brush, since BuildBatches adds the brush's base
                // vertex. They must therefore name one of its own v vertices.
                if (firstIndex[k] >= v) {
                    load.Printf("\tERROR::Brush %d of object (%s) names vertex %u of %u!\n", i, object.c_str(),
                           static_cast<unsigned>(firstIndex[k]), static_cast<unsigned>(v));
                    Release(renderer);
                    return E_FAIL;
                }
            }
            vertexAt += v;
            indexAt += n;
            brush.vertexCount = v;
            brush.indexCount = n;
            DrawDesc& d = brush.desc;
            d.primitiveType = D3DPT_TRIANGLELIST;
            d.fvf = PlainVertex::kFVF;
            d.stride = PlainVertex::kStride;
            d.vertices = firstVertex;
            d.indices = firstIndex;
            d.vertexCount = v;
            d.indexCount = n;
            d.primitiveCount = n / 3;
            d.stageShader = static_cast<uint16_t>(r.U32());
            uint16_t named = 0;
            for (uint32_t slot = 0; slot < kTextureSlots; ++slot) {
                const std::string texture = r.FixedString(kTextureName);
                if (texture.empty()) continue;
                ++named;
                SetMaterialTexture(renderer, &d.textures, texture.c_str(), static_cast<int32_t>(slot), 255, 0);
                if (!d.textures.textures[slot] && !d.textures.animated[slot])
                    load.Printf("\tERROR:: Cannot load texture (%s) for object (%s), index %d\n", texture.c_str(),
                           object.c_str(), i);
            }
            d.textures.count = named;
            const std::string shader = r.FixedString(kTextureName);
            if (!shader.empty()) {
                d.userShader = renderer->UserShaders().Get(shader.c_str());
                if (!d.userShader)
                    load.Printf("\tERROR:: Cannot load user shader (%s) for object (%s), index %d\n", shader.c_str(),
                           object.c_str(), i);
            }
            brush.lightmap = r.I32();
            brush.half = ReadVector(r);
            brush.centre = ReadVector(r);
            brush.flags = r.U32();
            const float surface = r.F32();
            // The field is always read to keep the record size, but it is used only from version
            // 9. Older brushes take 1.
            brush.surface = version >= kSurfaceVersion ? surface : 1.0f;
            brush.radius = std::max({brush.half.x, brush.half.y, brush.half.z}) * kRadiusScale;
            d.centre = brush.centre;
            ApplyFade(brush, looks);
            // A lightmap the set does not hold leaves the brush its own slot-1 texture.
            CZPH_Texture* lightmap = brush.lightmap > 0 && looks.lightmaps && looks.lightmaps->Count() > 0
                                         ? looks.lightmaps->GetLightmap(static_cast<uint32_t>(brush.lightmap - 1))
                                         : nullptr;
            if (lightmap) {
                // The brush's own slot-1 texture is kept so Release frees that texture and not the
                // lightmap, which belongs to the set. A lightmap value of 3 binds GetLightmap(2).
                m_ownSlot[b] = {true, d.textures.textures[1], d.textures.animated[1]};
                d.textures.textures[1] = lightmap;
                d.textures.animated[1] = nullptr;
                d.textures.count = 2;
            }
            CZPH_BrushFaces& faces = m_faces[b];
            faces.flags = brush.flags;
            faces.faceCount = n / 3;
            // A brush without vertices has no faces either (every index names one of its vertices).
            faces.vertices = v > 0 ? firstVertex->position : nullptr;
            faces.indices = firstIndex;
            faces.surface = brush.surface;
        }
        r.Skip(kObjectTail);
    }
    load.Finish("Loading Brushes", 100.0f, "Finish Reading Brush Chunk! (%f)\n", start);
    return S_OK;
}

// Consecutive brushes are grouped into runs of at most 6000 vertices, and a larger brush fails
// before any buffer exists. Counts of 4000, 1500 and 800 give runs starting at brush 0 (5500
// vertices) and brush 2 (800).
HRESULT CZPH_PortalBrushes::BuildBatches(CZPH_Renderer* renderer, bool dynamic, const Looks& looks) {
    ReleaseBatches(renderer);
    struct Run {
        uint32_t firstBrush, vertices, indices;
    };
    std::vector<Run> runs;
    for (uint32_t b = 0; b < Count(); ++b) {
        const uint32_t v = m_brushes[b].vertexCount;
        if (v > kBatchVertices) return E_FAIL;
        if (runs.empty() || runs.back().vertices + v > kBatchVertices) runs.push_back({b, 0, 0});
        runs.back().vertices += v;
        runs.back().indices += m_brushes[b].indexCount;
    }
    if (IDirect3DDevice9* device = renderer->Device()) device->EvictManagedResources();
    for (const Run& run : runs) {
        auto batch = std::make_unique<GeometryBuffer>();
        const PortalBrush& first = m_brushes[run.firstBrush];
        batch->flags = dynamic ? kGeometryDynamicVB | kGeometryDynamicIB : 0;
        batch->vertexCount = run.vertices;
        // The pools are in file order, so a run's vertices and indices lie contiguous from its
        // first brush's pointers.
        batch->vertexData = first.desc.vertices;
        batch->indexCount = run.indices;
        batch->indexData = first.desc.indices;
        batch->fvf = PlainVertex::kFVF;
        batch->stride = PlainVertex::kStride;
        if (FAILED(renderer->CreateBuffers(batch.get(), true))) {
            // The failing batch is not yet in m_batches, so it is given back here. ReleaseBatches
            // then frees the earlier batches and clears the brushes' buffer pointers.
            renderer->ReleaseBuffers(batch.get());
            ReleaseBatches(renderer);
            return E_FAIL;
        }
        m_batches.push_back(std::move(batch));
    }
    // b carries on across runs. Each run ends where the next one begins, and the last ends at
    // Count().
    for (uint32_t r = 0, b = 0; r < runs.size(); ++r) {
        uint32_t vertexBase = 0, indexBase = 0;
        const uint32_t end = r + 1 < runs.size() ? runs[r + 1].firstBrush : Count();
        for (; b < end; ++b) {
            PortalBrush& brush = m_brushes[b];
            brush.desc.geometryBuffer = m_batches[r].get();
            // These are offsets within the batch. With brushes of 4000 and 1500 vertices in one
            // run, the second brush gets base 4000.
            brush.desc.baseVertexIndex = static_cast<int32_t>(vertexBase);
            brush.desc.startIndex = indexBase;
            vertexBase += brush.vertexCount;
            indexBase += brush.indexCount;
            // A brush whose own shader blends fades with it; the others take the fade ramp.
            brush.fadeDesc = brush.desc;
            if (!brush.desc.userShader || !brush.desc.userShader->blend) ApplyFade(brush, looks);
        }
    }
    return S_OK;
}

void CZPH_PortalBrushes::ReleaseBatches(CZPH_Renderer* renderer) {
    for (auto it = m_batches.rbegin(); it != m_batches.rend(); ++it) renderer->ReleaseBuffers(it->get());
    m_batches.clear();
    // No description is left naming a freed buffer.
    for (PortalBrush& brush : m_brushes) brush.desc.geometryBuffer = brush.fadeDesc.geometryBuffer = nullptr;
}

void CZPH_PortalBrushes::Release(CZPH_Renderer* renderer) {
    ReleaseBatches(renderer);
    for (uint32_t b = 0; b < Count(); ++b) {
        PortalBrush& brush = m_brushes[b];
        brush.desc.vertices = nullptr;
        brush.desc.indices = nullptr;
        // The own texture goes back in before the clear, so the clear never gives back a lightmap.
        if (m_ownSlot[b].lightmapBound) {
            brush.desc.textures.textures[1] = m_ownSlot[b].texture;
            brush.desc.textures.animated[1] = m_ownSlot[b].animated;
        }
        ClearMaterialTextures(renderer, &brush.desc.textures);
        if (brush.desc.userShader) renderer->UserShaders().Release(const_cast<CZPH_UserShader*>(brush.desc.userShader));
    }
    m_brushes.clear();
    m_ownSlot.clear();
    m_faces.clear();
    // Swapping with an empty vector frees the capacity, which clear would keep.
    std::vector<PlainVertex>().swap(m_vertices);
    std::vector<uint16_t>().swap(m_indices);
}
