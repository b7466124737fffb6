#pragma once
#include "platform/gfx/D3D9.h"
#include "platform/gfx/FixedFunction.h"
#include "platform/gfx/GlFunctions.h"
#include "platform/gfx/ShaderTranslator.h"
#include <SDL.h>
#include <array>
#include <memory>
#include <unordered_set>
#include <unordered_map>
#include <vector>

// The device's inner state, shared by the files of the layer. Not seen outside platform/gfx.
namespace plat::gfx {

struct DeviceImpl;

// How a format lives in OpenGL.
struct GlFormat {
    GLenum internal = 0, format = 0, type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool decodeOnUpload = false;   // block-compressed: decoded to 32-bit pixels before upload
    // 32-bit colour kept in OpenGL as its bytes lie in memory (blue first), the swizzle putting red and blue
    // back when sampled: uploads and read-backs then copy without converting. Drawing and framebuffer blits
    // do not swizzle, so render targets keep the plain order.
    bool blueFirst = false;
};
bool GlFormatOf(D3DFORMAT format, DWORD usage, GlFormat* out);

// The pixels of a texture, a surface or the back buffer: a copy in memory for locks, and the OpenGL texture
// (none in the system-memory and scratch pools).
struct TextureStore {
    DeviceImpl* dev = nullptr;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
    GlFormat gl;                              // how the pixels live in OpenGL
    UINT width = 0, height = 0, levels = 1;
    bool cube = false;
    bool lockable = true;                     // what LockRect allows, set by how the store was created
    bool countsAsDefault = false;            // a default-pool resource the caller must release before Reset
    std::vector<std::vector<uint8_t>> images; // face * levels + level
    std::vector<uint8_t> gpuNewer;            // per image: rendered into since the memory copy was made
    GLuint tex = 0;
    GLenum target = GL_TEXTURE_2D;
    int lockedImage = -1;
    bool lockReadOnly = false;
    DWORD appliedBaseLevel = 0;

