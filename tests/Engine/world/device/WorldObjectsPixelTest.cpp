// What the world objects put on the screen through the real renderer, seen from straight above on a grey
// ground: a library model near and fading out, a tree's imposter, a billboard fading at 0.4, a blob shadow
// under a character and a projected one under another; kept as "world_objects.bmp" and
// "world_objects_projected.bmp" for a person to look at.
#include "Engine/character/CharBase.h"
#include "Engine/model/ModelManager.h"
#include "Engine/scene/Billboard.h"
#include "Engine/world/ModelLibrary.h"
#include "Engine/world/SceneEntities.h"
#include "Engine/world/ShadowRenderer.h"
#include "Engine/world/WorldQuadBatch.h"
#include "renderer/RenderMatrices.h"
#include "tests/Engine/engine/QuietContainer.h"
#include "tests/Engine/world/device/PixelFixture.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/LodModelWriter.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/datagen/StageShaderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kGround = 0xFF808080u;                  // the cleared frame
constexpr float kUnitsAcross = 200.0f;                     // 0.8 pixels a unit
constexpr uint8_t kBlobGrey = 0x60;
// A bar from -10 to 60 along its own x and from -4 to 24 along its own z: its origin near one end and one
// side, so that its shadow shows which way it was turned.
constexpr datagen::Vec3 kBarHalf{35.0f, 20.0f, 14.0f};
constexpr datagen::Vec3 kBarCentre{25.0f, 0.0f, 10.0f};

// A 32-bit TGA of 8 x 8 texels, each from the function of its column and row (blue, green, red, alpha).
std::vector<uint8_t> Texture(uint32_t (*texel)(int x, int y)) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t argb = texel(x, y);
            pixels.insert(pixels.end(), {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                                         static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 24)});
        }
    return datagen::TgaBytes(datagen::TgaFile(8, 8, 32, datagen::kTgaTopDown | 8, pixels));
}

// A stage that only binds its texture at its own coordinate set: the blur pixel shader's taps 1 to 3.
datagen::StageEntries Tap(int stage) {
    const std::string index = std::to_string(stage);
    return {{"colorop", "DISABLE"}, {"alphaop", "DISABLE"}, {"textureindex", index}, {"texcoordindex", index},
            {"texturetransformflags", "DISABLE"}, {"magfilter", "POINT"}, {"minfilter", "POINT"}, {"addressu", "CLAMP"},
            {"addressv", "CLAMP"}};
}

std::vector<uint8_t> TexturedBox(float half) {
    datagen::ModelFileDesc box = datagen::MakeBoxModel({half, half, half});
    box.materials[0][0].textures = {"white.tga"};
    return datagen::WriteModelFile(box);
}

// A bar skinned to one bone, its origin off the middle so that its shadow shows which way it was turned.
std::vector<uint8_t> SkinnedBar() {
    datagen::ModelFileDesc bar = datagen::MakeBoxModel(kBarHalf);
    bar.boneCount = 1;
    datagen::ModelMeshDesc& mesh = bar.meshes[0];
    mesh.centre = kBarCentre;
    for (datagen::ModelVertexDesc& v : mesh.vertices)
        for (size_t a = 0; a < 3; ++a) v.position[a] += kBarCentre[a];
    mesh.palette = {0};
    mesh.weights.assign(mesh.vertices.size(), datagen::ModelWeightDesc{});
    bar.materials[0][0].textures = {"white.tga"};
    return datagen::WriteModelFile(bar);
}

// The bar's skeleton: its one bone at rest where the character stands.
std::vector<uint8_t> StillBone() {
    datagen::AnimFileDesc file = datagen::MakeSkeleton(1, 1, 2);
    file.events.clear();
    for (datagen::Quat& r : file.bones[0].tracks[0].rotations) r = {0.0f, 0.0f, 0.0f, 1.0f};
    return datagen::WriteAnimFile(file);
}

