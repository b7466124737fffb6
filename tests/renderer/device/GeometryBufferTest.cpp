/*
 * Exercises the renderer's geometry buffers, render targets, lost-device reset and screenshots on
 * a device from the platform graphics layer, reading buffer contents straight from the layer's
 * stores instead of locking. The fixture fills vertex and index data from two counting byte
 * ranges, so any copied byte shows which array and position it came from. Buffers and targets are
 * made "listed" (second argument true) or not, and the tests check that listed ones are released
 * by ReleaseBuffers, Release and Reset and recreated with their data after a reset. The failure
 * tests also check that the renderer leaves the device and its reference counts as they were.
 */
#include "platform/gfx/DeviceImpl.h"
#include "platform/gfx/ImageDecode.h"
#include "tests/renderer/device/TextureFixture.h"
#include <cstdlib>
#include <numeric>
#include <tuple>
#include <utility>

using namespace plat;

namespace {

// Returns a copy of the bytes the layer holds for the buffer, so contents can be compared without
// a lock that would change the buffer's recorded lock flags.
std::vector<uint8_t> BufferBytes(IDirect3DVertexBuffer9* vb) { return vb->Store()->data; }
std::vector<uint8_t> BufferBytes(IDirect3DIndexBuffer9* ib) { return ib->Store()->data; }

// Counts up from first and wraps at 256: Counting(32, 1) gives 1..32 and Counting(32, 100) gives
// 100..131, so vertex and index bytes never look alike.
std::vector<uint8_t> Counting(size_t n, uint8_t first) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

} // namespace

class GeometryBufferTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        // Start runs after TextureTest's own setup, so every test begins with m_renderer ready and
        // Device() valid.
        Start();
    }
    IDirect3DDevice9* Device() { return m_renderer->Device(); }

    // A buffer of 4 vertices of 8 bytes and 16 indices (32 bytes each), filled from the fixture's data.
    GeometryBuffer Quad(uint32_t flags) {
        GeometryBuffer b;
        b.flags = flags;
        b.vertexCount = 4;
        b.stride = 8;
        b.indexCount = 16;
        // The pointers borrow the fixture's constant arrays; the checks below expect CreateBuffers
        // to copy these bytes into the new buffers, and reset to copy them in again.
        b.vertexData = m_vertices.data();
        b.indexData = m_indices.data();
        return b;
    }

    // Clears the back buffer to a colour and presents it, so the front buffer holds that frame.
    void PresentColour(D3DCOLOR colour) {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        ASSERT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), D3D_OK);
    }

    // Marks the device lost, then restorable, through the layer. Reset returning 0 shows the
    // renderer let go of every resource the layer would refuse a reset for and rebuilt what it
    // owns.
    void LoseAndReset() {
        gfx::LoseDevice(Device());
        gfx::RestoreDevice(Device());
        ASSERT_EQ(m_renderer->Reset(), 0);
    }

    // 32 bytes each: 4 vertices of stride 8, and 16 indices of 2 bytes.
    const std::vector<uint8_t> m_vertices = Counting(32, 1);
    const std::vector<uint8_t> m_indices = Counting(32, 100);
};

