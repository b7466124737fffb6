// What the sky, the weather's darkening, the water and the decals put on the screen through the real
// renderer, with the sample environment's textures and shaders, in a 160 x 120 view of 60 degrees upright
// (about two pixels a degree near the centre).
#include "Engine/world/DecalManager.h"
#include "Engine/world/Sky.h"
#include "Engine/world/WaterManager.h"
#include "Engine/world/Weather.h"
#include "Engine/core/Frustum.h"
#include "renderer/RenderMatrices.h"
#include "tests/Engine/world/device/DecalTestCollision.h"
#include "tests/Engine/world/device/PixelFixture.h"
#include "tests/Engine/world/device/WaterFixture.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/EnvironmentWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kZenith = 0xFF2050C0u, kRing = 0xFF6080D0u, kLow = 0xFFA0B0C0u, kHorizon = 0xFF808890u;
const Vector3 kEye{0.0f, 0.0f, 0.0f};

// The orbit angle of a body at a time of day: 0 at noon for the sun, at midnight for the moon (phase pi).
float OrbitAngle(float timeOfDay, float phase) {
    float angle = 2.0f * kPi * timeOfDay / 86400.0f - kPi + phase;
    while (angle < 0.0f) angle += 2.0f * kPi;
    while (angle >= 2.0f * kPi) angle -= 2.0f * kPi;
    return angle;
}

// The row of a pixel `degrees` above the centre of the view.
uint32_t RowAt(float degrees) {
    return static_cast<uint32_t>(std::lround(60.0f - 60.0f * std::tan(degrees * kPi / 180.0f) / std::tan(kPi / 6.0f)));
}

// Each of red, green and blue within tolerance of the colour's.
::testing::AssertionResult Shows(const uint8_t* bgr, uint32_t argb, int tolerance) {
    const int expected[3] = {static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 8 & 0xFF),
                             static_cast<int>(argb >> 16 & 0xFF)};
    for (int c = 0; c < 3; ++c)
        if (std::abs(bgr[c] - expected[c]) > tolerance)
            return ::testing::AssertionFailure() << "red " << int{bgr[2]} << " green " << int{bgr[1]} << " blue "
                                                 << int{bgr[0]} << " for 0x" << std::hex << argb;
    return ::testing::AssertionSuccess();
}

int Brightness(const uint8_t* bgr) { return bgr[0] + bgr[1] + bgr[2]; }

