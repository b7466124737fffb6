/*
 * Runs the OpenGL side of a device: its context, its swap-chain stores, its Direct3D default
 * states, and a cache of OpenGL state so each setter issues a call only when a value changes.
 * Render targets are drawn through framebuffers cached by their attachments. Blit copies between
 * stores on the GPU where formats allow, and through memory otherwise. Present draws the back
 * buffer through a gamma lookup into a front store and blits that to the window. Every OpenGL call
 * here assumes the owning device was made current first.
 */
#include "platform/gfx/DeviceImpl.h"
#include "platform/gfx/PixelFormat.h"
#include <algorithm>
#include <cstring>

namespace plat::gfx {

namespace {

// Holds the device whose context MakeCurrent last selected, shared by all devices. It is null
// while a device is being created and after one is destroyed.
DeviceImpl* g_current = nullptr;

D3DMATRIX Identity() {
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
}

// Float render states hold the float's bit pattern in a DWORD; memcpy copies the bits without
// converting the value.
DWORD FloatBits(float f) { DWORD d; std::memcpy(&d, &f, 4); return d; }

// Draws one triangle from gl_VertexID alone, with no vertex buffer. Vertices 0, 1 and 2 land at
// (-1, -1), (3, -1) and (-1, 3), which covers the whole clip square.
const char* kPresentVertex = R"(#version 330 core
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
// Reads the back-buffer texel at the same pixel with no filtering. Each channel becomes a 0 to 255
// index with rounding (0.5 gives 128), and that channel is taken from the gamma row; alpha is
// forced to 1.
const char* kPresentFragment = R"(#version 330 core
uniform sampler2D uSource;
uniform sampler2D uGamma;
out vec4 fragColor;
void main() {
    vec4 c = texelFetch(uSource, ivec2(gl_FragCoord.xy), 0);
    ivec3 i = ivec3(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5);
    fragColor = vec4(texelFetch(uGamma, ivec2(i.r, 0), 0).r, texelFetch(uGamma, ivec2(i.g, 0), 0).g,
                     texelFetch(uGamma, ivec2(i.b, 0), 0).b, 1.0);
}
)";

} // namespace

DeviceImpl* CurrentDevice() { return g_current; }
// Code that switches contexts itself must keep this record in step, or MakeCurrent may skip a
// switch it needs.
void SetCurrentDevice(DeviceImpl* device) { g_current = device; }

// On failure, the compile log and the full source are logged and 0 is returned. On success the
// caller owns the shader and must delete it.
GLuint CompileShaderText(GLenum type, const std::string& text) {
    const GLuint sh = GLF(CreateShader)(type);
    const char* src = text.c_str();
    GLF(ShaderSource)(sh, 1, &src, nullptr);
    GLF(CompileShader)(sh);
    GLint ok = 0;
    GLF(GetShaderiv)(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        GLF(GetShaderInfoLog)(sh, sizeof(log) - 1, nullptr, log);
        SDL_Log("plat::gfx shader compile failed: %s\n%s", log, text.c_str());
        GLF(DeleteShader)(sh);
        return 0;
    }
    return sh;
}

GLuint LinkShaders(GLuint vs, GLuint fs) {
    const GLuint prog = GLF(CreateProgram)();
    GLF(AttachShader)(prog, vs);
    GLF(AttachShader)(prog, fs);
    GLF(LinkProgram)(prog);
    // Detaching after the link lets the later DeleteShader free the shaders, while the program
    // keeps its linked code.
    GLF(DetachShader)(prog, vs);
    GLF(DetachShader)(prog, fs);
    GLint ok = 0;
    GLF(GetProgramiv)(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        GLF(GetProgramInfoLog)(prog, sizeof(log) - 1, nullptr, log);
        SDL_Log("plat::gfx program link failed: %s", log);
        GLF(DeleteProgram)(prog);
        return 0;
    }
    return prog;
}

