#include "Engine/engine/Engine.h"
#include "Engine/engine/EngineScenes.h"
#include "Engine/engine/RegistryEntry.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/RenderMatrices.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/FigureHues.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleFigures.h"
#include "tools/datagen/SampleGrove.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/terrainbake/FolderBake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kNpcBeast = 1;
// The engine's event setting the time of day, and the hour the client starts the world's clock at.
constexpr uint32_t kEventTimeOfDay = 58;
constexpr float kClientStartHour = 12.0f;

Matrix4 Placed(const Vector3& at) {
    Matrix4 m(true);
    m.MakeTranslationXYZ(at.x, at.y, at.z);
    return m;
}

// The engine started on the sample set over the game's real scene kinds, the sample world's shadows baked by
// the terrain baker first, as the demo's start script does.
class SampleWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(datagen::WriteSampleSet(m_folder.Path()));
        std::string written, error;
        ASSERT_EQ(BakeSceneShadows(m_folder.Path(), datagen::kSampleWorldSceneName, false, written, error), 0) << error;
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(320, 240, false);
        ASSERT_TRUE(m_window->Ok());
        m_engine = std::make_unique<CZPH_Engine>(m_scenes.Landscape(), m_scenes.Portal());
        m_engine->SetSettingsPath(m_folder.Unix("setting.ini").c_str());
        ASSERT_EQ(m_engine->ReadSettings(), 0);
        m_engine->SetOwner(&m_owner);
        ASSERT_EQ(m_engine->Init(m_window->Handle()), 0);
        ASSERT_EQ(m_engine->LoadScene(datagen::kSampleWorldSceneFile, nullptr, 0), 0);
        const plat::D3DSURFACE_DESC& back = m_engine->RendererObject().BackBufferDesc();
        m_width = static_cast<int32_t>(back.Width);
        m_height = static_cast<int32_t>(back.Height);
    }

    // The camera at the point looking along +z turned by yaw towards +x; the frame drawn and read back as
    // 0xRRGGBB per pixel.
    std::vector<uint32_t> DrawFrom(const Vector3& eye, float yaw = 0.0f) {
        Matrix4 camera = Placed(eye);
        camera.m[0][0] = camera.m[2][2] = std::cos(yaw);
        camera.m[0][2] = -std::sin(yaw);
        camera.m[2][0] = std::sin(yaw);
        m_engine->Camera().SetWorldMatrix(camera);
        EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> bgra = m_engine->RendererObject().CaptureScreen(&w, &h);
        std::vector<uint32_t> pixels;
        for (size_t i = 0; i + 3 < bgra.size(); i += 4)
            pixels.push_back(static_cast<uint32_t>(bgra[i + 2]) << 16 | static_cast<uint32_t>(bgra[i + 1]) << 8 | bgra[i]);
        return pixels;
    }

    // A world point on the screen, through the renderer's view and projection; false behind the eye.
    bool ToScreen(const Vector3& p, int32_t& x, int32_t& y) {
        CZPH_Renderer& renderer = m_engine->RendererObject();
        const Matrix4& v = renderer.ViewMatrix();
        CZPH_RenderStateCache& states = renderer.StateCache();
        const Matrix4 proj = FromD3D(states.Projection(states.ProjectionLevel()));
        float view[4], clip[4];
        for (int c = 0; c < 4; ++c) view[c] = p.x * v.m[0][c] + p.y * v.m[1][c] + p.z * v.m[2][c] + v.m[3][c];
        for (int c = 0; c < 4; ++c)
            clip[c] = view[0] * proj.m[0][c] + view[1] * proj.m[1][c] + view[2] * proj.m[2][c] + view[3] * proj.m[3][c];
        x = static_cast<int32_t>((clip[0] / clip[3] + 1.0f) * 0.5f * static_cast<float>(m_width));
        y = static_cast<int32_t>((1.0f - clip[1] / clip[3]) * 0.5f * static_cast<float>(m_height));
        return clip[3] > 0.0f && x >= 0 && y >= 0 && x < m_width && y < m_height;
    }
    uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
    }
    // The pixels that show the world points.
    std::vector<uint32_t> Shown(const std::vector<uint32_t>& frame, const std::vector<Vector3>& points) {
        std::vector<uint32_t> shown;
        for (const Vector3& p : points) {
            int32_t x = 0, y = 0;
            if (ToScreen(p, x, y)) shown.push_back(At(frame, x, y));
            else ADD_FAILURE() << "off the screen: " << p.x << "," << p.y << "," << p.z;
        }
        return shown;
    }
    // The frame at the hour the client starts the world's clock, from a point offset from a grove object's
    // foot, looking level at it; kept as the picture for a person to look at.
    std::vector<uint32_t> DrawBeside(const datagen::SampleGroveObject& o, const Vector3& offset, const char* picture) {
        SetHour(kClientStartHour);
        const Vector3 eye{o.x + offset.x, datagen::SampleHillHeight(o.x, o.z) + offset.y, o.z + offset.z};
        std::vector<uint32_t> frame = DrawFrom(eye, std::atan2(-offset.x, -offset.z));
        EXPECT_EQ(m_engine->RendererObject().SaveScreenshot((m_runFolder / picture).c_str()), 0);
        return frame;
    }
    void SetHour(float hours) {
        CZPH_EngineEvent event;
        event.type = kEventTimeOfDay;
        event.arg1 = CZPH_EventArg::FromFloat(hours);
        m_engine->OnEvent(&event, 0.0f, nullptr);
    }

    plat::DrivenClock m_clock{1000};
    const std::filesystem::path m_runFolder = std::filesystem::current_path();   // where pictures are kept
    WorkFolder m_folder;
    std::vector<std::string> m_calls;
    RecordingOwner m_owner{m_calls};
    CZPH_EngineScenes m_scenes;
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    std::unique_ptr<CZPH_Engine> m_engine;
    int32_t m_width = 0, m_height = 0;
};

} // namespace

