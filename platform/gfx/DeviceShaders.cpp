/*
 * Turns shader token streams into compiled OpenGL shader objects held in a ShaderStore, then pairs
 * them at draw time with generated fixed-function halves into linked programs cached in
 * shaderPrograms under a ShaderProgramKey. Each store takes a fresh id that keys that cache. When
 * a wrapper deletes its store, every linked program carrying that id is dropped and the draw
 * selection cleared. Setting a shader marks keyDirty so the next draw rebuilds its key. Setting
 * constants bumps a generation that UploadShaderUniforms compares with each program's own, so a
 * program reloads its constant array only when stale.
 */
#include "platform/gfx/DeviceImpl.h"
#include <algorithm>
#include <cstring>

// Vertex and pixel shader programs: made once from their token streams, linked on first use with the shader
// or fixed-function half they are drawn with, and fed their constants when those changed.
namespace plat {

using gfx::DeviceImpl;
using gfx::ShaderKind;
using gfx::ShaderStore;

namespace {

// Takes the new reference before dropping the old one, so a null value simply empties the slot.
template <typename T> void Bind(T*& slot, T* value) {
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

} // namespace

// The wrapper owns its store: deleting it runs ~ShaderStore, which drops every linked program
// built from it.
IDirect3DVertexShader9::~IDirect3DVertexShader9() { delete m_store; }
IDirect3DPixelShader9::~IDirect3DPixelShader9() { delete m_store; }

// The out pointer is cleared first so any failure leaves it null; a stream NewShader refuses,
// including one of pixel kind, gives D3DERR_INVALIDCALL.
HRESULT IDirect3DDevice9::CreateVertexShader(const DWORD* function, UINT tokenCount, IDirect3DVertexShader9** shader) {
    ++m_impl->deviceCalls;
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    ShaderStore* store = m_impl->NewShader(function, tokenCount, ShaderKind::Vertex);
    if (!store) return D3DERR_INVALIDCALL;
    *shader = new IDirect3DVertexShader9(store);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreatePixelShader(const DWORD* function, UINT tokenCount, IDirect3DPixelShader9** shader) {
    ++m_impl->deviceCalls;
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    ShaderStore* store = m_impl->NewShader(function, tokenCount, ShaderKind::Pixel);
    if (!store) return D3DERR_INVALIDCALL;
    *shader = new IDirect3DPixelShader9(store);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9* shader) {
    ++m_impl->deviceCalls;
    // Rebinding the same shader returns before keyDirty is set, so the next draw can reuse its
    // program.
    if (m_impl->vertexShader == shader) return D3D_OK;
    Bind(m_impl->vertexShader, shader);
    m_impl->keyDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9* shader) {
    ++m_impl->deviceCalls;
    if (m_impl->pixelShader == shader) return D3D_OK;
    Bind(m_impl->pixelShader, shader);
    m_impl->keyDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    ++m_impl->deviceCalls;
    // Written as a subtraction so start + count cannot wrap; start equal to the limit passes only
    // with count 0, which copies nothing.
    if (!data || start > gfx::kVertexConstCount || count > gfx::kVertexConstCount - start) return D3DERR_INVALIDCALL;
    std::memcpy(m_impl->vsConst[start], data, sizeof(float) * 4 * count);
    // Bumped on every successful call, even count 0; any program whose vsUploaded differs reloads
    // the whole array at its next upload, and since the generation starts at 1 and programs at 0,
    // the first upload always happens.
    ++m_impl->vsConstGeneration;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    ++m_impl->deviceCalls;
    if (!data || start > gfx::kPixelConstCount20 || count > gfx::kPixelConstCount20 - start) return D3DERR_INVALIDCALL;
    std::memcpy(m_impl->psConst[start], data, sizeof(float) * 4 * count);
    ++m_impl->psConstGeneration;
    return D3D_OK;
}

} // namespace plat

namespace plat::gfx {

// dev is set only once NewShader has succeeded, so a store discarded on an earlier failure skips
// ForgetShader.
ShaderStore::~ShaderStore() {
    if (dev) dev->ForgetShader(this);
}

ShaderStore* DeviceImpl::NewShader(const DWORD* tokens, UINT count, ShaderKind kind) {
    ShaderProgram program;
    std::string why;
    if (!DecodeShader(tokens, count, &program, &why)) {
        SDL_Log("plat::gfx shader refused: %s", why.c_str());
        return nullptr;
    }
    auto store = std::make_unique<ShaderStore>();
    if (program.kind != kind || !TranslateShader(program, &store->code, &why)) {
        SDL_Log("plat::gfx shader refused: %s", program.kind != kind ? "a shader of the other kind" : why.c_str());
        return nullptr;
    }
    // The texture stages bind eight units; a pixel shader cannot sample further.
    if (store->code.samplers >> kMaxTextureStages) {
        SDL_Log("plat::gfx shader refused: sampler above %u", kMaxTextureStages - 1);
        return nullptr;
    }
    MakeCurrent();
    // The device's context is made current first because compiling is an OpenGL call.
    store->shader = CompileShaderText(kind == ShaderKind::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, store->code.glsl);
    if (!store->shader) return nullptr;
    store->dev = this;
    // Ids start at 1 and only grow, so 0 can stand for an absent shader in the key and a deleted
    // shader's id never matches a later one.
    store->id = nextShaderId++;
    liveShaders.insert(store.get());
    // Ownership passes to the caller, who wraps the store in a shader object.
    return store.release();
}

void DeviceImpl::ForgetShader(ShaderStore* store) {
    MakeCurrent();
    for (auto it = shaderPrograms.begin(); it != shaderPrograms.end();) {
        if (it->first.vertex == store->id || it->first.pixel == store->id) {
            // A program still bound or chosen for drawing is unbound and the choice cleared, so no
            // later draw uses a deleted program.
            if (gl.program == it->second->program) UseProgram(0);
            if (drawShaderProgram == it->second.get()) { drawProgram = nullptr; drawShaderProgram = nullptr; keyDirty = true; }
            GLF(DeleteProgram)(it->second->program);
            it = shaderPrograms.erase(it);
        } else {
            ++it;
        }
    }
    GLF(DeleteShader)(store->shader);
    liveShaders.erase(store);
}

ShaderLinkedProgram* DeviceImpl::ShaderProgramFor(FixedFunctionKey* key) {
    ShaderStore* vs = vertexShader ? vertexShader->Store() : nullptr;
    ShaderStore* ps = pixelShader ? pixelShader->Store() : nullptr;
    if (vs) key->clipMask = 0;   // clip planes belong to the fixed-function vertex path
    if (ps) {
        // The fixed-function vertex path writes a coordinate set per stage: make it cover every set and
        // sampler the pixel shader reads, whatever the stages' colour operations say.
        const uint32_t used = ps->code.texCoords | ps->code.samplers;
        uint32_t needed = 0;
        while (needed < kMaxTextureStages && (used >> needed)) ++needed;
        // Stages the key already covers keep their entries; only those from stageCount up to
        // needed are filled from the stage states.
        for (uint32_t s = key->stageCount; s < needed; ++s) {
            StageKey& g = key->stages[s];
            g = StageKey{};
            const DWORD* t = tss[s];
            g.coordIndex = static_cast<uint8_t>(t[D3DTSS_TEXCOORDINDEX] & 7);
            const DWORD gen = t[D3DTSS_TEXCOORDINDEX] >> 16;
            // Generation modes above 3 fall back to 0.
            g.coordGen = static_cast<uint8_t>(gen <= 3 ? gen : 0);
            g.transformCount = static_cast<uint8_t>(std::min<DWORD>(t[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF, 4));
            g.projected = (t[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) != 0;
            if (textures[s]) g.textureKind = textures[s]->Store()->cube ? 2 : 1;
        }
        key->stageCount = static_cast<uint8_t>(std::max<uint32_t>(key->stageCount, needed));
    }
    ShaderProgramKey k;
    // Zeroes every byte, padding included, before the fields are filled.
    std::memset(&k, 0, sizeof(k));
    k.vertex = vs ? vs->id : 0;
    k.pixel = ps ? ps->id : 0;
    k.key = *key;
    auto it = shaderPrograms.find(k);
    if (it == shaderPrograms.end()) {
        // A missing half is generated from the adjusted key and compiled for this link only, then
        // deleted; the bound shaders' objects stay with their stores.
        const GLuint v = vs ? vs->shader : CompileShaderText(GL_VERTEX_SHADER, VertexShaderText(*key));
        const GLuint f = ps ? ps->shader : CompileShaderText(GL_FRAGMENT_SHADER, FragmentShaderText(*key));
        const GLuint program = v && f ? LinkShaders(v, f) : 0;
        if (!vs && v) GLF(DeleteShader)(v);
        if (!ps && f) GLF(DeleteShader)(f);
        // Nothing is cached on a failed compile or link, so the next draw with the same key tries
        // again.
        if (!program) return nullptr;
        auto prog = std::make_unique<ShaderLinkedProgram>();
        prog->program = program;
        FindUniforms(*prog);
        // A location of -1, when the program lacks the uniform, makes the matching constant upload
        // below skip.
        prog->vsConst = GLF(GetUniformLocation)(program, "uVsConst");
        prog->psConst = GLF(GetUniformLocation)(program, "uPsConst");
        prog->fogMode = GLF(GetUniformLocation)(program, "uFogMode");
        prog->alphaFunc = GLF(GetUniformLocation)(program, "uAlphaFunc");
        it = shaderPrograms.emplace(k, std::move(prog)).first;
    }
    return it->second.get();
}

void DeviceImpl::UploadShaderUniforms(ShaderLinkedProgram& p) {
    if (p.vsConst >= 0 && p.vsUploaded != vsConstGeneration) {
        p.vsUploaded = vsConstGeneration;
        GLF(Uniform4fv)(p.vsConst, kVertexConstCount, &vsConst[0][0]);
    }
    if (p.psConst >= 0 && p.psUploaded != psConstGeneration) {
        p.psUploaded = psConstGeneration;
        GLF(Uniform4fv)(p.psConst, kPixelConstCount20, &psConst[0][0]);
    }
    if (pixelShader) {
        // Fog and the alpha test follow the pixel shader, as the render states say.
        GLint fog = 0;
        if (rs[D3DRS_FOGENABLE]) {
            switch (rs[D3DRS_FOGTABLEMODE]) {
            case D3DFOG_LINEAR: fog = 2; break;
            case D3DFOG_EXP: fog = 3; break;
            case D3DFOG_EXP2: fog = 4; break;
            default: fog = 1; break;
            }
        }
        // 0 when the test is off, otherwise the low four bits of the comparison function.
        const GLint alpha = rs[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(rs[D3DRS_ALPHAFUNC] & 0xF) : 0;
        // Sent only on change; the Sent fields start at 0, matching the value a freshly linked
        // program's uniforms hold.
        if (p.fogModeSent != fog) { p.fogModeSent = fog; GLF(Uniform1i)(p.fogMode, fog); }
        if (p.alphaFuncSent != alpha) { p.alphaFuncSent = alpha; GLF(Uniform1i)(p.alphaFunc, alpha); }
    }
}

} // namespace plat::gfx