// One flat square of ground, 200 across, under every query.
class FlatGround : public QuietContainer {
public:
    static constexpr float kHalf = 100.0f;

    void CollectTriangles(const Vector3& c, float, float* out, uint32_t room, uint32_t& count) override {
        count = 0;
        constexpr float h = kHalf;
        const float corners[6][2] = {{-h, -h}, {-h, h}, {h, h}, {-h, -h}, {h, h}, {h, -h}};
        for (int t = 0; t < 2 && room >= 3; ++t, room -= 3, ++count)
            for (int v = 0; v < 3; ++v, out += 11) {
                out[0] = c.x + corners[3 * t + v][0];
                out[1] = c.y;
                out[2] = c.z + corners[3 * t + v][1];
            }
    }
};

struct ShadowClock : CZPH_ShadowEngine {
    float EngineTime() const override { return 1.0f; }
    float CharacterRange() const override { return 6000.0f; }
};

// What a character draws itself through.
class CharacterEngine : public CZPH_EngineContext {
public:
    CharacterEngine(CZPH_FileLocator* locator, CZPH_Renderer* renderer) : m_locator(locator), m_renderer(renderer) {}
    void Print(const char*) override {}
    CZPH_FileLocator* FileLocator() override { return m_locator; }
    CZPH_Renderer* Renderer() override { return m_renderer; }
    uint32_t FrameCounter() const override { return 0; }
    float EngineTime() const override { return 1.0f; }
    void AddWaterRipple(const Vector3&, float, float) override {}

private:
    CZPH_FileLocator* m_locator;
    CZPH_Renderer* m_renderer;
};

struct BillboardEngine : CZPH_SceneEntityEngine {
    float EngineTime() const override { return 0.0f; }
    float TimeOfDay() const override { return 43200.0f; }
    int32_t BillboardDetail() const override { return 1; }
    float WindStrength() const override { return 0.0f; }
    float WindPhase() const override { return 0.0f; }
    CZPH_SoundInstance* PlaySoundOnObject(uint32_t, float, const Matrix4&, uint32_t) override { return nullptr; }
    void StopSound(CZPH_SoundInstance*) override {}
    void ReleaseToCache(CZPH_SoundInstance*) override {}
    void CountBillboardGroup() override {}
};

Matrix4 Placed(float x, float z) {
    Matrix4 m(true);
    m.m[3][0] = x;
    m.m[3][2] = z;
    return m;
}

int Mix(int source, int dest, float alpha) {
    return static_cast<int>(std::lround(static_cast<float>(source) * alpha + static_cast<float>(dest) * (1.0f - alpha)));
}

} // namespace

class WorldObjectPixels : public WorldPixelTest {
protected:
    void SetUp() override {
        WorldPixelTest::SetUp();
        m_data.Write("white.tga", Texture([](int, int) { return 0xFFFFFFFFu; }));
        // The imposter's left half green, its right half blue.
        m_data.Write("tree.tga", Texture([](int x, int) { return x < 4 ? 0xFF00C000u : 0xFF0000C0u; }));
        m_data.Write("shadow.tga", Texture([](int x, int y) {
                         const bool inner = x >= 3 && x < 5 && y >= 3 && y < 5;
                         return inner ? 0xFF000000u | kBlobGrey * 0x010101u : 0xFFFFFFFFu;
                     }));
        m_data.Write("border.tga", Texture([](int, int) { return 0xFFFFFFFFu; }));
        const std::string fade = datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZWriteEnable(false).Text();
        m_data.Write("fade.ush", fade);
        // A fading model's alpha is the texture factor's.
        m_data.Write("TFade.ush", datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZWriteEnable(false)
                                      .Stage("alphaop", 0, "SELECTARG1").Stage("alphaarg1", 0, "TFACTOR").Text());
        m_data.Write("Opaque.ush", datagen::UserShaderWriter().NoBlend().Text());
        for (const auto& [name, text] : datagen::SampleWorldUserShaders())
            if (name == "mod.USH" || name == "shdmod.USH" || name == "ShdMap.USH" || name == "shdmy.USH") m_data.Write(name, text);
        m_data.Write("object.shs", datagen::StageShaderWriter().Name("object")
                                       .Stage({{"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "DIFFUSE"},
                                               {"alphaop", "MODULATE"}, {"alphaarg1", "TEXTURE"}, {"alphaarg2", "DIFFUSE"},
                                               {"magfilter", "POINT"}, {"minfilter", "POINT"}, {"addressu", "CLAMP"},
                                               {"addressv", "CLAMP"}, {"texcoordindex", "0"},
                                               {"texturetransformflags", "DISABLE"}})
                                       .Stage(Tap(1))
                                       .Stage(Tap(2))
                                       .Stage(Tap(3))
                                       .Text());
        // The shadows draw through the sample set's receivers and user shaders.
        m_data.Write("receiver.shs", datagen::SampleReceiverStageShader());
        std::vector<std::string> stages(16, "object.shs");
        stages[11] = "receiver.shs";
        m_data.Write("objects.shd", datagen::StageShaderListText(stages));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("objects.shd").c_str(), 0, nullptr), 0);
        OpenPasses();