// Each case maps geometry flags to the pool and usage of the buffers made, and to whether they
// must be rebuilt after a reset: 1 for the default pool, 0 for managed or system memory.
TEST_F(GeometryBufferTest, BuffersGoToTheirPoolWithTheirData) {
    struct Case {
        const char* what;
        uint32_t flags;
        HRESULT result;
        D3DPOOL pool;
        uint32_t recreate;
        DWORD vertexUsage, indexUsage;
        bool vertexBuffer, indexBuffer;
    };
    // System memory beats managed when both are set. Software processing adds its usage bit to the
    // vertex buffer only, and dynamic adds D3DUSAGE_DYNAMIC to each buffer. Asking for no buffer
    // at all fails with E_FAIL and makes nothing.
    const Case cases[] = {
        {"default pool", 0, 0, D3DPOOL_DEFAULT, 1, D3DUSAGE_WRITEONLY, D3DUSAGE_WRITEONLY, true, true},
        {"managed", kGeometryManaged, 0, D3DPOOL_MANAGED, 0, D3DUSAGE_WRITEONLY, D3DUSAGE_WRITEONLY, true, true},
        {"system memory wins over managed", kGeometrySystemMemory | kGeometryManaged, 0, D3DPOOL_SYSTEMMEM, 0,
         D3DUSAGE_WRITEONLY, D3DUSAGE_WRITEONLY, true, true},
        {"dynamic both, software", kGeometryDynamicVB | kGeometryDynamicIB | kGeometrySoftwareProcessing, 0, D3DPOOL_DEFAULT, 1,
         D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, true, true},
        {"no index buffer", kGeometryNoIB, 0, D3DPOOL_DEFAULT, 1, D3DUSAGE_WRITEONLY, 0, true, false},
        {"no vertex buffer", kGeometryNoVB, 0, D3DPOOL_DEFAULT, 1, 0, D3DUSAGE_WRITEONLY, false, true},
        {"neither", kGeometryNoVB | kGeometryNoIB, E_FAIL, D3DPOOL_DEFAULT, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeometryBuffer b = Quad(c.flags);
        ASSERT_EQ(m_renderer->CreateBuffers(&b, true), c.result);
        ASSERT_EQ(b.vertexBuffer != nullptr, c.vertexBuffer);
        ASSERT_EQ(b.indexBuffer != nullptr, c.indexBuffer);
        // recreateOnReset is only checked on success; a failed creation promises nothing about it.
        if (c.result == 0) {
            EXPECT_EQ(b.recreateOnReset, c.recreate);
        }
        if (b.vertexBuffer) {
            D3DVERTEXBUFFER_DESC d;
            b.vertexBuffer->GetDesc(&d);
            EXPECT_EQ(d.Pool, c.pool);
            EXPECT_EQ(d.Usage, c.vertexUsage);
            // 4 vertices × stride 8 = 32 bytes, reported both by the buffer and by the renderer's
            // own count.
            EXPECT_EQ(d.Size, 32u);
            EXPECT_EQ(b.vertexBytes, 32u);
            EXPECT_EQ(BufferBytes(b.vertexBuffer), m_vertices);
        }
        if (b.indexBuffer) {
            D3DINDEXBUFFER_DESC d;
            b.indexBuffer->GetDesc(&d);
            EXPECT_EQ(d.Pool, c.pool);
            EXPECT_EQ(d.Usage, c.indexUsage);
            // 16 indices in 32 bytes means 2 bytes each, hence INDEX16.
            EXPECT_EQ(d.Format, D3DFMT_INDEX16);
            EXPECT_EQ(BufferBytes(b.indexBuffer), m_indices);
        }
        EXPECT_EQ(m_renderer->ReleaseBuffers(&b), c.result == 0 ? 0 : E_FAIL);   // listed only when made
        // Whatever ReleaseBuffers returns, it releases and nulls both pointers.
        EXPECT_EQ(b.vertexBuffer, nullptr);
        EXPECT_EQ(b.indexBuffer, nullptr);
    }
    // With false the buffers are made but not entered in the renderer's list.
    GeometryBuffer unlisted = Quad(kGeometryManaged);
    ASSERT_EQ(m_renderer->CreateBuffers(&unlisted, false), 0);
    EXPECT_EQ(m_renderer->ReleaseBuffers(&unlisted), E_FAIL);   // released all the same
    EXPECT_EQ(unlisted.vertexBuffer, nullptr);
}

TEST_F(GeometryBufferTest, FillsLockWithTheFlagsOfTheirKindAndStayInsideTheBuffer) {
    GeometryBuffer b = Quad(kGeometryDynamicVB | kGeometryDynamicIB);
    // With null data pointers creation must still succeed; only the fills below write the buffers.
    b.vertexData = b.indexData = nullptr;
    ASSERT_EQ(m_renderer->CreateBuffers(&b, true), 0);
    // Bytes 200..207, unlike anything the fixture puts in.
    const std::vector<uint8_t> bytes = Counting(8, 200);
    struct Case {
        const char* what;
        uint32_t offset, count;
        bool dynamic;
        HRESULT result;
        DWORD flags;
    };
    // Buffers are 32 bytes. Offset 24 plus 8 ends exactly at 32 and is accepted; 25 plus 8 is 33
    // and refused. 4 plus 0xFFFFFFFE wraps to 2 in 32 bits, yet must be refused. A static fill
    // locks with no flags; a dynamic fill at 0 discards, and one further on must not overwrite
    // what is already in use.
    const Case cases[] = {
        {"static", 4, 4, false, 0, 0},
        {"dynamic at 0: discard", 0, 8, true, 0, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK},
        {"dynamic further on: no overwrite", 4, 4, true, 0, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK},
        {"ending at the last byte", 24, 8, false, 0, 0},
        {"one byte past the end", 25, 8, true, E_FAIL, 0},
        {"offset past the end", 40, 1, false, E_FAIL, 0},
        {"a count that wraps the offset", 4, 0xFFFFFFFE, false, E_FAIL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0xDEAD never comes from a real lock, so a refused fill that never locked leaves it,
        // while a lock with flags 0 overwrites it.
        b.vertexBuffer->Store()->lockFlags = 0xDEAD;
        b.indexBuffer->Store()->lockFlags = 0xDEAD;
        const std::vector<uint8_t> vbBefore = BufferBytes(b.vertexBuffer), ibBefore = BufferBytes(b.indexBuffer);
        // Only what this case adds to the log is searched, so an earlier case's message cannot
        // make a later one pass.
        const std::string logBefore = Log();
        EXPECT_EQ(FillVB(b.vertexBuffer, bytes.data(), c.offset, c.count, c.dynamic), c.result);
        EXPECT_EQ(FillIB(b.indexBuffer, bytes.data(), c.offset, c.count, c.dynamic), c.result);
        if (c.result == 0) {
            EXPECT_EQ(b.vertexBuffer->Store()->lockFlags, c.flags);
            EXPECT_EQ(b.indexBuffer->Store()->lockFlags, c.flags);
            // Only the count bytes starting at offset are compared; the rest of the buffer may
            // hold earlier cases' writes.
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + c.count, BufferBytes(b.vertexBuffer).begin() + c.offset));
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + c.count, BufferBytes(b.indexBuffer).begin() + c.offset));
        } else {
            EXPECT_EQ(b.vertexBuffer->Store()->lockFlags, 0xDEADu);   // refused before locking
            EXPECT_EQ(BufferBytes(b.vertexBuffer), vbBefore);
            EXPECT_EQ(BufferBytes(b.indexBuffer), ibBefore);
            // Each refusal logs its own buffer kind and the symbolic name of D3DERR_INVALIDCALL.
            const std::string added = Log().substr(logBefore.size());
            EXPECT_NE(added.find("Error Filling Vertex Buffer! (D3DERR_INVALIDCALL)\n"), std::string::npos) << added;
            EXPECT_NE(added.find("Error Filling Index Buffer! (D3DERR_INVALIDCALL)\n"), std::string::npos) << added;
        }
    }
    EXPECT_EQ(m_renderer->ReleaseBuffers(&b), 0);
}

