/*
 * Holds a loaded model's meshes, skin material sets, detail levels, attachment points and optional
 * shared geometry buffer, and keeps each mesh's draw description in step with them. A material is
 * either pending names, for sets that are not current, or live texture and shader references, for
 * the current set; ResolveMaterial and ReleaseMaterial switch between the two. Skin, level and
 * buffer changes end by calling ApplyMaterials, which rewrites the descriptions, so it must run
 * after the state it reads is set. BuildBuffers merges all meshes through CombineIndices and
 * CreateSharedBuffer, while CopyFrom and StoreLevels give a copy its own references and level
 * lists.
 */
#include "Engine/model/Model.h"

#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimFileIO.h"
#include "Engine/model/AnimSet.h"

#include "renderer/Renderer.h"
#include "renderer/TextureManager.h"
#include "renderer/UserShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using plat::E_FAIL;
using plat::HRESULT;

const char* CZPH_Model::SlotName(const MaterialTextures& set, size_t slot) {
    return set.animated[slot] ? set.animated[slot]->Name() : set.textures[slot] ? set.textures[slot]->name : "";
}

void CZPH_AttachPoints::Set(std::vector<CZPH_AttachPoint> points) {
    m_points = std::move(points);
    // The slot table is cleared first so no slot keeps an index into the replaced list. A point
    // with slot 10 or more stays in the list and is moved by Update, but no slot maps to it.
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
    // Counting down with i-- > 0 also handles an empty list, where size() - 1 would wrap.
    for (size_t i = m_points.size(); i-- > 0;) {
        CZPH_AttachPoint& p = m_points[i];
        if (p.bone < boneCount) MatrixMultiply(p.world, p.offset, bones[p.bone].world);
    }
}

CZPH_Model::CZPH_Model(CZPH_FileLocator* locator, CZPH_Renderer* renderer) : m_locator(locator), m_renderer(renderer) {}

CZPH_Model::~CZPH_Model() { Free(); }

int32_t CZPH_Model::SelectSkin(int32_t n) {
    // n is limited only from above: any negative n removes the skin and is stored as -1, so the
    // current set is released and none is resolved.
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
    // Names past the slot count cannot go in a slot. They are kept in extraTextures so
    // ReleaseMaterial can append them after the slot names, and the list comes back in its file
    // order.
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
    // Names are taken while the slots still hold their textures, because the slots are cleared
    // below.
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
    // Each material is released first so its live references go back to the renderer before the
    // records vanish.
    for (CZPH_ModelMaterial& m : m_materials) ReleaseMaterial(m);
    m_materials.clear();
}