class EnvironmentPixels : public WorldPixelTest {
protected:
    EnvironmentPixels() {
        m_dynamicVertexCount = 4 * 800;                      // a frame of rain
        m_dynamicIndexCount = 6 * 800;
    }
    void SetUp() override {
        WorldPixelTest::SetUp();
        for (const char* folder : {"Shaders", "Textures", "Models"}) {
            m_data.MakeFolder(folder);
            m_locator.AddSearchDir(m_data.Unix(folder).c_str());
        }
        ASSERT_TRUE(datagen::WriteSampleEnvironment(m_data.Path()));
        ASSERT_TRUE(datagen::WriteSampleStageShaders(m_data.Path()));
        // The sample's textured stage for everything but the water (13: its colour plus the reflection
        // projected through stage 1) and the decals (15: their texels as they are).
        m_data.Write("water.shs", datagen::StageShaderWriter().Name("water")
                                      .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}})
                                      .Stage({{"textureindex", "1"}, {"colorop", "ADD"}, {"colorarg1", "TEXTURE"},
                                              {"colorarg2", "CURRENT"}, {"alphaop", "SELECTARG1"}, {"alphaarg1", "CURRENT"},
                                              {"texcoordindex", "CAMERASPACEPOSITION"}, {"texturetransformflags", "PROJECTED"},
                                              {"addressu", "CLAMP"}, {"addressv", "CLAMP"}, {"magfilter", "POINT"},
                                              {"minfilter", "POINT"}})
                                      .Text());
        std::vector<std::string> stages(16, "Shaders\\opaque.shs");
        stages[13] = "water.shs";
        stages[15] = "plain.shs";
        m_data.Write("environment.shd", datagen::StageShaderListText(stages));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("environment.shd").c_str(), 0, nullptr), 0);
        OpenPasses();
        ASSERT_EQ(m_renderer->SetPerspectiveFov(kPi / 3.0f, 5.0f, 70000.0f), 0);
        CZPH_SceneEnvironment environment;
        environment.names[0] = "clouds.dds";
        environment.names[1] = "sun.dds";
        environment.names[2] = "moon.dds";
        environment.names[3] = "stars.dds";
        environment.valueA = 1.0f;
        environment.valueB = std::bit_cast<int32_t>(1.0f);
        environment.minViewDistance = 12000.0f;
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(m_data.Path());      // "Weather.ini" is read from the working folder
        const plat::HRESULT created = m_sky.Create(environment, m_renderer.get(), &m_locator);
        const plat::HRESULT weather = m_weather.Init(m_renderer.get(), nullptr);
        std::filesystem::current_path(previous);
        ASSERT_EQ(created, 0);
        ASSERT_EQ(weather, 0);
    }
    void TearDown() override {
        m_weather.Release();
        m_sky.Release();
        m_water.Shutdown();
        m_decals.Release();
        WorldPixelTest::TearDown();
    }

    void Look(const Vector3& direction, const Vector3& up = {0.0f, 1.0f, 0.0f}) {
        Matrix4 view;
        ASSERT_EQ(BuildLookAtMatrix(view, kEye, direction, up), 0);
        ASSERT_EQ(m_renderer->SetViewMatrix(view), 0);
    }
    // The sky's frame at a time of day, the sun seen or not.
    void SkyAt(float timeOfDay, float now, int32_t sunVisible = 0) {
        CZPH_SkyState state;
        state.sunVisible = sunVisible;
        state.sunAngle = OrbitAngle(timeOfDay, 0.0f);
        state.moonAngle = OrbitAngle(timeOfDay, kPi);
        state.zenith.value = kZenith;
        state.ring2.value = state.ring3.value = kRing;
        state.ring4.value = kLow;
        state.horizon.value = kHorizon;
        state.cloud.value = 0xFFFFFFFFu;
        state.timeOfDay = timeOfDay;
        state.now = now;
        m_sky.Update(state);
    }
    void DrawSky() {
        Draw(0, [&] {
            m_sky.RenderSky(kEye, 0);
            m_sky.RenderHorizon(kEye);
        });
    }

    // The pixel showing a point of camera space.
    static std::pair<float, float> ScreenOf(const Vector3& p) {
        const float ys = 1.0f / std::tan(kPi / 6.0f), xs = ys * kScreenHeight / kScreenWidth;
        return {kScreenWidth / 2.0f * (1.0f + xs * p.x / p.z), kScreenHeight / 2.0f * (1.0f - ys * p.y / p.z)};
    }

    CZPH_Sky m_sky;
    CZPH_Weather m_weather;
    CZPH_WaterManager m_water;
    CZPH_DecalManager m_decals;
};

// A red square of 100 x 100 standing upright in the x-y plane around its centre.
struct RedSquare {
    explicit RedSquare(const Vector3& c) {
        const float corners[4][2] = {{-50, 50}, {50, 50}, {-50, -50}, {50, -50}};
        for (uint32_t i = 0; i < 4; ++i)
            vertices[i] = PlainVertex{{c.x + corners[i][0], c.y + corners[i][1], c.z}, {}, 0xFFFF0000u, {}, {}};
        desc.primitiveType = plat::D3DPT_TRIANGLESTRIP;
        desc.vertices = vertices.data();
        desc.vertexCount = 4;
        desc.primitiveCount = 2;
        desc.fvf = PlainVertex::kFVF;
        desc.stride = PlainVertex::kStride;
    }
    void Queue(CZPH_Renderer& renderer) {
        renderer.PushMatrix(Matrix4(true));
        renderer.QueueScreenItem(&desc);
    }
    std::array<PlainVertex, 4> vertices;
    DrawDesc desc;
};

