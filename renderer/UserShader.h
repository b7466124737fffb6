#pragma once
#include "Engine/core/MathLib.h"
#include "platform/core/Result.h"
#include <cstdint>
#include <memory>
#include <string>

class CZPH_FileLocator;
class CZPH_Renderer;
class MeshItem;
class ScreenItem;
struct PassStateBlock;
class CZPH_TextWords;

// Returned by the keyword lookups for a word that is not in their table.
inline constexpr int32_t kLookupNotFound = 0x7FFFFFFF;

// Keyword values of the ".ush" and stage-shader files, compared without case.
int32_t LookupTextureOp(const char* word);      // D3DTEXTUREOP 1-24 (no MULTIPLYADD, no LERP)
int32_t LookupBlendFactor(const char* word);    // D3DBLEND 1-13
int32_t LookupCompareFunc(const char* word);    // D3DCMPFUNC 1-8, FALSE 0 (alpha test off)
int32_t LookupTextureArg(const char* word);     // D3DTA values

// One stage of a user shader: an operation is a D3DTEXTUREOP, an argument its D3DTA value plus 1; 0 is unset.
struct UserShaderStage {
    int32_t colourOp = 0, alphaOp = 0;
    int32_t colourArg1 = 0, colourArg2 = 0, alphaArg1 = 0, alphaArg2 = 0;
};

// A texture-coordinate animation step of a uvmod block.
struct UVModifier {
    enum Kind : int32_t { kLinear = 0, kWaveform = 1, kRotate = 2 };
    int32_t kind = kLinear;
    // linear: start, speed, scale; waveform: amplitude, frequency, phase, frequency factor;
    // rotate: start angle in radians, speed.
    float values[4] = {};
};

struct UVScale {
    float uScale = 1, vScale = 1, uWaveSpeed = 0, vWaveSpeed = 0;
};

// How one material is drawn with the fixed-function pipeline, read from a ".ush" file.
class CZPH_UserShader {
public:
    static constexpr int32_t kStages = 5;
    static constexpr int32_t kUVStages = 2;
    enum Vfx : int32_t { kVfxNone, kVfxReflect, kVfxRefract, kVfxReflectAndRefract, kVfxBump, kVfxSphereMap };

    CZPH_UserShader() = default;

    // 0, or E_FAIL when the file is missing or names a blend factor or alpha function no table has.
    plat::HRESULT Load(CZPH_FileLocator* locator, const char* path);

    // The effects at time t in seconds. Their periodic terms come from the 256-entry sine table; only the
    // EMBM rotation takes the exact cosine and sine.
    // Rewrites the bump matrix by the EMBM mode; mode 0 leaves it as it is.
    void UpdateBumpMatrix(float time) const;
    // The texture-coordinate matrix of uvmod stage 0 or 1; false when the stage has neither a scale nor a
    // modifier, and out is then untouched.
    bool UVModStageMatrix(int32_t stage, float time, Matrix4& out) const;
    // The per-frame update of a queued mesh item drawn with this shader: the bump matrix, then (when vfx,
    // deform or uvmod is on) the vfx texture matrices and vertex data, the deformation and the uvmod matrices.
    // Texture matrices go on the renderer's stacks and the item points at them.
    void UpdateEffects(CZPH_Renderer& renderer, const PassStateBlock& block, MeshItem& item, float time) const;
    // Rewrites the mesh's positions from its saved ones (saved first when missing) and points the item's
    // description at the mesh's own vertices, streamed.
    void Deform(MeshItem& item, float time) const;
    // Pushes the item's texture matrix of uvmod stage 0 or 1 times the stage's matrix; nothing when the stage
    // has neither a scale nor a modifier.
    void UVModMatrix(CZPH_Renderer& renderer, ScreenItem& item, int32_t stage, float time) const;
    // Rewrites the positions (the first three floats of each vertex) of count vertices stride bytes apart from
    // their saved positions (three floats each) by the deform parameters: vertices with tangents use the
    // first six, plain vertices all twelve. An axis whose amplitudes are all 0.00001 or less is not written.
    void DeformPositions(float time, const float* saved, uint8_t* vertices, uint32_t stride, uint32_t count,
                         bool tangentVertices) const;

    char name[32] = {};               // first 31 characters of the file-name part
    std::string fileName;             // the whole file-name part, so long names are never confused
    int32_t refCount = 0;
    uint32_t nameHash = 0;            // HashName of the path as the caller gave it
    UserShaderStage stages[kStages];
    int32_t vfx = kVfxNone;
    float vfxParameter = 0;
    int32_t sort = 0;
    int32_t blend = 0;
    int32_t srcBlend = 0;
    int32_t destBlend = 0;
    int32_t cull = 0;                 // 0 the renderer's default, 1 none, 2 CW, 3 CCW
    int32_t alphaFunc = 0;            // 0: alpha test off
    int32_t alphaRef = 0;
    int32_t zEnable = 1;
    int32_t zWriteEnable = 1;
    int32_t zBias = -1;               // -1: the current projection; else that depth-bias level
    int32_t deform = 0;
    float deformParameters[12] = {};
    int32_t uvMod = 0;
    std::unique_ptr<UVModifier> uvModifiers[kUVStages][2];
    std::unique_ptr<UVScale> uvScale[kUVStages];
    int32_t embmStage = 0;
    float embmScale = 0;
    float embmSpeed = 0;
    int32_t embmMode = 0;             // 0: off
    mutable float bumpMatrix[4] = {}; // rewritten every frame while EMBM is on, last item's update wins

private:
    bool Parse(CZPH_TextWords& words);
    void ParseUVMod(int32_t stage, CZPH_TextWords& words);
    void ParseStageKeyword(const char* keyword, CZPH_TextWords& words);
    void ParseEMBM(CZPH_TextWords& words);
};

// fmod(angle, 2 pi as a float) to the last bit, without the library's long division for the angles a frame
// meets; the effects reduce some angles to one period with it before the table lookup.
float WrappedAngle(float angle);

// The settings every render pass starts from.
extern const CZPH_UserShader DefaultUserShader;
