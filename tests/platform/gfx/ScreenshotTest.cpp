/*
 * Renders a test scene through the Direct3D 9 style device into a real X11 window and checks what
 * reached the screen. It opens a 320x240 window and creates a device on it. It then fills an 8x8
 * checker texture and sets transforms, a light, a material, fog and sampler state. Next it draws a
 * textured floor strip, then a blended pre-transformed fan with fog off, and presents. Finally it
 * reads the front buffer back into a system-memory surface, saves it as a BMP, decodes that file
 * and checks one pixel.
 */
#include "platform/gfx/D3DX.h"
#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/StandaloneWindow.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace plat;

// A test scene in a real window: run by CTest under Xvfb (SDL's x11 driver); skipped elsewhere. It leaves
// "gfx_scene.bmp" in the test's working folder for a person to look at.
TEST(Screenshot, TestSceneInARealWindow) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // The test runs only when SDL_VIDEODRIVER is exactly "x11" and DISPLAY is set; any other setup
    // skips rather than fails.
    if (!driver || std::string(driver) != "x11" || !std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    gfx::StandaloneWindow window(320, 240, true);
    ASSERT_TRUE(window.Ok());
    ASSERT_STREQ(gfx::VideoDriverName(), "x11");
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp;
    pp.Windowed = TRUE;
    pp.BackBufferWidth = 320;
    pp.BackBufferHeight = 240;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.hDeviceWindow = window.Handle();
    IDirect3DDevice9* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);

    // A checker texture on a lit, fogged floor seen in perspective, and a blended triangle fan in front.
    IDirect3DTexture9* checker = nullptr;
    // A level count of 0 asks for a full mip chain, so the 8x8 texture gets levels of 8, 4, 2 and
    // 1 texels.
    dev->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &checker, nullptr);
    D3DLOCKED_RECT lr;
    checker->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The low bit of x XOR y flips at every step in either direction, so (0,0) is
            // blue-grey, (1,0) and (0,1) light grey, and (1,1) blue-grey again.
            const uint32_t c = ((x ^ y) & 1) ? 0xFFE0E0E0 : 0xFF406080;
            // Rows are stepped by lr.Pitch rather than 8 * 4 because a locked row may be padded.
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
        }
    checker->UnlockRect(0);
    // Fills the lower mip levels from level 0, so the linear mip filter set below has data to read
    // on the distant floor.
    D3DXFilterTexture(checker, nullptr, 0, D3DX_DEFAULT);

    D3DMATRIX view, proj, world;
    for (int i = 0; i < 4; ++i) view.m[i][i] = proj.m[i][i] = world.m[i][i] = 1;
    // In the row-vector convention the translation sits in the fourth row.
    view.m[3][1] = -1.0f;   // the eye one unit above the floor
    // c is the cotangent of half a one-radian vertical field of view, about 1.83.
    const float zn = 0.5f, zf = 50.0f, c = 1.0f / std::tan(0.5f);
    // Dividing by the 320/240 aspect keeps squares square: 1.83 * 0.75 is about 1.37.
    proj.m[0][0] = c * 240.0f / 320.0f;
    proj.m[1][1] = c;
    // Depth maps z = 0.5 to (0.5*50 - 25) / 49.5 = 0 and z = 50 to (2500 - 25) / 49.5 / 50 = 1,
    // with w taken from z by m[2][3].
    proj.m[2][2] = zf / (zf - zn);
    proj.m[2][3] = 1;
    proj.m[3][2] = -zn * zf / (zf - zn);
    proj.m[3][3] = 0;
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetTransform(D3DTS_WORLD, &world);

    D3DLIGHT9 sun;
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {1, 0.95f, 0.8f, 1};
    sun.Direction = {0.3f, -1, 0.5f};
    dev->SetLight(0, &sun);
    dev->LightEnable(0, TRUE);
    D3DMATERIAL9 mat;
    mat.Diffuse = mat.Ambient = {1, 1, 1, 1};
    dev->SetMaterial(&mat);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFF303030);
    dev->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0xFF87CEEB);
    // Linear table fog leaves the floor clear up to 5 units and fully sky-coloured from 40 on.
    dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    const float fogStart = 5, fogEnd = 40;
    uint32_t bits;
    // Render states take DWORDs, so the float's bit pattern is copied across rather than converted
    // to an integer.
    std::memcpy(&bits, &fogStart, 4);
    dev->SetRenderState(D3DRS_FOGSTART, bits);
    std::memcpy(&bits, &fogEnd, 4);
    dev->SetRenderState(D3DRS_FOGEND, bits);
    dev->SetTexture(0, checker);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);

    struct Floor { float x, y, z, nx, ny, nz; float u, v; };
    // The floor lies at y = 0 from just past the near plane (z = 0.6) out to z = 40; u runs to 40
    // and v to 20, so the checker repeats many times.
    const Floor floor[4] = {{-40, 0, 40, 0, 1, 0, 0, 0}, {40, 0, 40, 0, 1, 0, 40, 0}, {-40, 0, 0.6f, 0, 1, 0, 0, 20}, {40, 0, 0.6f, 0, 1, 0, 40, 20}};
    IDirect3DVertexBuffer9* vb = nullptr;
    dev->CreateVertexBuffer(sizeof(floor), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr);
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, floor, sizeof(floor));
    vb->Unlock();

    dev->BeginScene();
    // The clear colour equals the fog colour, so the far floor fades into the sky; it is also the
    // value checked at the end.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF87CEEB, 1.0f, 0);
    // Culling is off so the strip's vertex order cannot hide the floor.
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    dev->SetStreamSource(0, vb, 0, sizeof(Floor));
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);

    struct Tl { float x, y, z, rhw; uint32_t c; };
    Tl fan[8];
    // With rhw 1 these are screen coordinates that skip the transforms; the centre is the middle
    // of the 320x240 target, and z 0.1 puts the fan in front of the floor.
    fan[0] = {160, 120, 0.1f, 1, 0xC0FFFF00};
    for (int i = 0; i < 7; ++i) {
        // The angle step is 2π/6, so vertex 7 lands back on vertex 1's angle and closes the ring:
        // 8 vertices give the 6 triangles drawn below.
        const float a = static_cast<float>(i) * 6.2831853f / 6;
        fan[i + 1] = {160 + 50 * std::cos(a), 120 + 50 * std::sin(a), 0.1f, 1, i % 2 ? 0x40FF0000u : 0x800000FFu};
    }
    IDirect3DVertexBuffer9* fb = nullptr;
    dev->CreateVertexBuffer(sizeof(fan), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &fb, nullptr);
    fb->Lock(0, 0, &p, 0);
    std::memcpy(p, fan, sizeof(fan));
    fb->Unlock();
    // Fog is turned off so the blended fan keeps its vertex colours.
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetTexture(0, nullptr);
    // With no texture bound, stage 0 takes colour and alpha straight from the vertex diffuse.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    dev->SetStreamSource(0, fb, 0, sizeof(Tl));
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 6), D3D_OK);
    dev->EndScene();
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    IDirect3DSurface9* shot = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(320, 240, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &shot, nullptr), D3D_OK);
    // Reads what Present put on screen, so it must come after Present.
    ASSERT_EQ(dev->GetFrontBufferData(0, shot), D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFileA("gfx_scene.bmp", D3DXIFF_BMP, shot, nullptr, nullptr), D3D_OK);
    std::FILE* f = std::fopen("gfx_scene.bmp", "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is sized for a 24-bit 320x240 BMP plus a 54-byte header; the resize trims it to
    // the bytes actually read.
    std::vector<uint8_t> file(320 * 240 * 3 + 54);
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    gfx::DecodedImage img;
    ASSERT_TRUE(gfx::DecodeImageFile(file.data(), file.size(), &img));
    const uint8_t* sky = &img.levels[0][0];
    // The decoded bytes run blue, green, red, so sky-blue appears as 0xEB, 0xCE, 0x87 in the first
    // three bytes.
    EXPECT_EQ(sky[0] | sky[1] << 8 | sky[2] << 16, 0x87CEEB);   // the top-left corner is sky

    shot->Release();
    fb->Release();
    vb->Release();
    checker->Release();
    dev->Release();
    d3d->Release();
}
