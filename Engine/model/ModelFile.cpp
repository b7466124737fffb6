// The model file: reading it into a model and writing a model back.
#include "Engine/model/Model.h"

#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimFileIO.h"
#include "Engine/model/AnimSet.h"

#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"
#include "renderer/Renderer.h"
#include "renderer/TextureManager.h"
#include "renderer/UserShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using plat::E_FAIL;
using plat::HRESULT;

namespace {

// Oldest version Parse accepts; versions above kVersion are refused as well.
constexpr uint32_t kMinVersion = 102;
// Magic 4 bytes, then version, mesh count and bone count at 4 bytes each, then the two 16-bit set
// fields: 4+4+4+4+2+2 = 20.
constexpr size_t kHeaderSize = 20;
// Fixed width of every texture and shader name field in a material record, and of each name
// WriteName emits.
constexpr size_t kNameField = 256;
// One weight record per vertex: 4 slot bytes followed by 4 floats, 4 + 16 = 20.
constexpr size_t kWeightSize = 20;
// A long frame record carries the bone number and tail after what a short record holds; the two
// sizes differ by 12 bytes.
constexpr size_t kFrameLong = 160;
constexpr size_t kFrameShort = 148;
// Two 32-bit fields, slot and bone, leave 64 bytes of the record for the offset matrix.
constexpr size_t kPointSize = 72;

// In Parse, kPoints, kExtraBlock and any unlisted type all go through ReadExtraChunk; kExtraBlock
// is only ever produced by Write.
enum ChunkType : uint32_t { kMesh = 0, kMaterial = 1, kFrames = 2, kPoints = 3, kLevels = 4, kExtraBlock = 5 };

// Whether count records of recordSize bytes fit in what a reader still sound has left.
bool Fits(const plat::ByteReader& r, uint64_t count, uint64_t recordSize) {
    // Callers run this before resizing a vector, so a count taken from the file cannot allocate
    // more records than the remaining bytes could back.
    return r.Ok() && animfile::Fits(r, count, recordSize);
}

// A name field keeps one byte for its terminator.
std::string Kept(std::string name, size_t field) {
    // With a field of 256, a name of 256 or more characters is cut to 255.
    if (name.size() >= field) name.resize(field - 1);
    return name;
}

// Alpha sits in the top byte, then red, green, blue; each is divided by 255, so 0x80FF0000 gives a
// = 128/255, r = 1, g = b = 0.
plat::D3DCOLORVALUE ColourFromArgb(uint32_t argb) {
    plat::D3DCOLORVALUE c;
    c.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    c.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    c.b = static_cast<float>(argb & 0xFF) / 255.0f;
    c.a = static_cast<float>(argb >> 24) / 255.0f;
    return c;
}

uint32_t ArgbFromColour(const plat::D3DCOLORVALUE& c) {
    // Each channel is scaled by 255, truncated toward zero and kept to its low eight bits, so 1.0
    // gives 255 and 0.5 gives 127.
    auto channel = [](float v) { return static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int32_t>(v * 255.0f))); };
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// With namesOnly set, everything up to the last backslash, slash or colon is dropped, so
// "textures/rock.dds" is written as "rock.dds"; a name with no separator goes out whole.
void WriteName(plat::ByteWriter& w, const std::string& path, int32_t namesOnly) {
    if (!namesOnly) {
        w.FixedString(path, kNameField);
        return;
    }
    const size_t cut = path.find_last_of("\\/:");
    w.FixedString(cut == std::string::npos ? path : path.substr(cut + 1), kNameField);
}
} // namespace

// Data comes either from a module resource of type "MODEL" or from a file through the locator;
// only the buffer from LoadFile is handed back to ReleaseBuffer, after Parse has finished with it.
HRESULT CZPH_Model::Load(const char* name, int32_t fromModule, const void* module, int32_t poolLevels) {
    if (!m_locator) return E_FAIL;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (fromModule) {
        const HRESULT hr = m_locator->LoadResourceData(module, "MODEL", name, data, size, 0);
        return hr < 0 ? hr : Parse(data, size, poolLevels);
    }
    const HRESULT hr = m_locator->LoadFile(name, data, size, 0);
    if (hr < 0) return hr;
    const HRESULT parsed = Parse(data, size, poolLevels);
    m_locator->ReleaseBuffer(data);
    return parsed;
}

