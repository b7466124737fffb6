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

constexpr uint32_t kMinVersion = 102;
constexpr size_t kHeaderSize = 20;
constexpr size_t kNameField = 256;
constexpr size_t kWeightSize = 20;
constexpr size_t kMaterialFixedSize = 28;
constexpr size_t kFrameLong = 160;
constexpr size_t kFrameShort = 148;
constexpr size_t kPointSize = 72;

enum ChunkType : uint32_t { kMesh = 0, kMaterial = 1, kFrames = 2, kPoints = 3, kLevels = 4, kExtraBlock = 5 };

// Whether count records of recordSize bytes fit in what a reader still sound has left.
bool Fits(const plat::ByteReader& r, uint64_t count, uint64_t recordSize) {
    return r.Ok() && animfile::Fits(r, count, recordSize);
}

// A name field keeps one byte for its terminator.
std::string Kept(std::string name, size_t field) {
    if (name.size() >= field) name.resize(field - 1);
    return name;
}

plat::D3DCOLORVALUE ColourFromArgb(uint32_t argb) {
    plat::D3DCOLORVALUE c;
    c.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    c.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    c.b = static_cast<float>(argb & 0xFF) / 255.0f;
    c.a = static_cast<float>(argb >> 24) / 255.0f;
    return c;
}

uint32_t ArgbFromColour(const plat::D3DCOLORVALUE& c) {
    auto channel = [](float v) { return static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int32_t>(v * 255.0f))); };
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

void WriteName(plat::ByteWriter& w, const std::string& path, int32_t namesOnly) {
    if (!namesOnly) {
        w.FixedString(path, kNameField);
        return;
    }
    const size_t cut = path.find_last_of("\\/:");
    w.FixedString(cut == std::string::npos ? path : path.substr(cut + 1), kNameField);
}

// The name a live slot was filled from: its animation script's, else its texture's.
const char* SlotName(const MaterialTextures& set, size_t slot) {
    return set.animated[slot] ? set.animated[slot]->Name() : set.textures[slot] ? set.textures[slot]->name : "";
}

} // namespace

void CZPH_AttachPoints::Set(std::vector<CZPH_AttachPoint> points) {
    m_points = std::move(points);
    m_slots.fill(-1);
    for (size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i].slot < kSlots) m_slots[m_points[i].slot] = static_cast<int32_t>(i);
}

int32_t CZPH_AttachPoints::GetMatrix(int32_t slot, Matrix4& out) const {
    if (slot < 0 || slot >= kSlots) return 0;
    if (m_slots[static_cast<size_t>(slot)] < 0) {
        out.SetIdentity();
        return 0;
    }
    out = m_points[static_cast<size_t>(m_slots[static_cast<size_t>(slot)])].world;
    return 1;
}

void CZPH_AttachPoints::Update(const CZPH_Bone* bones, uint32_t boneCount) {
    for (size_t i = m_points.size(); i-- > 0;) {
        CZPH_AttachPoint& p = m_points[i];
        if (p.bone < boneCount) MatrixMultiply(p.world, p.offset, bones[p.bone].world);
    }
}

CZPH_Model::CZPH_Model(CZPH_FileLocator* locator, CZPH_Renderer* renderer) : m_locator(locator), m_renderer(renderer) {}

CZPH_Model::~CZPH_Model() { Free(); }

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

