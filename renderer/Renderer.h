#pragma once
#include "Engine/core/CpuId.h"
#include "Engine/core/LogWriter.h"
#include "Engine/core/MathLib.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/D3D9.h"
#include "renderer/GeometryBuffer.h"
#include "renderer/PassTable.h"
#include "renderer/RenderStateCache.h"
#include "renderer/ShaderObjects.h"
#include "renderer/StageShader.h"
#include "renderer/TextureManager.h"
#include "renderer/UserShaderCache.h"
#include <cstdint>
#include <memory>
#include <vector>

// The renderer log "ZPHLog.txt": one writer for the whole program, opened by CZPH_Renderer::Init.
extern CZPH_LogWriter g_RendererLog;

// The engine's start-up parameters of the renderer, copied whole by Init.
struct CZPH_EngineSettings {
    int32_t adapter = 0;
    int32_t deviceType = plat::D3DDEVTYPE_HAL;
    int32_t windowed = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t backBufferFormat = plat::D3DFMT_A1R5G5B5;   // used in full screen only
    int32_t backBufferCount = 0;                         // only logged; creation always uses 1
    int32_t dynamicVertexCount = 0;
    int32_t dynamicIndexCount = 0;
    float viewportNear = 0;
    float viewportFar = 0;
    int32_t passCount = 0;
    int32_t softwareVertexProcessing = 0;
    int32_t stencil = 0;
    int32_t immediatePresentation = 0;
    int32_t lockableBackBuffer = 0;
    int32_t multisampleType = 0;
    int32_t swapEffect = 0;   // 0 means DISCARD
    plat::HWND window = nullptr;
};

struct ModeEntry {
    uint32_t width, height;
    plat::D3DFORMAT format;
    uint32_t behaviour;   // D3DCREATE_HARDWARE_VERTEXPROCESSING or D3DCREATE_SOFTWARE_VERTEXPROCESSING
};

inline constexpr uint32_t kMaxDeviceModes = 150;
inline constexpr uint32_t kMaxAdapterModes = 100;

struct DeviceEntry {
    plat::D3DDEVTYPE type = plat::D3DDEVTYPE_HAL;
    plat::D3DCAPS9 caps;
    const char* typeName = "";
    uint32_t selectedMode = 0;
    std::vector<ModeEntry> modes;   // at most kMaxDeviceModes
};

struct AdapterRecord {
    plat::D3DADAPTER_IDENTIFIER9 identifier;
    uint32_t selectedDevice = 0;
    std::vector<DeviceEntry> devices;   // only entries with at least one mode
};

class CZPH_AdapterList {
public:
    plat::HRESULT Enumerate(plat::IDirect3D9* d3d);   // 0, or E_FAIL without an object or adapters
    const std::vector<AdapterRecord>& Adapters() const { return m_adapters; }
    // The selected device entry of an adapter; null when the enumeration gave none.
    const DeviceEntry* SelectedDevice(uint32_t adapter) const;
    void Clear() { m_adapters.clear(); }

private:
    std::vector<AdapterRecord> m_adapters;
};

// "D3DFMT_..." for the 36 formats of the log's table, "D3DFMT_UNKNOWN" for any other value.
const char* GetFormatName(uint32_t format);
// The start-up log's line naming the system from its version record ("...OS is WinXP"), or null when the
// numbers name none of the releases it knows.
const char* OsVersionLine(const plat::OSVERSIONINFOA& version);
// The behaviour of the first mode equal in all three values, or D3DCREATE_SOFTWARE_VERTEXPROCESSING.
uint32_t FindModeVertexProcessing(const DeviceEntry& entry, uint32_t width, uint32_t height, plat::D3DFORMAT format);

// The device's copy of a matrix (same rows and columns).
plat::D3DMATRIX ToD3D(const Matrix4& m);
// The engine's copy of a device matrix (same rows and columns).
Matrix4 FromD3D(const plat::D3DMATRIX& m);
// Rows and columns swapped, as the vertex shaders read their constants.
plat::D3DMATRIX Transposed(const plat::D3DMATRIX& m);

// Render flags.
inline constexpr uint32_t kRenderNoPixelShader = 1;
inline constexpr uint32_t kRenderNoVertexShader = 2;