// Every header check runs before any member changes, so a rejected header leaves the model as it
// was; past that point the old meshes, materials and levels are already gone, and a failing chunk
// leaves only what was read so far.
HRESULT CZPH_Model::Parse(const uint8_t* data, size_t size, int32_t poolLevels) {
    plat::ByteReader header(data, size);
    // All six header fields are read before anything is checked; header.Ok() then tells whether
    // the 20 bytes were present at all.
    const bool magic = animfile::Magic(header, "ZPHM");
    const uint32_t version = header.U32();
    const uint32_t meshCount = header.U32();
    const uint32_t boneCount = header.U32();
    const uint16_t perSet = header.U16();
    const uint16_t setCount = header.U16();
    if (!header.Ok() || !magic || version < kMinVersion || version > kVersion)
        return E_FAIL;
    // Every mesh needs a chunk of its own, so more meshes than chunk headers fit in the data is no model.
    if (meshCount == 0 || meshCount > (size - kHeaderSize) / animfile::kChunkHeadSize) return E_FAIL;
    // A set count of zero is read as one set, so perSet 8 with setCount 0 gives 8 materials.
    const uint32_t sets = setCount == 0 ? 1u : setCount;
    // Multiplied in 64 bits, so 65535 × 65535 cannot wrap before the comparison with
    // kMaxMaterials.
    if (uint64_t{sets} * perSet > kMaxMaterials) return E_FAIL;
    // A bone count of zero accepts any file; once the model has bones, only a file with the same
    // count loads.
    if (m_boneCount != 0 && m_boneCount != boneCount) return E_FAIL;

    m_version = version;
    ReleaseBuffers();                                      // they hold the meshes being replaced
    m_meshes.clear();
    // Meshes are rebuilt from nothing; each one is then filled by the mesh chunks in the order
    // they appear.
    m_meshes.resize(meshCount);
    for (CZPH_ModelMesh& mesh : m_meshes) mesh.Init();
    m_meshCount = static_cast<int32_t>(meshCount);
    m_setCount = static_cast<int32_t>(sets);
    m_perSet = perSet;
    DropMaterials();
    m_currentSet = -1;
    // DropMaterials runs first, so the table is resized to sets × perSet entries from empty.
    m_materials.resize(size_t{sets} * perSet);
    m_boneCount = boneCount;
    FreeLevels();

    uint32_t meshesRead = 0;
    uint32_t materialsRead = 0;
    // The chunk stream begins after the 20-byte header and is read until nothing is left; a chunk
    // whose header or body does not fit fails the whole parse.
    plat::ByteReader chunks(data + kHeaderSize, size - kHeaderSize);
    while (chunks.Remaining() > 0) {
        animfile::Chunk chunk;
        if (!animfile::NextChunk(chunks, chunk)) return E_FAIL;
        HRESULT hr = 0;
        switch (chunk.type) {
        case kMesh:
            // A mesh chunk beyond meshCount fails; if fewer arrive, the remaining meshes stay as
            // Init left them.
            hr = meshesRead < meshCount ? ReadMesh(m_meshes[meshesRead++], chunk.body, chunk.size) : E_FAIL;
            break;
        case kMaterial:
            // The k-th material chunk fills column k across every set; more than perSet material
            // chunks fails.
            hr = materialsRead < perSet ? ReadMaterial(static_cast<int32_t>(materialsRead++), chunk.body, chunk.size)
                                        : E_FAIL;
            break;
        case kFrames: hr = ReadFrames(chunk.body, chunk.size); break;
        case kLevels: hr = ReadLevels(chunk.body, chunk.size, poolLevels); break;
        default: hr = ReadExtraChunk(chunk.type, chunk.body, chunk.size); break;
        }
        if (hr < 0) return E_FAIL;
    }
    m_currentSet = -1;
    m_currentLevel = 0;
    // The skin is chosen only after every chunk is in, so all material names read are available to
    // it.
    SelectSkin(0);
    return 0;
}