TEST_F(GeometryBufferTest, TheDynamicBufferIsListedAndItsFailureLogged) {
    // The renderer makes this buffer itself during Init.
    GeometryBuffer* dynamic = m_renderer->DynamicBuffer();
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->flags, kGeometryDynamicVB | kGeometryDynamicIB);
    EXPECT_EQ(dynamic->stride, 44u);
    D3DVERTEXBUFFER_DESC d;
    dynamic->vertexBuffer->GetDesc(&d);
    // 100 vertices of 44 bytes, dynamic and write-only.
    EXPECT_EQ(d.Size, 44u * 100);
    EXPECT_EQ(d.Usage, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC);
    EXPECT_EQ(m_renderer->ReleaseBuffers(dynamic), 0);   // listed at Init
    EXPECT_FALSE(Logged("Failed to create Dynamic Vertex Buffer!"));

    CZPH_Renderer without;
    CZPH_EngineSettings settings = WindowedSettings(m_window->Handle(), 64, 48);
    settings.dynamicVertexCount = 0;   // the device refuses an empty buffer
    settings.dynamicIndexCount = 0;
    // The first renderer is destroyed before the second one's Init runs on the same window.
    m_renderer.reset();
    ASSERT_EQ(without.Init(settings, m_data.Unix("second.txt").c_str()), 0);   // Init goes on
    EXPECT_EQ(without.DynamicBuffer(), nullptr);
    // The second renderer logs to its own file, read back here to find the failure line.
    EXPECT_NE(m_data.Read("second.txt").find("Failed to create Dynamic Vertex Buffer!\n"), std::string::npos);
}