// The baked shadows are read with the scene, and the ground before the camera is drawn from the noise of its
// textures: many colours, not a flat one per tile.
TEST_F(SampleWorld, TheGroundShowsItsTexturesManyColours) {
    EXPECT_TRUE(m_folder.Exists("Scenes/meadow.SHA"));
    const Vector3 eye{0.0f, datagen::SampleHillHeight(0.0f, 0.0f) + 170.0f, 0.0f};
    const std::vector<uint32_t> frame = DrawFrom(eye);
    std::set<uint32_t> ground;
    for (int32_t y = m_height * 3 / 4; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) ground.insert(At(frame, x, y));
    EXPECT_GE(ground.size(), 32u);
}

// A player figure (body, head and hair of the first looks) and the beast in front of the camera: each body
// part's centre, carried to the screen by the renderer's matrices, shows the figure, and the pixels beside
// the figures show what the frame showed before they came. The frame is kept as "sample_world.bmp" for a person
// to look at.
TEST_F(SampleWorld, TheFiguresArePaintedWhereTheirGeometryLies) {
    const float ground = datagen::SampleHillHeight(0.0f, 500.0f);
    const Vector3 eye{0.0f, ground + 120.0f, 0.0f};
    const std::vector<uint32_t> before = DrawFrom(eye);
    const Vector3 person{-60.0f, datagen::SampleHillHeight(-60.0f, 400.0f), 400.0f};
    const Vector3 beast{90.0f, datagen::SampleHillHeight(90.0f, 450.0f), 450.0f};
    ASSERT_NE(m_engine->Registry().CreatePC(11, 0, Placed(person)), nullptr);
    ASSERT_NE(m_engine->Registry().CreateNPC(12, kNpcBeast, Placed(beast)), nullptr);
    const std::vector<uint32_t> after = DrawFrom(eye);
    EXPECT_EQ(m_engine->RendererObject().SaveScreenshot((m_runFolder / "sample_world.bmp").c_str()), 0);

    struct Part { const char* what; Vector3 base; datagen::FigureDesc figure; uint32_t bone; Vector3 offset; };
    const datagen::FigureDesc personFigure = datagen::PersonFigure(), beastFigure = datagen::BeastFigure();
    const Part parts[] = {
        {"the person's head", person, personFigure, 2, {0.0f, 6.5f, 0.0f}},
        {"the person's chest", person, personFigure, 1, {0.0f, 0.0f, 0.0f}},
        {"the person's left thigh", person, personFigure, 7, {0.0f, -11.0f, 0.0f}},
        {"the person's right shin", person, personFigure, 10, {0.0f, -10.5f, 0.0f}},
        {"the beast's body", beast, beastFigure, 0, {0.0f, 0.0f, 0.0f}},
        {"the beast's head", beast, beastFigure, 1, {0.0f, 0.0f, 7.0f}},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.what);
        const datagen::Vec3 place = datagen::FigureBonePlace(part.figure, part.bone);
        const Vector3 p{part.base.x + place[0] + part.offset.x, part.base.y + place[1] + part.offset.y,
                        part.base.z + place[2] + part.offset.z};
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ToScreen(p, x, y));
        EXPECT_NE(At(after, x, y), At(before, x, y)) << x << "," << y;
    }
    // Beside them: left of the person, between the two, right of the beast, above the person's head.
    const Vector3 beside[] = {{person.x - 35.0f, person.y + 45.0f, person.z},
                              {(person.x + beast.x) / 2.0f + 10.0f, beast.y + 40.0f, (person.z + beast.z) / 2.0f},
                              {beast.x + 30.0f, beast.y + 20.0f, beast.z},
                              {person.x, person.y + 108.0f, person.z}};
    for (const Vector3& p : beside) {
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ToScreen(p, x, y));
        EXPECT_EQ(At(after, x, y), At(before, x, y)) << x << "," << y;
    }
}