HRESULT CZPH_Model::ReadExtraChunk(uint32_t type, const uint8_t* body, size_t size) {
    // Only attachment points are read; every other type returns success unread, so a file holding
    // chunks this reader does not know still loads.
    return type == kPoints ? ReadAttachPoints(body, size) : 0;
}

// Body layout: name, box centre and half-extents, vertex count and vertices, face count and 32-bit
// indices, palette length, palette and weights, then material index.
HRESULT CZPH_Model::ReadMesh(CZPH_ModelMesh& mesh, const uint8_t* body, size_t size) {
    plat::ByteReader r(body, size);
    mesh.name = animfile::ReadName(r);
    for (float& v : mesh.boxCentre) v = r.F32();
    for (float& v : mesh.boxHalf) v = r.F32();
    const uint32_t n = r.U32();
    if (n == 0 || !Fits(r, n, PlainVertex::kStride)) return E_FAIL;
    // The model box grows from the box stored in the file, not from the vertices.
    GrowBox(mesh.boxCentre, mesh.boxHalf);

    mesh.plain.resize(n);
    // Files older than version 104 have the second coordinate of both texture sets negated on
    // load, so a stored 0.25 becomes -0.25.
    const float vSign = m_version < 104 ? -1.0f : 1.0f;
    for (PlainVertex& v : mesh.plain) {
        for (float& f : v.position) f = r.F32();
        for (float& f : v.normal) f = r.F32();
        v.diffuse = r.U32();
        v.uv0[0] = r.F32();
        v.uv0[1] = vSign * r.F32();
        v.uv1[0] = r.F32();
        v.uv1[1] = vSign * r.F32();
    }
    mesh.vertexCount = n;

    const uint32_t faces = r.U32();
    // Face count times three indices of 4 bytes each, computed in 64 bits: 100 faces need 1200
    // bytes.
    if (faces == 0 || !Fits(r, uint64_t{faces} * 3, 4)) return E_FAIL;
    mesh.indices.resize(size_t{faces} * 3);
    for (uint16_t& index : mesh.indices) {
        const uint32_t value = r.U32();
        if (value >= n || value > 0xFFFF) return E_FAIL;   // 16-bit, and inside the mesh
        index = static_cast<uint16_t>(value);
    }
    mesh.indexCount = faces * 3;
    // secondCount holds the face count, a third of indexCount.
    mesh.secondCount = faces;

    const uint32_t paletteLength = r.U32();
    // The palette length is always consumed, but before version 103, or when it is zero, no
    // palette or weights follow and the mesh stays unskinned.
    if (m_version >= 103 && paletteLength != 0) {
        if (!Fits(r, paletteLength, 1)) return E_FAIL;
        mesh.palette.resize(paletteLength);
        r.Bytes(mesh.palette.data(), paletteLength);
        // One weight record per vertex, even though the palette length and vertex count are
        // unrelated.
        if (!Fits(r, n, kWeightSize)) return E_FAIL;
        mesh.weights.resize(n);
        for (CZPH_VertexWeights& w : mesh.weights) {
            r.Bytes(w.slots, 4);
            for (float& f : w.weights) f = r.F32();
            // The slots skinning will read: the first always, the others while the weights go on.
            int read = 1;
            while (read < 4 && w.weights[read] >= CZPH_VertexWeights::kMinWeight) ++read;
            // A checked slot must index the palette, and the bone it names must be below the
            // model's bone count: with a palette of 3 entries, slot 3 fails.
            for (int k = 0; k < read; ++k)
                if (w.slots[k] >= paletteLength || mesh.palette[w.slots[k]] >= m_boneCount) return E_FAIL;
        }
        // Set only after every weight record passed, because this field alone decides below
        // whether a rest copy is made.
        mesh.paletteLength = paletteLength;
    }
    mesh.materialIndex = r.I32();
    // One check covers the palette length, the material index and any short read before them.
    if (!r.Ok()) return E_FAIL;

    if (mesh.paletteLength != 0) {
        // Six floats per vertex, position then normal, copied from the plain vertices only for
        // meshes that have a palette.
        mesh.rest.resize(size_t{n} * 6);
        for (uint32_t i = 0; i < n; ++i) {
            std::memcpy(&mesh.rest[size_t{i} * 6], mesh.plain[i].position, 12);
            std::memcpy(&mesh.rest[size_t{i} * 6 + 3], mesh.plain[i].normal, 12);
        }
    }
    return 0;
}