TEST_F(GeometryBufferTest, TargetsSwitchAndTheFirstSavedBackBufferComesBack) {
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* depth = nullptr;
    // GetRenderTarget and GetDepthStencilSurface add a reference each, given back at the end of
    // this block.
    Device()->GetRenderTarget(0, &backBuffer);
    Device()->GetDepthStencilSurface(&depth);
    RenderTarget targets[2];
    for (RenderTarget& t : targets) {
        t.width = 16;
        t.height = 16;
        t.colourFormat = D3DFMT_A8R8G8B8;
        t.depthFormat = D3DFMT_D24X8;
        t.flags = kTargetColour | kTargetDepth;
        ASSERT_EQ(m_renderer->CreateRenderTarget(&t, true), 0);
    }
    // Releases its reference at once: the pointer is only compared, and holding it would change
    // the surface's count.
    auto current = [&] {
        IDirect3DSurface9* s = nullptr;
        Device()->GetRenderTarget(0, &s);
        if (s) s->Release();
        return s;
    };
    ASSERT_EQ(m_renderer->SetRenderTarget(&targets[0]), 0);
    EXPECT_EQ(current(), targets[0].colour);
    ASSERT_EQ(m_renderer->SetRenderTarget(&targets[1]), 0);
    EXPECT_EQ(current(), targets[1].colour);
    EXPECT_EQ(m_renderer->CurrentRenderTarget(), &targets[1]);
    // Restoring returns to the back buffer and depth surface saved at the first switch, not to
    // targets[0], the target current before the last switch.
    m_renderer->RestoreRenderTarget();
    EXPECT_EQ(current(), backBuffer);
    IDirect3DSurface9* restoredDepth = nullptr;
    Device()->GetDepthStencilSurface(&restoredDepth);
    EXPECT_EQ(restoredDepth, depth);
    restoredDepth->Release();
    EXPECT_EQ(m_renderer->CurrentRenderTarget(), nullptr);
    m_renderer->RestoreRenderTarget();   // none current: nothing
    EXPECT_EQ(current(), backBuffer);
    backBuffer->Release();
    depth->Release();

    // Copying targets[0] would copy its surface pointers, so they are cleared before creation
    // writes new ones.
    RenderTarget badDepth = targets[0];
    badDepth.colour = badDepth.depth = nullptr;
    badDepth.depthFormat = D3DFMT_A8R8G8B8;   // not a depth format
    EXPECT_NE(m_renderer->CreateRenderTarget(&badDepth, true), 0);
    EXPECT_EQ(badDepth.colour, nullptr);        // the colour surface made first is released again
    // Releasing nulls the target's surface pointers, as checked for targets[0].
    for (RenderTarget& t : targets) m_renderer->ReleaseRenderTarget(&t, true);
    EXPECT_EQ(targets[0].colour, nullptr);
    EXPECT_EQ(targets[0].depth, nullptr);
}