// Looking up at nine in the morning the whole view is the zenith's colour; looking across, the dome's rings
// above the horizon and the horizon skirt's fog colour below it.
TEST_F(EnvironmentPixels, TheDomeShowsTheZenithAndTheSkirtTheHorizonColour) {
    m_sky.SetDetail(2);
    SkyAt(32400.0f, 1.0f);
    Look({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    DrawSky();
    for (const auto& [x, y] : {std::pair{80u, 60u}, {80u, 10u}, {30u, 60u}}) {   // within ring 1
        SCOPED_TRACE(x);
        EXPECT_TRUE(Shows(At(x, y), kZenith, 1));
    }

    Look({1.0f, 0.0f, 0.0f});
    DrawSky();
    EXPECT_TRUE(Shows(At(80, RowAt(20.0f)), kRing, 1));     // between rings 2 and 3, of one colour
    EXPECT_TRUE(Shows(At(80, RowAt(-20.0f)), kHorizon, 4));  // the skirt's rings A and B, nearly opaque
    EXPECT_TRUE(Shows(At(80, RowAt(-28.0f)), kHorizon, 4));
}

// At 19:00 no star shows; at 20:00 the stars are half faded in, at 21:00 whole.
TEST_F(EnvironmentPixels, AStarShinesHalfAtEightInTheEvening) {
    m_sky.SetDetail(1);
    Look({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    int centre[3] = {};
    const float times[3] = {68400.0f, 72000.0f, 75600.0f};
    for (int i = 0; i < 3; ++i) {
        SkyAt(times[i], 1.0f);
        DrawSky();
        centre[i] = Brightness(At(80, 60));
    }
    EXPECT_GT(centre[1], centre[0] + 30);
    EXPECT_GT(centre[2], centre[1] + 30);
}

// At noon the sun stands overhead: its disc, added to the zenith's colour, at the centre of an upward view.
TEST_F(EnvironmentPixels, TheSunStandsOverheadAtNoon) {
    m_sky.SetDetail(2);
    SkyAt(43200.0f, 1.0f);
    Look({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    DrawSky();
    EXPECT_EQ(At(80, 60)[2], 255);                            // red saturated by the sun's
    EXPECT_GT(Brightness(At(80, 60)), Brightness(At(80, 5)) + 200);
    EXPECT_TRUE(Shows(At(80, 5), kZenith, 1));

    SkyAt(32400.0f, 2.0f);                                    // at nine it has left the upward view
    DrawSky();
    EXPECT_TRUE(Shows(At(80, 60), kZenith, 1));
}

// A flash brightens the sky over it while it rises and falls, and leaves nothing once it rests.
TEST_F(EnvironmentPixels, AFlashLightsTheCloudsOverIt) {
    m_sky.SetDetail(2);
    Look({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    SkyAt(32400.0f, 10.0f);
    m_sky.StartFlash(0, {0.0f, 1110.0f, 0.0f}, 10.0f);
    const int sky = 0x20 + 0x50 + 0xC0;
    struct Step { float now; int low; int high; };
    const Step steps[] = {
        {10.04f, sky + 250, sky + 350},                      // half risen: about 120 added to each
        {10.09f, 700, 765},                                  // at its height: nearly white
        {10.215f, sky + 250, sky + 350},                     // half fallen
        {10.34f, sky, sky},                                  // out, about to rise again
        {11.5f, sky, sky},                                   // resting
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        SkyAt(32400.0f, s.now);
        DrawSky();
        EXPECT_GE(Brightness(At(80, 60)), s.low);
        EXPECT_LE(Brightness(At(80, 60)), s.high);
    }
}

// Heavy rain darkens the sky: the weather's light becomes the dome's day factor.
TEST_F(EnvironmentPixels, RainDarkensTheDome) {
    m_sky.SetDetail(2);
    Look({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    DecalTestCollision ground;
    m_weather.StartRain(700, 1);
    m_weather.Update({kEye, 1.0f, 0.05f, &m_sky, nullptr, &ground});
    ASSERT_EQ(m_sky.FlashRecord(0).state, CZPH_Sky::kIdle);
    EXPECT_FLOAT_EQ(m_sky.DayFactor(), 0.625f);
    SkyAt(32400.0f, 1.0f);
    DrawSky();
    EXPECT_TRUE(Shows(At(80, 60), 0xFF143278u, 1));         // the zenith's colour times 0.625
}

// A red square above the water is seen in it where the mirrored view, lifted as the water lifts it, puts
// the square's image through the projection of the reflection onto the screen.
TEST_F(EnvironmentPixels, ARedSquareIsMirroredOnTheWaterWhereTheProjectionPutsIt) {
    ASSERT_EQ(m_water.Init(m_renderer.get()), 0);
    EntityScene scene;
    CZPH_RenderMesh surface = WaterSquare(2000.0f, 0xFF000060u);
    ASSERT_EQ(m_water.AddSurface(surface, Placed(0.0f, 0.0f, 0.0f), &scene), 0);
    m_water.SetReflectionMode(1);
    ASSERT_TRUE(m_water.HasRenderTargets());

    const Vector3 eye(0.0f, 100.0f, -400.0f), centre(0.0f, 100.0f, 200.0f);
    Matrix4 view;
    ASSERT_EQ(BuildLookAtMatrix(view, eye, {0.0f, 0.0f, 100.0f}, {0.0f, 1.0f, 0.0f}), 0);
    ASSERT_EQ(m_renderer->SetViewMatrix(view), 0);
    RedSquare square(centre);
    CZPH_WaterFrame frame;
    frame.now = 1.0f;
    view.Inverse(frame.cameraWorld);
    frame.renderScene = [&](const Matrix4& mirrored) {
        m_renderer->SetViewMatrix(mirrored);
        m_renderer->BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        square.Queue(*m_renderer);
        m_renderer->EndFrame(1.0f);
    };
    frame.restoreProjection = [&] { m_renderer->SetPerspectiveFov(kPi / 3.0f, 5.0f, 70000.0f); };
    scene.DrawAll();
    m_water.Update(frame);
    ASSERT_EQ(m_water.Nearest(), &m_water.SurfaceAt(0));
    Draw(0, [&] {
        square.Queue(*m_renderer);
        m_water.Render();
    });
    EXPECT_EQ(m_renderer->SaveScreenshot("environment_water.bmp"), 0) << "for a person to look at";

    // The square itself, and the water's own colour beside its image.
    Vector3 seen;
    Vector3TransformPoint(seen, view, centre);
    const auto [sx, sy] = ScreenOf(seen);
    EXPECT_TRUE(Shows(At(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy)), 0xFFFF0000u, 1));
    // Its mirror image below the water, 55.2 higher in the mirrored camera's space.
    Vector3 image;
    Vector3TransformPoint(image, view, Vector3(centre.x, -centre.y, centre.z));
    image.y += 55.2f;
    const auto [ix, iy] = ScreenOf(image);
    const uint32_t x = static_cast<uint32_t>(ix), y = static_cast<uint32_t>(iy);
    ASSERT_LT(y, kScreenHeight);
    EXPECT_TRUE(Shows(At(x, y), 0xFFFF0060u, 8)) << x << ", " << y;
    EXPECT_TRUE(Shows(At(x + 30, y), 0xFF000060u, 8));
    m_water.Clear();
}

// The sky at five in the afternoon over the water, the sun low ahead with its glow and flare, the clouds and
// a red square mirrored in the water, in rain; kept as "environment.bmp" for a person to look at.
TEST_F(EnvironmentPixels, TheWholeEnvironmentInOneView) {
    m_sky.SetDetail(0);
    ASSERT_EQ(m_water.Init(m_renderer.get()), 0);
    EntityScene scene;
    CZPH_RenderMesh surface = WaterSquare(3000.0f, 0xFF102040u);
    ASSERT_EQ(m_water.AddSurface(surface, Placed(0.0f, 0.0f, 0.0f), &scene), 0);
    m_water.SetReflectionMode(1);
    const Vector3 eye(0.0f, 100.0f, -400.0f);
    Matrix4 view;
    ASSERT_EQ(BuildLookAtMatrix(view, eye, {0.0f, 60.0f, 200.0f}, {0.0f, 1.0f, 0.0f}), 0);
    ASSERT_EQ(m_renderer->SetViewMatrix(view), 0);
    RedSquare square({-120.0f, 100.0f, 300.0f});
    const auto world = [&](int32_t reflection) {
        m_sky.RenderSky(eye, reflection);
        m_sky.RenderHorizon(eye);
        square.Queue(*m_renderer);
    };
    CZPH_WaterFrame frame;
    frame.now = 5.0f;
    view.Inverse(frame.cameraWorld);
    frame.renderScene = [&](const Matrix4& mirrored) {
        m_renderer->SetViewMatrix(mirrored);
        m_renderer->BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        world(1);
        m_renderer->EndFrame(frame.now);
    };
    frame.restoreProjection = [&] { m_renderer->SetPerspectiveFov(kPi / 3.0f, 5.0f, 70000.0f); };
    const auto drawAll = [&](bool rain) {
        scene.DrawAll();
        m_water.Update(frame);
        Draw(0, [&] {
            world(0);
            m_sky.RenderSunFlare(eye, frame.now);
            m_water.Render();
            if (rain) m_weather.Render(eye);
        });
    };
    for (float now = 4.0f; now <= 5.0f; now += 0.1f) SkyAt(61200.0f, now, 1);   // the glare has risen
    drawAll(false);
    const std::vector<uint8_t> dry = m_pixels;

    DecalTestCollision ground;
    m_weather.Seed(3);
    m_weather.StartRain(300, 1);
    for (float now = 5.0f; now < 7.0f; now += 0.05f) m_weather.Update({eye, now, 0.05f, &m_sky, &m_water, &ground});
    drawAll(true);
    EXPECT_EQ(m_renderer->SaveScreenshot("environment.bmp"), 0) << "for a person to look at";

    // The sun ahead, 15 degrees up, outshines the sky around it; the water below the horizon is never black.
    const uint32_t sunRow = RowAt(15.0f + std::atan2(40.0f, 600.0f) * 180.0f / kPi);
    EXPECT_GT(Brightness(At(80, sunRow)), Brightness(At(20, sunRow)) + 100);
    for (uint32_t x = 0; x < kScreenWidth; x += 10) EXPECT_TRUE(Lit(x, kScreenHeight - 5)) << x;
    size_t wet = 0;
    for (size_t i = 0; i < m_pixels.size(); i += 4) wet += m_pixels[i] != dry[i] || m_pixels[i + 1] != dry[i + 1];
    EXPECT_GT(wet, 20u) << "raindrops";
    m_water.Clear();
}

// A decal of size 200 laid on the ground around the origin shows its texture from above, its square
// mapped from 0 to 1: a coded texel tells where it came from.
TEST_F(EnvironmentPixels, ADecalShowsTheTexelItsSquareMapsThere) {
    m_data.Write("code.tga", Tga(256, 256));
    const std::string list = datagen::DecalListText({{"code.tga", 200.0f, 30.0f}});
    ASSERT_EQ(m_decals.Parse(list.data(), list.size()), 0);
    ASSERT_EQ(m_decals.Init(m_renderer.get()), 0);
    DecalTestCollision ground;
    m_decals.AddDecal(Placed(0.0f, 0.0f, 0.0f), 0, {&ground, 1.0f, 2});
    ASSERT_EQ(m_decals.ActiveCount(), 1);

    const Vector3 eye(0.0f, 200.0f, 0.0f);
    Matrix4 view;
    ASSERT_EQ(BuildLookAtMatrix(view, eye, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}), 0);
    ASSERT_EQ(m_renderer->SetViewMatrix(view), 0);
    CZPH_Frustum everywhere{};
    Draw(0, [&] { m_decals.Update(2.0f, 0.02f, everywhere); });
    struct Case { float x, z; int u, v; };
    const Case cases[] = {{37.5f, -37.5f, 176, 80}, {-37.5f, 37.5f, 80, 176}, {0.0f, 0.0f, 128, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Vector3 p;
        Vector3TransformPoint(p, view, Vector3(c.x, 0.0f, c.z));
        const auto [px, py] = ScreenOf(p);
        const auto [u, v] = TexelAt(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
        EXPECT_NEAR(u, c.u, 3);
        EXPECT_NEAR(v, c.v, 3);
    }
    EXPECT_FALSE(Lit(2, 2));                                  // beyond its square: nothing
}

} // namespace