// Keeps the model box as the union of all mesh boxes; an all-zero box counts as empty, so the
// first mesh box replaces it instead of being widened to include the origin.
void CZPH_Model::GrowBox(const float centre[3], const float half[3]) {
    bool empty = true;
    for (int k = 0; k < 3; ++k) empty = empty && m_boxCentre[k] == 0.0f && m_boxHalf[k] == 0.0f;
    for (int k = 0; k < 3; ++k) {
        float lo = centre[k] - half[k];
        float hi = centre[k] + half[k];
        if (!empty) {
            // Model box centre 0 half 1 spans [-1,1]; a mesh box with centre 3 and half 1 spans
            // [2,4]; the union [-1,4] becomes centre 1.5, half 2.5.
            lo = std::fmin(lo, m_boxCentre[k] - m_boxHalf[k]);
            hi = std::fmax(hi, m_boxCentre[k] + m_boxHalf[k]);
        }
        m_boxCentre[k] = (lo + hi) * 0.5f;
        m_boxHalf[k] = (hi - lo) * 0.5f;
    }
}

// The chunk holds one record per set for material column k, read while bytes remain, so a shorter
// chunk leaves the later sets untouched.
HRESULT CZPH_Model::ReadMaterial(int32_t k, const uint8_t* body, size_t size) {
    plat::ByteReader r(body, size);
    for (int32_t set = 0; set < m_setCount && r.Remaining() > 0; ++set) {
        // Sets are stored one after another: with perSet 4, set 2 and k 1 land at entry 9.
        CZPH_ModelMaterial& m = m_materials[static_cast<size_t>(set) * static_cast<size_t>(m_perSet) + static_cast<size_t>(k)];
        m.stageShader = r.U32();
        m.lighting.Ambient = ColourFromArgb(r.U32());
        m.lighting.Diffuse = ColourFromArgb(r.U32());
        m.lighting.Specular = ColourFromArgb(r.U32());
        m.lighting.Emissive = ColourFromArgb(r.U32());
        m.lighting.Power = r.F32();
        const uint32_t textureCount = r.U32();
        // Every texture name is a full 256-byte field, so the count is bounded by the bytes left
        // before the names vector is sized.
        if (!Fits(r, textureCount, kNameField)) return E_FAIL;
        CZPH_MaterialNames names;
        names.textures.resize(textureCount);
        for (std::string& name : names.textures) name = Kept(r.FixedString(kNameField), kNameField);
        // The shader name is read whenever bytes remain, so only the last record in a chunk may
        // leave it out; otherwise the next set's record would be read as the name.
        if (r.Remaining() > 0) names.userShader = Kept(r.FixedString(kNameField), kNameField);
        if (!r.Ok()) return E_FAIL;
        m.untextured = textureCount == 0 ? 1 : 0;
        // Names are kept in pending rather than loaded here; Write emits pending names when they
        // are present.
        m.pending = std::move(names);
    }
    return 0;
}

// Record size is inferred from the body: with 10 frames, exactly 1600 remaining bytes means long
// records, exactly 1480 means short, anything else fails; a count of zero succeeds and leaves the
// frames unchanged.
HRESULT CZPH_Model::ReadFrames(const uint8_t* body, size_t size) {
    plat::ByteReader r(body, size);
    const uint32_t count = r.U32();
    if (!r.Ok()) return E_FAIL;
    if (count == 0) return 0;
    size_t recordSize = 0;
    if (r.Remaining() == uint64_t{count} * kFrameLong) recordSize = kFrameLong;
    else if (r.Remaining() == uint64_t{count} * kFrameShort) recordSize = kFrameShort;
    else return E_FAIL;

    // Every frame is value-initialised first, so short records leave bone and tail at their
    // defaults.
    m_frames.assign(count, CZPH_ModelFrame{});
    for (CZPH_ModelFrame& f : m_frames) {
        f.matrix = animfile::ReadMatrix(r);
        for (float& v : f.half) v = r.F32();
        r.Bytes(f.kept, sizeof f.kept);
        if (recordSize == kFrameLong) {
            f.bone = r.I32();
            r.Bytes(f.tail, sizeof f.tail);
        }
        // The local matrix starts as a copy of the stored one.
        f.local = f.matrix;
    }
    return r.Ok() ? 0 : E_FAIL;
}

