#pragma once
#include "platform/gfx/D3D9Types.h"
#include <GL/glcorearb.h>
#include <cstddef>
#include <cstdint>
#include <string>

// The fixed-function pipeline as GLSL: a key holds every state that changes the generated code; one program
// is built per distinct key. Values that only change numbers (matrices, colours, fog range) are uniforms.
namespace plat::gfx {

inline constexpr uint32_t kAttribCount = 12;   // position, normal, diffuse, specular, 8 texture coordinates
inline constexpr uint32_t kMaxClipPlanes = 6;
inline constexpr uint32_t kMaxActiveLights = 8;

enum class UniformGroup { World, Transforms, TextureMatrices, Material, Lights, Fog, Factor, Bump, AlphaRef, ClipPlanes, Count };
inline constexpr int kUniformGroupCount = static_cast<int>(UniformGroup::Count);

// Where each element of a flexible vertex format lies in a vertex.
struct VertexLayout {
    bool valid = false;
    bool rhw = false;
    uint32_t stride = 0;
    int32_t normal = -1, diffuse = -1, specular = -1, pointSize = -1;
    uint32_t texCount = 0;
    uint32_t texSize[8] = {};
    uint32_t texOffset[8] = {};
};
VertexLayout DecodeFvf(DWORD fvf);

struct StageKey {
    uint8_t colorOp, colorArg0, colorArg1, colorArg2;
    uint8_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
    uint8_t resultTemp, textureKind;   // textureKind: 0 none, 1 2D, 2 cube
    uint8_t coordIndex, coordGen, transformCount, projected;
};

struct FixedFunctionKey {
    uint8_t rhw, hasNormal, hasDiffuse, hasSpecular, texCount;
    uint8_t texSize[8];
    uint8_t lighting, lightCount, specularEnable, localViewer, normalize, colorVertex;
    uint8_t diffuseSource, ambientSource, specularSource, emissiveSource;
    uint8_t lightType[kMaxActiveLights];
    uint8_t fogSource;   // 0 none, 1 per vertex, 2 per pixel, 3 the specular alpha
    uint8_t fogMode, rangeFog;
    uint8_t alphaTest, alphaFunc;
    uint8_t clipMask;
    uint8_t flatShade;
    uint8_t stageCount;
    StageKey stages[kMaxTextureStages];
    bool operator==(const FixedFunctionKey& o) const;
};
struct FixedFunctionKeyHash { size_t operator()(const FixedFunctionKey& key) const; };

struct FixedFunctionProgram {
    GLuint program = 0;
    uint32_t uploaded[kUniformGroupCount] = {};
    bool everUploaded = false;
    GLint world = -1, view = -1, proj = -1, viewport = -1, depthRange = -1;
    GLint texMatrix = -1;
    GLint matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1;
    GLint globalAmbient = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1, lightPosition = -1;
    GLint lightDirection = -1, lightAttenuation = -1;
    GLint fogColor = -1, fogParams = -1, factor = -1, stageConstant = -1, bumpMatrix = -1, bumpLuminance = -1;
    GLint alphaRef = -1, clipPlanes = -1;
};

// The two shader texts of a key (version 330 core).
std::string VertexShaderText(const FixedFunctionKey& key);
std::string FragmentShaderText(const FixedFunctionKey& key);

} // namespace plat::gfx
