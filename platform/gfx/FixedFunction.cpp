/*
 * Turns fixed-function Direct3D state into GLSL 3.30 program text. DecodeFvf converts FVF bits
 * into byte offsets and a stride for vertex attributes. FixedFunctionKey is compared and hashed as
 * raw bytes, so it can key a program cache. VertexShaderText emits transform, lighting, per-vertex
 * fog and texture coordinates. FragmentShaderText samples each stage, runs the texture-stage
 * combiners, then adds specular, applies fog and performs the alpha test. The two texts must
 * agree: vertex outputs vDiffuse, vSpecular, vFog, vDepth and one vTex per stage are matched by
 * name, and by the flat qualifier, with the fragment inputs, and both declare kCommonUniforms.
 */
#include "platform/gfx/FixedFunction.h"
#include <cstring>
#include <functional>
#include <string_view>

namespace plat::gfx {

// Offsets are in bytes. Example: XYZ|DIFFUSE|TEX1 with 2D coordinates puts diffuse at 12,
// coordinate 0 at 16 and gives a stride of 24.
VertexLayout DecodeFvf(DWORD fvf) {
    VertexLayout v;
    uint32_t offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; v.rhw = true; break;
    // Returning here skips setting stride and valid.
    default: return v;   // blended and w positions are not used by the client
    }
    if (fvf & D3DFVF_NORMAL) { v.normal = static_cast<int32_t>(offset); offset += 12; }
    if (fvf & D3DFVF_PSIZE) { v.pointSize = static_cast<int32_t>(offset); offset += 4; }
    if (fvf & D3DFVF_DIFFUSE) { v.diffuse = static_cast<int32_t>(offset); offset += 4; }
    if (fvf & D3DFVF_SPECULAR) { v.specular = static_cast<int32_t>(offset); offset += 4; }
    v.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // A count above 8 likewise returns without stride or valid set.
    if (v.texCount > 8) return v;
    for (uint32_t i = 0; i < v.texCount; ++i) {
        static constexpr uint32_t kSizes[4] = {2, 3, 4, 1};
        // Each coordinate set has two format bits starting at bit 16. Format 0 is 2 floats, 1 is
        // 3, 2 is 4 and 3 is 1.
        v.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        v.texOffset[i] = offset;
        offset += 4 * v.texSize[i];
    }
    v.stride = offset;
    v.valid = true;
    return v;
}

// Equality covers every byte of the key, padding included, so two keys match only if they were
// laid out byte-for-byte identically.
bool FixedFunctionKey::operator==(const FixedFunctionKey& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }

size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& key) const {
    // Hashes the same raw bytes operator== compares, which keeps hash and equality consistent.
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&key), sizeof(key)));
}

namespace {

std::string N(uint32_t v) { return std::to_string(v); }

// FogFactor reads x and y as the linear start and end and z as the exponential density.
const char* kCommonUniforms = R"(
uniform vec4 uFogParams;
)";

// Returns a GLSL expression for how much of the original color survives: 1.0 means no fog.
// Example: linear fog with start 10, end 110 and depth 60 gives (110-60)/(110-10) = 0.5.
std::string FogFactor(uint32_t mode, const std::string& depth) {
    switch (mode) {
    case D3DFOG_LINEAR: return "(uFogParams.y - " + depth + ") / (uFogParams.y - uFogParams.x)";
    case D3DFOG_EXP: return "exp(-(" + depth + ") * uFogParams.z)";
    case D3DFOG_EXP2: return "exp(-pow((" + depth + ") * uFogParams.z, 2.0))";
    default: return "1.0";
    }
}

std::string MaterialSource(uint32_t source, const FixedFunctionKey& k, const char* material) {
    // A vertex color replaces the material only when color-vertex is on and the vertex actually
    // carries that color. Otherwise the material uniform is used.
    if (k.colorVertex && source == D3DMCS_COLOR1 && k.hasDiffuse) return "diffuseIn";
    if (k.colorVertex && source == D3DMCS_COLOR2 && k.hasSpecular) return "specularIn";
    return material;
}

} // namespace

