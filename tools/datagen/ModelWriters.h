#pragma once
#include "tools/datagen/AnimWriters.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writer of ".zpm" model files ("ZPHM", versions 102 to 105) byte by byte from a plain description, with
// the forms the model's own writer never makes (older versions, 148-byte frames, short material records)
// and raw chunks for malformed files; and a generator of small models: a box, a grid and a skinned limb.
namespace datagen {

struct ModelVertexDesc {
    Vec3 position{0.0f, 0.0f, 0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    uint32_t diffuse = 0xFFFFFFFFu;
    std::array<float, 4> uv{0.0f, 0.0f, 0.0f, 0.0f};     // u0, v0, u1, v1 as a reader holds them
};

struct ModelWeightDesc {
    std::array<uint8_t, 4> slots{0, 0, 0, 0};
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};
};

struct ModelLevelDesc {
    std::vector<uint16_t> indices;
    std::vector<uint16_t> vertices;
};

struct ModelMeshDesc {
    std::string name;
    Vec3 centre{0.0f, 0.0f, 0.0f};
    Vec3 half{0.0f, 0.0f, 0.0f};
    std::vector<ModelVertexDesc> vertices;
    std::vector<uint32_t> indices;                        // three per face
    std::vector<uint8_t> palette;                         // empty: not skinned
    std::vector<ModelWeightDesc> weights;                 // one per vertex when skinned
    int32_t material = 0;
    std::vector<ModelLevelDesc> levels;                   // levels 1 .. L
};

struct ModelMaterialDesc {
    uint32_t stageShader = 0;
    uint32_t ambient = 0, diffuse = 0, specular = 0, emissive = 0;   // ARGB
    float power = 0.0f;
    std::vector<std::string> textures;
    std::optional<std::string> userShader;                // none: the record ends after its texture names
};

struct ModelFrameDesc {
    Mat4 matrix = IdentityMatrix();
    Vec3 half{0.0f, 0.0f, 0.0f};
    std::array<uint8_t, 72> kept{};
    int32_t bone = -1;
    std::array<uint8_t, 8> tail{};
};

struct ModelPointDesc {
    uint32_t slot = 0;
    uint32_t bone = 0;
    Mat4 offset = IdentityMatrix();
};

struct RawChunkDesc {
    uint32_t type = 0;
    std::vector<uint8_t> body;
    std::optional<uint32_t> size;                         // the size field when it must lie
};

struct ModelFileDesc {
    uint32_t version = 105;
    uint32_t boneCount = 0;
    uint16_t materialsPerSet = 1;
    uint16_t setCount = 1;
    std::optional<uint32_t> meshCount;                    // the header's count when it must differ
    std::vector<ModelMeshDesc> meshes;
    std::vector<std::vector<ModelMaterialDesc>> materials;   // per material, its record in each set
    std::vector<ModelFrameDesc> frames;
    bool shortFrames = false;                             // 148-byte records without the bone index
    std::vector<ModelPointDesc> points;
    bool levels = false;                                  // write a levels chunk from the meshes' levels
    std::vector<RawChunkDesc> extraChunks;                // after everything else, as given
};

// Version 102 writes the palette length alone; versions below 104 store both v coordinates negated.
std::vector<uint8_t> WriteModelFile(const ModelFileDesc& model);

// Sets the mesh's box (centre and half extents) to the one around its vertices, which it must have.
void FitMeshBox(ModelMeshDesc& mesh);
// A box of twelve triangles, one mesh, one untextured material.
ModelFileDesc MakeBoxModel(Vec3 half);
// A flat grid in the x-z plane, columns x rows cells, one textured material.
ModelFileDesc MakeGridModel(uint32_t columns, uint32_t rows);
// A square column along +y over the three bones of MakeBendingLimb, each ring weighted to the bones around
// it; one detail level, two frames, two attachment points and two skins sharing a texture.
ModelFileDesc MakeLimbModel();

// The sample set's limb under folder: "Models/limb.zpm" and its skeleton with "rest" and "bend",
// "Models/limb.zpa", with the textures and the shader its skins name in "Textures" and "Shaders". Skin 0 is
// sand-coloured, skin 1 red, both over a grey detail texture. False when a file cannot be written.
bool WriteSampleModels(const std::string& folder);

} // namespace datagen
