#pragma once
#include "Engine/core/Frustum.h"
#include "Engine/scene/LandscapeScene.h"
#include "platform/gfx/D3DX.h"
#include "renderer/RenderMatrices.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/LandscapeDoubles.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/TerrainFileWriter.h"
#include "tools/datagen/TerrainTextureWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// A landscape over the offscreen device's real renderer, seen straight down from (0, 10000, 0) through an
// orthographic view 24000 x 18000 units wide (150 units a pixel of the 160 x 120 frame, +x to the right, +z
// up): world (x, z) is pixel (80 + x / 150, 60 - z / 150). Stage shader 0 draws the vertex colour, 1 the
// texture factor; the ones the terrain names draw their first texture; 8 multiplies the second (the shadow) through the chunk coordinates, 14 takes its alpha
// from the fade ramp through the camera-space depth, 17 multiplies the third.
class LandscapeFrame : public TextureTest {
protected:
    static constexpr int32_t kPasses = 8;
    static constexpr float kHeight = 10000.0f;

    LandscapeFrame() {
        m_width = 160;
        m_height = 120;
    }

    void SetUp() override {
        TextureTest::SetUp();
        InitMathTables();
        CZPH_EngineSettings settings = WindowedSettings(m_window->Handle(), m_width, m_height);
        settings.passCount = kPasses;
        settings.dynamicVertexCount = 4096;
        settings.dynamicIndexCount = 8192;
        if (m_simultaneousTextures) UseFake().simultaneousTextures = m_simultaneousTextures;
        m_renderer->SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer->Init(settings, m_data.Unix("ZPHLog.txt").c_str()), 0);
        WriteStageShaders();
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
        m_renderer->PassTable().Build(kPasses, m_renderer->StageShaders());
        m_renderer->UserShaders().SetFileLocator(&m_locator);
        m_data.Write("fadeout.ush", datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        engine.renderer = m_renderer.get();
        engine.viewDistance = 11000.0f;
        scene.SetEngine(&engine);
        LookFrom(Vector3(0.0f, kHeight, 0.0f));
    }
    void TearDown() override {
        scene.Unload();
        TextureTest::TearDown();
    }

    void WriteStageShaders() {
        using datagen::StageShaderWriter;
        std::vector<std::string> names;
        for (int k = 0; k < 18; ++k) {
            StageShaderWriter w;
            const char* source = k == 0 ? "DIFFUSE" : k == 1 ? "TFACTOR" : "TEXTURE";
            w.Name("s" + std::to_string(k)).Stage({{"colorop", "SELECTARG1"}, {"colorarg1", source}, {"alphaop", "SELECTARG1"},
                                                   {"alphaarg1", source}});
            if (k == 8)
                w.Stage({{"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "CURRENT"}, {"texcoordindex", "1"}});
            if (k == 14)
                w.Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "CURRENT"}, {"alphaop", "SELECTARG1"}, {"alphaarg1", "TEXTURE"},
                         {"texcoordindex", "CAMERASPACEPOSITION"}, {"texturetransformflags", "COUNT2"}, {"addressu", "CLAMP"}});
            if (k == 17) {
                w.Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "CURRENT"}});
                w.Stage({{"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "CURRENT"}, {"texcoordindex", "1"}});
            }
            names.push_back("s" + std::to_string(k) + ".shs");
            m_data.Write(names.back(), w.Text());
        }
        m_data.Write("shader.shd", datagen::StageShaderListText(names));
    }