std::string VertexShaderText(const FixedFunctionKey& k) {
    std::string s = "#version 330 core\n";
    // Attribute locations are fixed at 0 to 3 for position, normal, diffuse and specular, followed
    // by 4+i for texture set i. Every uniform is declared whether or not this key uses it.
    s += "layout(location = 0) in vec4 aPos;\nlayout(location = 1) in vec3 aNormal;\n"
         "layout(location = 2) in vec4 aDiffuse;\nlayout(location = 3) in vec4 aSpecular;\n";
    for (uint32_t i = 0; i < k.texCount; ++i) s += "layout(location = " + N(4 + i) + ") in vec4 aTex" + N(i) + ";\n";
    s += "uniform mat4 uWorld, uView, uProj;\nuniform vec4 uViewport;\nuniform vec4 uDepthRange;\n"
         "uniform mat4 uTexMatrix[8];\n"
         "uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;\nuniform float uMatPower;\n"
         "uniform vec4 uGlobalAmbient;\nuniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8];\n"
         "uniform vec3 uLightPosition[8], uLightDirection[8];\nuniform vec4 uLightAttenuation[8];\n"
         "uniform vec4 uClipPlanes[6];\n";
    s += kCommonUniforms;
    // The flat qualifiers must match those written by FragmentShaderText for the same key, or the
    // program will not link.
    s += std::string(k.flatShade ? "flat " : "") + "out vec4 vDiffuse;\n" + (k.flatShade ? "flat " : "") +
         "out vec4 vSpecular;\nout float vFog;\nout float vDepth;\n";
    for (uint32_t i = 0; i < k.stageCount; ++i) s += "out vec4 vTex" + N(i) + ";\n";
    s += "void main() {\n";
    s += k.hasDiffuse ? "    vec4 diffuseIn = aDiffuse;\n" : "    vec4 diffuseIn = vec4(1.0);\n";
    s += k.hasSpecular ? "    vec4 specularIn = aSpecular;\n" : "    vec4 specularIn = vec4(0.0);\n";
    s += "    vec3 eyePos;\n    vec3 eyeNormal = vec3(0.0);\n";
    // Pre-transformed positions are in pixels. Example: viewport origin 0,0, width 640 and x=319.5
    // gives ((320)/640)*2-1 = 0. Scaling by w = 1/rhw restores perspective-correct interpolation,
    // and eyePos carries (x, y, w) for lighting and fog.
    if (k.rhw) {
        s += "    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;\n"
             "    vec2 ndc = (aPos.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
             // A pre-transformed z is the final depth: never clipped, held to the viewport's range.
             "    float z = clamp((aPos.z - uDepthRange.x) / max(uDepthRange.y - uDepthRange.x, 1e-6) * 2.0 - 1.0, -1.0, 1.0);\n"
             "    gl_Position = vec4(ndc * w, z * w, w);\n"
             "    eyePos = vec3(aPos.xy, w);\n    vDepth = w;\n";
    } else {
        // Adding clip.w divided by the viewport width or height shifts by half a pixel, since a
        // pixel spans two divided by that size in NDC. y is negated and shifted the same way. z is
        // remapped from the 0..w depth range to GL's -w..w.
        s += "    vec4 worldPos = uWorld * vec4(aPos.xyz, 1.0);\n    vec4 eye = uView * worldPos;\n"
             "    vec4 clip = uProj * eye;\n"
             "    gl_Position = vec4(clip.x + clip.w / uViewport.z, -clip.y + clip.w / uViewport.w,\n"
             "                       2.0 * clip.z - clip.w, clip.w);\n"
             "    eyePos = eye.xyz;\n    vDepth = eye.z;\n";
        if (k.hasNormal) {
            // Normals use the inverse transpose of the upper 3x3 of view times world, recomputed
            // per vertex.
            s += "    eyeNormal = transpose(inverse(mat3(uView * uWorld))) * aNormal;\n";
            if (k.normalize) s += "    eyeNormal = normalize(eyeNormal);\n";
        }
        // Bit i of clipMask enables plane i, tested against the world-space position;
        // pre-transformed vertices never get clip distances.
        for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
            if (k.clipMask & (1u << i)) s += "    gl_ClipDistance[" + N(i) + "] = dot(uClipPlanes[" + N(i) + "], worldPos);\n";
    }
    if (k.lighting) {
        s += "    vec4 cd = " + MaterialSource(k.diffuseSource, k, "uMatDiffuse") + ";\n";
        s += "    vec4 ca = " + MaterialSource(k.ambientSource, k, "uMatAmbient") + ";\n";
        s += "    vec4 cs = " + MaterialSource(k.specularSource, k, "uMatSpecular") + ";\n";
        s += "    vec4 ce = " + MaterialSource(k.emissiveSource, k, "uMatEmissive") + ";\n";
        // Ambient starts from the global ambient, and each light adds its own ambient scaled by
        // attenuation.
        s += "    vec3 ambient = uGlobalAmbient.rgb, diffuse = vec3(0.0), specular = vec3(0.0);\n";
        s += k.localViewer ? "    vec3 toViewer = normalize(-eyePos);\n" : "    vec3 toViewer = vec3(0.0, 0.0, -1.0);\n";
        for (uint32_t i = 0; i < k.lightCount; ++i) {
            const std::string I = N(i);
            s += "    {\n        vec3 L; float att;\n";
            if (k.lightType[i] == D3DLIGHT_DIRECTIONAL) {
                s += "        L = uLightDirection[" + I + "]; att = 1.0;\n";
            } else {
                // Non-directional lights are treated by position and attenuation, and are cut off
                // beyond range a.w. Example: a = (1, 0, 0.01, 100) at distance 10 gives 1/(1+0+1)
                // = 0.5.
                s += "        vec3 d = uLightPosition[" + I + "] - eyePos; float dist = length(d);\n"
                     "        L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
                     "        vec4 a = uLightAttenuation[" + I + "];\n"
                     "        att = dist <= a.w ? 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6) : 0.0;\n";
            }
            s += "        ambient += att * uLightAmbient[" + I + "].rgb;\n"
                 "        float ndl = max(dot(eyeNormal, L), 0.0);\n"
                 "        diffuse += att * ndl * uLightDiffuse[" + I + "].rgb;\n";
            // Specular uses the half vector between viewer and light, and is added only where the
            // surface faces the light.
            if (k.specularEnable)
                s += "        if (ndl > 0.0) specular += att * pow(max(dot(eyeNormal, normalize(toViewer + L)), 0.0),"
                     " uMatPower) * uLightSpecular[" + I + "].rgb;\n";
            s += "    }\n";
        }
        // The result is emissive + ambient*ca + diffuse*cd, with alpha taken from the diffuse
        // source; both outputs are clamped to 0..1.
        s += "    vDiffuse = clamp(vec4(ce.rgb + ca.rgb * ambient + cd.rgb * diffuse, cd.a), 0.0, 1.0);\n"
             "    vSpecular = clamp(vec4(cs.rgb * specular, cs.a), 0.0, 1.0);\n";
    } else {
        s += "    vDiffuse = diffuseIn;\n    vSpecular = specularIn;\n";
    }
    // fogSource 1 computes fog per vertex from eye depth, and 3 takes it from the specular alpha.
    // 2 leaves vFog at 1 here and computes fog per pixel in FragmentShaderText.
    if (k.fogSource == 1) {
        // Range fog uses the true eye distance; otherwise only the absolute eye z is used.
        const std::string depth = k.rangeFog ? "length(eyePos)" : "abs(eyePos.z)";
        s += "    vFog = clamp(" + FogFactor(k.fogMode, depth) + ", 0.0, 1.0);\n";
    } else if (k.fogSource == 3) {
        s += "    vFog = specularIn.a;\n";
    } else {
        s += "    vFog = 1.0;\n";
    }
    for (uint32_t st = 0; st < k.stageCount; ++st) {
        const StageKey& g = k.stages[st];
        const std::string S = N(st);
        std::string src;
        switch (g.coordGen) {
        case 1: src = "vec4(eyeNormal, 1.0)"; break;
        case 2: src = "vec4(eyePos, 1.0)"; break;
        // From the eye to the vertex, whether or not the viewer is local: that setting is for specular only.
        case 3: src = "vec4(reflect(normalize(eyePos), eyeNormal), 1.0)"; break;
        // Coordinates are padded so the component after the last real one is 1, which keeps
        // projective division and matrix translation working. A missing set reads as (0,0,0,1).
        default:
            if (g.coordIndex < k.texCount) {
                const std::string a = "aTex" + N(g.coordIndex);
                switch (k.texSize[g.coordIndex]) {
                case 1: src = "vec4(" + a + ".x, 1.0, 0.0, 0.0)"; break;
                case 2: src = "vec4(" + a + ".xy, 1.0, 0.0)"; break;
                case 3: src = "vec4(" + a + ".xyz, 1.0)"; break;
                default: src = a; break;
                }
            } else {
                src = "vec4(0.0, 0.0, 0.0, 1.0)";
            }
        }
        // Stage st's texture matrix is applied only when its transformCount is non-zero.
        if (g.transformCount) src = "(uTexMatrix[" + S + "] * " + src + ")";
        s += "    vTex" + S + " = " + src + ";\n";
    }
    s += "}\n";
    return s;
}