        m_data.Write("small.zpm", TexturedBox(20.0f));
        m_data.Write("caster.zpm", TexturedBox(20.0f));
        m_data.Write("bar.zpm", SkinnedBar());
        m_data.Write("bar.zpa", StillBone());
        for (const char* name : {"near.zpm", "mid.zpm", "far.zpm"}) m_data.Write(name, TexturedBox(20.0f));
        datagen::LodModelDesc tree;
        tree.levels = {{"near.zpm", 2500.0f}, {"mid.zpm", 6000.0f}, {"far.zpm", 9000.0f}};
        tree.imposter = datagen::LodModelImposter{"tree.tga", 0.0f, 0.0f, 1.0f, 1.0f};
        m_data.Write("tree.zlm", datagen::WriteLodModelFile(tree));

        // Straight down from 500 above the origin: world x to the right, world z up the screen.
        plat::D3DMATRIX projection{};
        projection.m[0][0] = 2.0f / kUnitsAcross;
        projection.m[1][1] = 2.0f / (kUnitsAcross * kScreenHeight / kScreenWidth);
        projection.m[2][2] = 0.001f;
        projection.m[3][3] = 1.0f;
        m_renderer->StateCache().Projection(0) = projection;
        Matrix4 view;
        ASSERT_EQ(BuildLookAtMatrix(view, {0.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}), 0);
        ASSERT_EQ(m_renderer->SetViewMatrix(view), 0);