// The device refuses a colour surface that is not a render target and a depth surface that is not one.
TEST_F(GeometryBufferTest, AFailedSwitchGivesBackWhatItTookAndLeavesTheDeviceAsItWas) {
    // AddRef followed by Release leaves the count unchanged and returns it.
    auto refs = [](IDirect3DSurface9* s) {
        s->AddRef();
        return s->Release();
    };
    auto current = [&] {
        IDirect3DSurface9* colour = nullptr;
        IDirect3DSurface9* depth = nullptr;
        Device()->GetRenderTarget(0, &colour);
        Device()->GetDepthStencilSurface(&depth);
        colour->Release();
        depth->Release();
        return std::pair{colour, depth};
    };
    RenderTarget good;
    good.width = good.height = 16;
    good.colourFormat = D3DFMT_A8R8G8B8;
    good.depthFormat = D3DFMT_D24X8;
    good.flags = kTargetColour | kTargetDepth;
    ASSERT_EQ(m_renderer->CreateRenderTarget(&good, true), 0);
    RenderTarget badColour = good, badDepth = good;
    // badColour gets a system-memory plain surface as colour and keeps good's depth; badDepth gets
    // a colour render target as depth and keeps good's colour.
    ASSERT_EQ(Device()->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &badColour.colour, nullptr), D3D_OK);
    ASSERT_EQ(Device()->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &badDepth.depth, nullptr), D3D_OK);
    // The back buffer and its depth surface, taken before any switch, are where every restore
    // below must land.
    const auto [back, backDepth] = current();
    const ULONG backRefs = refs(back), backDepthRefs = refs(backDepth);

    struct Case {
        const char* what;
        RenderTarget* from;   // current before the failing switch; null: the back buffer
        RenderTarget* failing;
        HRESULT result;
    };
    const Case cases[] = {
        {"colour refused, from the back buffer", nullptr, &badColour, D3DERR_INVALIDCALL},
        {"depth refused, from the back buffer", nullptr, &badDepth, D3DERR_INVALIDCALL},
        {"colour refused, from a target", &good, &badColour, D3DERR_INVALIDCALL},
        {"depth refused, from a target", &good, &badDepth, D3DERR_INVALIDCALL},
    };
    for (int round = 0; round < 2; ++round)   // a leak of one reference per failure would add up
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.from) {
                ASSERT_EQ(m_renderer->SetRenderTarget(c.from), 0);
            }
            // A D3D9 render-target switch resets the viewport to the new target's size, so an odd
            // viewport shows whether a failed switch reached the device.
            const D3DVIEWPORT9 viewport = {1, 2, 5, 6, 0.25f, 0.75f};
            Device()->SetViewport(&viewport);
            const auto before = current();
            EXPECT_EQ(m_renderer->SetRenderTarget(c.failing), c.result);
            EXPECT_EQ(current(), before);
            EXPECT_EQ(m_renderer->CurrentRenderTarget(), c.from);
            D3DVIEWPORT9 after;
            Device()->GetViewport(&after);
            EXPECT_EQ(std::tie(after.X, after.Y, after.Width, after.Height, after.MinZ, after.MaxZ),
                      std::tie(viewport.X, viewport.Y, viewport.Width, viewport.Height, viewport.MinZ, viewport.MaxZ));
            m_renderer->RestoreRenderTarget();
            EXPECT_EQ(current(), std::pair(back, backDepth));
            // The counts must stay exactly as before every round; each failed switch has to return
            // any reference it took.
            EXPECT_EQ(refs(back), backRefs);
            EXPECT_EQ(refs(backDepth), backDepthRefs);
        }
    // Only the surfaces this test made itself are released here.
    badColour.colour->Release();
    badDepth.depth->Release();
    badColour.depth = badDepth.colour = nullptr;   // the good target's, released with it below

    LoseAndReset();   // refused while a reference to the back buffer is held
    // After the reset the good target still switches in and out and is then released normally.
    ASSERT_EQ(m_renderer->SetRenderTarget(&good), 0);
    m_renderer->RestoreRenderTarget();
    m_renderer->ReleaseRenderTarget(&good, true);
}