int32_t CZPH_Model::ApplyMaterials() {
    const bool skinned = !m_materials.empty() && m_currentSet >= 0;
    for (size_t i = 0; i < m_meshes.size(); ++i) {
        CZPH_ModelMesh& mesh = m_meshes[i];
        // An out-of-range index is rewritten in the mesh itself, so every later Material lookup
        // for it stays inside the set.
        if (mesh.materialIndex < 0 || mesh.materialIndex >= m_perSet) mesh.materialIndex = 0;
        DrawDesc& d = mesh.desc;
        d.primitiveType = plat::D3DPT_TRIANGLELIST;
        d.centre = Vector3{mesh.boxCentre[0], mesh.boxCentre[1], mesh.boxCentre[2]};
        d.geometryBuffer = m_buffersBuilt ? m_buffer.get() : nullptr;
        // levels holds levels 1 .. L, so level n is entry n - 1. A mesh with fewer levels than the
        // current one falls back to its full list.
        if (m_currentLevel > 0 && static_cast<size_t>(m_currentLevel) <= mesh.levels.size()) {
            const CZPH_ModelLevel& level = mesh.levels[static_cast<size_t>(m_currentLevel - 1)];
            d.indices = const_cast<uint16_t*>(level.indices);
            d.indexCount = level.indexCount;
            // A triangle list uses three indices per triangle, so 36 indices give 12 primitives.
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
            // Example: with 2 meshes and level 1 current, mesh 1 reads table entry 1 x 2 + 1 = 3.
            d.startIndex = LevelStart(m_currentLevel, static_cast<int32_t>(i));
        }
        d.vertices = mesh.tangentFlag ? static_cast<void*>(mesh.tangents.data()) : static_cast<void*>(mesh.plain.data());
        d.vertexCount = mesh.vertexCount;
        d.stride = mesh.Stride();
        d.fvf = mesh.VertexFormat();
        if (skinned) {
            const CZPH_ModelMaterial& m = Material(m_currentSet, mesh.materialIndex);
            d.textures = m.textures;
            // The stage shader comes from set 0's material at this index whatever the current set;
            // the textures, lighting and user shader come from the current set.
            d.stageShader = static_cast<uint16_t>(Material(0, mesh.materialIndex).stageShader);
            // Lighting is handed over only for an untextured material; the others get null.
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
    // Example: 2 meshes and 1 level give (1 + 1) x 2 = 4 starts, ordered mesh 0 level 0, mesh 1
    // level 0, mesh 0 level 1, mesh 1 level 1; entry l x meshes + i belongs to mesh i at level l.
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
    // The already-built check comes before the layout check, so a built model returns 0 whatever
    // its meshes are.
    if (m_buffersBuilt || m_buffer) return 0;
    const uint32_t tangent = m_meshes[0].tangentFlag;
    // One buffer has one stride and one vertex format, so every mesh must share the first mesh's
    // tangent layout.
    for (const CZPH_ModelMesh& mesh : m_meshes)
        if (mesh.tangentFlag != tangent) return E_FAIL;
    // Level 0 is made current, which matches the level-0 start indices written below.
    m_currentLevel = 0;

    std::vector<uint32_t> firstIndex;
    const std::vector<uint16_t> indexData = CombineIndices(firstIndex);
    const uint32_t stride = m_meshes[0].Stride();
    std::vector<uint8_t> vertexData;
    for (size_t i = 0; i < m_meshes.size(); ++i) {
        CZPH_ModelMesh& mesh = m_meshes[i];
        // Base vertices count the whole vertices before this mesh: if mesh 0 has 100 vertices,
        // mesh 1 starts at 100. Index values stay relative to each mesh.
        mesh.desc.baseVertexIndex = static_cast<int32_t>(vertexData.size() / stride);
        mesh.desc.startIndex = firstIndex[i];
        const uint8_t* vertices = static_cast<const uint8_t*>(mesh.VertexData());
        vertexData.insert(vertexData.end(), vertices, vertices + size_t{mesh.vertexCount} * stride);
    }

    // vertexData and indexData are locals of this call; the buffer record points at them only
    // until the two lines after this call.
    if (CreateSharedBuffer(vertexData.data(), static_cast<uint32_t>(vertexData.size() / stride), indexData.data(),
                           static_cast<uint32_t>(indexData.size()), stride, m_meshes[0].VertexFormat()) < 0)
        return E_FAIL;
    // Managed: the device keeps its own copy across resets, so the combined data goes now.
    m_buffer->vertexData = nullptr;
    m_buffer->indexData = nullptr;
    // This override comes after CreateSharedBuffer's ApplyMaterials, which would otherwise
    // overwrite it. The next ApplyMaterials, such as on a skin or level change, restores the
    // materials' stage shaders.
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
    // The flag is set before ApplyMaterials so the descriptions pick up the new buffer and the
    // level table's start indices.
    m_buffersBuilt = 1;
    ApplyMaterials();
    return 0;
}

void CZPH_Model::ReleaseBuffers() {
    if (!m_buffer && !m_buffersBuilt) return;
    if (m_buffer && m_renderer) m_renderer->ReleaseBuffers(m_buffer.get());
    m_buffer.reset();
    m_levelStarts.clear();
    // The flag is cleared before ApplyMaterials so the descriptions drop the buffer and return to
    // base vertex and start index 0.
    m_buffersBuilt = 0;
    ApplyMaterials();
}

int32_t CZPH_Model::ClampedLevel(int32_t n) const {
    // Example: with 3 levels, 5 gives 3 and -2 gives 0; without levels the current level stays.
    return m_levelCount == 0 ? m_currentLevel : std::clamp(n, 0, m_levelCount);
}

void CZPH_Model::SetLevel(int32_t n) {
    // The comparison uses n before clamping, so asking for 7 on a 3-level model already at 3 still
    // clamps to 3 and refreshes the descriptions.
    if (m_levelCount == 0 || n == m_currentLevel) return;
    m_currentLevel = ClampedLevel(n);
    ApplyMaterials();
}

HRESULT CZPH_Model::CopyFrom(const CZPH_Model& source, int32_t poolLevels) {
    // Free first gives back this model's own references and buffer, so the copy starts without a
    // shared buffer and draws from its mesh arrays. The locator is not copied.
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
    // The copied records share the source's pointers. For the current set, each animated texture
    // is duplicated and each plain texture and shader gains one reference, so each model can give
    // back its own.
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
    // The copied level entries point into the source's storage or pools, so they are moved out
    // here and StoreLevels rewrites them into this model's own memory.
    for (CZPH_ModelMesh& mesh : m_meshes) {
        levels.push_back(std::move(mesh.levels));
        // skinOutput pointed into the source's drawing array.
        mesh.skinOutput = nullptr;
    }
    if (source.m_levelCount > 0) StoreLevels(levels, poolLevels);
    if (source.m_points) {
        m_points.emplace();
        m_points->Set(source.m_points->Points());
    }
    // The copied descriptions still point at the source's buffer and lists; refreshing them here
    // ties them to this model.
    ApplyMaterials();
    return 0;
}

// Gives every mesh its own copy of the given lists, in the model's pools or in the mesh.
void CZPH_Model::StoreLevels(const std::vector<std::vector<CZPH_ModelLevel>>& source, int32_t pooled) {
    FreeLevels();
    // Totals are computed first so each pool is sized once; the pointers taken into the pools
    // below stay valid because the pools never grow again.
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
            // A mesh's own storage holds each level's indices and then its vertices, back to back:
            // a level of 30 indices and 12 vertices fills 0..29 and 30..41, and the next level
            // starts at 42.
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
    // The model's level count is taken from the first mesh's list.
    m_levelCount = source.empty() ? 0 : static_cast<int32_t>(source[0].size());
}

void CZPH_Model::Free() {
    // Buffers are released first, while the meshes still exist for the description refresh that
    // ReleaseBuffers ends with.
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
    // secondCount is the full list's primitive count, so detail levels do not change these sums.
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