HRESULT CZPH_Model::ReadAttachPoints(const uint8_t* body, size_t size) {
    plat::ByteReader r(body, size);
    const uint32_t count = r.U32();
    // An empty point list is refused, not treated as no points.
    if (count == 0 || !Fits(r, count, kPointSize)) return E_FAIL;
    std::vector<CZPH_AttachPoint> points(count);
    for (CZPH_AttachPoint& p : points) {
        // Slot and bone are stored as 32 bits but kept as 16; the slot is checked after the cut,
        // against kSlots.
        p.slot = static_cast<uint16_t>(r.U32());
        p.bone = static_cast<uint16_t>(r.U32());
        p.offset = animfile::ReadMatrix(r);
        if (p.slot >= CZPH_AttachPoints::kSlots) return E_FAIL;
    }
    // emplace replaces any earlier points with a fresh set, and only once the whole list passed.
    m_points.emplace();
    m_points->Set(std::move(points));
    return 0;
}

// Pooled levels point into the two shared pools and owned levels into levelStorage, so all of
// these are cleared together.
void CZPH_Model::FreeLevels() {
    for (CZPH_ModelMesh& mesh : m_meshes) {
        mesh.levels.clear();
        mesh.levelStorage.clear();
        mesh.levelCount = 0;
        mesh.levelsBorrowed = 0;
    }
    m_levelIndexPool = {};
    m_levelVertexPool = {};
    m_levelCount = 0;
}

// Body: level count, then for each mesh and each level an index list followed by a vertex list,
// each a 32-bit count and that many 16-bit values; everything is checked before the old levels are
// freed.
HRESULT CZPH_Model::ReadLevels(const uint8_t* body, size_t size, int32_t pooled) {
    plat::ByteReader r(body, size);
    const uint32_t levelCount = r.U32();
    // Every level of every mesh carries two counts, so the count is bounded by the chunk before anything is
    // made for it.
    if (!Fits(r, uint64_t{levelCount} * static_cast<uint64_t>(m_meshCount), 8)) return E_FAIL;

    // First pass: every list inside the chunk and every entry inside its mesh; remember where each starts.
    struct ListAt { size_t pos; uint32_t count; };
    // Two lists per level per mesh: 3 levels over 2 meshes give 12 entries.
    std::vector<ListAt> lists(size_t{levelCount} * static_cast<size_t>(m_meshCount) * 2);
    size_t totalIndices = 0, totalVertices = 0, at = 0;
    for (const CZPH_ModelMesh& mesh : m_meshes) {
        for (uint32_t l = 0; l < levelCount * 2; ++l) {
            const uint32_t count = r.U32();
            // Each list must fit the chunk; its position is recorded, and every entry, in index
            // and vertex lists alike, must be below the mesh's vertex count.
            if (!Fits(r, count, 2)) return E_FAIL;
            lists[at++] = {r.Pos(), count};
            for (uint32_t i = 0; i < count; ++i)
                if (r.U16() >= mesh.vertexCount) return E_FAIL;
            (l % 2 == 0 ? totalIndices : totalVertices) += count;
        }
    }

    // Old levels are freed only once the whole chunk has passed.
    FreeLevels();
    m_levelCount = static_cast<int32_t>(levelCount);
    // Rereads a list from its recorded position in the body, which stays valid for the whole call.
    auto copyList = [body](const ListAt& list, uint16_t* out) {
        plat::ByteReader lr(body + list.pos, size_t{list.count} * 2);
        for (uint32_t i = 0; i < list.count; ++i) out[i] = lr.U16();
    };
    // Pooled levels share one index pool and one vertex pool across all meshes, sized to the
    // totals from the first pass.
    if (pooled) {
        m_levelIndexPool.resize(totalIndices);
        m_levelVertexPool.resize(totalVertices);
    }
    size_t indexAt = 0, vertexAt = 0;
    at = 0;
    for (CZPH_ModelMesh& mesh : m_meshes) {
        mesh.levelCount = m_levelCount;
        mesh.levelsBorrowed = pooled ? 1 : 0;
        mesh.levels.resize(levelCount);
        if (!pooled) {
            size_t own = 0;
            // The sum of this mesh's 2 × levelCount list lengths; at still points at the mesh's
            // first list.
            for (size_t l = 0; l < size_t{levelCount} * 2; ++l) own += lists[at + l].count;
            mesh.levelStorage.resize(own);
        }
        size_t ownAt = 0;
        for (CZPH_ModelLevel& level : mesh.levels) {
            const ListAt& indexList = lists[at++];
            const ListAt& vertexList = lists[at++];
            // In owned storage each level's indices are followed by its vertices: 30 indices and
            // 12 vertices take positions 0–29 and 30–41, and the next level starts at 42.
            uint16_t* indices = pooled ? m_levelIndexPool.data() + indexAt : mesh.levelStorage.data() + ownAt;
            indexAt += pooled ? indexList.count : 0;
            ownAt += pooled ? 0 : indexList.count;
            uint16_t* vertices = pooled ? m_levelVertexPool.data() + vertexAt : mesh.levelStorage.data() + ownAt;
            vertexAt += pooled ? vertexList.count : 0;
            ownAt += pooled ? 0 : vertexList.count;
            copyList(indexList, indices);
            copyList(vertexList, vertices);
            // A level keeps raw pointers into the pools or levelStorage, so those vectors must not
            // be resized while the levels are in use.
            level = {indices, indexList.count, vertices, vertexList.count};
        }
    }
    return 0;
}