namespace {

// Complement is applied before alpha replication, and an unknown selector falls back to current.
// Example: TEXTURE|COMPLEMENT at stage 1 gives "(vec4(1.0) - tex1)".
std::string ArgExpr(uint32_t arg, uint32_t stage) {
    std::string base;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: base = "diffuse"; break;
    case D3DTA_CURRENT: base = "current"; break;
    case D3DTA_TEXTURE: base = "tex" + N(stage); break;
    case D3DTA_TFACTOR: base = "uFactor"; break;
    case D3DTA_SPECULAR: base = "specular"; break;
    case D3DTA_TEMP: base = "temp"; break;
    case D3DTA_CONSTANT: base = "uStageConstant[" + N(stage) + "]"; break;
    default: base = "current"; break;
    }
    if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
    if (arg & D3DTA_ALPHAREPLICATE) base = base + ".aaaa";
    return base;
}

// The result of one operation on the arguments x0, x1, x2 for the components c (".rgb" or ".a").
std::string OpExpr(uint32_t op, const std::string& c, uint32_t stage, bool hasNext) {
    // x0, x1 and x2 name the locals that FragmentShaderText declares in each stage block. Example:
    // MODULATE on ".rgb" gives "x1.rgb * x2.rgb".
    const std::string x0 = "x0" + c, x1 = "x1" + c, x2 = "x2" + c;
    const std::string tex = "tex" + N(stage);
    const bool rgb = c == ".rgb";
    switch (op) {
    case D3DTOP_SELECTARG1: return x1;
    case D3DTOP_SELECTARG2: return x2;
    case D3DTOP_MODULATE: return x1 + " * " + x2;
    case D3DTOP_MODULATE2X: return x1 + " * " + x2 + " * 2.0";
    case D3DTOP_MODULATE4X: return x1 + " * " + x2 + " * 4.0";
    case D3DTOP_ADD: return x1 + " + " + x2;
    case D3DTOP_ADDSIGNED: return x1 + " + " + x2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(" + x1 + " + " + x2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return x1 + " - " + x2;
    case D3DTOP_ADDSMOOTH: return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + x2 + ", " + x1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + x2 + ", " + x1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + x2 + ", " + x1 + ", uFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return x1 + " + " + x2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + x2 + ", " + x1 + ", current.a)";
    // This relies on every texture having been sampled before the combiners run; with no textured
    // next stage the argument passes through unchanged.
    case D3DTOP_PREMODULATE: return hasNext ? x1 + " * tex" + N(stage + 1) + c : x1;
    // These four ops spell out full swizzles for color and pass x1 through for alpha.
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return rgb ? "x1.rgb + x1.a * x2.rgb" : x1;
    case D3DTOP_MODULATECOLOR_ADDALPHA: return rgb ? "x1.rgb * x2.rgb + x1.a" : x1;
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return rgb ? "(1.0 - x1.a) * x2.rgb + x1.rgb" : x1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return rgb ? "(vec3(1.0) - x1.rgb) * x2.rgb + x1.a" : x1;
    case D3DTOP_DOTPRODUCT3: {
        // The result is replicated across color, and FragmentShaderText copies its red into alpha.
        // Example: both arguments (1, 0.5, 0.5) give 4*(0.5*0.5) = 1.
        const std::string d = "clamp(4.0 * dot(x1.rgb - 0.5, x2.rgb - 0.5), 0.0, 1.0)";
        return rgb ? "vec3(" + d + ")" : d;
    }
    case D3DTOP_MULTIPLYADD: return x0 + " + " + x1 + " * " + x2;
    case D3DTOP_LERP: return x0 + " * " + x1 + " + (1.0 - " + x0 + ") * " + x2;
    // An unrecognized op leaves the running color as it is.
    default: return rgb ? "current.rgb" : "current.a";
    }
}

