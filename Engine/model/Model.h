#pragma once
#include "Engine/core/MathLib.h"
#include "platform/core/Result.h"
#include "platform/gfx/D3D9Types.h"
#include "renderer/AnimatedTexture.h"
#include "renderer/DrawItems.h"
#include "renderer/GeometryBuffer.h"
#include "renderer/RenderMesh.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CZPH_FileLocator;
class CZPH_Renderer;
class CZPH_UserShader;
struct CZPH_Bone;

// One detail level of a mesh: the triangles drawn at that level and the vertices skinning must update for
// them. The lists live in the mesh or, when the model read them pooled, in the model's pools.
struct CZPH_ModelLevel {
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    const uint16_t* vertices = nullptr;
    uint32_t vertexCount = 0;
};

// Up to four bones moving one vertex: palette slots, most important first, and their weights. A weight
// below kMinWeight ends the list.
struct CZPH_VertexWeights {
    static constexpr float kMinWeight = 0.00001f;
    uint8_t slots[4];
    float weights[4];
};

struct CZPH_ModelMesh : CZPH_RenderMesh {
    static constexpr size_t kNameSize = 64;

    std::string name;                                      // at most 63 characters
    uint32_t paletteLength = 0;                            // not 0: the mesh is skinned
    int32_t materialIndex = -1;
    int32_t levelCount = 0;
    int32_t levelsBorrowed = 0;                            // 1 when the level lists live in the model's pools
    float boxCentre[3] = {};
    float boxHalf[3] = {};
    std::vector<CZPH_ModelLevel> levels;                   // levels 1 .. levelCount
    std::vector<uint16_t> levelStorage;                    // this mesh's own lists when not borrowed
    std::vector<uint8_t> palette;                          // slot -> bone index
    std::vector<CZPH_VertexWeights> weights;               // one per vertex of a skinned mesh
    std::vector<float> rest;                               // per vertex of a skinned mesh: position, normal
    uint8_t* skinOutput = nullptr;                         // first vertex of this mesh in the array being drawn
};

// Texture and shader names of a material whose set is not current (or not loaded yet).
struct CZPH_MaterialNames {
    std::string userShader;                                // empty: none
    std::vector<std::string> textures;                     // every name of the file, slot 0 first
};

struct CZPH_ModelMaterial {
    uint32_t stageShader = 0;
    int32_t untextured = 0;
    plat::D3DMATERIAL9 lighting;
    MaterialTextures textures;
    std::vector<std::string> extraTextures;                // live: the names past the last slot, kept for Save
    CZPH_UserShader* userShader = nullptr;
    std::optional<CZPH_MaterialNames> pending;
};

struct CZPH_ModelFrame {
    static constexpr size_t kKeptSize = 72;
    static constexpr size_t kTailSize = 8;

    Matrix4 matrix{true};                                  // relative to its bone; after an update, current
    float half[3] = {};
    uint8_t kept[kKeptSize] = {};                          // written back as read
    int32_t bone = -1;                                     // -1: fixed
    uint8_t tail[kTailSize] = {};                          // written back as read
    Matrix4 local{true};                                   // the matrix as read
};

struct CZPH_AttachPoint {
    Matrix4 offset{true};                                  // relative to the bone
    Matrix4 world{true};
    uint16_t bone = 0;
    uint16_t slot = 0;
};

class CZPH_AttachPoints {
public:
    static constexpr int32_t kSlots = 10;

    // Replaces the points; a later point of a slot takes the slot from an earlier one.
    void Set(std::vector<CZPH_AttachPoint> points);
    // 1 and the point's world matrix for a filled slot 0..9; 0 and identity for an empty one; 0 and out
    // untouched for any other slot.
    int32_t GetMatrix(int32_t slot, Matrix4& out) const;
    // World matrix = offset x the bone's world matrix, last point first. A point whose bone the skeleton
    // does not have keeps its matrix.
    void Update(const CZPH_Bone* bones, uint32_t boneCount);