        m_models = std::make_unique<CZPH_ModelManager>(&m_locator, m_renderer.get());
        m_library = std::make_unique<CZPH_ModelLibrary>(*m_models, &m_locator, m_renderer.get());
        m_small = m_library->Get("small.zpm");
        m_tree = m_library->Get("tree.zlm");
        ASSERT_TRUE(m_small && m_tree);
        m_entities.SetServices(&m_billboardEngine, nullptr);
        m_batch.SetRenderer(m_renderer.get());
        ASSERT_EQ(m_batch.Create("white.tga", "fade.ush", 0, 16), 0);
        m_shadows.SetCollision(&m_ground);
        m_shadows.Init(&m_shadowClock, m_renderer.get());
        ASSERT_EQ(m_shadows.Mode(), CZPH_ShadowRenderer::kBlob);
    }
    void TearDown() override {
        m_character.Release();
        m_shadows.Release();
        m_batch.Release();
        m_library->Release(m_small);
        m_library->Release(m_tree);
        m_library.reset();
        m_models.reset();
        WorldPixelTest::TearDown();
    }

    // The pixel straight above a point of the ground.
    static std::pair<uint32_t, uint32_t> Above(float x, float z) {
        const float scale = kScreenWidth / kUnitsAcross;
        return {static_cast<uint32_t>(std::lround(kScreenWidth / 2.0f + x * scale)),
                static_cast<uint32_t>(std::lround(kScreenHeight / 2.0f - z * scale))};
    }
    const uint8_t* Over(float x, float z) const {
        const auto [px, py] = Above(x, z);
        return At(px, py);
    }

    // Draws a frame on the grey ground; queue runs between the frame's start and its end.
    void DrawOnGround(uint32_t flags, const std::function<void()>& queue) {
        m_renderer->SetRenderFlags(flags);
        m_renderer->BeginFrame(kGround, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        m_renderer->SetViewConstants();
        queue();
        m_renderer->EndFrame(0.0f);
        ASSERT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), plat::D3D_OK);
        uint32_t width = 0, height = 0;
        m_pixels = m_renderer->CaptureScreen(&width, &height);
        ASSERT_EQ(width, kScreenWidth);
        ASSERT_EQ(height, kScreenHeight);
    }

    // The library's objects: a model near, the same fading 200 before the far distance, the tree far away.
    void QueueLibrary() {
        m_library->ClearImposters();
        m_library->Render(Placed(-60.0f, 35.0f), *m_small, 1000.0f);
        m_library->Render(Placed(-10.0f, 35.0f), *m_small, 12800.0f);
        m_library->Render(Placed(50.0f, 35.0f), *m_tree, 9500.0f);
        m_library->DrawImposters();
    }
    // A white billboard lying on the ground from (-80, -60) to (-40, -20), 100000 into its fade.
    void QueueBillboard() {
        CZPH_Billboard billboard;
        const float corners[4][2] = {{-80, -20}, {-80, -60}, {-40, -60}, {-40, -20}};
        for (int i = 0; i < 4; ++i) {
            billboard.quad.vertices[i].position = {corners[i][0], 0.0f, corners[i][1]};
            billboard.quad.vertices[i].normal = {0, 1, 0};
            billboard.quad.vertices[i].colour = 0xFFFFFFFFu;
            billboard.quad.vertices[i].u = i < 2 ? 0.0f : 1.0f;
            billboard.quad.vertices[i].v = i == 0 || i == 3 ? 0.0f : 1.0f;
        }
        billboard.look.batch = &m_batch;
        m_batch.Clear();
        const float f2 = 1000000.0f;
        m_entities.RenderBillboard(billboard, f2 - 100000.0f, f2);
        m_renderer->PushMatrix(Matrix4(true));             // as the scene draws its quad batches
        m_batch.Draw();
    }
    // A character standing at (30, -35) casts a blob through the frame's shadow steps.
    void CastBlob() {
        if (!m_character.Model) m_character.Model = m_models->CreateInstance("caster.zpm");
        m_character.SetServices(&m_characterEngine, m_models.get(), nullptr, nullptr);
        ASSERT_NE(m_character.Model, nullptr);
        m_character.Matrix = Placed(30.0f, -35.0f);
        m_character.Model->Update(0.0f, m_character.Matrix, 0, 0);
        m_shadows.ResetCasters();
        m_shadows.AddCaster(&m_character, 100.0f);
        m_shadows.Render();
        ASSERT_EQ(m_shadows.DrawCount(), 1);
    }

    std::unique_ptr<CZPH_ModelManager> m_models;
    std::unique_ptr<CZPH_ModelLibrary> m_library;
    CZPH_ModelLibraryEntry* m_small = nullptr;
    CZPH_ModelLibraryEntry* m_tree = nullptr;
    BillboardEngine m_billboardEngine;
    CZPH_SceneEntities m_entities;
    CZPH_WorldQuadBatch m_batch;
    FlatGround m_ground;
    ShadowClock m_shadowClock;
    CZPH_ShadowRenderer m_shadows;
    CharacterEngine m_characterEngine{&m_locator, m_renderer.get()};
    CZPH_CharBase m_character;
};