TEST_F(GeometryBufferTest, ALostDeviceResetBringsBuffersAndTargetsBackWithTheirData) {
    GeometryBuffer defaultPool = Quad(0);
    GeometryBuffer managed = Quad(kGeometryManaged);
    ASSERT_EQ(m_renderer->CreateBuffers(&defaultPool, true), 0);
    ASSERT_EQ(m_renderer->CreateBuffers(&managed, true), 0);
    // Kept to show a managed buffer keeps the same object through the reset.
    IDirect3DVertexBuffer9* managedVb = managed.vertexBuffer;
    RenderTarget target;
    target.width = 8;
    target.height = 8;
    target.colourFormat = D3DFMT_A8R8G8B8;
    target.depthFormat = D3DFMT_D16;
    // Lockable, so the colour surface can be read back after the reset.
    target.flags = kTargetColour | kTargetLockable | kTargetDepth;
    ASSERT_EQ(m_renderer->CreateRenderTarget(&target, true), 0);

    LoseAndReset();   // the layer refuses the reset while a default-pool resource is held
    // The default-pool buffers come back refilled from the fixture's arrays their data pointers
    // still point to.
    ASSERT_NE(defaultPool.vertexBuffer, nullptr);
    EXPECT_EQ(BufferBytes(defaultPool.vertexBuffer), m_vertices);
    EXPECT_EQ(BufferBytes(defaultPool.indexBuffer), m_indices);
    EXPECT_EQ(managed.vertexBuffer, managedVb);   // kept through the reset
    ASSERT_NE(target.colour, nullptr);
    ASSERT_NE(target.depth, nullptr);
    D3DSURFACE_DESC d;
    target.colour->GetDesc(&d);
    EXPECT_EQ(d.Width, 8u);
    EXPECT_EQ(d.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    ASSERT_EQ(m_renderer->SetRenderTarget(&target), 0);
    // Clearing to opaque green and reading the first pixel shows the recreated target renders and
    // locks.
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(target.colour->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<const uint32_t*>(lr.pBits), 0xFF00FF00u);
    target.colour->UnlockRect();
    m_renderer->RestoreRenderTarget();

    m_renderer->Release();   // listed buffers and targets released and unlisted
    EXPECT_EQ(defaultPool.vertexBuffer, nullptr);
    EXPECT_EQ(managed.indexBuffer, nullptr);
    EXPECT_EQ(target.colour, nullptr);
    EXPECT_EQ(m_renderer->DynamicBuffer(), nullptr);
}

TEST_F(GeometryBufferTest, ScreenshotsReadBackInEveryKnownType) {
    PresentColour(0xFFFF0000);
    uint32_t width = 0, height = 0;
    // Captured as blue, green, red and alpha bytes of the 64 x 48 window.
    const std::vector<uint8_t> pixels = m_renderer->CaptureScreen(&width, &height);
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 48u);
    ASSERT_EQ(pixels.size(), 64u * 48 * 4);
    EXPECT_EQ(pixels[0], 0);      // blue
    EXPECT_EQ(pixels[2], 0xFF);   // red
    // The red byte of the last pixel, two bytes before the end.
    EXPECT_EQ(pixels[pixels.size() - 2], 0xFF);

    struct Case {
        const char* name;
        HRESULT result;
        gfx::ImageFileType type;
        int tolerance;
    };
    // The file type follows the extension, in either case; PNG, no extension and a missing folder
    // are refused and leave no file. JPEG is lossy, so its channels may differ by 2.
    const Case cases[] = {
        {"shot.bmp", 0, gfx::ImageFileType::Bmp, 0},
        {"shot.TGA", 0, gfx::ImageFileType::Tga, 0},
        {"shot.jpg", 0, gfx::ImageFileType::Jpg, 2},
        {"shot.png", E_FAIL, gfx::ImageFileType::Png, 0},
        {"shot", E_FAIL, gfx::ImageFileType::Png, 0},
        {"missing/shot.jpg", E_FAIL, gfx::ImageFileType::Jpg, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_renderer->SaveScreenshot(m_data.Unix(c.name).c_str()), c.result);
        if (c.result != 0) {
            EXPECT_FALSE(m_data.Exists(c.name));
            continue;
        }
        const std::vector<uint8_t> file = m_data.Bytes(c.name);
        gfx::DecodedImage image;
        ASSERT_TRUE(gfx::DecodeImageFile(file.data(), file.size(), &image));
        EXPECT_EQ(image.type, c.type);
        ASSERT_EQ(image.width, 64u);
        ASSERT_EQ(image.height, 48u);
        const std::vector<uint8_t>& back = image.levels[0];
        int worst = 0;
        // Compares the blue, green and red bytes of each pixel against the capture in the same
        // byte order; alpha is not compared.
        for (size_t i = 0; i < back.size(); i += 4)
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(back[i + k] - pixels[i + k]));
        EXPECT_LE(worst, c.tolerance);
    }
}
