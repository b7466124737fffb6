/*
 * Translates Direct3D 9 render, texture-stage and sampler state into OpenGL state and issues the
 * draws. Draw checks its arguments, makes the context current, binds the target and viewport, then
 * runs ApplyRasterState, which calls ApplyBlendState. SelectProgram then builds a FixedFunctionKey
 * from the vertex layout and state, and looks up or builds the matching program. After that, Draw
 * uploads the uniform groups that have changed, applies samplers, clip distances and vertex
 * attributes, and calls DrawArrays or DrawElementsBaseVertex. Dirty flags set elsewhere decide
 * which of these steps do any work. The values recorded in gl are compared before each GL call, so
 * unchanged state is not sent again.
 */
#include "platform/gfx/DeviceImpl.h"
#include <cmath>
#include <cstring>
#include <utility>

namespace plat::gfx {

namespace {

// Reads the DWORD's bits as a float, because float render states such as depth bias and point size
// are stored as raw bits; for example 0x3F800000 gives 1.0f.
float AsFloat(DWORD d) { float f; std::memcpy(&f, &d, 4); return f; }

// Splits an ARGB D3DCOLOR into RGBA floats in 0..1; for example 0x80FF0000 gives (1, 0, 0, 128/255
// ≈ 0.502).
void ColourOf(D3DCOLOR c, float* out) {
    out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>(c >> 24) / 255.0f;
}

// Whether an operation reads its stage's texture, through an argument it uses or by itself.
bool OperationReadsTexture(DWORD op, DWORD arg0, DWORD arg1, DWORD arg2) {
    // Masks off the modifier bits, such as complement and alpha replicate, so only the source
    // selector is compared.
    auto texture = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    switch (op) {
    case D3DTOP_DISABLE: return false;
    case D3DTOP_SELECTARG1: return texture(arg1);
    case D3DTOP_SELECTARG2: return texture(arg2);
    // Only these three-argument operations consult arg0 as well.
    case D3DTOP_MULTIPLYADD: case D3DTOP_LERP: return texture(arg0) || texture(arg1) || texture(arg2);
    // These operations sample the stage texture whatever their arguments say.
    case D3DTOP_BLENDTEXTUREALPHA: case D3DTOP_BLENDTEXTUREALPHAPM: case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE: return true;
    // The remaining two-argument operations combine arg1 and arg2.
    default: return texture(arg1) || texture(arg2);
    }
}

// D3DCMP values 1 to 8 (NEVER to ALWAYS) index the table; 0 and anything above 8 give GL_ALWAYS.
// For example, LESSEQUAL (4) maps to GL_LEQUAL.
GLenum CompareOf(DWORD f) {
    static constexpr GLenum kMap[9] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f <= 8 ? kMap[f] : GL_ALWAYS;
}

// BOTHSRCALPHA and BOTHINVSRCALPHA are handled by the caller; they and any unknown value fall to
// GL_ONE here.
GLenum BlendOf(DWORD b) {
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

// ADD and any unknown operation map to GL_FUNC_ADD.
GLenum BlendOpOf(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// D3DSTENCILOP values 1 to 8 index the table; the saturating INCRSAT and DECRSAT map to GL_INCR
// and GL_DECR, and the wrapping INCR and DECR map to the _WRAP forms. 0 and out-of-range values
// keep.
GLenum StencilOpOf(DWORD op) {
    static constexpr GLenum kMap[9] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op <= 8 ? kMap[op] : GL_KEEP;
}

// WRAP and any unknown mode repeat.
GLint AddressOf(DWORD a) {
    switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

// False for a type the device does not draw (GL_POINTS is 0, so the mode itself cannot say).
bool VertexCount(D3DPRIMITIVETYPE type, UINT primitives, GLenum* mode, UINT* count) {
    switch (type) {
    // The vertex count follows from the primitive count; for example 10 primitives need 10 points,
    // 20 line-list vertices, 11 strip vertices or 30 triangle-list vertices.
    case D3DPT_POINTLIST: *mode = GL_POINTS; *count = primitives; return true;
    case D3DPT_LINELIST: *mode = GL_LINES; *count = primitives * 2; return true;
    case D3DPT_LINESTRIP: *mode = GL_LINE_STRIP; *count = primitives + 1; return true;
    case D3DPT_TRIANGLELIST: *mode = GL_TRIANGLES; *count = primitives * 3; return true;
    // Strips and fans share vertices: 10 triangles need 12.
    case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; *count = primitives + 2; return true;
    case D3DPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; *count = primitives + 2; return true;
    default: return false;
    }
}

// The lights that take part in lighting: the enabled ones, in index order, at most eight.
template <typename F> void ForActiveLights(const std::vector<LightSlot>& lights, F f) {
    // n counts only enabled lights, so slots are packed; lights enabled at indices 2 and 5 arrive
    // as 0 and 1.
    uint32_t n = 0;
    for (const LightSlot& l : lights) {
        if (!l.enabled) continue;
        // Enabled lights past the limit are ignored.
        if (n == kMaxActiveLights) break;
        f(n++, l.light);
    }
}

} // namespace

// Gathers every piece of state that shapes the generated shaders, so draws with equal state look
// up the same program.
FixedFunctionKey DeviceImpl::BuildKey(const VertexLayout& layout) const {
    FixedFunctionKey k;
    // Zeroes the whole key, so stage and light slots past the counts, and any padding, hold zeros
    // rather than leftovers.
    std::memset(&k, 0, sizeof(k));
    k.rhw = layout.rhw;
    k.hasNormal = layout.normal >= 0;
    k.hasDiffuse = layout.diffuse >= 0;
    k.hasSpecular = layout.specular >= 0;
    k.texCount = static_cast<uint8_t>(layout.texCount);
    for (uint32_t i = 0; i < layout.texCount; ++i) k.texSize[i] = static_cast<uint8_t>(layout.texSize[i]);
    // Pre-transformed (rhw) vertices are never lit, whatever D3DRS_LIGHTING says.
    k.lighting = rs[D3DRS_LIGHTING] && !layout.rhw;
    k.specularEnable = rs[D3DRS_SPECULARENABLE] != 0;
    k.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    if (k.lighting) {
        ForActiveLights(lights, [&](uint32_t i, const D3DLIGHT9& l) {
            // Only two light kinds are keyed: directional stays directional, and every other type
            // is keyed as point.
            k.lightType[i] = static_cast<uint8_t>(l.Type == D3DLIGHT_DIRECTIONAL ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT);
            // Rewritten on each call, so it ends as the number of active lights.
            k.lightCount = static_cast<uint8_t>(i + 1);
        });
        k.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
        k.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
        // Each material source is kept to its low two bits.
        k.diffuseSource = static_cast<uint8_t>(rs[D3DRS_DIFFUSEMATERIALSOURCE] & 3);
        k.ambientSource = static_cast<uint8_t>(rs[D3DRS_AMBIENTMATERIALSOURCE] & 3);
        k.specularSource = static_cast<uint8_t>(rs[D3DRS_SPECULARMATERIALSOURCE] & 3);
        k.emissiveSource = static_cast<uint8_t>(rs[D3DRS_EMISSIVEMATERIALSOURCE] & 3);
    } else if (!layout.rhw && k.hasNormal) {
        // Without lighting, the normalize flag is still keyed for untransformed vertices that
        // carry a normal.
        k.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
    }
    if (rs[D3DRS_FOGENABLE]) {
        if (rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE) {
            // Table (pixel) fog wins over vertex fog: source 2, with the table mode.
            k.fogSource = 2;
            k.fogMode = static_cast<uint8_t>(rs[D3DRS_FOGTABLEMODE] & 3);
        } else if (rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE && !layout.rhw) {
            // Vertex fog (source 1) applies only to untransformed vertices, and only it keys range
            // fog.
            k.fogSource = 1;
            k.fogMode = static_cast<uint8_t>(rs[D3DRS_FOGVERTEXMODE] & 3);
            k.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
        } else {
            // Fog is enabled but neither mode applies, for example vertex fog on rhw vertices:
            // source 3.
            k.fogSource = 3;
        }
    }
    // An alpha test that always passes is left out of the key, like a disabled one.
    if (rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS) {
        k.alphaTest = 1;
        // Functions above 8 are keyed as ALWAYS.
        k.alphaFunc = static_cast<uint8_t>(rs[D3DRS_ALPHAFUNC] <= 8 ? rs[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS);
    }
    // The low six bits enable user clip planes; rhw vertices are never clipped.
    k.clipMask = layout.rhw ? 0 : static_cast<uint8_t>(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);
    k.flatShade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    uint32_t s = 0;
    // Stages are keyed in order until the first one that ends the cascade; s ends as the number of
    // stages used.
    for (; s < kMaxTextureStages; ++s) {
        const DWORD* t = tss[s];
        // LERP is the highest colour operation value, so anything above it ends the cascade like
        // DISABLE.
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE || t[D3DTSS_COLOROP] > D3DTOP_LERP) break;
        // A colour operation reading a texture none is set for ends the cascade: the colour so far passes through.
        if (!textures[s] && OperationReadsTexture(t[D3DTSS_COLOROP], t[D3DTSS_COLORARG0], t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2]))
            break;
        StageKey& g = k.stages[s];
        g.colorOp = static_cast<uint8_t>(t[D3DTSS_COLOROP]);
        // 0x3F keeps the selector and its complement and alpha-replicate bits.
        g.colorArg0 = static_cast<uint8_t>(t[D3DTSS_COLORARG0] & 0x3F);
        g.colorArg1 = static_cast<uint8_t>(t[D3DTSS_COLORARG1] & 0x3F);
        g.colorArg2 = static_cast<uint8_t>(t[D3DTSS_COLORARG2] & 0x3F);
        // An alpha operation reading a texture none is set for reads what the colour path reads there: opaque.
        g.alphaOp = static_cast<uint8_t>(t[D3DTSS_ALPHAOP] <= D3DTOP_LERP ? t[D3DTSS_ALPHAOP] : D3DTOP_DISABLE);
        g.alphaArg0 = static_cast<uint8_t>(t[D3DTSS_ALPHAARG0] & 0x3F);
        g.alphaArg1 = static_cast<uint8_t>(t[D3DTSS_ALPHAARG1] & 0x3F);
        g.alphaArg2 = static_cast<uint8_t>(t[D3DTSS_ALPHAARG2] & 0x3F);
        // A stage whose result argument selects TEMP writes the temporary register instead of the
        // current colour.
        g.resultTemp = (t[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
        // Texture kind is 0 when no texture is set, 2 for a cube texture and 1 otherwise.
        if (textures[s]) g.textureKind = textures[s]->Store()->cube ? 2 : 1;
        // The low three bits pick the coordinate set and the upper 16 bits the generation mode;
        // for example 0x00020001 gives set 1 and generation 2.
        g.coordIndex = static_cast<uint8_t>(t[D3DTSS_TEXCOORDINDEX] & 7);
        const DWORD gen = t[D3DTSS_TEXCOORDINDEX] >> 16;
        // Generation modes above 3 are keyed as 0.
        g.coordGen = static_cast<uint8_t>(gen <= 3 ? gen : 0);
        // The low byte is the transform's component count, capped at 4; PROJECTED is a separate
        // flag bit.
        g.transformCount = static_cast<uint8_t>(std::min<DWORD>(t[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF, 4));
        g.projected = (t[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) != 0;
    }
    k.stageCount = static_cast<uint8_t>(s);
    return k;
}

// Always applies the GL_BLEND enable; factors, equations and blend colour are sent only while
// blending is on and blendFactorsDirty is set.
void DeviceImpl::ApplyBlendState() {
    blendDirty = false;
    const bool blendOn = rs[D3DRS_ALPHABLENDENABLE] != 0;
    Enable(GL_BLEND, blendOn, gl.on.blend);
    // Factors changed while blending was off are sent when it is switched on.
    if (blendOn && blendFactorsDirty) {
        blendFactorsDirty = false;
        auto factors = [](DWORD src, DWORD dst, GLenum* out) {
            // The BOTH forms set both factors from the source value and ignore DESTBLEND.
            if (src == D3DBLEND_BOTHSRCALPHA) { out[0] = GL_SRC_ALPHA; out[1] = GL_ONE_MINUS_SRC_ALPHA; return; }
            if (src == D3DBLEND_BOTHINVSRCALPHA) { out[0] = GL_ONE_MINUS_SRC_ALPHA; out[1] = GL_SRC_ALPHA; return; }
            out[0] = BlendOf(src);
            out[1] = BlendOf(dst);
        };
        GLenum f[4];
        factors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], f);
        const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        if (separate) factors(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], f + 2);
        else { f[2] = f[0] == GL_SRC_ALPHA_SATURATE ? GL_ONE : f[0]; f[3] = f[1]; }
        // All four factors are compared with the recorded ones, so one GL call covers any change.
        if (std::memcmp(f, gl.blend, sizeof(f)) != 0) {
            std::memcpy(gl.blend, f, sizeof(f));
            GLF(BlendFuncSeparate)(f[0], f[1], f[2], f[3]);
        }
        // The alpha equation follows the colour equation unless separate alpha blending is on.
        const GLenum eq[2] = {BlendOpOf(rs[D3DRS_BLENDOP]), BlendOpOf(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP])};
        if (eq[0] != gl.blendEq[0] || eq[1] != gl.blendEq[1]) {
            gl.blendEq[0] = eq[0];
            gl.blendEq[1] = eq[1];
            GLF(BlendEquationSeparate)(eq[0], eq[1]);
        }
        // The blend colour is compared as the packed DWORD before it is converted to floats.
        if (gl.blendColor != rs[D3DRS_BLENDFACTOR]) {
            gl.blendColor = rs[D3DRS_BLENDFACTOR];
            float c[4];
            ColourOf(gl.blendColor, c);
            GLF(BlendColor)(c[0], c[1], c[2], c[3]);
        }
    }
}

// Raster state is applied only when rasterDirty is set; otherwise only pending blend state is
// applied.
void DeviceImpl::ApplyRasterState() {
    if (!rasterDirty) {
        if (blendDirty) ApplyBlendState();
        return;
    }
    rasterDirty = false;
    // Marking the factors dirty makes a raster change re-check factors, equations and blend colour
    // as well; the recorded-value comparisons skip the unchanged ones.
    blendFactorsDirty = true;
    ApplyBlendState();
    // Without a depth-stencil surface, ds stays null, and both the depth and stencil tests stay
    // off.
    TextureStore* ds = depthStencil ? depthStencil->Store() : nullptr;
    const bool depthOn = ds && rs[D3DRS_ZENABLE];
    Enable(GL_DEPTH_TEST, depthOn, gl.on.depth);
    if (depthOn) {
        const GLenum f = CompareOf(rs[D3DRS_ZFUNC]);
        if (gl.depthFunc != f) { gl.depthFunc = f; GLF(DepthFunc)(f); }
        // The depth write mask is set only while the depth test is on.
        SetDepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    }
    // Our framebuffers hold rows top first, so a triangle clockwise on screen is counter-clockwise to OpenGL.
    const DWORD cull = rs[D3DRS_CULLMODE];
    // Culling is on only for CW or CCW; NONE or any other value disables it.
    Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW, gl.on.cull);
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
        // CCW maps to GL_BACK and CW to GL_FRONT, which follows from the flipped orientation
        // described above.
        const GLenum face = cull == D3DCULL_CCW ? GL_BACK : GL_FRONT;
        if (gl.cullFace != face) { gl.cullFace = face; GLF(CullFace)(face); }
    }
    // POINT and WIREFRAME map to point and line modes, and anything else fills.
    const GLenum fill = rs[D3DRS_FILLMODE] == D3DFILL_POINT ? GL_POINT : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
    if (gl.polygonMode != fill) { gl.polygonMode = fill; GLF(PolygonMode)(GL_FRONT_AND_BACK, fill); }
    // The stencil test runs only on a D24S8 surface; other depth formats are treated as having no
    // stencil.
    const bool stencilOn = ds && ds->format == D3DFMT_D24S8 && rs[D3DRS_STENCILENABLE];
    Enable(GL_STENCIL_TEST, stencilOn, gl.on.stencil);
    if (stencilOn) {
        const GLenum func = CompareOf(rs[D3DRS_STENCILFUNC]);
        // The reference is kept to eight bits; 0x1FF becomes 0xFF.
        const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
        const GLuint mask = rs[D3DRS_STENCILMASK];
        if (gl.stencilFunc != func || gl.stencilRef != ref || gl.stencilMask != mask) {
            gl.stencilFunc = func; gl.stencilRef = ref; gl.stencilMask = mask;
            GLF(StencilFunc)(func, ref, mask);
        }
        const GLenum ops[3] = {StencilOpOf(rs[D3DRS_STENCILFAIL]), StencilOpOf(rs[D3DRS_STENCILZFAIL]), StencilOpOf(rs[D3DRS_STENCILPASS])};
        if (std::memcmp(ops, gl.stencilOps, sizeof(ops)) != 0) {
            std::memcpy(gl.stencilOps, ops, sizeof(ops));
            GLF(StencilOp)(ops[0], ops[1], ops[2]);
        }
        SetStencilWriteMask(rs[D3DRS_STENCILWRITEMASK]);
    }
    // The low four bits are the per-channel write enables.
    SetColorMask(rs[D3DRS_COLORWRITEENABLE] & 0xF);
    const float bias = AsFloat(rs[D3DRS_DEPTHBIAS]), slope = AsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    // Polygon offset is enabled only when the bias or the slope bias is nonzero.
    const bool offsetOn = bias != 0.0f || slope != 0.0f;
    Enable(GL_POLYGON_OFFSET_FILL, offsetOn, gl.on.offset);
    if (offsetOn) {
        // The bias is a fraction of the depth range, so it is scaled by the largest depth value.
        // For example, 0.0001 on a 24-bit buffer gives about 1677.7 units, and 65535 is used for
        // D16.
        const float units = bias * (ds && ds->format == D3DFMT_D16 ? 65535.0f : 16777215.0f);
        if (gl.polygonOffset[0] != slope || gl.polygonOffset[1] != units) {
            gl.polygonOffset[0] = slope;
            gl.polygonOffset[1] = units;
            GLF(PolygonOffset)(slope, units);
        }
    }
    // Point size is at least 1; a stored 0 gives 1.
    const float pointSize = std::max(1.0f, AsFloat(rs[D3DRS_POINTSIZE]));
    if (gl.pointSize != pointSize) { gl.pointSize = pointSize; GLF(PointSize)(pointSize); }
    // The scissor test is always switched off here.
    Enable(GL_SCISSOR_TEST, false, gl.on.scissor);
}

// Only the stages counted in the key are bound; texture units s match the uSampler uniforms set in
// FindUniforms.
void DeviceImpl::ApplySamplers(const FixedFunctionKey& key) {
    for (uint32_t s = 0; s < key.stageCount; ++s) {
        if (!key.stages[s].textureKind) {
            BindTextureUnit(s, GL_TEXTURE_2D, 0);   // a pixel shader sampling it reads (0, 0, 0, 1)
            continue;
        }
        TextureStore* t = textures[s]->Store();
        BindTextureUnit(s, t->target, t->tex);
        BindSampler(s, samplers[s]);
        // The most detailed mip level allowed becomes the GL base level, clamped to the last
        // level; with 5 levels and MAXMIPLEVEL 9 it is 4.
        const DWORD base = std::min<DWORD>(ss[s][D3DSAMP_MAXMIPLEVEL], t->levels - 1);
        // The base level is recorded per texture. TexParameteri acts on the texture bound to the
        // active unit, so the unit is selected first.
        if (t->appliedBaseLevel != base) {
            if (gl.activeUnit != s) { gl.activeUnit = s; GLF(ActiveTexture)(GL_TEXTURE0 + s); }
            t->appliedBaseLevel = base;
            GLF(TexParameteri)(t->target, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(base));
        }
        const DWORD* p = ss[s];
        const GLuint sm = samplers[s];
        // The texture's swizzle applies to the border colour too, so it is given in the order the texture keeps.
        if (samplerDirty[s] || borderBlueFirst[s] != t->gl.blueFirst) {
            borderBlueFirst[s] = t->gl.blueFirst;
            float border[4];
            ColourOf(p[D3DSAMP_BORDERCOLOR], border);
            // For textures stored blue first, red and blue are swapped.
            if (t->gl.blueFirst) std::swap(border[0], border[2]);
            GLF(SamplerParameterfv)(sm, GL_TEXTURE_BORDER_COLOR, border);
        }
        // The remaining sampler parameters are sent only when samplerDirty is set for the stage.
        if (!samplerDirty[s]) continue;
        samplerDirty[s] = false;
        GLF(SamplerParameteri)(sm, GL_TEXTURE_WRAP_S, AddressOf(p[D3DSAMP_ADDRESSU]));
        GLF(SamplerParameteri)(sm, GL_TEXTURE_WRAP_T, AddressOf(p[D3DSAMP_ADDRESSV]));
        GLF(SamplerParameteri)(sm, GL_TEXTURE_WRAP_R, AddressOf(p[D3DSAMP_ADDRESSW]));
        // LINEAR, ANISOTROPIC and any higher filter count as linear.
        const bool magLinear = p[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
        const bool minLinear = p[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        GLint minFilter;
        switch (p[D3DSAMP_MIPFILTER]) {
        case D3DTEXF_POINT: minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
        case D3DTEXF_LINEAR: case D3DTEXF_ANISOTROPIC:
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            break;
        // Mip filter NONE, or any unknown value, means no mipmapping.
        default: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
        }
        GLF(SamplerParameteri)(sm, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        GLF(SamplerParameteri)(sm, GL_TEXTURE_MIN_FILTER, minFilter);
        GLF(SamplerParameterf)(sm, GL_TEXTURE_LOD_BIAS, AsFloat(p[D3DSAMP_MIPMAPLODBIAS]));
        // Only when anisotropy is set. Anisotropy applies only when either filter asks for it, and
        // a stored 0 counts as 1.
        if (anisotropy) {
            const bool aniso = p[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || p[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
            GLF(SamplerParameterf)(sm, GL_TEXTURE_MAX_ANISOTROPY,
                                   aniso ? static_cast<float>(std::max<DWORD>(1, p[D3DSAMP_MAXANISOTROPY])) : 1.0f);
        }
    }
}

void DeviceImpl::BindAttributes(const VertexLayout& layout, UINT base) {
    const GLuint buffer = stream->Store()->buffer;
    // A nonzero stream stride overrides the layout's stride.
    const GLsizei stride = static_cast<GLsizei>(streamStride ? streamStride : layout.stride);
    auto set = [&](GLuint loc, int32_t offset, GLint size, GLenum type, GLboolean norm) {
        GlStateCache::Attrib& a = gl.attribs[loc];
        // A negative offset means the layout lacks that element, so its array is disabled.
        if (offset < 0) {
            if (a.enabled) { a.enabled = false; GLF(DisableVertexAttribArray)(loc); }
            return;
        }
        if (!a.enabled) { a.enabled = true; GLF(EnableVertexAttribArray)(loc); }
        // The stream's base offset is added; with base 64 and element offset 12, the pointer
        // offset is 76.
        const uintptr_t off = base + static_cast<uintptr_t>(offset);
        if (a.buffer == buffer && a.size == size && a.type == type && a.norm == norm && a.stride == stride && a.offset == off)
            return;
        // VertexAttribPointer captures the currently bound array buffer, so the stream's buffer is
        // bound first.
        BindArrayBuffer(buffer);
        a = {true, buffer, size, type, norm, stride, off};
        GLF(VertexAttribPointer)(loc, size, type, norm, stride, reinterpret_cast<const void*>(off));
    };
    set(0, 0, layout.rhw ? 4 : 3, GL_FLOAT, GL_FALSE);
    set(1, layout.normal, 3, GL_FLOAT, GL_FALSE);
    set(2, layout.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    set(3, layout.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    // Locations 4 to 11 take texture coordinate sets, and unused sets get -1 and are disabled.
    // Locations 0 to 3 above are position (4 components for rhw), normal, diffuse and specular.
    // The colours use size GL_BGRA, so D3DCOLOR bytes stored B, G, R, A arrive as RGBA.
    for (uint32_t i = 0; i < 8; ++i)
        set(4 + i, i < layout.texCount ? static_cast<int32_t>(layout.texOffset[i]) : -1,
            static_cast<GLint>(layout.texSize[i]), GL_FLOAT, GL_FALSE);
}

// Each uniform group has a generation counter. The program records the generation it last
// received, and a group is sent only when those differ or the program is new.
void DeviceImpl::UploadUniforms(FixedFunctionProgram& p) {
    auto stale = [&](UniformGroup g) {
        const int i = static_cast<int>(g);
        // A program never uploaded counts every group as stale; the call still records the current
        // generation.
        if (p.everUploaded && p.uploaded[i] == generation[i]) return false;
        p.uploaded[i] = generation[i];
        return true;
    };
    const bool first = !p.everUploaded;
    if (stale(UniformGroup::World) || first) GLF(UniformMatrix4fv)(p.world, 1, GL_FALSE, &world.m[0][0]);
    if (stale(UniformGroup::Transforms) || first) {
        GLF(UniformMatrix4fv)(p.view, 1, GL_FALSE, &view.m[0][0]);
        GLF(UniformMatrix4fv)(p.proj, 1, GL_FALSE, &proj.m[0][0]);
        // Width and height are at least 1, so a zero-sized viewport never uploads zero.
        const float vp[4] = {static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                             static_cast<float>(std::max<DWORD>(1, viewport.Width)), static_cast<float>(std::max<DWORD>(1, viewport.Height))};
        GLF(Uniform4fv)(p.viewport, 1, vp);
        const float dr[4] = {viewport.MinZ, viewport.MaxZ, 0, 0};
        GLF(Uniform4fv)(p.depthRange, 1, dr);
    }
    // All eight texture matrices go in one call from contiguous storage.
    if (stale(UniformGroup::TextureMatrices) || first) GLF(UniformMatrix4fv)(p.texMatrix, 8, GL_FALSE, &texMatrix[0].m[0][0]);
    if (stale(UniformGroup::Material) || first) {
        // Each material colour is passed from its r member as four floats, r, g, b, a.
        GLF(Uniform4fv)(p.matDiffuse, 1, &material.Diffuse.r);
        GLF(Uniform4fv)(p.matAmbient, 1, &material.Ambient.r);
        GLF(Uniform4fv)(p.matSpecular, 1, &material.Specular.r);
        GLF(Uniform4fv)(p.matEmissive, 1, &material.Emissive.r);
        GLF(Uniform1f)(p.matPower, material.Power);
    }
    if (stale(UniformGroup::Lights) || first) {
        float ambient[4];
        ColourOf(rs[D3DRS_AMBIENT], ambient);
        GLF(Uniform4fv)(p.globalAmbient, 1, ambient);
        // The arrays are sized for eight lights (8 × 4 = 32 and 8 × 3 = 24) and zeroed, so slots
        // without an active light upload zeros.
        float diffuse[32] = {}, specular[32] = {}, amb[32] = {}, pos[24] = {}, dir[24] = {}, att[32] = {};
        ForActiveLights(lights, [&](uint32_t i, const D3DLIGHT9& l) {
            std::memcpy(diffuse + i * 4, &l.Diffuse.r, 16);
            std::memcpy(specular + i * 4, &l.Specular.r, 16);
            std::memcpy(amb + i * 4, &l.Ambient.r, 16);
            const float P[3] = {l.Position.x, l.Position.y, l.Position.z};
            const float D[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
            for (int c = 0; c < 3; ++c) {
                // Positions are moved into view space as row vectors, with the translation in row
                // 3.
                pos[i * 3 + c] = P[0] * view.m[0][c] + P[1] * view.m[1][c] + P[2] * view.m[2][c] + view.m[3][c];
                // Directions drop the translation and are negated to point toward the light; for
                // example (0, 0, 2) under an identity view becomes (0, 0, -1) after normalising.
                dir[i * 3 + c] = -(D[0] * view.m[0][c] + D[1] * view.m[1][c] + D[2] * view.m[2][c]);
            }
            const float len = std::sqrt(dir[i * 3] * dir[i * 3] + dir[i * 3 + 1] * dir[i * 3 + 1] + dir[i * 3 + 2] * dir[i * 3 + 2]);
            // A zero-length direction is left as zeros.
            if (len > 0) for (int c = 0; c < 3; ++c) dir[i * 3 + c] /= len;
            // The three attenuation terms and the range are packed into one vec4 per light.
            att[i * 4] = l.Attenuation0;
            att[i * 4 + 1] = l.Attenuation1;
            att[i * 4 + 2] = l.Attenuation2;
            att[i * 4 + 3] = l.Range;
        });
        GLF(Uniform4fv)(p.lightDiffuse, 8, diffuse);
        GLF(Uniform4fv)(p.lightSpecular, 8, specular);
        GLF(Uniform4fv)(p.lightAmbient, 8, amb);
        GLF(Uniform3fv)(p.lightPosition, 8, pos);
        GLF(Uniform3fv)(p.lightDirection, 8, dir);
        GLF(Uniform4fv)(p.lightAttenuation, 8, att);
    }
    if (stale(UniformGroup::Fog) || first) {
        float c[4];
        ColourOf(rs[D3DRS_FOGCOLOR], c);
        GLF(Uniform4fv)(p.fogColor, 1, c);
        // Start, end and density are read from their float bits; w is unused.
        const float f[4] = {AsFloat(rs[D3DRS_FOGSTART]), AsFloat(rs[D3DRS_FOGEND]), AsFloat(rs[D3DRS_FOGDENSITY]), 0};
        GLF(Uniform4fv)(p.fogParams, 1, f);
    }
    if (stale(UniformGroup::Factor) || first) {
        float c[4];
        ColourOf(rs[D3DRS_TEXTUREFACTOR], c);
        GLF(Uniform4fv)(p.factor, 1, c);
        float k[32];
        // One constant colour per stage, eight stages.
        for (uint32_t s = 0; s < 8; ++s) ColourOf(tss[s][D3DTSS_CONSTANT], k + s * 4);
        GLF(Uniform4fv)(p.stageConstant, 8, k);
    }
    if (stale(UniformGroup::Bump) || first) {
        // Each stage's 2×2 bump matrix is packed row-major into a vec4. The luminance scale and
        // offset fill x and y, with z and w zero.
        float m[32], l[32] = {};
        for (uint32_t s = 0; s < 8; ++s) {
            m[s * 4] = AsFloat(tss[s][D3DTSS_BUMPENVMAT00]);
            m[s * 4 + 1] = AsFloat(tss[s][D3DTSS_BUMPENVMAT01]);
            m[s * 4 + 2] = AsFloat(tss[s][D3DTSS_BUMPENVMAT10]);
            m[s * 4 + 3] = AsFloat(tss[s][D3DTSS_BUMPENVMAT11]);
            l[s * 4] = AsFloat(tss[s][D3DTSS_BUMPENVLSCALE]);
            l[s * 4 + 1] = AsFloat(tss[s][D3DTSS_BUMPENVLOFFSET]);
        }
        GLF(Uniform4fv)(p.bumpMatrix, 8, m);
        GLF(Uniform4fv)(p.bumpLuminance, 8, l);
    }
    // The reference is the low byte as a float, so 0x180 gives 128.
    if (stale(UniformGroup::AlphaRef) || first) GLF(Uniform1f)(p.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
    // All clip planes go in one call from contiguous storage.
    if (stale(UniformGroup::ClipPlanes) || first) GLF(Uniform4fv)(p.clipPlanes, kMaxClipPlanes, &clipPlanes[0][0]);
    p.everUploaded = true;
}

// Names a program lacks give location -1, and OpenGL ignores uniform calls made at -1.
void DeviceImpl::FindUniforms(FixedFunctionProgram& p) {
    const GLuint g = p.program;
    auto loc = [&](const char* name) { return GLF(GetUniformLocation)(g, name); };
    p.world = loc("uWorld"); p.view = loc("uView"); p.proj = loc("uProj");
    p.viewport = loc("uViewport"); p.depthRange = loc("uDepthRange"); p.texMatrix = loc("uTexMatrix");
    p.matDiffuse = loc("uMatDiffuse"); p.matAmbient = loc("uMatAmbient");
    p.matSpecular = loc("uMatSpecular"); p.matEmissive = loc("uMatEmissive"); p.matPower = loc("uMatPower");
    p.globalAmbient = loc("uGlobalAmbient"); p.lightDiffuse = loc("uLightDiffuse");
    p.lightSpecular = loc("uLightSpecular"); p.lightAmbient = loc("uLightAmbient");
    p.lightPosition = loc("uLightPosition"); p.lightDirection = loc("uLightDirection");
    p.lightAttenuation = loc("uLightAttenuation"); p.fogColor = loc("uFogColor");
    p.fogParams = loc("uFogParams"); p.factor = loc("uFactor"); p.stageConstant = loc("uStageConstant");
    p.bumpMatrix = loc("uBumpMatrix"); p.bumpLuminance = loc("uBumpLuminance");
    p.alphaRef = loc("uAlphaRef"); p.clipPlanes = loc("uClipPlanes");
    // Uniform1i acts on the program in use, so the program is bound before the sampler units are
    // set.
    UseProgram(g);
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        const std::string name = "uSampler" + std::to_string(s);
        const GLint l = loc(name.c_str());
        // Sampler uSamplerN reads texture unit N.
        if (l >= 0) GLF(Uniform1i)(l, static_cast<GLint>(s));
    }
}

// Programs are cached by key. A build failure returns null and caches nothing, so the next draw
// tries again.
FixedFunctionProgram* DeviceImpl::FixedProgramFor(const FixedFunctionKey& key) {
    auto it = programs.find(key);
    if (it != programs.end()) return it->second.get();
    auto prog = std::make_unique<FixedFunctionProgram>();
    prog->program = BuildProgram(VertexShaderText(key), FragmentShaderText(key));
    if (!prog->program) return nullptr;
    FindUniforms(*prog);
    // The unique_ptr keeps the program's address stable while the map grows, so the returned
    // pointer stays valid.
    return programs.emplace(key, std::move(prog)).first->second.get();
}

bool DeviceImpl::SelectProgram() {
    // The key is rebuilt only when keyDirty is set or no program is selected.
    if (!keyDirty && drawProgram) return true;
    // The key is built even when shaders are set, since ShaderProgramFor receives it.
    key = BuildKey(layout);
    if (vertexShader || pixelShader) {
        drawShaderProgram = ShaderProgramFor(&key);
        drawProgram = drawShaderProgram;
    } else {
        drawShaderProgram = nullptr;
        drawProgram = FixedProgramFor(key);
    }
    keyDirty = drawProgram == nullptr;   // a program that could not be made is tried again at the next draw
    return drawProgram != nullptr;
}

HRESULT DeviceImpl::Draw(D3DPRIMITIVETYPE type, UINT primitives, bool indexed, int32_t baseVertex, UINT first) {
    // While the device is lost, draws report success and do nothing.
    if (loss != Loss::None) return D3D_OK;
    GLenum mode = 0;
    UINT count = 0;
    // Fails when there is no valid layout or stream, the primitive type is not drawn, or an
    // indexed draw has no index buffer.
    if (!layout.valid || !stream || !VertexCount(type, primitives, &mode, &count) || (indexed && !indices))
        return D3DERR_INVALIDCALL;
    // Zero primitives pass the checks above and then draw nothing.
    if (primitives == 0) return D3D_OK;
    const size_t stride = streamStride ? streamStride : layout.stride;
    const size_t size = stream->Store()->data.size();
    // Checks that the drawn vertices fit the stream. For example, stride 32, first 10 and 5 list
    // triangles (15 vertices) need streamOffset + 800 bytes.
    if (!indexed && streamOffset + (static_cast<size_t>(first) + count) * stride > size) return D3DERR_INVALIDCALL;
    // Indices are 16-bit, so the range from first covers 2 bytes per vertex.
    if (indexed && (static_cast<size_t>(first) + count) * 2 > indices->Store()->data.size()) return D3DERR_INVALIDCALL;
    // The context is made current before any GL call, and state is applied before the program is
    // chosen and its uniforms uploaded.
    MakeCurrent();
    BindDrawTarget();
    ApplyViewport();
    ApplyRasterState();
    // A program that cannot be made fails this draw with an internal error.
    if (!SelectProgram()) return D3DERR_DRIVERINTERNALERROR;
    UseProgram(drawProgram->program);
    UploadUniforms(*drawProgram);
    if (drawShaderProgram) UploadShaderUniforms(*drawShaderProgram);
    ApplySamplers(key);
    // Each set bit in the clip mask enables one GL clip distance; mask 0b101 enables distances 0
    // and 2.
    if (gl.clipDistances != key.clipMask) {
        for (uint32_t i = 0; i < kMaxClipPlanes; ++i) {
            const bool want = key.clipMask & (1u << i), have = gl.clipDistances & (1u << i);
            if (want && !have) GLF(Enable)(GL_CLIP_DISTANCE0 + i);
            if (!want && have) GLF(Disable)(GL_CLIP_DISTANCE0 + i);
        }
        gl.clipDistances = key.clipMask;
    }
    // Attributes are rebound only when the stream changed, with the stream offset as their base.
    if (streamDirty) {
        BindAttributes(layout, streamOffset);
        streamDirty = false;
    }
    if (indexed) {
        BindElementBuffer(indices->Store()->buffer);
        // The index offset is in bytes, first × 2, and baseVertex is added to every index.
        GLF(DrawElementsBaseVertex)(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                                    reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * 2), baseVertex);
    } else {
        // first is the starting vertex; the stream offset is already in the attribute pointers.
        GLF(DrawArrays)(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
    }
    return D3D_OK;
}

} // namespace plat::gfx