// Each object where it stands, the imposters turned towards the camera by the billboard vertex shader and
// by the processor alike; kept as "world_objects.bmp".
TEST_F(WorldObjectPixels, ModelsImpostersBillboardsAndBlobsShowWhereTheyStand) {
    for (const uint32_t flags : {0u, kRenderNoVertexShader}) {
        SCOPED_TRACE(flags);
        m_renderer->SetRenderFlags(flags);
        CastBlob();
        DrawOnGround(flags, [&] {
            QueueLibrary();
            QueueBillboard();
            m_shadows.RenderCasterShadows();
        });
        const int ground = kGround & 0xFF;

        // The near model is drawn whole. The fading one at 0.4, twice over the ground: no pass culls, so its
        // top and bottom faces both blend.
        const uint8_t* near = Over(-60.0f, 35.0f);
        const uint8_t* faded = Over(-10.0f, 35.0f);
        EXPECT_GT(near[1], ground + 40) << "the near model is lit";
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(faded[c], Mix(near[c], Mix(near[c], ground, 0.4f), 0.4f), 3) << "channel " << c;
        EXPECT_EQ(Over(-10.0f, 58.0f)[1], ground) << "nothing past the faded model's side (20)";

        // The imposter: a square of half edge 24 (1.2 x the first level's half height) around the tree,
        // its texture's left half green and right half blue.
        for (const float z : {13.0f, 35.0f, 57.0f}) {
            SCOPED_TRACE(z);
            EXPECT_EQ(Over(30.0f, z)[1], 192);
            EXPECT_EQ(Over(30.0f, z)[0], 0);
            EXPECT_EQ(Over(70.0f, z)[0], 192);
            EXPECT_EQ(Over(70.0f, z)[1], 0);
        }
        EXPECT_EQ(Over(50.0f, 63.0f)[1], ground) << "past the half edge";
        EXPECT_EQ(Over(78.0f, 35.0f)[0], ground);

        // The billboard at 0.4: white blended over the ground.
        const uint8_t* billboard = Over(-60.0f, -40.0f);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(billboard[c], Mix(255, ground, 0.4f), 3) << "channel " << c;
        EXPECT_EQ(Over(-35.0f, -40.0f)[0], ground);

        // The blob: its grey middle, paled by the fade of a caster 100 away (alpha 244), multiplied into the
        // ground under the character, stretched along one axis (scales 1.08 and 0.36 for half sizes 20); its
        // white rim and the receivers around leave the ground as it was.
        const float kept = 244.0f / 255.0f;
        const int under = static_cast<int>(std::lround(ground * (kBlobGrey / 255.0f * kept + 1.0f - kept)));
        EXPECT_NEAR(Over(30.0f, -35.0f)[0], under, 3);
        EXPECT_NEAR(Over(30.0f, -35.0f)[2], under, 3);
        EXPECT_EQ(Over(75.0f, -35.0f)[0], ground);
        EXPECT_EQ(Over(30.0f, 10.0f)[0], ground);
    }
    EXPECT_EQ(m_renderer->SaveScreenshot("world_objects.bmp"), 0) << "for a person to look at";
    EXPECT_TRUE(std::filesystem::exists("world_objects.bmp"));
}