// What a frame drew, for the statistics.
struct FrameStatistics {
    uint32_t meshItems = 0;         // queue calls of the frame, refused ones too
    uint32_t screenItems = 0;
    uint32_t primitivesDrawn = 0;
    uint32_t verticesDrawn = 0;
};

// What the batch draw last sent or bound, so that items sharing it send it once; forgotten as a frame starts.
struct BatchBindings {
    const Matrix4* world = nullptr;
    const Matrix4* textureMatrices[4] = {};
    GeometryBuffer* boundBuffer = nullptr;
};

// The one Direct3D renderer of the program: device creation, capabilities and adapter logging, reset after
// a loss, resize, present and release.
class CZPH_Renderer {
public:
    using Direct3DFactory = plat::IDirect3D9* (*)(plat::UINT sdkVersion);
    using RetryWait = void (*)(plat::DWORD milliseconds);

    CZPH_Renderer();
    ~CZPH_Renderer();
    CZPH_Renderer(const CZPH_Renderer&) = delete;
    CZPH_Renderer& operator=(const CZPH_Renderer&) = delete;

    plat::HRESULT Init(const CZPH_EngineSettings& settings, const char* logName);
    plat::HRESULT Reset();
    plat::HRESULT Resize(int32_t width, int32_t height);
    plat::HRESULT Present(const plat::RECT* source, const plat::RECT* dest, plat::HWND window);
    plat::HRESULT SetViewMatrix(const Matrix4& view);
    // The ten depth-bias projections: level i is the perspective for near and far moved by 0.01 x i; level 0
    // becomes current. E_FAIL when a level cannot be built (near and far, or the angle, nearly zero).
    plat::HRESULT SetPerspective(float fov, float aspect, float zNear, float zFar);
    plat::HRESULT SetPerspectiveFov(float fov, float zNear, float zFar);   // aspect: back-buffer height / width
    // Level 0, or every level, becomes this matrix; the current level number stays.
    plat::HRESULT SetProjection(const Matrix4& projection, bool allLevels);
    void Release();

    // Geometry buffers and render targets. Listed records are made again after a device reset and released
    // by Release; their owners release them through the renderer before freeing them.
    plat::HRESULT CreateBuffers(GeometryBuffer* buffer, bool list);
    // E_FAIL when the buffer was not listed; its buffers are released all the same.
    plat::HRESULT ReleaseBuffers(GeometryBuffer* buffer);
    plat::HRESULT CreateRenderTarget(RenderTarget* target, bool list);
    plat::HRESULT SetRenderTarget(RenderTarget* target);
    void RestoreRenderTarget();   // back to the back buffer and the device's depth surface
    void ReleaseRenderTarget(RenderTarget* target, bool unlist);
    RenderTarget* CurrentRenderTarget() const { return m_currentTarget; }
    // The renderer's streaming buffer; null when it could not be made.
    GeometryBuffer* DynamicBuffer() const { return m_dynamicBuffer.get(); }

    // The last presented frame as 32-bit pixels (blue, green, red, alpha), rows from the top; empty on failure.
    std::vector<uint8_t> CaptureScreen(uint32_t* width, uint32_t* height);
    // The last presented frame into a .bmp, .tga or .jpg file chosen by the extension; E_FAIL when no file
    // was written.
    plat::HRESULT SaveScreenshot(const char* path);

    // Where the Direct3D object comes from and how Reset waits between tries (Direct3DCreate9 and a
    // 500 ms sleep unless a test says otherwise).
    void SetDirect3DFactory(Direct3DFactory factory) { m_createDirect3D = factory; }
    void SetRetryWait(RetryWait wait) { m_wait = wait; }
    // The engine's file locator, through which both caches read their files.
    void SetFileLocator(CZPH_FileLocator* locator);

    // Reads the stage-shader list and every file it names (or "SHADER" resources: the list from the program,
    // the files from the module), validates each on the device and gives each the render passes. 0 or E_FAIL.
    plat::HRESULT LoadStageShaders(const char* listPath, int32_t fromResources, const void* module);
    std::vector<CZPH_StageShader>& StageShaders() { return m_stageShaders; }