    ~TextureStore();
    UINT Faces() const { return cube ? 6 : 1; }
    UINT LevelWidth(UINT level) const { return std::max<UINT>(1, width >> level); }
    UINT LevelHeight(UINT level) const { return std::max<UINT>(1, height >> level); }
    size_t Index(UINT face, UINT level) const { return static_cast<size_t>(face) * levels + level; }
    bool OnGpu() const { return tex != 0; }
    bool IsDepth() const;
    HRESULT Lock(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT Unlock(UINT face, UINT level);
    HRESULT Update(UINT face, UINT level, const RECT* rect, const void* rows, int32_t pitch);
    void Upload(UINT face, UINT level);       // memory copy -> OpenGL
    void ReadBack(UINT face, UINT level);     // OpenGL -> memory copy, when rendered into
    void MarkRendered(UINT face, UINT level) { gpuNewer[Index(face, level)] = 1; }
};

struct BufferStore {
    DeviceImpl* dev = nullptr;
    std::vector<uint8_t> data;
    GLuint buffer = 0;
    GLenum target = GL_ARRAY_BUFFER;
    DWORD usage = 0, fvf = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
    D3DFORMAT format = D3DFMT_VERTEXDATA;
    bool locked = false;
    bool countsAsDefault = false;
    UINT lockOffset = 0, lockSize = 0;
    DWORD lockFlags = 0;
    ~BufferStore();
    HRESULT Lock(UINT offset, UINT size, void** out, DWORD flags);
    HRESULT Unlock();
};

// A shader program as the device made it: its GLSL and the compiled OpenGL shader object. Programs linked
// from it are the device's and go when it goes.
struct ShaderStore {
    DeviceImpl* dev = nullptr;
    uint64_t id = 0;
    TranslatedShader code;
    GLuint shader = 0;
    ~ShaderStore();
};

// A program linked from a vertex shader, a pixel shader or both, with the fixed-function half that stands in
// for the missing one; 0 for an absent shader.
struct ShaderProgramKey {
    uint64_t vertex, pixel;
    FixedFunctionKey key;
    bool operator==(const ShaderProgramKey& o) const { return vertex == o.vertex && pixel == o.pixel && key == o.key; }
};
struct ShaderProgramKeyHash {
    size_t operator()(const ShaderProgramKey& k) const {
        return FixedFunctionKeyHash()(k.key) ^ (k.vertex * 0x9E3779B97F4A7C15ull) ^ (k.pixel * 0xC2B2AE3D27D4EB4Full);
    }
};
struct ShaderLinkedProgram : FixedFunctionProgram {
    GLint vsConst = -1, psConst = -1, fogMode = -1, alphaFunc = -1;
    uint32_t vsUploaded = 0, psUploaded = 0;
    GLint fogModeSent = 0, alphaFuncSent = 0;   // what the program's uniforms hold (they start at 0)
};

// What OpenGL was last told, so that a state equal to it is never sent again.
struct GlStateCache {
    GLuint program = 0, vao = 0, arrayBuffer = 0, elementBuffer = 0, drawFbo = 0;
    GLuint activeUnit = 0;
    GLuint textures[kMaxTextureStages] = {};
    GLenum textureTargets[kMaxTextureStages] = {};
    GLuint samplers[kMaxTextureStages] = {};
    struct Enables { bool blend = false, depth = false, cull = false, stencil = false, offset = false, scissor = false; };
    Enables on;
    uint32_t clipDistances = 0;
    GLenum blend[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLenum blendEq[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
    DWORD blendColor = 0;
    GLenum depthFunc = GL_LESS;
    bool depthMask = true;
    GLenum cullFace = GL_BACK;
    GLenum polygonMode = GL_FILL;
    DWORD colorMask = 0xF;
    GLenum stencilFunc = GL_ALWAYS;
    GLint stencilRef = 0;
    GLuint stencilMask = 0xFFFFFFFF, stencilWriteMask = 0xFFFFFFFF;
    GLenum stencilOps[3] = {GL_KEEP, GL_KEEP, GL_KEEP};
    GLint viewport[4] = {-1, -1, -1, -1};
    GLint scissor[4] = {-1, -1, -1, -1};
    float depthRange[2] = {0, 1};
    float polygonOffset[2] = {0, 0};
    float pointSize = 1;
    struct Attrib { bool enabled = false; GLuint buffer = 0; GLint size = 0; GLenum type = 0; GLboolean norm = 0;
                    GLsizei stride = 0; uintptr_t offset = 0; };
    Attrib attribs[kAttribCount];
};

struct LightSlot { D3DLIGHT9 light; bool enabled = false; };

struct FboKey {
    GLuint color; GLenum colorTarget; GLint level; GLuint depth; bool depthHasStencil;
    bool operator==(const FboKey&) const = default;
};
struct FboKeyHash {
    size_t operator()(const FboKey& k) const {
        return (static_cast<size_t>(k.color) * 131 + k.colorTarget) * 131 + static_cast<size_t>(k.level) * 31 + k.depth;
    }
};

struct DeviceImpl {
    IDirect3DDevice9* self = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    D3DPRESENT_PARAMETERS params;
    D3DCAPS9 caps;                           // the creator's, taken at creation
    IDirect3D9* creator = nullptr;           // held: it answers which formats render-target textures may take
    DWORD behaviour = 0;
    BOOL softwareVertexProcessing = FALSE;
    enum class Loss { None, Lost, NotReset } loss = Loss::None;
    int defaultResources = 0;
    uint64_t deviceCalls = 0;                // every call the device received
    size_t textureBytes = 0;

    // Device state as the caller set it.
    std::array<DWORD, kRenderStateCount> rs{};
    DWORD tss[kMaxTextureStages][kTextureStageStateCount] = {};
    DWORD ss[kMaxSamplers][kSamplerStateCount] = {};
    D3DMATRIX world, view, proj, texMatrix[kMaxTextureStages];
    D3DVIEWPORT9 viewport;
    D3DMATERIAL9 material;
    std::vector<LightSlot> lights;
    float clipPlanes[kMaxClipPlanes][4] = {};
    DWORD fvf = 0;
    VertexLayout layout;                     // the decoded fvf
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT streamOffset = 0, streamStride = 0;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DBaseTexture9* textures[kMaxSamplers] = {};
    IDirect3DSurface9* renderTarget = nullptr;
    IDirect3DSurface9* depthStencil = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* autoDepth = nullptr;
    std::unique_ptr<TextureStore> front;     // the presented image, after the gamma ramp
    D3DGAMMARAMP gamma;
    bool gammaDirty = true;
    bool inScene = false;
    bool dialogBoxMode = false;

    // Change tracking: the generation of each uniform group, and what must be re-applied to OpenGL. A state
    // change marks what it touches; a draw after none reuses the last key, program, target and attributes.
    uint32_t generation[kUniformGroupCount] = {};
    bool rasterDirty = true;    // every raster state, blending included
    bool blendDirty = true;          // the blend states alone, which draws switch most often
    bool blendFactorsDirty = true;   // the blend states other than the switch itself
    bool samplerDirty[kMaxTextureStages] = {};
    bool borderBlueFirst[kMaxTextureStages] = {};   // the order the sampler's border colour was last given in
    bool keyDirty = true;       // a state the fixed-function key or the linked shader program depends on
    bool streamDirty = true;    // the vertex attributes: stream, offset, stride or format
    bool targetDirty = true;    // the framebuffer of the render target and depth surface
    FixedFunctionKey key{};                                   // as the last draw built it
    FixedFunctionProgram* drawProgram = nullptr;              // the program that key chose
    ShaderLinkedProgram* drawShaderProgram = nullptr;         // the same program when it has shaders
    GLuint targetFbo = 0;
    uint8_t* targetRendered = nullptr;   // the render target's flag that OpenGL holds newer pixels than memory

    // OpenGL objects.
    GlStateCache gl;
    GLuint vao = 0;
    GLuint samplers[kMaxTextureStages] = {};
    GLuint gammaTexture = 0;
    GLuint presentProgram = 0;
    GLint presentSourceLoc = -1, presentGammaLoc = -1;
    std::unordered_map<FboKey, GLuint, FboKeyHash> fbos;
    std::unordered_map<FixedFunctionKey, std::unique_ptr<FixedFunctionProgram>, FixedFunctionKeyHash> programs;
    bool anisotropy = false;
    std::unordered_set<TextureStore*> liveTextures;
    std::unordered_set<BufferStore*> liveBuffers;
    std::unordered_set<ShaderStore*> liveShaders;

    // Shaders: the bound ones, their constants (with a generation each) and the programs linked from them.
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    float vsConst[kVertexConstCount][4] = {};
    float psConst[kPixelConstCount20][4] = {};
    uint32_t vsConstGeneration = 1, psConstGeneration = 1;
    uint64_t nextShaderId = 1;
    std::unordered_map<ShaderProgramKey, std::unique_ptr<ShaderLinkedProgram>, ShaderProgramKeyHash> shaderPrograms;

    ~DeviceImpl();
    bool Init(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, DWORD behaviour);
    void MakeCurrent();
    bool CreateSwapChain();
    void ReleaseSwapChain();
    // A caller still holds the back buffer or the automatic depth surface (beyond the device's own bindings).
    bool SwapChainHeld();
    void SetDefaultStates();
    void Touch(UniformGroup group) { ++generation[static_cast<int>(group)]; }
    // OpenGL state was changed by calls outside the layer: nothing it remembers of OpenGL holds any longer.
    void ForgetGlState();

    // Framebuffers and transfers.
    GLuint FramebufferFor(TextureStore* color, UINT face, UINT level, TextureStore* depth);
    void BindDrawTarget();
    void ApplyViewport();
    HRESULT Blit(TextureStore* src, UINT srcFace, UINT srcLevel, const RECT& srcRect, TextureStore* dst,
                 UINT dstFace, UINT dstLevel, const RECT& dstRect, bool linear);

    // Drawing.
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT count, bool indexed, int32_t baseVertex, UINT first);
    void ApplyRasterState();
    void ApplyBlendState();
    void ApplySamplers(const FixedFunctionKey& key);
    void BindAttributes(const VertexLayout& layout, UINT firstVertexOffset);
    FixedFunctionKey BuildKey(const VertexLayout& layout) const;
    void UploadUniforms(FixedFunctionProgram& program);
    void FindUniforms(FixedFunctionProgram& program);
    FixedFunctionProgram* FixedProgramFor(const FixedFunctionKey& key);
    ShaderLinkedProgram* ShaderProgramFor(FixedFunctionKey* key);   // adjusts the key to what the shaders need
    void UploadShaderUniforms(ShaderLinkedProgram& program);         // constants, fog and alpha test
    bool SelectProgram();                                            // false when no program can be made
    ShaderStore* NewShader(const DWORD* tokens, UINT count, ShaderKind kind);
    void ForgetShader(ShaderStore* store);

    // Cached OpenGL setters.
    void Enable(GLenum cap, bool on, bool& cached);
    void UseProgram(GLuint program);
    void BindTextureUnit(GLuint unit, GLenum target, GLuint texture);
    void BindForEdit(GLuint unit, GLenum target, GLuint texture);   // bound and the active unit, for uploads
    void BindSampler(GLuint unit, GLuint sampler);
    void BindArrayBuffer(GLuint buffer);
    void BindElementBuffer(GLuint buffer);
    void BindFramebuffer(GLuint fbo);
    void SetViewportGl(GLint x, GLint y, GLint w, GLint h);
    void SetScissorGl(GLint x, GLint y, GLint w, GLint h);
    void SetColorMask(DWORD mask);
    void SetDepthMask(bool on);
    void SetStencilWriteMask(GLuint mask);
    void Present(const RECT* source, const RECT* dest);
};

// A new image store with its OpenGL texture (none in memory pools); null when the format is not stored.
TextureStore* NewTextureStore(DeviceImpl* dev, D3DFORMAT format, UINT width, UINT height, UINT levels, bool cube,
                              DWORD usage, D3DPOOL pool);
// The OpenGL objects of a store or buffer are going away: forget every binding and framebuffer that uses them.
void ForgetTexture(DeviceImpl* dev, GLuint texture);

GLuint BuildProgram(const std::string& vertex, const std::string& fragment);
GLuint CompileShaderText(GLenum type, const std::string& text);   // 0 when it does not compile
GLuint LinkShaders(GLuint vertex, GLuint fragment);                // 0 when they do not link

DeviceImpl* CurrentDevice();
void SetCurrentDevice(DeviceImpl* device);

// The SDL window behind a window handle.
SDL_Window* WindowOf(HWND window);
void RegisterWindow(HWND handle, SDL_Window* window);
void UnregisterWindow(HWND handle);

} // namespace plat::gfx