// Cube maps take three components. A projected stage divides by the component that transformCount
// selects: 2 gives .y, 3 gives .z and 4 gives .w, so 3 gives "(vTex0.xy / vTex0.z)".
std::string TexCoord(const StageKey& g, uint32_t stage) {
    const std::string v = "vTex" + N(stage);
    const char* comps = g.textureKind == 2 ? ".xyz" : ".xy";
    if (g.projected && g.transformCount >= 2) {
        static const char* kLast[5] = {"", ".x", ".y", ".z", ".w"};
        return "(" + v + comps + " / " + v + kLast[g.transformCount] + ")";
    }
    return v + comps;
}

} // namespace

std::string FragmentShaderText(const FixedFunctionKey& k) {
    std::string s = "#version 330 core\n";
    for (uint32_t st = 0; st < k.stageCount; ++st) {
        // textureKind 1 is a 2D sampler and 2 is a cube sampler; untextured stages get no sampler
        // uniform.
        if (k.stages[st].textureKind == 1) s += "uniform sampler2D uSampler" + N(st) + ";\n";
        if (k.stages[st].textureKind == 2) s += "uniform samplerCube uSampler" + N(st) + ";\n";
    }
    s += "uniform vec4 uFactor;\nuniform vec4 uStageConstant[8];\nuniform vec4 uBumpMatrix[8];\n"
         "uniform vec4 uBumpLuminance[8];\nuniform vec4 uFogColor;\nuniform float uAlphaRef;\n";
    s += kCommonUniforms;
    s += std::string(k.flatShade ? "flat " : "") + "in vec4 vDiffuse;\n" + (k.flatShade ? "flat " : "") +
         "in vec4 vSpecular;\nin float vFog;\nin float vDepth;\n";
    for (uint32_t i = 0; i < k.stageCount; ++i) s += "in vec4 vTex" + N(i) + ";\n";
    s += "out vec4 fragColor;\nvoid main() {\n"
         "    vec4 diffuse = clamp(vDiffuse, 0.0, 1.0);\n    vec4 specular = clamp(vSpecular, 0.0, 1.0);\n"
         "    vec4 current = diffuse;\n    vec4 temp = vec4(0.0);\n    vec2 bump = vec2(0.0);\n"
         "    float luminance = 1.0;\n";
    // Textures are sampled up front, in stage order, since a stage may premodulate with the next one; a stage
    // after a bump stage samples at the perturbed coordinates.
    for (uint32_t st = 0; st < k.stageCount; ++st) {
        const StageKey& g = k.stages[st];
        const std::string S = N(st);
        // A stage directly after a bump-map stage samples at offset coordinates, and after the
        // luminance variant it is also scaled by luminance.
        const bool afterBump = st > 0 && (k.stages[st - 1].colorOp == D3DTOP_BUMPENVMAP ||
                                          k.stages[st - 1].colorOp == D3DTOP_BUMPENVMAPLUMINANCE);
        if (g.textureKind == 0) {
            s += "    vec4 tex" + S + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
        } else if (g.textureKind == 2) {
            s += "    vec4 tex" + S + " = texture(uSampler" + S + ", " + TexCoord(g, st) + ");\n";
        } else {
            // The bump offset is added only to 2D lookups; cube lookups ignore it.
            s += "    vec4 tex" + S + " = texture(uSampler" + S + ", " + TexCoord(g, st) + (afterBump ? " + bump" : "") + ");\n";
        }
        if (afterBump && k.stages[st - 1].colorOp == D3DTOP_BUMPENVMAPLUMINANCE) s += "    tex" + S + ".rgb *= luminance;\n";
        if (g.colorOp == D3DTOP_BUMPENVMAP || g.colorOp == D3DTOP_BUMPENVMAPLUMINANCE) {
            // The previous stage's red and green are rotated by a 2x2 matrix stored as x, y, z, w.
            // du = r*x + g*z and dv = r*y + g*w, so r = 0.1, g = 0 with x = 1, y = 0 gives du =
            // 0.1, dv = 0. Luminance is blue times scale plus offset, clamped.
            s += "    bump = vec2(tex" + S + ".r * uBumpMatrix[" + S + "].x + tex" + S + ".g * uBumpMatrix[" + S + "].z,\n"
                 "                tex" + S + ".r * uBumpMatrix[" + S + "].y + tex" + S + ".g * uBumpMatrix[" + S + "].w);\n"
                 "    luminance = clamp(tex" + S + ".b * uBumpLuminance[" + S + "].x + uBumpLuminance[" + S + "].y, 0.0, 1.0);\n";
        }
    }
    for (uint32_t st = 0; st < k.stageCount; ++st) {
        const StageKey& g = k.stages[st];
        // Bump stages only feed the next stage's lookup, so current passes through them unchanged.
        if (g.colorOp == D3DTOP_BUMPENVMAP || g.colorOp == D3DTOP_BUMPENVMAPLUMINANCE) continue;
        // Premodulation needs a textured next stage to multiply by.
        const bool hasNext = st + 1 < k.stageCount && k.stages[st + 1].textureKind != 0;
        s += "    {\n";
        s += "        vec4 x0 = " + ArgExpr(g.colorArg0, st) + ", x1 = " + ArgExpr(g.colorArg1, st) + ", x2 = " +
             ArgExpr(g.colorArg2, st) + ";\n";
        s += "        vec3 rgb = " + OpExpr(g.colorOp, ".rgb", st, hasNext) + ";\n";
        // DOTPRODUCT3 also sets alpha from its own result; with the alpha op disabled the stage
        // keeps the incoming alpha.
        if (g.colorOp == D3DTOP_DOTPRODUCT3) {
            s += "        float alpha = rgb.r;\n";
        } else if (g.alphaOp == D3DTOP_DISABLE) {
            s += "        float alpha = current.a;\n";
        } else {
            s += "        x0 = " + ArgExpr(g.alphaArg0, st) + "; x1 = " + ArgExpr(g.alphaArg1, st) + "; x2 = " +
                 ArgExpr(g.alphaArg2, st) + ";\n";
            s += "        float alpha = " + OpExpr(g.alphaOp, ".a", st, hasNext) + ";\n";
        }
        // A stage that writes temp leaves current as the following stages see it; either result is
        // clamped to 0..1.
        s += std::string("        ") + (g.resultTemp ? "temp" : "current") + " = clamp(vec4(rgb, alpha), 0.0, 1.0);\n";
        s += "    }\n";
    }
    if (k.specularEnable) s += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    // vFog and the per-pixel factor weight the computed color, so 1 leaves it unfogged and 0 gives
    // pure fog color.
    if (k.fogSource == 1 || k.fogSource == 3) {
        s += "    current.rgb = mix(uFogColor.rgb, current.rgb, clamp(vFog, 0.0, 1.0));\n";
    } else if (k.fogSource == 2) {
        s += "    current.rgb = mix(uFogColor.rgb, current.rgb, clamp(" + FogFactor(k.fogMode, "abs(vDepth)") + ", 0.0, 1.0));\n";
    }
    // Alpha is compared on a 0..255 scale, so uAlphaRef must be in that scale too. kTests is
    // indexed by the comparison function, NEVER at 1 through ALWAYS at 8, and any other value
    // emits no test. Example: alpha 0.5 becomes floor(127.5 + 0.5) = 128.
    if (k.alphaTest) {
        static const char* kTests[9] = {"", "false", "a < uAlphaRef", "a == uAlphaRef", "a <= uAlphaRef",
                                        "a > uAlphaRef", "a != uAlphaRef", "a >= uAlphaRef", "true"};
        if (k.alphaFunc >= 1 && k.alphaFunc <= 8) {
            s += "    float a = floor(current.a * 255.0 + 0.5);\n";
            s += std::string("    if (!(") + kTests[k.alphaFunc] + ")) discard;\n";
        }
    }
    s += "    fragColor = current;\n}\n";
    return s;
}

} // namespace plat::gfx