// A character turned a quarter round casts its projected shadow through the sample set's shaders: flattened
// from the light 500 above its origin into the first cell of the target, blurred to half, then projected
// onto the ground square of 200 around it and multiplied in twice. The ground turns black exactly under
// the flattened bar, turned as the character is, and keeps its grey elsewhere, whether the blur pixel
// shader or the fixed path blurs.
TEST_F(WorldObjectPixels, AProjectedShadowDarkensTheGroundUnderItsCasterTurnedAsItIs) {
    ASSERT_TRUE(m_shadows.SetMode(CZPH_ShadowRenderer::kProjected));
    m_shadows.Init(&m_shadowClock, m_renderer.get());
    ASSERT_EQ(m_shadows.Mode(), CZPH_ShadowRenderer::kProjected);
    m_character.SetServices(&m_characterEngine, m_models.get(), nullptr, nullptr);
    ASSERT_EQ(m_character.LoadModel("bar.zpm"), plat::S_OK);
    ASSERT_EQ(m_character.LoadAnimSet("bar.zpa"), plat::S_OK);
    // Its own x along world -z, its own z along world +x.
    const float cx = -10.0f, cz = 25.0f;
    Matrix4 turned(true);
    turned.m[0][0] = 0.0f;
    turned.m[0][2] = -1.0f;
    turned.m[2][0] = 1.0f;
    turned.m[2][2] = 0.0f;
    turned.m[3][0] = cx;
    turned.m[3][2] = cz;
    m_character.Matrix = turned;
    m_character.Model->Update(0.0f, turned, 1, 0);                // skinned where it stands

    // The bar's top (20 up) flattens farthest: by 500 / 480. A texel of the target is 1 / (512 x 2.15 x
    // 0.12 x cot 22.5 / 1000) of ground; the cells are drawn with pixel centres on whole coordinates and
    // read with texel centres on halves, so the shadow lies one texel back along the caster's own x and z.
    const float spread = 500.0f / 480.0f;
    const float texel = 1000.0f / (512.0f * 2.15f * 0.12f * (1.0f + std::sqrt(2.0f)));
    const float lowX = kBarCentre[0] - kBarHalf[0] - texel, highX = kBarCentre[0] + kBarHalf[0] - texel;
    const float lowZ = kBarCentre[2] - kBarHalf[2] - texel, highZ = kBarCentre[2] + kBarHalf[2] - texel;
    const float west = cx + lowZ * spread, east = cx + highZ * spread;
    const float south = cz - highX * spread, north = cz - lowX * spread;
    // The blur's grey edge is a texel wide, the receivers' filter spreads it by half a texel more, a pixel
    // is 1.25 units.
    const float kMargin = 1.5f * texel + 1.0f;
    const float reach = FlatGround::kHalf;
    const int ground = kGround & 0xFF;

    for (const uint32_t flags : {0u, kRenderNoPixelShader}) {
        SCOPED_TRACE(flags);
        m_renderer->SetRenderFlags(flags);
        m_shadows.ResetCasters();
        m_shadows.AddCaster(&m_character, 100.0f);
        m_shadows.Render();
        ASSERT_EQ(m_shadows.DrawCount(), 1);
        DrawOnGround(flags, [&] { m_shadows.RenderCasterShadows(); });

        int dark = 0, lit = 0, cleared = 0, wrong = 0;
        std::string first;
        for (uint32_t py = 0; py < kScreenHeight; ++py)
            for (uint32_t px = 0; px < kScreenWidth; ++px) {
                const float x = (static_cast<float>(px) - kScreenWidth / 2.0f) * kUnitsAcross / kScreenWidth;
                const float z = (kScreenHeight / 2.0f - static_cast<float>(py)) * kUnitsAcross / kScreenWidth;
                const bool inShadow = x > west + kMargin && x < east - kMargin && z > south + kMargin && z < north - kMargin;
                const bool offShadow = x < west - kMargin || x > east + kMargin || z < south - kMargin || z > north + kMargin;
                const bool onGround = std::fabs(x - cx) < reach - kMargin && std::fabs(z - cz) < reach - kMargin;
                const bool offGround = std::fabs(x - cx) > reach + kMargin || std::fabs(z - cz) > reach + kMargin;
                int expected = -1, tolerance = 0;
                if (inShadow) expected = 0, tolerance = 2, ++dark;
                else if (offShadow && onGround) expected = ground, tolerance = 5, ++lit;   // a 16-bit half, doubled
                else if (offGround) expected = ground, ++cleared;
                if (expected < 0) continue;
                const uint8_t* p = At(px, py);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(p[c] - expected) > tolerance && wrong++ == 0)
                        first = "pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") channel " +
                                std::to_string(c) + " is " + std::to_string(p[c]) + ", not " + std::to_string(expected);
            }
        EXPECT_EQ(wrong, 0) << first;
        EXPECT_GT(dark, 200) << "the shadow's inside was looked at";
        EXPECT_GT(lit, 5000);
        EXPECT_GT(cleared, 100);
    }
    EXPECT_EQ(m_renderer->SaveScreenshot("world_objects_projected.bmp"), 0) << "for a person to look at";
}