    static constexpr uint32_t kScreenItemCapacity = 3500;
    static constexpr uint32_t kMeshItemCapacity = 5000;
    static constexpr int32_t kTextureStacks = 4;
    // Starts a frame: empty parameter lists, each matrix stack holding its base matrix, the next projection
    // level always sent, no stream or indices bound, both selectors 0, the queue empty; a clear when flags.
    void BeginFrame(uint32_t clearColour, uint32_t clearFlags);
    // Draws everything queued since BeginFrame, time in seconds driving the animated textures, and frees
    // the arrays handed over.
    void EndFrame(float time);
    // Copies the description and the drawing context into the queue and the current pass. Arrays handed over
    // are freed at once when the item is refused (queue full, no such stage shader or pass).
    void QueueScreenItem(const DrawDesc* desc);
    // Queue the twelve edges of a box as a line list of plain vertices of the colour, handing the
    // vertex array to the renderer. The box is centre then half extents, in world space.
    void DrawDebugAABB(const float box[6], uint32_t colour);
    // The same for a box of half extents around the origin of a matrix, which the item takes from the world
    // stack; the identity is pushed after it so that later items are not moved.
    void DrawDebugBox(const Matrix4& matrix, const float halfExtents[3], uint32_t colour);
    // Queues the mesh with a copy of its description and the drawing context; the mesh and its arrays must
    // live until EndFrame returns. A frame keeps at most 4999 mesh items.
    void QueueMesh(CZPH_RenderMesh* mesh);
    // The pass later items go to: above the last pass the last one; a negative pass is kept and draws nothing.
    void SetDrawLayer(int32_t pass);
    int32_t DrawLayer() const { return m_drawLayer; }
    void PushMatrix(const Matrix4& world) { m_worldStack.Push(world); }
    DrawContext& Context() { return m_context; }
    MatrixStack& WorldStack() { return m_worldStack; }
    MatrixStack& TextureStack(int32_t stage) { return m_textureStacks[stage]; }
    ParameterList& VertexShaderParameters() { return m_vertexShaderParameters; }
    ParameterList& EffectParameters() { return m_effectParameters; }
    CZPH_PassTable& PassTable() { return m_passTable; }
    uint32_t ScreenItemCount() const { return m_screenItemCount; }   // queue calls this frame, refused ones too
    uint32_t MeshItemCount() const { return m_meshItemCount; }       // the same for meshes
    // The camera position: the translation of the inverse view.
    Vector3 CameraPosition() const { return {m_viewInverse.m[3][0], m_viewInverse.m[3][1], m_viewInverse.m[3][2]}; }
    // The shader object of a vertex-shader selector (1 skinning, 2 billboard) or pixel-effect selector (1 blur);
    // null for any other selector.
    CZPH_VertexShader* VertexShaderObject(uint32_t selector) const;
    CZPH_PixelShader* PixelEffectObject(uint32_t selector) const;
    // The texture transforms as the vertex shaders read them (transposed), written by the batch draw.
    plat::D3DMATRIX& VertexShaderTextureTransform(uint32_t stage) { return m_vsTextureTransforms[stage & 3]; }
    // Vertex-shader constants 1 to 4: the level-0 projection, 5 to 7: the view's first three columns.
    void SetViewConstants();
    uint32_t RenderFlags() const { return m_renderFlags; }
    void SetRenderFlags(uint32_t flags) { m_renderFlags = flags; }
    BatchBindings& Bindings() { return m_bindings; }
    FrameStatistics& Statistics() { return m_statistics; }

    CZPH_RenderStateCache& StateCache() { return m_stateCache; }
    CZPH_TextureManager& TextureManager() { return m_textures; }
    CZPH_UserShaderCache& UserShaders() { return m_userShaders; }
    CZPH_Texture* WhiteTexture() const { return m_whiteTexture; }