HRESULT CZPH_Model::Parse(const uint8_t* data, size_t size, int32_t poolLevels) {
    plat::ByteReader header(data, size);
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
    const uint32_t sets = setCount == 0 ? 1u : setCount;
    if (uint64_t{sets} * perSet > kMaxMaterials) return E_FAIL;
    if (m_boneCount != 0 && m_boneCount != boneCount) return E_FAIL;

    m_version = version;
    ReleaseBuffers();                                      // they hold the meshes being replaced
    m_meshes.clear();
    m_meshes.resize(meshCount);
    for (CZPH_ModelMesh& mesh : m_meshes) mesh.Init();
    m_meshCount = static_cast<int32_t>(meshCount);
    m_setCount = static_cast<int32_t>(sets);
    m_perSet = perSet;
    DropMaterials();
    m_currentSet = -1;
    m_materials.resize(size_t{sets} * perSet);
    m_boneCount = boneCount;
    FreeLevels();

    uint32_t meshesRead = 0;
    uint32_t materialsRead = 0;
    plat::ByteReader chunks(data + kHeaderSize, size - kHeaderSize);
    while (chunks.Remaining() > 0) {
        animfile::Chunk chunk;
        if (!animfile::NextChunk(chunks, chunk)) return E_FAIL;
        HRESULT hr = 0;
        switch (chunk.type) {
        case kMesh:
            hr = meshesRead < meshCount ? ReadMesh(m_meshes[meshesRead++], chunk.body, chunk.size) : E_FAIL;
            break;
        case kMaterial:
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
    SelectSkin(0);
    return 0;
}

int32_t CZPH_Model::SelectSkin(int32_t n) {
    if (n >= m_setCount || n == m_currentSet) return 0;
    const size_t perSet = static_cast<size_t>(m_perSet);
    if (n >= 0)
        for (size_t k = 0; k < perSet; ++k) ResolveMaterial(m_materials[static_cast<size_t>(n) * perSet + k]);
    if (m_currentSet >= 0)
        for (size_t k = 0; k < perSet; ++k) ReleaseMaterial(m_materials[static_cast<size_t>(m_currentSet) * perSet + k]);
    m_currentSet = n < 0 ? -1 : n;
    return ApplyMaterials();
}

// Loading needs a renderer: without one the names stay pending, so nothing the file named is lost.
void CZPH_Model::ResolveMaterial(CZPH_ModelMaterial& m) {
    if (!m.pending || !m_renderer) return;
    const CZPH_MaterialNames& names = *m.pending;
    const size_t slots = std::min(names.textures.size(), size_t{MaterialTextures::kSlots});
    for (size_t i = 0; i < slots; ++i)
        if (!names.textures[i].empty())
            SetMaterialTexture(m_renderer, &m.textures, names.textures[i].c_str(), static_cast<int32_t>(i), 255, 0);
    m.textures.count = static_cast<uint16_t>(slots);
    m.extraTextures.assign(names.textures.begin() + static_cast<std::ptrdiff_t>(slots), names.textures.end());
    m.userShader = names.userShader.empty() ? nullptr : m_renderer->UserShaders().Get(names.userShader.c_str());
    m.pending.reset();
}

// A material still holding its names has nothing live to give back.
void CZPH_Model::ReleaseMaterial(CZPH_ModelMaterial& m) {
    if (m.pending || !m_renderer) return;
    CZPH_MaterialNames names;
    for (size_t slot = 0; slot < m.textures.count; ++slot) {
        names.textures.emplace_back(SlotName(m.textures, slot));
    }
    names.textures.insert(names.textures.end(), m.extraTextures.begin(), m.extraTextures.end());
    m.extraTextures.clear();
    if (m.userShader) names.userShader = m.userShader->fileName;
    ClearMaterialTextures(m_renderer, &m.textures);
    if (m.userShader) m_renderer->UserShaders().Release(m.userShader);
    m.userShader = nullptr;
    m.pending = std::move(names);
}

void CZPH_Model::DropMaterials() {
    for (CZPH_ModelMaterial& m : m_materials) ReleaseMaterial(m);
    m_materials.clear();
}

int32_t CZPH_Model::ApplyMaterials() {
    const bool skinned = !m_materials.empty() && m_currentSet >= 0;
    for (size_t i = 0; i < m_meshes.size(); ++i) {
        CZPH_ModelMesh& mesh = m_meshes[i];
        if (mesh.materialIndex < 0 || mesh.materialIndex >= m_perSet) mesh.materialIndex = 0;
        DrawDesc& d = mesh.desc;
        d.primitiveType = plat::D3DPT_TRIANGLELIST;
        d.centre = Vector3{mesh.boxCentre[0], mesh.boxCentre[1], mesh.boxCentre[2]};
        d.geometryBuffer = m_buffersBuilt ? m_buffer.get() : nullptr;
        if (m_currentLevel > 0 && static_cast<size_t>(m_currentLevel) <= mesh.levels.size()) {
            const CZPH_ModelLevel& level = mesh.levels[static_cast<size_t>(m_currentLevel - 1)];
            d.indices = const_cast<uint16_t*>(level.indices);
            d.indexCount = level.indexCount;
            d.primitiveCount = level.indexCount / 3;
        } else {
            d.indices = mesh.indices.data();
            d.indexCount = mesh.indexCount;
            d.primitiveCount = mesh.secondCount;
        }
        // Built buffers keep each mesh's first vertex; without levels its first index too.
        if (!m_buffersBuilt) {
            d.baseVertexIndex = 0;
            d.startIndex = 0;
        } else if (m_levelCount > 0) {
            d.startIndex = LevelStart(m_currentLevel, static_cast<int32_t>(i));
        }
        d.vertices = mesh.tangentFlag ? static_cast<void*>(mesh.tangents.data()) : static_cast<void*>(mesh.plain.data());
        d.vertexCount = mesh.vertexCount;
        d.stride = mesh.Stride();
        d.fvf = mesh.VertexFormat();
        if (skinned) {
            const CZPH_ModelMaterial& m = Material(m_currentSet, mesh.materialIndex);
            d.textures = m.textures;
            d.stageShader = static_cast<uint16_t>(Material(0, mesh.materialIndex).stageShader);
            d.material = m.untextured ? &m.lighting : nullptr;
            d.userShader = m.userShader;
        } else {
            d.textures = MaterialTextures{};
            d.stageShader = 0;
            d.material = nullptr;
            d.userShader = nullptr;
        }
    }
    return m_meshCount;
}

int32_t CZPH_Model::QueueMeshes() {
    if (m_renderer)
        for (CZPH_ModelMesh& mesh : m_meshes)
            if (mesh.desc.indexCount != 0) m_renderer->QueueMesh(&mesh);
    return m_meshCount;
}

std::vector<uint16_t> CZPH_Model::CombineIndices(std::vector<uint32_t>& firstIndex) {
    const size_t meshes = m_meshes.size();
    const size_t levels = static_cast<size_t>(m_levelCount);
    firstIndex.assign(meshes, 0);
    m_levelStarts.assign(levels > 0 ? (levels + 1) * meshes : 0, 0);
    std::vector<uint16_t> data;
    for (size_t l = 0; l <= levels; ++l) {
        for (size_t i = 0; i < meshes; ++i) {
            const CZPH_ModelMesh& mesh = m_meshes[i];
            const uint32_t start = static_cast<uint32_t>(data.size());
            if (levels > 0) m_levelStarts[l * meshes + i] = start;
            if (l == 0) {
                firstIndex[i] = start;
                data.insert(data.end(), mesh.indices.begin(), mesh.indices.begin() + mesh.indexCount);
            } else if (l <= mesh.levels.size()) {
                const CZPH_ModelLevel& level = mesh.levels[l - 1];
                data.insert(data.end(), level.indices, level.indices + level.indexCount);
            }
        }
    }
    return data;
}

HRESULT CZPH_Model::BuildBuffers(int32_t stageShader) {
    if (m_meshes.empty()) return E_FAIL;
    if (m_buffersBuilt || m_buffer) return 0;
    const uint32_t tangent = m_meshes[0].tangentFlag;
    for (const CZPH_ModelMesh& mesh : m_meshes)
        if (mesh.tangentFlag != tangent) return E_FAIL;
    m_currentLevel = 0;

    std::vector<uint32_t> firstIndex;
    const std::vector<uint16_t> indexData = CombineIndices(firstIndex);
    const uint32_t stride = m_meshes[0].Stride();
    std::vector<uint8_t> vertexData;
    for (size_t i = 0; i < m_meshes.size(); ++i) {
        CZPH_ModelMesh& mesh = m_meshes[i];
        mesh.desc.baseVertexIndex = static_cast<int32_t>(vertexData.size() / stride);
        mesh.desc.startIndex = firstIndex[i];
        const uint8_t* vertices = static_cast<const uint8_t*>(mesh.VertexData());
        vertexData.insert(vertexData.end(), vertices, vertices + size_t{mesh.vertexCount} * stride);
    }

    if (CreateSharedBuffer(vertexData.data(), static_cast<uint32_t>(vertexData.size() / stride), indexData.data(),
                           static_cast<uint32_t>(indexData.size()), stride, m_meshes[0].VertexFormat()) < 0)
        return E_FAIL;
    // Managed: the device keeps its own copy across resets, so the combined data goes now.
    m_buffer->vertexData = nullptr;
    m_buffer->indexData = nullptr;
    if (stageShader >= 0)
        for (CZPH_ModelMesh& mesh : m_meshes) mesh.desc.stageShader = static_cast<uint16_t>(stageShader);
    return 0;
}

HRESULT CZPH_Model::CreateSharedBuffer(const void* vertices, uint32_t vertexCount, const uint16_t* indices,
                                       uint32_t indexCount, uint32_t stride, uint32_t fvf) {
    m_buffer = std::make_unique<GeometryBuffer>();
    m_buffer->flags = kGeometryManaged;
    m_buffer->vertexCount = vertexCount;
    m_buffer->indexCount = indexCount;
    m_buffer->vertexData = vertices;
    m_buffer->indexData = indices;
    m_buffer->fvf = fvf;
    m_buffer->stride = stride;
    if (!m_renderer || m_renderer->CreateBuffers(m_buffer.get(), true) < 0) {
        // The record goes before the descriptions are refreshed, so none keeps pointing at it.
        m_buffer.reset();
        m_levelStarts.clear();
        ApplyMaterials();
        return E_FAIL;
    }
    m_buffersBuilt = 1;
    ApplyMaterials();
    return 0;
}

void CZPH_Model::ReleaseBuffers() {
    if (!m_buffer && !m_buffersBuilt) return;
    if (m_buffer && m_renderer) m_renderer->ReleaseBuffers(m_buffer.get());
    m_buffer.reset();
    m_levelStarts.clear();
    m_buffersBuilt = 0;
    ApplyMaterials();
}

void CZPH_Model::SetLevel(int32_t n) {
    if (m_levelCount == 0 || n == m_currentLevel) return;
    m_currentLevel = std::clamp(n, 0, m_levelCount);
    ApplyMaterials();
}

HRESULT CZPH_Model::CopyFrom(const CZPH_Model& source, int32_t poolLevels) {
    Free();
    m_renderer = source.m_renderer;
    m_meshCount = source.m_meshCount;
    m_perSet = source.m_perSet;
    m_boneCount = source.m_boneCount;
    m_currentSet = source.m_currentSet;
    m_setCount = source.m_setCount;
    m_currentLevel = 0;
    std::memcpy(m_boxCentre, source.m_boxCentre, sizeof m_boxCentre);
    std::memcpy(m_boxHalf, source.m_boxHalf, sizeof m_boxHalf);
    m_frames = source.m_frames;

    // Records and pending names copy as they are; the live references of the current set are taken anew.
    m_materials = source.m_materials;
    if (m_currentSet >= 0) {
        for (int32_t k = 0; k < m_perSet; ++k) {
            CZPH_ModelMaterial& m = m_materials[static_cast<size_t>(m_currentSet) * static_cast<size_t>(m_perSet) + static_cast<size_t>(k)];
            for (int32_t slot = 0; slot < MaterialTextures::kSlots; ++slot) {
                if (const CZPH_AnimatedTexture* animated = m.textures.animated[slot]) {
                    m.textures.animated[slot] = new CZPH_AnimatedTexture;
                    m.textures.animated[slot]->CopyFrom(*animated);
                } else if (m.textures.textures[slot]) {
                    ++m.textures.textures[slot]->refCount;
                }
            }
            if (m.userShader) ++m.userShader->refCount;
        }
    }

    m_meshes = source.m_meshes;
    std::vector<std::vector<CZPH_ModelLevel>> levels;
    for (CZPH_ModelMesh& mesh : m_meshes) {
        levels.push_back(std::move(mesh.levels));
        mesh.skinOutput = nullptr;
    }
    if (source.m_levelCount > 0) StoreLevels(levels, poolLevels);
    if (source.m_points) {
        m_points.emplace();
        m_points->Set(source.m_points->Points());
    }
    ApplyMaterials();
    return 0;
}

// Gives every mesh its own copy of the given lists, in the model's pools or in the mesh.
void CZPH_Model::StoreLevels(const std::vector<std::vector<CZPH_ModelLevel>>& source, int32_t pooled) {
    FreeLevels();
    size_t totalIndices = 0, totalVertices = 0;
    for (const std::vector<CZPH_ModelLevel>& mesh : source)
        for (const CZPH_ModelLevel& level : mesh) {
            totalIndices += level.indexCount;
            totalVertices += level.vertexCount;
        }
    if (pooled) {
        m_levelIndexPool.resize(totalIndices);
        m_levelVertexPool.resize(totalVertices);
    }
    size_t indexAt = 0, vertexAt = 0;
    for (size_t i = 0; i < m_meshes.size(); ++i) {
        CZPH_ModelMesh& mesh = m_meshes[i];
        mesh.levelCount = static_cast<int32_t>(source[i].size());
        mesh.levelsBorrowed = pooled ? 1 : 0;
        mesh.levels.resize(source[i].size());
        if (!pooled) {
            size_t own = 0;
            for (const CZPH_ModelLevel& level : source[i]) own += level.indexCount + level.vertexCount;
            mesh.levelStorage.resize(own);
        }
        size_t ownAt = 0;
        for (size_t l = 0; l < source[i].size(); ++l) {
            const CZPH_ModelLevel& from = source[i][l];
            uint16_t* indices = pooled ? m_levelIndexPool.data() + indexAt : mesh.levelStorage.data() + ownAt;
            (pooled ? indexAt : ownAt) += from.indexCount;
            uint16_t* vertices = pooled ? m_levelVertexPool.data() + vertexAt : mesh.levelStorage.data() + ownAt;
            (pooled ? vertexAt : ownAt) += from.vertexCount;
            std::copy_n(from.indices, from.indexCount, indices);
            std::copy_n(from.vertices, from.vertexCount, vertices);
            mesh.levels[l] = {indices, from.indexCount, vertices, from.vertexCount};
        }
    }
    m_levelCount = source.empty() ? 0 : static_cast<int32_t>(source[0].size());
}

void CZPH_Model::Free() {
    ReleaseBuffers();
    DropMaterials();
    m_meshes.clear();
    m_points.reset();
    FreeLevels();
    m_perSet = 0;
    m_meshCount = 0;
    m_boneCount = 0;
    m_currentSet = 0;
    m_setCount = 1;
    m_currentLevel = 0;
}

int32_t CZPH_Model::GetFaceCount() const {
    int32_t sum = 0;
    for (const CZPH_ModelMesh& mesh : m_meshes) sum += static_cast<int32_t>(mesh.secondCount);
    return sum;
}

int32_t CZPH_Model::GetVertexCount() const {
    int32_t sum = 0;
    for (const CZPH_ModelMesh& mesh : m_meshes) sum += static_cast<int32_t>(mesh.vertexCount);
    return sum;
}

int32_t CZPH_Model::GetIndexCount() const {
    int32_t sum = 0;
    for (const CZPH_ModelMesh& mesh : m_meshes) sum += static_cast<int32_t>(mesh.indexCount);
    return sum;
}

HRESULT CZPH_Model::ReadExtraChunk(uint32_t type, const uint8_t* body, size_t size) {
    return type == kPoints ? ReadAttachPoints(body, size) : 0;
}

HRESULT CZPH_Model::ReadMesh(CZPH_ModelMesh& mesh, const uint8_t* body, size_t size) {
    plat::ByteReader r(body, size);
    mesh.name = animfile::ReadName(r);
    for (float& v : mesh.boxCentre) v = r.F32();
    for (float& v : mesh.boxHalf) v = r.F32();
    const uint32_t n = r.U32();
    if (n == 0 || !Fits(r, n, PlainVertex::kStride)) return E_FAIL;
    GrowBox(mesh.boxCentre, mesh.boxHalf);

    mesh.plain.resize(n);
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
    if (faces == 0 || !Fits(r, uint64_t{faces} * 3, 4)) return E_FAIL;
    mesh.indices.resize(size_t{faces} * 3);
    for (uint16_t& index : mesh.indices) {
        const uint32_t value = r.U32();
        if (value >= n || value > 0xFFFF) return E_FAIL;   // 16-bit, and inside the mesh
        index = static_cast<uint16_t>(value);
    }
    mesh.indexCount = faces * 3;
    mesh.secondCount = faces;

    const uint32_t paletteLength = r.U32();
    if (m_version >= 103 && paletteLength != 0) {
        if (!Fits(r, paletteLength, 1)) return E_FAIL;
        mesh.palette.resize(paletteLength);
        r.Bytes(mesh.palette.data(), paletteLength);
        if (!Fits(r, n, kWeightSize)) return E_FAIL;
        mesh.weights.resize(n);
        for (CZPH_VertexWeights& w : mesh.weights) {
            r.Bytes(w.slots, 4);
            for (float& f : w.weights) f = r.F32();
            // The slots skinning will read: the first always, the others while the weights go on.
            int read = 1;
            while (read < 4 && w.weights[read] >= CZPH_VertexWeights::kMinWeight) ++read;
            for (int k = 0; k < read; ++k)
                if (w.slots[k] >= paletteLength || mesh.palette[w.slots[k]] >= m_boneCount) return E_FAIL;
        }
        mesh.paletteLength = paletteLength;
    }
    mesh.materialIndex = r.I32();
    if (!r.Ok()) return E_FAIL;

    if (mesh.paletteLength != 0) {
        mesh.rest.resize(size_t{n} * 6);
        for (uint32_t i = 0; i < n; ++i) {
            std::memcpy(&mesh.rest[size_t{i} * 6], mesh.plain[i].position, 12);
            std::memcpy(&mesh.rest[size_t{i} * 6 + 3], mesh.plain[i].normal, 12);
        }
    }
    return 0;
}

void CZPH_Model::GrowBox(const float centre[3], const float half[3]) {
    bool empty = true;
    for (int k = 0; k < 3; ++k) empty = empty && m_boxCentre[k] == 0.0f && m_boxHalf[k] == 0.0f;
    for (int k = 0; k < 3; ++k) {
        float lo = centre[k] - half[k];
        float hi = centre[k] + half[k];
        if (!empty) {
            lo = std::fmin(lo, m_boxCentre[k] - m_boxHalf[k]);
            hi = std::fmax(hi, m_boxCentre[k] + m_boxHalf[k]);
        }
        m_boxCentre[k] = (lo + hi) * 0.5f;
        m_boxHalf[k] = (hi - lo) * 0.5f;
    }
}

HRESULT CZPH_Model::ReadMaterial(int32_t k, const uint8_t* body, size_t size) {
    plat::ByteReader r(body, size);
    for (int32_t set = 0; set < m_setCount && r.Remaining() > 0; ++set) {
        CZPH_ModelMaterial& m = m_materials[static_cast<size_t>(set) * static_cast<size_t>(m_perSet) + static_cast<size_t>(k)];
        m.stageShader = r.U32();
        m.lighting.Ambient = ColourFromArgb(r.U32());
        m.lighting.Diffuse = ColourFromArgb(r.U32());
        m.lighting.Specular = ColourFromArgb(r.U32());
        m.lighting.Emissive = ColourFromArgb(r.U32());
        m.lighting.Power = r.F32();
        const uint32_t textureCount = r.U32();
        if (!Fits(r, textureCount, kNameField)) return E_FAIL;
        CZPH_MaterialNames names;
        names.textures.resize(textureCount);
        for (std::string& name : names.textures) name = Kept(r.FixedString(kNameField), kNameField);
        if (r.Remaining() > 0) names.userShader = Kept(r.FixedString(kNameField), kNameField);
        if (!r.Ok()) return E_FAIL;
        m.untextured = textureCount == 0 ? 1 : 0;
        m.pending = std::move(names);
    }
    return 0;
}

HRESULT CZPH_Model::ReadFrames(const uint8_t* body, size_t size) {
    plat::ByteReader r(body, size);
    const uint32_t count = r.U32();
    if (!r.Ok()) return E_FAIL;
    if (count == 0) return 0;
    size_t recordSize = 0;
    if (r.Remaining() == uint64_t{count} * kFrameLong) recordSize = kFrameLong;
    else if (r.Remaining() == uint64_t{count} * kFrameShort) recordSize = kFrameShort;
    else return E_FAIL;

    m_frames.assign(count, CZPH_ModelFrame{});
    for (CZPH_ModelFrame& f : m_frames) {
        f.matrix = animfile::ReadMatrix(r);
        for (float& v : f.half) v = r.F32();
        r.Bytes(f.kept, sizeof f.kept);
        if (recordSize == kFrameLong) {
            f.bone = r.I32();
            r.Bytes(f.tail, sizeof f.tail);
        }
        f.local = f.matrix;
    }
    return r.Ok() ? 0 : E_FAIL;
}

HRESULT CZPH_Model::ReadAttachPoints(const uint8_t* body, size_t size) {
    plat::ByteReader r(body, size);
    const uint32_t count = r.U32();
    if (count == 0 || !Fits(r, count, kPointSize)) return E_FAIL;
    std::vector<CZPH_AttachPoint> points(count);
    for (CZPH_AttachPoint& p : points) {
        p.slot = static_cast<uint16_t>(r.U32());
        p.bone = static_cast<uint16_t>(r.U32());
        p.offset = animfile::ReadMatrix(r);
        if (p.slot >= CZPH_AttachPoints::kSlots) return E_FAIL;
    }
    m_points.emplace();
    m_points->Set(std::move(points));
    return 0;
}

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

HRESULT CZPH_Model::ReadLevels(const uint8_t* body, size_t size, int32_t pooled) {
    plat::ByteReader r(body, size);
    const uint32_t levelCount = r.U32();
    // Every level of every mesh carries two counts, so the count is bounded by the chunk before anything is
    // made for it.
    if (!Fits(r, uint64_t{levelCount} * static_cast<uint64_t>(m_meshCount), 8)) return E_FAIL;

    // First pass: every list inside the chunk and every entry inside its mesh; remember where each starts.
    struct ListAt { size_t pos; uint32_t count; };
    std::vector<ListAt> lists(size_t{levelCount} * static_cast<size_t>(m_meshCount) * 2);
    size_t totalIndices = 0, totalVertices = 0, at = 0;
    for (const CZPH_ModelMesh& mesh : m_meshes) {
        for (uint32_t l = 0; l < levelCount * 2; ++l) {
            const uint32_t count = r.U32();
            if (!Fits(r, count, 2)) return E_FAIL;
            lists[at++] = {r.Pos(), count};
            for (uint32_t i = 0; i < count; ++i)
                if (r.U16() >= mesh.vertexCount) return E_FAIL;
            (l % 2 == 0 ? totalIndices : totalVertices) += count;
        }
    }

    FreeLevels();
    m_levelCount = static_cast<int32_t>(levelCount);
    auto copyList = [body](const ListAt& list, uint16_t* out) {
        plat::ByteReader lr(body + list.pos, size_t{list.count} * 2);
        for (uint32_t i = 0; i < list.count; ++i) out[i] = lr.U16();
    };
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
            for (size_t l = 0; l < size_t{levelCount} * 2; ++l) own += lists[at + l].count;
            mesh.levelStorage.resize(own);
        }
        size_t ownAt = 0;
        for (CZPH_ModelLevel& level : mesh.levels) {
            const ListAt& indexList = lists[at++];
            const ListAt& vertexList = lists[at++];
            uint16_t* indices = pooled ? m_levelIndexPool.data() + indexAt : mesh.levelStorage.data() + ownAt;
            indexAt += pooled ? indexList.count : 0;
            ownAt += pooled ? 0 : indexList.count;
            uint16_t* vertices = pooled ? m_levelVertexPool.data() + vertexAt : mesh.levelStorage.data() + ownAt;
            vertexAt += pooled ? vertexList.count : 0;
            ownAt += pooled ? 0 : vertexList.count;
            copyList(indexList, indices);
            copyList(vertexList, vertices);
            level = {indices, indexList.count, vertices, vertexList.count};
        }
    }
    return 0;
}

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
        w.U32(mesh.indexCount / 3);
        for (uint32_t i = 0; i < mesh.indexCount; ++i) w.U32(mesh.indices[i]);
        w.U32(mesh.paletteLength);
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
            if (m.pending) {
                w.U32(static_cast<uint32_t>(m.pending->textures.size()));
                for (const std::string& name : m.pending->textures) WriteName(w, name, namesOnly);
                WriteName(w, m.pending->userShader, namesOnly);
                continue;
            }
            w.U32(static_cast<uint32_t>(m.textures.count + m.extraTextures.size()));
            for (uint16_t slot = 0; slot < m.textures.count; ++slot) {
                WriteName(w, SlotName(m.textures, slot), namesOnly);
            }
            for (const std::string& name : m.extraTextures) WriteName(w, name, namesOnly);
            WriteName(w, m.userShader ? m.userShader->fileName : std::string(), namesOnly);
        }
        animfile::EndChunk(w, chunk);
    }

    if (!m_frames.empty()) {
        const size_t chunk = animfile::BeginChunk(w, kFrames);
        w.U32(static_cast<uint32_t>(m_frames.size()));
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
        w.Bytes(extraBlock, kExtraBlockSize);
        animfile::EndChunk(w, chunk);
    }
    return std::move(w.Data());
}

HRESULT CZPH_Model::Save(const char* path, int32_t namesOnly, const uint8_t* extraBlock) const {
    return plat::WriteFileReplacing(path, Write(namesOnly, extraBlock)) ? 0 : E_FAIL;
}