// The figures' middle colours mark a figure on the screen. At the hour the client starts the world's clock, the
// world without figures (its ground, sky, water and props from the start point and further on) shows none of
// them; with the figures, the person's thigh and the beast's body show their kind's.
TEST_F(SampleWorld, OnlyTheFiguresShowTheirMiddlesColours) {
    SetHour(kClientStartHour);
    using Kind = datagen::FigureDesc::Kind;
    const auto showsKind = [](uint32_t pixel, Kind kind) {
        const std::vector<uint32_t> colours = datagen::FigureMiddleColours(kind);
        return std::any_of(colours.begin(), colours.end(), [pixel](uint32_t c) { return ShowsHue(pixel, c); });
    };
    for (const float z : {0.0f, 1500.0f, 3000.0f}) {
        SCOPED_TRACE(z);
        const std::vector<uint32_t> frame = DrawFrom({0.0f, datagen::SampleHillHeight(0.0f, z) + 170.0f, z});
        const auto shown = std::count_if(frame.begin(), frame.end(), [&](uint32_t p) {
            return showsKind(p, Kind::Person) || showsKind(p, Kind::Beast);
        });
        EXPECT_EQ(shown, 0);
    }

    const Vector3 person{-60.0f, datagen::SampleHillHeight(-60.0f, 400.0f), 400.0f};
    const Vector3 beast{90.0f, datagen::SampleHillHeight(90.0f, 450.0f), 450.0f};
    ASSERT_NE(m_engine->Registry().CreatePC(11, 0, Placed(person)), nullptr);
    ASSERT_NE(m_engine->Registry().CreateNPC(12, kNpcBeast, Placed(beast)), nullptr);
    const std::vector<uint32_t> frame = DrawFrom({0.0f, datagen::SampleHillHeight(0.0f, 500.0f) + 120.0f, 0.0f});
    struct Middle { const char* what; Vector3 base; datagen::FigureDesc figure; uint32_t bone; float down; };
    const Middle middles[] = {{"the person's thigh", person, datagen::PersonFigure(), 7, 11.0f},
                              {"the beast's body", beast, datagen::BeastFigure(), 0, 0.0f}};
    for (const Middle& m : middles) {
        SCOPED_TRACE(m.what);
        const datagen::Vec3 place = datagen::FigureBonePlace(m.figure, m.bone);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ToScreen({m.base.x + place[0], m.base.y + place[1] - m.down, m.base.z + place[2]}, x, y));
        EXPECT_TRUE(showsKind(At(frame, x, y), m.figure.kind)) << std::hex << At(frame, x, y);
        const Kind other = m.figure.kind == Kind::Person ? Kind::Beast : Kind::Person;
        EXPECT_FALSE(showsKind(At(frame, x, y), other)) << std::hex << At(frame, x, y);
    }
}

// The statistics count what a frame drew: from the start point the waving banner and the tufts' group are in
// view, from past them neither is.
TEST_F(SampleWorld, TheStatisticsCountTheDrawnBannerAndTuftGroup) {
    struct Case { const char* what; float z; int32_t animated, groups; };
    const Case cases[] = {{"looking at them", 0.0f, 1, 1}, {"past them", 3000.0f, 0, 0}, {"again", 0.0f, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawFrom({0.0f, datagen::SampleHillHeight(0.0f, c.z) + 170.0f, c.z});
        const CZPH_SceneCounters counters = m_engine->SceneCounters();
        EXPECT_EQ(counters.animated, c.animated);
        EXPECT_EQ(counters.billboardGroups, c.groups);
    }
}

namespace {

int32_t Brightness(uint32_t pixel) { return static_cast<int32_t>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)); }

double MeanBrightness(const std::vector<uint32_t>& pixels) {
    double sum = 0.0;
    for (uint32_t p : pixels) sum += Brightness(p);
    return pixels.empty() ? 0.0 : sum / static_cast<double>(pixels.size());
}

size_t Colours(const std::vector<uint32_t>& pixels) { return std::set<uint32_t>(pixels.begin(), pixels.end()).size(); }