// Looking along z at a tree beyond its last level: the billboard vertex shader and the processor turn its
// imposter to the camera alike, the texture's left half on the left.
TEST_F(WorldObjectPixels, ImpostersShowTheSameImageOnBothPaths) {
    ASSERT_EQ(m_renderer->SetViewMatrix(Matrix4(true)), 0);
    Matrix4 at(true);
    at.m[3][2] = 100.0f;
    std::vector<uint8_t> images[2];
    const uint32_t paths[2] = {0u, kRenderNoVertexShader};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(paths[i]);
        DrawOnGround(paths[i], [&] {
            m_library->ClearImposters();
            m_library->Render(at, *m_tree, 9500.0f);
            m_library->DrawImposters();
        });
        EXPECT_EQ(Over(-10.0f, 0.0f)[1], 192) << "green on the left";
        EXPECT_EQ(Over(10.0f, 0.0f)[0], 192) << "blue on the right";
        EXPECT_EQ(Over(-30.0f, 0.0f)[1], kGround & 0xFF) << "past the half edge of 24";
        images[i] = m_pixels;
    }
    EXPECT_EQ(images[0], images[1]);
}

// The projected pass blurs its target through the blur pixel shader; what the frame draws after it goes
// through the fixed path again, on both vertex paths.
TEST_F(WorldObjectPixels, ObjectsAfterTheProjectedShadowPassKeepTheirColours) {
    ASSERT_TRUE(m_shadows.SetMode(CZPH_ShadowRenderer::kProjected));
    m_shadows.Init(&m_shadowClock, m_renderer.get());
    ASSERT_EQ(m_shadows.Mode(), CZPH_ShadowRenderer::kProjected);
    for (const uint32_t flags : {0u, kRenderNoVertexShader}) {
        SCOPED_TRACE(flags);
        m_renderer->SetRenderFlags(flags);
        CastBlob();
        DrawOnGround(flags, [&] { QueueLibrary(); });
        EXPECT_EQ(Over(30.0f, 35.0f)[1], 192) << "the imposter's green";
        EXPECT_EQ(Over(70.0f, 35.0f)[0], 192) << "the imposter's blue";
        EXPECT_EQ(Over(0.0f, -20.0f)[0], kGround & 0xFF);
    }
}

// The sample set's own user shaders: a library model 200 before its far distance fades to 0.4 through
// "TFade.ush" as through the test's, instead of drawing whole.
TEST_F(WorldObjectPixels, TheSampleSetsFadeShaderFadesLibraryModels) {
    m_library->Release(m_small);
    m_library->Release(m_tree);
    m_library.reset();                                     // gives "TFade.ush" back to the cache
    for (const auto& [name, text] : datagen::SampleWorldUserShaders()) m_data.Write(name, text);
    m_library = std::make_unique<CZPH_ModelLibrary>(*m_models, &m_locator, m_renderer.get());
    m_small = m_library->Get("small.zpm");
    m_tree = m_library->Get("tree.zlm");
    ASSERT_TRUE(m_small && m_tree);
    for (const uint32_t flags : {0u, kRenderNoVertexShader}) {
        SCOPED_TRACE(flags);
        DrawOnGround(flags, [&] { QueueLibrary(); });
        const int ground = kGround & 0xFF;
        const uint8_t* near = Over(-60.0f, 35.0f);
        const uint8_t* faded = Over(-10.0f, 35.0f);
        EXPECT_GT(near[1], ground + 40);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(faded[c], Mix(near[c], Mix(near[c], ground, 0.4f), 0.4f), 3) << "channel " << c;
    }
}