    // A 24 x 24 terrain flat at 0 in one texture of a solid colour.
    void WriteFlatTerrain(uint32_t colour, uint32_t version = 100) {
        datagen::TerrainFileDesc desc;
        desc.version = version;
        desc.tilesPerSide = 24;
        desc.tiles.resize(24 * 24);
        desc.detailName = "detail.tga";
        desc.layers = {{"ground.tga", 1.0f}, {"ground.tga", 1.0f}, {"ground.tga", 1.0f}, {"ground.tga", 1.0f}};
        for (datagen::TerrainTile& tile : desc.tiles) tile.layerOrder = {0, 0xFF, 0xFF, 0xFF};
        m_data.Write("flat.trn", datagen::TerrainFileBytes(desc));
        m_data.Write("flat.tls", datagen::TileSetListText({{"ground.tga", {0, 0, 0, 0}}}));
        m_data.Write("ground.tga", Solid(colour));
        m_data.Write("detail.tga", Solid(0xFFFFFFFF));
    }
    static std::vector<uint8_t> Solid(uint32_t argb) {
        std::vector<uint8_t> pixels;
        for (int k = 0; k < 16 * 16; ++k)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                                         static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 24)});
        return datagen::TgaBytes(datagen::TgaFile(16, 16, 32, datagen::kTgaTopDown | 8, pixels));
    }
    plat::HRESULT LoadFlat(std::vector<datagen::SceneChunk> chunks = {}) {
        chunks.push_back({CZPH_LandscapeScene::kTerrainChunk, datagen::TerrainChunkBody("flat.trn", "flat.tls")});
        const std::vector<uint8_t> image = datagen::SceneFileBytes(15, 0, chunks);
        return scene.Load("flat.zsc", image.data(), image.size());
    }

    // The camera looking straight down from eye, +z up on the screen.
    void LookFrom(const Vector3& eye) {
        Matrix4 view;
        ASSERT_EQ(BuildLookAtMatrix(view, eye, Vector3(eye.x, 0.0f, eye.z), Vector3(0.0f, 0.0f, 1.0f)), 0);
        m_renderer->SetViewMatrix(view);
        plat::D3DXMATRIX ortho;
        plat::D3DXMatrixOrthoLH(&ortho, 24000.0f, 18000.0f, 1.0f, 20000.0f);
        Matrix4 projection;
        std::memcpy(projection.m, ortho.m, sizeof projection.m);
        m_renderer->SetProjection(projection, true);
        // The cull's frustum: a square perspective of 160 degrees at the camera, whose near plane gives the
        // depth along the view.
        const float cot = 1.0f / std::tan(80.0f * 3.14159265f / 180.0f), n = 1.0f, f = 50000.0f;
        Matrix4 wide(false);
        wide.m[0][0] = wide.m[1][1] = cot;
        wide.m[2][2] = f / (f - n);
        wide.m[2][3] = 1.0f;
        wide.m[3][2] = -n * f / (f - n);
        frustum.Update(view, wide);
    }

    // One frame of the scene: cull, render, the fog off (not what these tests look at), drawn and presented.
    std::vector<uint8_t> DrawFrame() {
        m_renderer->BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        scene.Cull(nullptr, &frustum, 0, nullptr);
        scene.Render();
        for (int32_t k = 0; k < kPasses; ++k) m_renderer->PassTable().Block(static_cast<uint32_t>(k)).fogMode = PassStateBlock::kOff;
        m_renderer->EndFrame(0.0f);
        EXPECT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), plat::D3D_OK);
        uint32_t width = 0, height = 0;
        return m_renderer->CaptureScreen(&width, &height);
    }
    // The 16-bit texel (x, y) of a shadow texture's top level.
    static uint32_t ShadowTexel(CZPH_Texture* texture, uint32_t x, uint32_t y) {
        plat::IDirect3DTexture9* d3d = texture->Texture2D();
        plat::D3DLOCKED_RECT lr;
        if (!d3d || plat::FAILED(d3d->LockRect(0, &lr, nullptr, plat::D3DLOCK_READONLY))) return 0xDEADBEEF;
        uint16_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(lr.pBits) + y * static_cast<uint32_t>(lr.Pitch) + x * 2, 2);
        d3d->UnlockRect(0);
        return v;
    }
    // The pixel at world (x, z): red, green, blue.
    std::array<int, 3> At(const std::vector<uint8_t>& pixels, float x, float z) const {
        const int px = 80 + static_cast<int>(x / 150.0f), py = 60 - static_cast<int>(z / 150.0f);
        const uint8_t* p = &pixels[(static_cast<size_t>(py) * static_cast<size_t>(m_width) + static_cast<size_t>(px)) * 4];
        return {p[2], p[1], p[0]};
    }

    // Not 0: the device comes from a made-up Direct3D object reporting this many simultaneous textures.
    uint32_t m_simultaneousTextures = 0;
    RecordingWorld world;
    RecordingEngine engine{world};
    TestLandscape scene;
    CZPH_Frustum frustum;
};