// How many of the pixels have the channel (0 red, 1 green, 2 blue) above both others.
size_t Leading(const std::vector<uint32_t>& pixels, int channel) {
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [channel](uint32_t p) {
        const int c[3] = {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
        return c[channel] > c[(channel + 1) % 3] && c[channel] > c[(channel + 2) % 3];
    }));
}

} // namespace

// The house at the hour the client starts the world's clock, seen from its south-east as a player walking up
// from the start point sees it: the same window bay of its door's wall (facing -z) and of its east wall shows
// the texture's many colours on both, far from black; the east wall, which the sun faces at that hour, shows
// it brighter than the door's wall, which the light passes along. The frame is kept as "house.bmp".
TEST_F(SampleWorld, TheHouseShowsTexturedWallsLitByTheSun) {
    const datagen::SampleGroveObject& house = datagen::kSampleGrove[2];
    const float ground = datagen::SampleHillHeight(house.x, house.z);
    const std::vector<uint32_t> frame = DrawBeside(house, {600.0f, 200.0f, -800.0f}, "house.bmp");

    // A grid over a window bay (200 units wide, from the footings to the eaves), clear of the ground the
    // slope raises against the east wall, at the bay's left edge and along it.
    const float hx = datagen::kSampleHouseHalf[0], hz = datagen::kSampleHouseHalf[2];
    const float bottom = ground + datagen::kSampleHouseFooting, top = ground + 2.0f * datagen::kSampleHouseHalf[1];
    const auto bay = [&](const Vector3& left, const Vector3& along) {
        std::vector<Vector3> points;
        for (int i = 1; i < 9; ++i)
            for (int j = 1; j < 8; ++j) {
                const float u = 200.0f * static_cast<float>(i) / 9.0f, y = top - (top - bottom) * static_cast<float>(j) / 10.0f;
                points.push_back({left.x + along.x * u, y, left.z + along.z * u});
            }
        return points;
    };
    const std::vector<uint32_t> front = Shown(frame, bay({house.x - hx, 0.0f, house.z - hz - 1.0f}, {1.0f, 0.0f, 0.0f}));
    const std::vector<uint32_t> east = Shown(frame, bay({house.x + hx + 1.0f, 0.0f, house.z - hz}, {0.0f, 0.0f, 1.0f}));
    ASSERT_EQ(front.size(), 56u);
    ASSERT_EQ(east.size(), 56u);
    for (const auto& [what, wall] : {std::pair{"the door's wall", &front}, std::pair{"the east wall", &east}}) {
        SCOPED_TRACE(what);
        EXPECT_GE(Colours(*wall), 16u) << "textured, not flat";
        EXPECT_GE(MeanBrightness(*wall), 150.0) << "not black";
    }
    EXPECT_GE(MeanBrightness(east), 1.3 * MeanBrightness(front)) << "the sun's side brighter";
}

// The oak from the side, nearer than its first level's distance: its trunk under the crown shows bark, red
// above green and blue, its crown leaves, green above both, each in many colours.
TEST_F(SampleWorld, TheTreesShowABarkTrunkUnderALeafyCrown) {
    const datagen::SampleGroveObject& oak = datagen::kSampleGrove[0];
    const float ground = datagen::SampleHillHeight(oak.x, oak.z);
    const Vector3 offset{300.0f, 150.0f, -700.0f};
    const std::vector<uint32_t> frame = DrawBeside(oak, offset, "tree.bmp");

    // Points on the side facing the camera: up the trunk below the crown, and over the crown's middle.
    const float toEye = std::hypot(offset.x, offset.z), dx = offset.x / toEye, dz = offset.z / toEye;
    const float crownMiddle = ground + 2.0f * datagen::kSampleTreeHalfHeight - datagen::kSampleTreeCrownHalf;
    std::vector<Vector3> trunk, crown;
    for (int k = 0; k < 8; ++k) trunk.push_back({oak.x + 20.0f * dx, ground + 40.0f + 17.0f * static_cast<float>(k), oak.z + 20.0f * dz});
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            const float across = 20.0f * static_cast<float>(i), out = datagen::kSampleTreeCrownRadius * 0.6f;
            crown.push_back({oak.x + out * dx + across * dz, crownMiddle + 25.0f * static_cast<float>(j), oak.z + out * dz - across * dx});
        }
    const std::vector<uint32_t> bark = Shown(frame, trunk), leaves = Shown(frame, crown);
    ASSERT_EQ(bark.size(), trunk.size());
    ASSERT_EQ(leaves.size(), crown.size());
    EXPECT_EQ(Leading(bark, 0), bark.size()) << "brown";
    EXPECT_EQ(Leading(leaves, 1), leaves.size()) << "green";
    EXPECT_GE(Colours(bark), 4u);
    EXPECT_GE(Colours(leaves), 30u);
}