// Both shaders are deleted whatever the link did. If either compile fails, linking is skipped and
// the result is 0.
GLuint BuildProgram(const std::string& vertex, const std::string& fragment) {
    const GLuint vs = CompileShaderText(GL_VERTEX_SHADER, vertex);
    const GLuint fs = CompileShaderText(GL_FRAGMENT_SHADER, fragment);
    const GLuint prog = vs && fs ? LinkShaders(vs, fs) : 0;
    if (vs) GLF(DeleteShader)(vs);
    if (fs) GLF(DeleteShader)(fs);
    return prog;
}

void DeviceImpl::MakeCurrent() {
    // Returning early when this context is already current saves the SDL call on every entry
    // point.
    if (g_current == this) return;
    SDL_GL_MakeCurrent(window, context);
    g_current = this;
}

// The order matters: the context must exist and be current before LoadGlFunctions, and every GLF
// call here comes after it. A false return can leave some members set; the destructor cleans up
// whenever a context was made.
bool DeviceImpl::Init(SDL_Window* w, const D3DPRESENT_PARAMETERS& p, DWORD behaviourFlags) {
    window = w;
    params = p;
    behaviour = behaviourFlags;
    softwareVertexProcessing = (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    context = SDL_GL_CreateContext(window);
    if (!context) return false;
    // Clearing the record forces MakeCurrent to select and record this context, whatever device
    // was recorded before.
    g_current = nullptr;
    MakeCurrent();
    if (!LoadGlFunctions()) return false;
    // D3DPRESENT_INTERVAL_IMMEDIATE turns vertical sync off; every other interval waits for one.
    SDL_GL_SetSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // The core profile needs a bound vertex array object for attribute calls. This one stays bound
    // and is recorded in the cache.
    GLF(GenVertexArrays)(1, &vao);
    GLF(BindVertexArray)(vao);
    gl.vao = vao;
    // An alignment of 1 lets rows of any width upload and read back tightly packed, for example
    // 3-pixel rows of 3-byte pixels.
    GLF(PixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    GLF(PixelStorei)(GL_PACK_ALIGNMENT, 1);
    GLF(GenSamplers)(kMaxTextureStages, samplers);
    GLint maxAniso = 0;
    // Clearing any earlier error makes the next GetError report only the anisotropy query, which
    // fails where the extension is absent.
    GLF(GetError)();
    GLF(GetIntegerv)(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAniso);
    anisotropy = GLF(GetError)() == GL_NO_ERROR && maxAniso > 1;
    presentProgram = BuildProgram(kPresentVertex, kPresentFragment);
    if (!presentProgram) return false;
    presentSourceLoc = GLF(GetUniformLocation)(presentProgram, "uSource");
    presentGammaLoc = GLF(GetUniformLocation)(presentProgram, "uGamma");
    UseProgram(presentProgram);
    // The program's samplers are fixed once to units 0 and 1, and Present binds the back buffer
    // and the gamma row to those units.
    GLF(Uniform1i)(presentSourceLoc, 0);
    GLF(Uniform1i)(presentGammaLoc, 1);
    GLF(GenTextures)(1, &gammaTexture);
    BindForEdit(0, GL_TEXTURE_2D, gammaTexture);
    // A single level keeps the gamma texture complete without mipmaps.
    GLF(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    GLF(TexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA16, 256, 1, 0, GL_RGBA, GL_UNSIGNED_SHORT, nullptr);
    // Sets an identity ramp: i * 257 spreads 0..255 over 0..65535, so 255 becomes 65535. Marking
    // it dirty makes the first Present upload it.
    for (int i = 0; i < 256; ++i)
        gamma.red[i] = gamma.green[i] = gamma.blue[i] = static_cast<WORD>(i * 257);
    gammaDirty = true;
    GLF(FrontFace)(GL_CCW);
    GLF(ProvokingVertex)(GL_FIRST_VERTEX_CONVENTION);   // flat shading takes the first vertex's colours
    // The swap chain is built before the defaults because SetDefaultStates binds the back buffer
    // as the render target.
    if (!CreateSwapChain()) return false;
    SetDefaultStates();
    return true;
}

// Zero sizes take the window's drawable size (at least 1) and other unset fields get defaults, all
// written back into params. The back buffer and automatic depth surface have no container, so they
// own their stores. front is an A8R8G8B8 store of the back buffer's size that Present draws into.
// A failure part way leaves earlier members set for ReleaseSwapChain.
bool DeviceImpl::CreateSwapChain() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (params.BackBufferWidth == 0) params.BackBufferWidth = static_cast<UINT>(std::max(w, 1));
    if (params.BackBufferHeight == 0) params.BackBufferHeight = static_cast<UINT>(std::max(h, 1));
    if (params.BackBufferFormat == D3DFMT_UNKNOWN) params.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
    TextureStore* bb = NewTextureStore(this, params.BackBufferFormat, params.BackBufferWidth, params.BackBufferHeight,
                                       1, false, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    if (!bb) return false;
    bb->lockable = (params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    backBuffer = new IDirect3DSurface9(bb, nullptr, 0, 0);
    if (params.EnableAutoDepthStencil) {
        TextureStore* ds = NewTextureStore(this, params.AutoDepthStencilFormat, params.BackBufferWidth,
                                           params.BackBufferHeight, 1, false, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
        if (!ds) return false;
        autoDepth = new IDirect3DSurface9(ds, nullptr, 0, 0);
    }
    front.reset(NewTextureStore(this, D3DFMT_A8R8G8B8, params.BackBufferWidth, params.BackBufferHeight, 1, false,
                                D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT));
    return front != nullptr;
}

void DeviceImpl::ReleaseSwapChain() {
    // drop nulls each pointer after releasing it, so a second call is harmless. The bound target
    // and depth references are released before the surfaces' own.
    auto drop = [](auto*& p) { if (p) { p->Release(); p = nullptr; } };
    drop(renderTarget);
    drop(depthStencil);
    drop(backBuffer);
    drop(autoDepth);
    front.reset();
}

// Reads a surface's reference count with an AddRef and Release pair and compares it with the
// references the device holds itself: one of its own, plus one when the surface is also bound.
// With the back buffer bound and one caller reference, 3 exceeds 2 and the result is true.
bool DeviceImpl::SwapChainHeld() {
    auto held = [](IDirect3DSurface9* s, ULONG own) {
        if (!s) return false;
        const ULONG refs = s->AddRef() - 1;
        s->Release();
        return refs > own;
    };
    return held(backBuffer, 1 + (renderTarget == backBuffer)) || held(autoDepth, 1 + (depthStencil == autoDepth));
}

void DeviceImpl::SetDefaultStates() {
    // Everything bound is released first, so the defaults never keep a caller's object alive.
    auto drop = [](auto*& p) { if (p) { p->Release(); p = nullptr; } };
    for (auto& t : textures) drop(t);
    drop(vertexShader);
    drop(pixelShader);
    drop(stream);
    drop(indices);
    drop(renderTarget);
    drop(depthStencil);
    // Render states absent from the table below stay zero.
    rs.fill(0);
    const float one = 1.0f;
    const std::pair<D3DRENDERSTATETYPE, DWORD> defaults[] = {
        {D3DRS_ZENABLE, params.EnableAutoDepthStencil ? 1u : 0u}, {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}, {D3DRS_ZWRITEENABLE, 1}, {D3DRS_LASTPIXEL, 1},
        {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_FOGEND, FloatBits(one)},
        {D3DRS_FOGDENSITY, FloatBits(one)}, {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_STENCILMASK, 0xFFFFFFFF}, {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_CLIPPING, 1}, {D3DRS_LIGHTING, 1}, {D3DRS_COLORVERTEX, 1},
        {D3DRS_LOCALVIEWER, 1}, {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_POINTSIZE, FloatBits(one)},
        {D3DRS_POINTSIZE_MIN, FloatBits(one)}, {D3DRS_POINTSCALE_A, FloatBits(one)},
        {D3DRS_MULTISAMPLEANTIALIAS, 1}, {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF}, {D3DRS_POINTSIZE_MAX, FloatBits(64.0f)},
        {D3DRS_COLORWRITEENABLE, 0xF}, {D3DRS_BLENDOP, D3DBLENDOP_ADD}, {D3DRS_POSITIONDEGREE, 3},
        {D3DRS_NORMALDEGREE, 1}, {D3DRS_MINTESSELLATIONLEVEL, FloatBits(one)},
        {D3DRS_MAXTESSELLATIONLEVEL, FloatBits(one)}, {D3DRS_ADAPTIVETESS_Z, FloatBits(one)},
        {D3DRS_ADAPTIVETESS_W, FloatBits(one)}, {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
        {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_COLORWRITEENABLE1, 0xF}, {D3DRS_COLORWRITEENABLE2, 0xF},
        {D3DRS_COLORWRITEENABLE3, 0xF}, {D3DRS_BLENDFACTOR, 0xFFFFFFFF}, {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO}, {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
    };
    for (const auto& [state, value] : defaults) rs[state] = value;
    for (DWORD s = 0; s < kMaxTextureStages; ++s) {
        std::fill(std::begin(tss[s]), std::end(tss[s]), 0u);
        // Stage 0 modulates its texture with the current colour and selects the texture's alpha.
        // Every other stage starts disabled and reads the texture coordinates of its own index.
        tss[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        tss[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        tss[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        tss[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        tss[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        tss[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        tss[s][D3DTSS_TEXCOORDINDEX] = s;
        tss[s][D3DTSS_COLORARG0] = D3DTA_CURRENT;
        tss[s][D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        tss[s][D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    // Every sampler starts out wrapping in all three directions, with point filtering and no
    // mipmaps.
    for (auto& sampler : ss) {
        std::fill(std::begin(sampler), std::end(sampler), 0u);
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    world = view = proj = Identity();
    for (auto& m : texMatrix) m = Identity();
    viewport = {0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};
    material = D3DMATERIAL9{};
    lights.clear();
    std::memset(clipPlanes, 0, sizeof(clipPlanes));
    fvf = 0;
    layout = DecodeFvf(0);
    streamOffset = streamStride = 0;
    // The back buffer becomes the render target again with its own reference, and the automatic
    // depth surface becomes the depth target when there is one. This step needs the swap chain to
    // exist.
    renderTarget = backBuffer;
    renderTarget->AddRef();
    if (autoDepth) {
        depthStencil = autoDepth;
        depthStencil->AddRef();
    }
    // Every generation counter advances and every dirty flag is set, so the next draw reapplies
    // the whole state.
    for (auto& g : generation) ++g;
    rasterDirty = true;
    for (auto& d : samplerDirty) d = true;
    keyDirty = streamDirty = targetDirty = true;
}

DeviceImpl::~DeviceImpl() {
    // A device whose Init failed before creating a context has nothing to free.
    if (!context) return;
    // The context is made current first so each deletion below reaches this device's objects.
    // SetDefaultStates then drops every binding, and ReleaseSwapChain drops the swap-chain
    // surfaces.
    MakeCurrent();
    SetDefaultStates();
    ReleaseSwapChain();
    for (auto& [key, prog] : programs) GLF(DeleteProgram)(prog->program);
    for (auto& [key, prog] : shaderPrograms) GLF(DeleteProgram)(prog->program);
    // Shaders, textures and buffers that callers still hold lose their OpenGL objects and have
    // their device pointer cleared.
    for (ShaderStore* sh : liveShaders) {
        GLF(DeleteShader)(sh->shader);
        sh->shader = 0;
        sh->dev = nullptr;
    }
    for (auto& [key, fbo] : fbos) GLF(DeleteFramebuffers)(1, &fbo);
    for (TextureStore* t : liveTextures) {
        GLF(DeleteTextures)(1, &t->tex);
        t->tex = 0;
        t->dev = nullptr;
    }
    for (BufferStore* b : liveBuffers) {
        GLF(DeleteBuffers)(1, &b->buffer);
        b->dev = nullptr;
    }
    GLF(DeleteSamplers)(kMaxTextureStages, samplers);
    GLF(DeleteTextures)(1, &gammaTexture);
    GLF(DeleteProgram)(presentProgram);
    GLF(DeleteVertexArrays)(1, &vao);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    g_current = nullptr;
}

// Cached OpenGL setters.

void DeviceImpl::Enable(GLenum cap, bool on, bool& cached) {
    // The cached flag mirrors OpenGL's, so a capability that does not change costs no call.
    if (cached == on) return;
    cached = on;
    if (on) GLF(Enable)(cap); else GLF(Disable)(cap);
}

void DeviceImpl::UseProgram(GLuint program) {
    if (gl.program == program) return;
    gl.program = program;
    GLF(UseProgram)(program);
}

void DeviceImpl::BindTextureUnit(GLuint unit, GLenum target, GLuint texture) {
    // Binding the same texture and target again returns at once, leaving the active unit as it
    // was.
    if (gl.textures[unit] == texture && gl.textureTargets[unit] == target) return;
    if (gl.activeUnit != unit) {
        gl.activeUnit = unit;
        GLF(ActiveTexture)(GL_TEXTURE0 + unit);
    }
    // If the unit held a texture on another target, that target is unbound, so the unit never
    // keeps two textures at once.
    if (gl.textureTargets[unit] && gl.textureTargets[unit] != target && gl.textures[unit])
        GLF(BindTexture)(gl.textureTargets[unit], 0);
    gl.textures[unit] = texture;
    gl.textureTargets[unit] = target;
    GLF(BindTexture)(target, texture);
}

// BindTextureUnit may return early without selecting the unit, yet edits such as TexImage2D act on
// the active unit, so this makes the unit active in every case. Without it, with the texture
// already on unit 1 and unit 0 active, an edit would go to unit 0's texture.
void DeviceImpl::BindForEdit(GLuint unit, GLenum target, GLuint texture) {
    BindTextureUnit(unit, target, texture);
    if (gl.activeUnit != unit) {
        gl.activeUnit = unit;
        GLF(ActiveTexture)(GL_TEXTURE0 + unit);
    }
}

void DeviceImpl::BindSampler(GLuint unit, GLuint sampler) {
    if (gl.samplers[unit] == sampler) return;
    gl.samplers[unit] = sampler;
    GLF(BindSampler)(unit, sampler);
}

void DeviceImpl::BindArrayBuffer(GLuint buffer) {
    if (gl.arrayBuffer == buffer) return;
    gl.arrayBuffer = buffer;
    GLF(BindBuffer)(GL_ARRAY_BUFFER, buffer);
}

void DeviceImpl::BindElementBuffer(GLuint buffer) {
    if (gl.elementBuffer == buffer) return;
    gl.elementBuffer = buffer;
    GLF(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void DeviceImpl::BindFramebuffer(GLuint fbo) {
    if (gl.drawFbo == fbo) return;
    gl.drawFbo = fbo;
    // GL_FRAMEBUFFER sets both the read and draw bindings, while the cache records only the draw
    // binding.
    GLF(BindFramebuffer)(GL_FRAMEBUFFER, fbo);
}

void DeviceImpl::SetViewportGl(GLint x, GLint y, GLint w, GLint h) {
    if (gl.viewport[0] == x && gl.viewport[1] == y && gl.viewport[2] == w && gl.viewport[3] == h) return;
    gl.viewport[0] = x; gl.viewport[1] = y; gl.viewport[2] = w; gl.viewport[3] = h;
    GLF(Viewport)(x, y, w, h);
}

void DeviceImpl::SetScissorGl(GLint x, GLint y, GLint w, GLint h) {
    if (gl.scissor[0] == x && gl.scissor[1] == y && gl.scissor[2] == w && gl.scissor[3] == h) return;
    gl.scissor[0] = x; gl.scissor[1] = y; gl.scissor[2] = w; gl.scissor[3] = h;
    GLF(Scissor)(x, y, w, h);
}

void DeviceImpl::SetColorMask(DWORD mask) {
    if (gl.colorMask == mask) return;
    gl.colorMask = mask;
    // Mask bits 1, 2, 4 and 8 enable red, green, blue and alpha.
    GLF(ColorMask)(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                   mask & 8 ? GL_TRUE : GL_FALSE);
}

void DeviceImpl::SetDepthMask(bool on) {
    if (gl.depthMask == on) return;
    gl.depthMask = on;
    GLF(DepthMask)(on ? GL_TRUE : GL_FALSE);
}

void DeviceImpl::SetStencilWriteMask(GLuint mask) {
    if (gl.stencilWriteMask == mask) return;
    gl.stencilWriteMask = mask;
    GLF(StencilMask)(mask);
}

// A framebuffer is made once per combination of colour texture, cube face, level, depth texture
// and stencil flag, and kept until the device is destroyed. Any depth format except D3DFMT_D16 is
// attached as depth and stencil. A newly made framebuffer is left bound; a cached one is returned
// without binding.
GLuint DeviceImpl::FramebufferFor(TextureStore* color, UINT face, UINT level, TextureStore* depth) {
    const GLenum colorTarget = color->cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    const bool stencil = depth && depth->format != D3DFMT_D16;
    const FboKey key{color->tex, colorTarget, static_cast<GLint>(level), depth ? depth->tex : 0, stencil};
    auto it = fbos.find(key);
    if (it != fbos.end()) return it->second;
    GLuint fbo = 0;
    GLF(GenFramebuffers)(1, &fbo);
    BindFramebuffer(fbo);
    GLF(FramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colorTarget, color->tex, static_cast<GLint>(level));
    if (depth)
        GLF(FramebufferTexture2D)(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_TEXTURE_2D, depth->tex, 0);
    fbos.emplace(key, fbo);
    return fbo;
}

void DeviceImpl::BindDrawTarget() {
    // The framebuffer and the pointer to the target level's gpuNewer flag are looked up again only
    // after the target changes.
    if (targetDirty) {
        TextureStore* rt = renderTarget->Store();
        TextureStore* ds = depthStencil ? depthStencil->Store() : nullptr;
        targetFbo = FramebufferFor(rt, renderTarget->Face(), renderTarget->Level(), ds);
        targetRendered = &rt->gpuNewer[rt->Index(renderTarget->Face(), renderTarget->Level())];
        targetDirty = false;
    }
    // Each bind marks the target level's GPU copy as newer than its memory copy.
    BindFramebuffer(targetFbo);
    *targetRendered = 1;
}

// Resets the cache and OpenGL together to OpenGL's initial state, so both agree again after
// anything changed OpenGL behind the cache.
void DeviceImpl::ForgetGlState() {
    // OpenGL is put back in the state a fresh cache describes (its own initial state), so the cache holds again.
    gl = GlStateCache{};
    gl.vao = vao;
    GLF(BindVertexArray)(vao);
    for (GLuint i = 0; i < kAttribCount; ++i) GLF(DisableVertexAttribArray)(i);
    GLF(BindBuffer)(GL_ARRAY_BUFFER, 0);
    GLF(BindFramebuffer)(GL_FRAMEBUFFER, 0);
    GLF(UseProgram)(0);
    // Walking the units downwards leaves unit 0 active at the end, as OpenGL starts.
    for (GLuint unit = kMaxTextureStages; unit-- > 0;) {
        GLF(ActiveTexture)(GL_TEXTURE0 + unit);
        for (GLenum target : {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_ARRAY}) GLF(BindTexture)(target, 0);
        GLF(BindSampler)(unit, 0);
    }
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_POLYGON_OFFSET_FILL, GL_SCISSOR_TEST})
        GLF(Disable)(cap);
    for (uint32_t i = 0; i < kMaxClipPlanes; ++i) GLF(Disable)(GL_CLIP_DISTANCE0 + i);
    GLF(BlendFuncSeparate)(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    GLF(BlendEquationSeparate)(GL_FUNC_ADD, GL_FUNC_ADD);
    GLF(BlendColor)(0, 0, 0, 0);
    GLF(DepthFunc)(GL_LESS);
    GLF(DepthMask)(GL_TRUE);
    GLF(CullFace)(GL_BACK);
    GLF(PolygonMode)(GL_FRONT_AND_BACK, GL_FILL);
    GLF(ColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLF(StencilFunc)(GL_ALWAYS, 0, 0xFFFFFFFF);
    GLF(StencilMask)(0xFFFFFFFF);
    GLF(StencilOp)(GL_KEEP, GL_KEEP, GL_KEEP);
    GLF(DepthRange)(0, 1);
    GLF(PolygonOffset)(0, 0);
    GLF(PointSize)(1);
    // The dirty flags make the next draw rebuild raster, stream and target state from scratch.
    rasterDirty = streamDirty = targetDirty = true;
}

void DeviceImpl::ApplyViewport() {
    SetViewportGl(static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y), static_cast<GLint>(viewport.Width),
                  static_cast<GLint>(viewport.Height));
    // The depth range is cached as floats alongside the integer viewport.
    if (gl.depthRange[0] != viewport.MinZ || gl.depthRange[1] != viewport.MaxZ) {
        gl.depthRange[0] = viewport.MinZ;
        gl.depthRange[1] = viewport.MaxZ;
        GLF(DepthRange)(viewport.MinZ, viewport.MaxZ);
    }
}

HRESULT DeviceImpl::Blit(TextureStore* src, UINT srcFace, UINT srcLevel, const RECT& s, TextureStore* dst,
                         UINT dstFace, UINT dstLevel, const RECT& d, bool linear) {
    // A framebuffer blit copies the channels as OpenGL holds them, so both sides must keep the same order.
    if (src->OnGpu() && dst->OnGpu() && !src->IsDepth() && !dst->IsDepth() && !IsCompressed(src->format) &&
        !IsCompressed(dst->format) && src->gl.blueFirst == dst->gl.blueFirst) {
        // Scissor is switched off and all channels enabled so the whole rectangle is written. The
        // RECT values go straight through as OpenGL pixel coordinates.
        const GLuint readFbo = FramebufferFor(src, srcFace, srcLevel, nullptr);
        const GLuint drawFbo = FramebufferFor(dst, dstFace, dstLevel, nullptr);
        Enable(GL_SCISSOR_TEST, false, gl.on.scissor);
        SetColorMask(0xF);
        GLF(BindFramebuffer)(GL_READ_FRAMEBUFFER, readFbo);
        GLF(BindFramebuffer)(GL_DRAW_FRAMEBUFFER, drawFbo);
        GLF(BlitFramebuffer)(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                             linear ? GL_LINEAR : GL_NEAREST);
        // Binding read and draw directly bypasses the cache. Zeroing the record forces
        // BindFramebuffer to rebind GL_FRAMEBUFFER, which restores the read binding as well.
        gl.drawFbo = 0;
        BindFramebuffer(drawFbo);
        dst->MarkRendered(dstFace, dstLevel);
        // rasterDirty is set because scissor and colour mask were changed behind the draw state.
        rasterDirty = true;
        return D3D_OK;
    }
    // Memory copies through 32-bit pixels, point sampled.
    if (IsCompressed(src->format) || IsCompressed(dst->format) || src->IsDepth() || dst->IsDepth())
        return D3DERR_INVALIDCALL;
    // Both levels are fetched into memory first; the destination too, so its pixels outside d
    // survive the rewrite.
    src->ReadBack(srcFace, srcLevel);
    dst->ReadBack(dstFace, dstLevel);
    const UINT sw = src->LevelWidth(srcLevel), sh = src->LevelHeight(srcLevel);
    std::vector<uint8_t> from(static_cast<size_t>(sw) * sh * 4);
    DecodeToBgra(src->format, src->images[src->Index(srcFace, srcLevel)].data(), RowPitch(src->format, sw), sw, sh,
                 from.data());
    const LONG dw = d.right - d.left, dh = d.bottom - d.top, rw = s.right - s.left, rh = s.bottom - s.top;
    std::vector<uint8_t> to(static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4);
    for (LONG y = 0; y < dh; ++y) {
        // Samples by point: with rh = 4 and dh = 2, row 1 reads source row s.top + 2. The linear
        // flag is not used on this path.
        const LONG sy = s.top + y * rh / dh;
        for (LONG x = 0; x < dw; ++x) {
            const LONG sx = s.left + x * rw / dw;
            std::memcpy(to.data() + (static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x)) * 4,
                        from.data() + (static_cast<size_t>(sy) * sw + static_cast<size_t>(sx)) * 4, 4);
        }
    }
    FormatInfo f;
    DescribeFormat(dst->format, &f);
    const uint32_t dp = RowPitch(dst->format, dst->LevelWidth(dstLevel));
    auto& di = dst->images[dst->Index(dstFace, dstLevel)];
    // The encoded rectangle starts at d's byte offset in the destination level and uses the
    // level's full row pitch; the level is then uploaded.
    EncodeFromBgra(dst->format, to.data(), static_cast<uint32_t>(dw), static_cast<uint32_t>(dh),
                   di.data() + static_cast<size_t>(d.top) * dp + static_cast<size_t>(d.left) * f.bytesPerPixel, dp);
    dst->Upload(dstFace, dstLevel);
    return D3D_OK;
}

void DeviceImpl::Present(const RECT* source, const RECT* dest) {
    TextureStore* bb = backBuffer->Store();
    const GLsizei w = static_cast<GLsizei>(bb->width), h = static_cast<GLsizei>(bb->height);
    // The gamma ramp is uploaded only after it changes, as 16-bit RGBA with alpha at full.
    if (gammaDirty) {
        uint16_t lut[256 * 4];
        for (int i = 0; i < 256; ++i) {
            lut[i * 4] = gamma.red[i];
            lut[i * 4 + 1] = gamma.green[i];
            lut[i * 4 + 2] = gamma.blue[i];
            lut[i * 4 + 3] = 65535;
        }
        BindForEdit(1, GL_TEXTURE_2D, gammaTexture);
        GLF(TexSubImage2D)(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_SHORT, lut);
        gammaDirty = false;
    }
    // The back buffer is first drawn through the gamma program into front, which has the same
    // size. Blending, depth, stencil, culling, scissor, polygon offset and clip planes are
    // switched off and all colour channels are written.
    const GLuint frontFbo = FramebufferFor(front.get(), 0, 0, nullptr);
    BindFramebuffer(frontFbo);
    SetViewportGl(0, 0, w, h);
    Enable(GL_BLEND, false, gl.on.blend);
    Enable(GL_DEPTH_TEST, false, gl.on.depth);
    Enable(GL_CULL_FACE, false, gl.on.cull);
    Enable(GL_STENCIL_TEST, false, gl.on.stencil);
    Enable(GL_SCISSOR_TEST, false, gl.on.scissor);
    Enable(GL_POLYGON_OFFSET_FILL, false, gl.on.offset);
    if (gl.polygonMode != GL_FILL) {
        gl.polygonMode = GL_FILL;
        GLF(PolygonMode)(GL_FRONT_AND_BACK, GL_FILL);
    }
    // Clip distances are disabled one bit at a time from the cache's mask, and the mask is then
    // cleared.
    for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
        if (gl.clipDistances & (1u << i)) GLF(Disable)(GL_CLIP_DISTANCE0 + i);
    gl.clipDistances = 0;
    SetColorMask(0xF);
    UseProgram(presentProgram);
    BindTextureUnit(0, GL_TEXTURE_2D, bb->tex);
    BindSampler(0, 0);
    BindTextureUnit(1, GL_TEXTURE_2D, gammaTexture);
    BindSampler(1, 0);
    GLF(DrawArrays)(GL_TRIANGLES, 0, 3);
    front->MarkRendered(0, 0);
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &ww, &wh);
    // The source defaults to the whole back buffer and the destination to the whole drawable.
    const RECT s = source ? *source : RECT{0, 0, w, h};
    const RECT d = dest ? *dest : RECT{0, 0, ww, wh};
    GLF(BindFramebuffer)(GL_READ_FRAMEBUFFER, frontFbo);
    GLF(BindFramebuffer)(GL_DRAW_FRAMEBUFFER, 0);
    // The window's framebuffer counts rows from the bottom, so destination rows are taken from wh.
    // With wh 600 and the default destination, rows run from 600 down to 0, turning the picture
    // upside down as it is copied.
    GLF(BlitFramebuffer)(s.left, s.top, s.right, s.bottom, d.left, wh - d.top, d.right, wh - d.bottom,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The draw binding is now the window's framebuffer 0, which the record is set to match.
    // rasterDirty makes the next draw restore the state Present changed.
    gl.drawFbo = 0;
    SDL_GL_SwapWindow(window);
    rasterDirty = true;
}

} // namespace plat::gfx