    plat::IDirect3DDevice9* Device() const { return m_device; }
    const plat::D3DCAPS9& Caps() const { return m_caps; }
    const plat::D3DPRESENT_PARAMETERS& PresentParameters() const { return m_presentParams; }
    const plat::D3DSURFACE_DESC& BackBufferDesc() const { return m_backBufferDesc; }
    const plat::D3DVIEWPORT9& Viewport() const { return m_viewport; }
    const CZPH_EngineSettings& Settings() const { return m_settings; }
    const CZPH_AdapterList& AdapterList() const { return m_adapters; }
    uint32_t StencilAvailable() const { return m_stencil; }
    uint32_t DxtSupport() const { return m_dxtSupport; }
    float VertexShaderVersion() const { return m_vertexShaderVersion; }
    float PixelShaderVersion() const { return m_pixelShaderVersion; }
    const Matrix4& ViewMatrix() const { return m_view; }
    const Matrix4& ViewInverse() const { return m_viewInverse; }
    const Matrix4& ViewInverseRotation() const { return m_viewInverseRotation; }

private:
    // Copies the description and the drawing context into the item; false when its stage shader does not exist
    // (the item is then filled but never drawn).
    bool FillItem(ScreenItem& item, const DrawDesc& desc);
    void ValidateStageShaders();
    void LogAdapters();
    void LogCaps();
    void CheckCompressedFormats();
    plat::HRESULT CreateDeviceFullscreen();
    plat::HRESULT CreateDeviceWindowed();
    plat::HRESULT ReadBackBufferDesc();
    plat::HRESULT CreateWhiteTexture();
    plat::HRESULT CreateDynamicBuffer();
    void ReleaseBuffersForReset();
    plat::HRESULT RecreateBuffers();
    void ReleaseAllBuffers();
    void ReleaseRenderTargetSurfaces();
    void RecreateRenderTargets();
    void ForgetSavedSurfaces();
    plat::IDirect3DSurface9* CaptureFrontBuffer();
    plat::HRESULT LoadVertexShaders();
    void ReleaseVertexShaders();
    plat::HRESULT LoadPixelShaders();
    void ReleasePixelShaders();

    CZPH_RenderStateCache m_stateCache;
    plat::IDirect3D9* m_d3d = nullptr;
    plat::IDirect3DDevice9* m_device = nullptr;
    plat::D3DCAPS9 m_caps;
    plat::D3DPRESENT_PARAMETERS m_presentParams;
    plat::D3DSURFACE_DESC m_backBufferDesc;
    plat::D3DVIEWPORT9 m_viewport;
    CZPH_AdapterList m_adapters;
    CZPH_EngineSettings m_settings;
    CZPH_CpuInfo m_cpu{};
    uint32_t m_stencil = 0;
    Matrix4 m_view{true};
    Matrix4 m_viewInverse{true};
    Matrix4 m_viewInverseRotation{true};
    float m_vertexShaderVersion = 0;
    float m_pixelShaderVersion = 0;
    uint32_t m_dxtSupport = 0;
    Direct3DFactory m_createDirect3D;
    RetryWait m_wait;
    CZPH_TextureManager m_textures;
    CZPH_UserShaderCache m_userShaders;
    CZPH_Texture* m_whiteTexture = nullptr;   // 2 x 2 white, registered with m_textures
    CZPH_FileLocator* m_locator = nullptr;
    std::vector<CZPH_StageShader> m_stageShaders;   // in the order of the list file
    CZPH_PassTable m_passTable;
    DrawContext m_context;
    MatrixStack m_worldStack;
    MatrixStack m_textureStacks[kTextureStacks];
    ParameterList m_vertexShaderParameters;
    ParameterList m_effectParameters;
    std::vector<ScreenItem> m_screenItems = std::vector<ScreenItem>(kScreenItemCapacity);
    uint32_t m_screenItemCount = 0;
    std::vector<MeshItem> m_meshItems = std::vector<MeshItem>(kMeshItemCapacity);
    uint32_t m_meshItemCount = 0;
    int32_t m_drawLayer = 0;
    Matrix4 m_baseWorld{true};
    std::unique_ptr<GeometryBuffer> m_dynamicBuffer;
    std::vector<GeometryBuffer*> m_buffers;   // listed: not owned
    std::vector<RenderTarget*> m_targets;     // listed: not owned
    RenderTarget* m_currentTarget = nullptr;
    plat::IDirect3DSurface9* m_savedBackBuffer = nullptr;
    plat::IDirect3DSurface9* m_savedDepth = nullptr;
    std::unique_ptr<CZPH_VertexShader> m_vertexShaders[2];   // selectors 1 and 2
    std::unique_ptr<CZPH_PixelShader> m_pixelEffect;         // selector 1
    plat::D3DMATRIX m_vsTextureTransforms[4];
    BatchBindings m_bindings;
    uint32_t m_renderFlags = 0;
    FrameStatistics m_statistics;
};