    const std::vector<CZPH_AttachPoint>& Points() const { return m_points; }

private:
    std::vector<CZPH_AttachPoint> m_points;
    std::array<int32_t, kSlots> m_slots{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// A loaded ".zpm" model: meshes, material sets (skins), frames, attachment points and detail levels.
class CZPH_Model {
public:
    static constexpr uint32_t kVersion = 105;
    static constexpr size_t kExtraBlockSize = 16388;       // the block Save can append as chunk type 5
    static constexpr uint32_t kMaxMaterials = 65536;       // sets x materials per set

    explicit CZPH_Model(CZPH_FileLocator* locator = nullptr, CZPH_Renderer* renderer = nullptr);
    virtual ~CZPH_Model();
    CZPH_Model(const CZPH_Model&) = delete;
    CZPH_Model& operator=(const CZPH_Model&) = delete;

    // Reads a whole model file held in memory. 0, or E_FAIL for a file that is not a model or whose chunks
    // do not hold what they claim; nothing outside the data is read.
    plat::HRESULT Parse(const uint8_t* data, size_t size, int32_t poolLevels);
    // From the file locator, or with fromModule set from data built into the program (there is none here).
    plat::HRESULT Load(const char* name, int32_t fromModule, const void* module, int32_t poolLevels);
    // Writes version 105; with namesOnly only the file-name part of texture and shader paths; extraBlock,
    // when given, holds kExtraBlockSize bytes. 0, or E_FAIL when the file cannot be written.
    plat::HRESULT Save(const char* path, int32_t namesOnly, const uint8_t* extraBlock) const;
    // The bytes Save writes.
    std::vector<uint8_t> Write(int32_t namesOnly, const uint8_t* extraBlock) const;

    // Makes set n current: its textures and shader are taken before the old set's are given back, so what
    // both use stays loaded. The mesh count, or 0 for the current set or one beyond the count.
    int32_t SelectSkin(int32_t n);
    // Makes level n (limited to 0..L) current; nothing on a model without levels.
    void SetLevel(int32_t n);
    // The level SetLevel (n) leaves current.
    int32_t ClampedLevel(int32_t n) const;
    // Refreshes every mesh's draw description (the description its renderer mesh hands the queue) from the
    // current skin, level and buffers. The mesh count.
    int32_t ApplyMaterials();
    // Hands every mesh with indices at the current level to the renderer's mesh queue, in mesh order. The mesh
    // count.
    int32_t QueueMeshes();
    // The point every mesh's draw description is sorted by among translucent items.
    void SetSortCentre(const Vector3& centre) {
        for (CZPH_ModelMesh& mesh : m_meshes) mesh.desc.centre = centre;
    }
    // Puts every mesh into one managed vertex and index buffer pair and draws them from it, with the stage
    // shader given (-1: the materials'). The index data holds level 0 of every mesh, then level 1 of every
    // mesh and so on, so a level change only rewrites start indices. 0 when built or already built; E_FAIL
    // without meshes, with meshes of both vertex layouts or when the renderer cannot make the buffers (the
    // meshes are then drawn from their own arrays).
    virtual plat::HRESULT BuildBuffers(int32_t stageShader);
    // Gives the buffer pair back to the renderer; the meshes are drawn from their own arrays again.
    void ReleaseBuffers();
    // Makes this model a private copy of the source: its own texture and shader references, names, meshes
    // and level lists (pooled or per mesh). 0.
    plat::HRESULT CopyFrom(const CZPH_Model& source, int32_t poolLevels);
    // Gives back every texture and shader reference and empties the model; the frames stay.
    void Free();

    // Chunk types the reader does not know itself: attachment points are read, everything else skipped.
    virtual plat::HRESULT ReadExtraChunk(uint32_t type, const uint8_t* body, size_t size);

    // Sums over the meshes.
    int32_t GetFaceCount() const;
    int32_t GetVertexCount() const;
    int32_t GetIndexCount() const;

    int32_t MeshCount() const { return m_meshCount; }
    const CZPH_ModelMesh& Mesh(int32_t i) const { return m_meshes[static_cast<size_t>(i)]; }
    int32_t MaterialsPerSet() const { return m_perSet; }
    int32_t SetCount() const { return m_setCount; }
    const CZPH_ModelMaterial& Material(int32_t set, int32_t k) const {
        return m_materials[static_cast<size_t>(set) * static_cast<size_t>(m_perSet) + static_cast<size_t>(k)];
    }
    uint32_t BoneCount() const { return m_boneCount; }
    int32_t CurrentSet() const { return m_currentSet; }
    int32_t LevelCount() const { return m_levelCount; }
    int32_t CurrentLevel() const { return m_currentLevel; }
    const float* BoxCentre() const { return m_boxCentre; }
    const float* BoxHalf() const { return m_boxHalf; }
    const std::vector<CZPH_ModelFrame>& Frames() const { return m_frames; }
    const std::optional<CZPH_AttachPoints>& AttachPoints() const { return m_points; }
    int32_t BuffersBuilt() const { return m_buffersBuilt; }
    GeometryBuffer* SharedBuffer() const { return m_buffer.get(); }
    // The first index of a mesh's list at a level in the shared index data; only while built with levels.
    uint32_t LevelStart(int32_t level, int32_t mesh) const {
        return m_levelStarts[static_cast<size_t>(level) * static_cast<size_t>(m_meshCount) + static_cast<size_t>(mesh)];
    }

protected:
    // What the animated instance reaches: it builds its own form of the shared buffers, skins into them and
    // moves the frames and points with its skeleton.
    CZPH_ModelMesh& MeshAt(int32_t i) { return m_meshes[static_cast<size_t>(i)]; }
    std::vector<CZPH_ModelFrame>& MovingFrames() { return m_frames; }
    std::optional<CZPH_AttachPoints>& MovingPoints() { return m_points; }
    CZPH_FileLocator* Locator() const { return m_locator; }
    CZPH_Renderer* Renderer() const { return m_renderer; }
    // Fills the level start table (with levels) and gives every mesh's index list in the shared order: level
    // by level, mesh by mesh; without levels the full lists in mesh order. firstIndex gets each mesh's level-0
    // start.
    std::vector<uint16_t> CombineIndices(std::vector<uint32_t>& firstIndex);
    // Makes the managed buffer pair from combined data (the descriptions' base vertices and level-0 starts
    // already set) and lists it with the renderer; the meshes then draw from it. E_FAIL, with no buffer and
    // the meshes drawn from their arrays, when the renderer cannot make it.
    plat::HRESULT CreateSharedBuffer(const void* vertices, uint32_t vertexCount, const uint16_t* indices,
                                     uint32_t indexCount, uint32_t stride, uint32_t fvf);

private:
    // The name a live slot was filled from: its animation script's, else its texture's.
    static const char* SlotName(const MaterialTextures& set, size_t slot);
    plat::HRESULT ReadMesh(CZPH_ModelMesh& mesh, const uint8_t* body, size_t size);
    plat::HRESULT ReadMaterial(int32_t k, const uint8_t* body, size_t size);
    plat::HRESULT ReadFrames(const uint8_t* body, size_t size);
    plat::HRESULT ReadAttachPoints(const uint8_t* body, size_t size);
    plat::HRESULT ReadLevels(const uint8_t* body, size_t size, int32_t pooled);
    void GrowBox(const float centre[3], const float half[3]);
    void FreeLevels();
    void StoreLevels(const std::vector<std::vector<CZPH_ModelLevel>>& source, int32_t pooled);
    void ResolveMaterial(CZPH_ModelMaterial& m);
    void ReleaseMaterial(CZPH_ModelMaterial& m);
    void DropMaterials();

    std::vector<CZPH_ModelMesh> m_meshes;
    std::vector<CZPH_ModelMaterial> m_materials;           // set-major
    CZPH_FileLocator* m_locator;
    CZPH_Renderer* m_renderer;
    int32_t m_perSet = 0;
    int32_t m_meshCount = 0;
    uint32_t m_boneCount = 0;
    int32_t m_currentSet = 0;
    int32_t m_setCount = 1;
    int32_t m_levelCount = 0;
    int32_t m_currentLevel = 0;
    uint32_t m_version = 0;                                // of the file being parsed
    float m_boxCentre[3] = {};
    float m_boxHalf[3] = {};
    std::vector<CZPH_ModelFrame> m_frames;
    std::optional<CZPH_AttachPoints> m_points;
    std::vector<uint16_t> m_levelIndexPool;
    std::vector<uint16_t> m_levelVertexPool;
    std::unique_ptr<GeometryBuffer> m_buffer;              // the shared buffer pair, listed with the renderer
    int32_t m_buffersBuilt = 0;
    std::vector<uint32_t> m_levelStarts;                   // (L + 1) x meshes while built with levels
};