// Always writes kVersion, so a file loaded from an older version comes back with its texture
// coordinates already turned; the chunks go out as meshes, materials, frames, points, levels, then
// the extra block.
std::vector<uint8_t> CZPH_Model::Write(int32_t namesOnly, const uint8_t* extraBlock) const {
    plat::ByteWriter w;
    w.Bytes("ZPHM", 4);
    w.U32(kVersion);
    w.U32(static_cast<uint32_t>(m_meshCount));
    w.U32(m_boneCount);
    w.U16(static_cast<uint16_t>(m_perSet));
    w.U16(static_cast<uint16_t>(m_setCount));

    for (const CZPH_ModelMesh& mesh : m_meshes) {
        const size_t chunk = animfile::BeginChunk(w, kMesh);
        w.FixedString(mesh.name, CZPH_ModelMesh::kNameSize);
        for (float v : mesh.boxCentre) w.F32(v);
        for (float v : mesh.boxHalf) w.F32(v);
        w.U32(mesh.vertexCount);
        // Tangent vertices go out in the plain layout, their second coordinates zero.
        for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
            PlainVertex v{};
            if (mesh.tangentFlag) {
                const TangentVertex& t = mesh.tangents[i];
                std::memcpy(v.position, t.position, 12);
                std::memcpy(v.normal, t.normal, 12);
                v.diffuse = t.diffuse;
                std::memcpy(v.uv0, t.uv0, 8);
            } else {
                v = mesh.plain[i];
            }
            for (float f : v.position) w.F32(f);
            for (float f : v.normal) w.F32(f);
            w.U32(v.diffuse);
            for (float f : v.uv0) w.F32(f);
            for (float f : v.uv1) w.F32(f);
        }
        // Face count, then the indices widened back to 32 bits, as ReadMesh expects.
        w.U32(mesh.indexCount / 3);
        for (uint32_t i = 0; i < mesh.indexCount; ++i) w.U32(mesh.indices[i]);
        w.U32(mesh.paletteLength);
        // The palette bytes, then one weight record per entry in weights.
        if (mesh.paletteLength != 0) {
            w.Bytes(mesh.palette.data(), mesh.palette.size());
            for (const CZPH_VertexWeights& weights : mesh.weights) {
                w.Bytes(weights.slots, 4);
                for (float f : weights.weights) w.F32(f);
            }
        }
        w.I32(mesh.materialIndex);
        animfile::EndChunk(w, chunk);
    }

    // One chunk per material column, holding every set's record in set order, the layout
    // ReadMaterial reads back.
    for (int32_t k = 0; k < m_perSet; ++k) {
        const size_t chunk = animfile::BeginChunk(w, kMaterial);
        for (int32_t set = 0; set < m_setCount; ++set) {
            const CZPH_ModelMaterial& m = Material(set, k);
            w.U32(m.stageShader);
            w.U32(ArgbFromColour(m.lighting.Ambient));
            w.U32(ArgbFromColour(m.lighting.Diffuse));
            w.U32(ArgbFromColour(m.lighting.Specular));
            w.U32(ArgbFromColour(m.lighting.Emissive));
            w.F32(m.lighting.Power);
            // Names not yet resolved are written as they were read; the shader field is always
            // written, empty or not.
            if (m.pending) {
                w.U32(static_cast<uint32_t>(m.pending->textures.size()));
                for (const std::string& name : m.pending->textures) WriteName(w, name, namesOnly);
                WriteName(w, m.pending->userShader, namesOnly);
                continue;
            }
            // Otherwise the count covers the slot textures and the extra textures together.
            w.U32(static_cast<uint32_t>(m.textures.count + m.extraTextures.size()));
            for (uint16_t slot = 0; slot < m.textures.count; ++slot) {
                WriteName(w, SlotName(m.textures, slot), namesOnly);
            }
            for (const std::string& name : m.extraTextures) WriteName(w, name, namesOnly);
            // Without a user shader an empty name still fills the 256-byte field.
            WriteName(w, m.userShader ? m.userShader->fileName : std::string(), namesOnly);
        }
        animfile::EndChunk(w, chunk);
    }

    if (!m_frames.empty()) {
        const size_t chunk = animfile::BeginChunk(w, kFrames);
        w.U32(static_cast<uint32_t>(m_frames.size()));
        // Frames always go out as 160-byte long records, so short records are written back with
        // their default bone and tail.
        for (const CZPH_ModelFrame& f : m_frames) {
            animfile::WriteMatrix(w, f.matrix);
            for (float v : f.half) w.F32(v);
            w.Bytes(f.kept, sizeof f.kept);
            w.I32(f.bone);
            w.Bytes(f.tail, sizeof f.tail);
        }
        animfile::EndChunk(w, chunk);
    }
    if (m_points && !m_points->Points().empty()) {
        const size_t chunk = animfile::BeginChunk(w, kPoints);
        w.U32(static_cast<uint32_t>(m_points->Points().size()));
        for (const CZPH_AttachPoint& p : m_points->Points()) {
            w.U32(p.slot);
            w.U32(p.bone);
            animfile::WriteMatrix(w, p.offset);
        }
        animfile::EndChunk(w, chunk);
    }
    if (m_levelCount > 0) {
        // Written mesh by mesh, index list before vertex list, the order ReadLevels reads.
        const size_t chunk = animfile::BeginChunk(w, kLevels);
        w.U32(static_cast<uint32_t>(m_levelCount));
        for (const CZPH_ModelMesh& mesh : m_meshes) {
            for (const CZPH_ModelLevel& level : mesh.levels) {
                w.U32(level.indexCount);
                for (uint32_t i = 0; i < level.indexCount; ++i) w.U16(level.indices[i]);
                w.U32(level.vertexCount);
                for (uint32_t i = 0; i < level.vertexCount; ++i) w.U16(level.vertices[i]);
            }
        }
        animfile::EndChunk(w, chunk);
    }
    if (extraBlock) {
        const size_t chunk = animfile::BeginChunk(w, kExtraBlock);
        // kExtraBlockSize bytes copied as given; on load, Parse passes this chunk to
        // ReadExtraChunk, which skips it.
        w.Bytes(extraBlock, kExtraBlockSize);
        animfile::EndChunk(w, chunk);
    }
    return std::move(w.Data());
}

HRESULT CZPH_Model::Save(const char* path, int32_t namesOnly, const uint8_t* extraBlock) const {
    // namesOnly and extraBlock go straight to Write; a failed write gives E_FAIL.
    return plat::WriteFileReplacing(path, Write(namesOnly, extraBlock)) ? 0 : E_FAIL;
}
