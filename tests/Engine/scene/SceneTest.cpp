/*
 * Exercises CZPH_Scene through recording doubles that log what the scene asks of its engine and
 * world as strings, which the tests compare against expected call lists. SceneFixture builds a
 * six-pass renderer table and then wires the renderer into the engine and the engine into the
 * scene. DrawFixture adds entities and billboards that are marked drawn and shown to the scene
 * before DrawVisible runs. Scene contents come from byte images built by the datagen writers and
 * fed to Load or ReadEnvironment. The paths covered are entity reset, per-pass fog, nearest-first
 * drawing, sun and moon visibility, the quad batch cache, unload and path keeping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/scene/Scene.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/SceneFileWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A scene of the recording kind over a renderer of six passes (no device: the pass table and the current
// pass are all the scene uses of it here).
struct SceneFixture {
    RecordingWorld world;
    RecordingEngine engine{world};
    CZPH_Renderer renderer;
    RecordingScene scene;

    SceneFixture() {
        // The table must exist before any pass is addressed: its six blocks make passes 0 to 5
        // valid, so 6 and -1 lie outside it in the out-of-range fog test.
        renderer.PassTable().Build(kPasses, renderer.StageShaders());
        // Set before SetEngine so the renderer is already reachable through the engine when the
        // scene is wired to it.
        engine.renderer = &renderer;
        scene.SetEngine(&engine);
    }
    static constexpr uint32_t kPasses = 6;
};

// An entity that writes down its name and the render pass it was drawn in.
struct DrawnEntity : CZPH_SceneEntity {
    std::string name;
    CZPH_Renderer* renderer = nullptr;
    std::vector<std::string>* log = nullptr;

    // In the draw tests d equals the entity's distance, truncated here to an integer. The pass is
    // read from the renderer at draw time, so the log shows which pass was current while this
    // entity drew.
    void Render(CZPH_SceneEngineServices*, float d) override {
        log->push_back(name + " " + std::to_string(static_cast<int>(d)) + " pass " +
                       std::to_string(renderer->DrawLayer()));
    }
};

TEST(SceneEntity, ResetRestoresZerosIdentityAndNoCells) {
    DrawnEntity e;
    e.centre = Vector3(1, 2, 3);
    e.radius = 4.0f;
    e.flags = kEntityLaterPass;
    e.drawn = 1;
    e.distance = 9.0f;
    e.kind = 3;
    e.world.MakeTranslationXYZ(5, 6, 7);
    e.cells[2] = 8;
    // Reset must also undo the translation and the cell entry, leaving an identity world matrix
    // and every cell at -1, not just zero the scalar fields.
    e.Reset();
    EXPECT_EQ(e.centre.x, 0.0f);
    EXPECT_EQ(e.radius, 0.0f);
    EXPECT_EQ(e.flags, 0u);
    EXPECT_EQ(e.drawn, 0u);
    EXPECT_EQ(e.distance, 0.0f);
    EXPECT_EQ(e.kind, 0u);
    EXPECT_EQ(e.link, nullptr);
    EXPECT_EQ(e.user, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(e.world.m[r][c], r == c ? 1.0f : 0.0f);
    for (int32_t cell : e.cells) EXPECT_EQ(cell, -1);
}

TEST(ScenePassFog, FollowsTheFogBoxWeatherDefaultOrSky) {
    // Sky track (r 0.5, g 0.25, b 1, a 0.75) packs as 0xBF7F3FFF; the world blends to 0x80102030.
    struct Case {
        const char* what;
        int32_t fogBox, defaultFogId;
        bool weatherFog;
        int32_t skipWeather;
        float density;
        std::vector<std::string> fogCalls;
        float start, end;
        uint32_t colour;
    };
    // Across the cases, start is 2000 minus the density, held at -300 outside a fog box (2000 -
    // 2500 gives -500 inside a box but -300 outside). End is 4000 outside a box or 10000 inside,
    // minus twice the density. Outside a box the colour's top byte is cleared; inside it is kept.
    const Case cases[] = {
        {"outside any box, d 2500: start held at -300", 0, 0, false, 0, 2500.0f,
         {"target BF7F3FFF 0", "blend 0.250000"}, -300.0f, 4000.0f - 5000.0f, 0x00102030},
        {"inside a fog box, d 2500: start -500 and the alpha kept", 12, 0, false, 0, 2500.0f,
         {"fog 12", "blend 0.250000"}, -500.0f, 10000.0f - 5000.0f, 0x80102030},
        {"inside a fog box the weather does not count", 12, 7, true, 0, 100.0f,
         {"fog 12", "blend 0.250000"}, 1900.0f, 10000.0f - 200.0f, 0x80102030},
        {"weather fog: the sky darkened, density 3000", 0, 7, true, 0, 100.0f,
         {"target 26190D33 3000", "blend 0.250000"}, 1900.0f, 4000.0f - 200.0f, 0x00102030},
        {"a pass that skips weather takes the default fog", 0, 7, true, 1, 100.0f,
         {"fog 7", "blend 0.250000"}, 1900.0f, 4000.0f - 200.0f, 0x00102030},
        {"no weather: the default fog", 0, 7, false, 0, 100.0f, {"fog 7", "blend 0.250000"}, 1900.0f,
         4000.0f - 200.0f, 0x00102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneFixture f;
        f.scene.fogBox = c.fogBox;
        f.world.weatherFog = c.weatherFog;
        f.world.darkness = 0.2f;
        f.world.blended.density = c.density;
        // With id 0 no environment chunk is read, so the first case has no default fog and falls
        // back to the sky target with density 0.
        if (c.defaultFogId) {
            const Bytes body = datagen::SceneEnvironmentBody([&] {
                datagen::SceneEnvironmentChunk env;
                env.fogId = c.defaultFogId;
                return env;
            }(), 14);
            ASSERT_EQ(f.scene.ReadEnvironment(body.data(), body.size(), 14), plat::S_OK);
        }
        // Only pass 2 is set up; block 1 is checked afterwards to show the other blocks stay at
        // kKeep.
        f.scene.SetupPassFog(2, c.skipWeather);
        EXPECT_EQ(f.world.calls, c.fogCalls);
        const PassStateBlock& block = f.renderer.PassTable().Block(2);
        EXPECT_EQ(block.fogMode, PassStateBlock::kSet);
        EXPECT_EQ(block.fogColourMode, PassStateBlock::kSet);
        EXPECT_EQ(block.fogRangeMode, PassStateBlock::kSet);
        EXPECT_EQ(block.fogVertexMode, static_cast<uint32_t>(plat::D3DFOG_LINEAR));
        EXPECT_EQ(block.fogStart, c.start);
        // The fog distance reaches its target at once: the first update covers the whole way.
        EXPECT_EQ(block.fogEnd, c.end);
        EXPECT_EQ(block.fogColour, c.colour);
        EXPECT_EQ(block.fogDistance, c.density);
        EXPECT_EQ(f.renderer.PassTable().Block(1).fogMode, PassStateBlock::kKeep) << "other passes untouched";
    }
}

TEST(ScenePassFog, APassTheRendererDoesNotHaveIsLeftAlone) {
    SceneFixture f;
    // kPasses is one past the last pass index, so this and -1 probe the table from both sides;
    // neither may reach the world.
    f.scene.SetupPassFog(static_cast<int32_t>(SceneFixture::kPasses), 0);
    f.scene.SetupPassFog(-1, 0);
    EXPECT_TRUE(f.world.calls.empty());
}

struct DrawFixture : SceneFixture {
    std::vector<std::string> log;
    std::vector<DrawnEntity> entities = std::vector<DrawnEntity>(4);
    std::vector<CZPH_Billboard> billboards = std::vector<CZPH_Billboard>(4);

    // The vector is sized once to four and each call fills slot i in place, marks it drawn and
    // shows it to the scene.
    DrawnEntity& Entity(size_t i, const char* name, float distance, uint32_t flags = 0) {
        DrawnEntity& e = entities[i];
        e.name = name;
        e.distance = distance;
        e.flags = flags;
        e.drawn = 1;
        e.renderer = &renderer;
        e.log = &log;
        scene.Show(e);
        return e;
    }
    // distanceSq is compared against 100 times heightFactor, 100 being the square of the billboard
    // distance 10.
    CZPH_Billboard& Billboard(size_t i, const char* name, float distanceSq, float heightFactor) {
        CZPH_Billboard& b = billboards[i];
        b.look.name = name;
        b.distance = distanceSq;
        b.quad.heightFactor = heightFactor;
        b.drawn = 1;
        scene.Show(b);
        return b;
    }
};

TEST(SceneDrawVisible, DrawsNearestFirstInTheirPasses) {
    struct Case {
        const char* what;
        int32_t currentPass;
        std::vector<std::string> drawn;
        int32_t passAfter;
    };
    // A later-pass entity draws two passes after the current one, cut to the last pass 5 (1 gives
    // 3, 4 gives 6 cut to 5, 5 stays 5). The current pass is restored afterwards, and the other
    // entities draw in the current pass.
    const Case cases[] = {
        {"a later-pass entity two passes on", 1, {"near 10 pass 1", "later 20 pass 3", "far 30 pass 1"}, 1},
        {"at the last pass it stays there", 5, {"near 10 pass 5", "later 20 pass 5", "far 30 pass 5"}, 5},
        {"one before the last: cut to the last", 4, {"near 10 pass 4", "later 20 pass 5", "far 30 pass 4"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawFixture f;
        f.renderer.SetDrawLayer(c.currentPass);
        // Shown in far, near, later order, so the log proves sorting by distance rather than by
        // the order they were shown.
        f.Entity(0, "far", 30.0f);
        f.Entity(1, "near", 10.0f);
        f.Entity(2, "later", 20.0f, kEntityLaterPass);
        f.scene.DrawVisible();
        EXPECT_EQ(f.log, c.drawn);
        EXPECT_EQ(f.renderer.DrawLayer(), c.passAfter);
        EXPECT_EQ(f.scene.DrawnObjects(), 3u);
        // DrawVisible clears the drawn flag of every entity it drew.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.entities[i].drawn, 0u);
    }
}

TEST(SceneDrawVisible, BillboardsWithinTheirLimitOnly) {
    // Billboard distance 10: limit = 100 x the height factor.
    DrawFixture f;
    // With height factor 0.5 the limit is 50. "at" on exactly 50.0 is drawn, so the limit is
    // inclusive, and "beyond" at 50.001 is not. "tall" at 120 is within 100 x 1.25 = 125.
    f.Billboard(0, "beyond", 50.001f, 0.5f);
    f.Billboard(1, "at", 50.0f, 0.5f);
    f.Billboard(2, "tall", 120.0f, 1.25f);
    f.Billboard(3, "near", 1.0f, 0.5f);
    f.scene.DrawVisible();
    // Each call logs name, distance and limit; the order follows ascending distance, not index.
    EXPECT_EQ(f.world.calls, (std::vector<std::string>{"billboard near 1 50", "billboard at 50 50",
                                                        "billboard tall 120 125"}));
    EXPECT_EQ(f.scene.DrawnBillboards(), 3u);
    // Billboards are counted apart from entities, so DrawnObjects stays 0.
    EXPECT_EQ(f.scene.DrawnObjects(), 0u);
    for (const CZPH_Billboard& b : f.billboards) EXPECT_EQ(b.drawn, 0u) << b.look.name;
}

TEST(SceneDrawVisible, EmptyListsDrawNothingAndResetTheCounts) {
    DrawFixture f;
    f.Entity(0, "one", 1.0f);
    f.Billboard(0, "two", 1.0f, 1.0f);
    f.scene.DrawVisible();
    // The first draw leaves a count of 1, so the zeros after the second draw show the counts are
    // reset on each call.
    ASSERT_EQ(f.scene.DrawnObjects(), 1u);
    f.scene.Unload();                                    // empties the lists
    f.log.clear();
    f.world.calls.clear();
    f.scene.DrawVisible();
    EXPECT_TRUE(f.log.empty());
    EXPECT_TRUE(f.world.calls.empty());
    EXPECT_EQ(f.scene.DrawnObjects(), 0u);
    EXPECT_EQ(f.scene.DrawnBillboards(), 0u);
}

TEST(SceneSky, SunAndMoonShowOnlyAheadAndUnhidden) {
    struct Case {
        const char* what;
        int32_t moon;
        float height, depth;
        Vector3 forward;
        int32_t obstacle;
        int32_t visible;
        const char* segment;                             // null: no segment tested
    };
    // Height 0 or below never shows, and the two boundary cosines, 1.0 and 0.8, also report
    // hidden. For the visible sun the segment runs from the camera (1,2,3) plus 7 times the unit
    // direction (0,0.6,0.8), giving (1,6.2,8.6). It ends at the camera plus the orbit offset
    // (0,60,80), giving (1,62,83).
    const Case cases[] = {
        {"sun at height 0", 0, 0.0f, 10.0f, Vector3(0, 0, 1), 0, 0, nullptr},
        {"sun below", 0, -5.0f, 10.0f, Vector3(0, 1, 0), 0, 0, nullptr},
        {"cosine exactly 1.0", 0, 100.0f, 0.0f, Vector3(0, 1, 0), 0, 0, nullptr},
        {"cosine exactly 0.8", 0, 80.0f, 60.0f, Vector3(0, 1, 0), 0, 0, nullptr},
        {"sun ahead: the segment starts 7 units towards it", 0, 60.0f, 80.0f, Vector3(0, 0.8f, 0.6f), 0, 1,
         "1 6.2 8.6 - 1 62 83 within 9000"},
        {"sun hidden", 0, 60.0f, 80.0f, Vector3(0, 0.8f, 0.6f), 1, 0, "1 6.2 8.6 - 1 62 83 within 9000"},
        {"moon ahead: the segment starts at the camera", 1, 60.0f, 80.0f, Vector3(0, 0.8f, 0.6f), 0, 1,
         "1 2 3 - 1 62 83 within 9000"},
        {"moon with the sun's orbit below", 1, 60.0f, 80.0f, Vector3(0, 1.6f, 1.2f), 0, 1,
         "1 2 3 - 1 62 83 within 9000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneFixture f;
        // The tested body gets the case's orbit, while the other body is put at height -1.
        f.engine.orbits[c.moon] = {c.height, c.depth};
        f.engine.orbits[1 - c.moon] = {-1.0f, 0.0f};
        // With an obstacle set, the segment is still tested but the result is hidden.
        f.scene.obstacle = c.obstacle;
        // Forward is written into row 2 of the camera matrix; the last case's forward has length 2
        // and still reports visible.
        Matrix4 camera(true);
        camera.m[2][0] = c.forward.x;
        camera.m[2][1] = c.forward.y;
        camera.m[2][2] = c.forward.z;
        const Vector3 position(1, 2, 3);
        const int32_t visible =
            c.moon ? f.scene.IsMoonVisible(camera, position) : f.scene.IsSunVisible(camera, position);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(f.scene.segments, c.segment ? std::vector<std::string>{c.segment} : std::vector<std::string>{});
    }
}

TEST(SceneSky, CreateSkyHandsOverTheEnvironmentAndNeedsAnEngine) {
    SceneFixture f;
    datagen::SceneEnvironmentChunk env;
    env.names[0] = "dusk.dds";
    // The first environment name reaches the world as the sky texture.
    const Bytes body = datagen::SceneEnvironmentBody(env, 15);
    ASSERT_EQ(f.scene.ReadEnvironment(body.data(), body.size(), 15), plat::S_OK);
    f.scene.CreateSky();
    EXPECT_EQ(f.world.calls, std::vector<std::string>{"sky dusk.dds"});

    // Without an engine CreateSky does nothing that is logged, the time of day is 0 and
    // CreateFadeTexture fails; with an engine the time comes from the recording engine.
    RecordingScene alone;
    alone.CreateSky();
    EXPECT_EQ(alone.GetTimeOfDay(), 0.0f);
    EXPECT_EQ(alone.CreateFadeTexture(), plat::E_FAIL);
    EXPECT_EQ(f.scene.GetTimeOfDay(), 43200.0f);
}

TEST(SceneBatchCache, FindsSharedBatchesByFileNameAndShader) {
    SceneFixture f;
    // Bush is requested with the group flag set, and such batches are never returned by later
    // lookups.
    CZPH_QuadBatch* grass = f.scene.GetQuadBatch(&f.renderer, "Textures\\grass.dds", "plant.ush", 0, false, 800);
    CZPH_QuadBatch* leaf = f.scene.GetQuadBatch(&f.renderer, "leaf.dds", "", 0, false, 800);
    CZPH_QuadBatch* bush = f.scene.GetQuadBatch(&f.renderer, "bush.dds", "", 0, true, 6);
    ASSERT_NE(grass, nullptr);
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(bush, nullptr);
    // The folder part of the requested path is dropped when the batch is made.
    EXPECT_EQ(f.world.batches[0].texture, "grass.dds") << "made with the file-name part";
    struct Case {
        const char* what;
        const char* texture;
        const char* shader;
        CZPH_QuadBatch* found;
    };
    // Texture and shader match without regard to letter case, and a null shader counts as an empty
    // one. An empty request does not match a batch that has a shader, and a shader request does
    // not match a batch without one.
    const Case cases[] = {
        {"names in another case", "GRASS.DDS", "Plant.USH", grass},
        {"no shader on both sides", "leaf.dds", "", leaf},
        {"no shader asked: null the same", "leaf.dds", nullptr, leaf},
        {"a shader the batch lacks", "leaf.dds", "plant.ush", nullptr},
        {"no shader asked, the batch has one", "grass.dds", "", nullptr},
        {"a group's batch is never shared", "bush.dds", "", nullptr},
        {"unknown texture", "stone.dds", "plant.ush", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.scene.FindQuadBatch(c.texture, c.shader), c.found);
    }
    // A second shared request finds the first; a second group request makes its own.
    EXPECT_EQ(f.scene.GetQuadBatch(&f.renderer, "grass.dds", "PLANT.ush", 0, false, 800), grass);
    EXPECT_EQ(grass->refCount, 2);
    EXPECT_NE(f.scene.GetQuadBatch(&f.renderer, "bush.dds", "", 0, true, 6), bush);
    EXPECT_EQ(f.scene.BatchCount(), 4u);
}

TEST(SceneBatchCache, ABatchThatCannotBeMadeIsReleasedAndNotKept) {
    SceneFixture f;
    // The world is told to fail making gone.dds; the scene must release the batch it tried to make
    // and return null without caching it.
    f.world.missing = {"gone.dds"};
    EXPECT_EQ(f.scene.GetQuadBatch(&f.renderer, "gone.dds", "", 0, false, 800), nullptr);
    EXPECT_EQ(f.world.releasedBatches, std::vector<std::string>{"gone.dds"});
    EXPECT_EQ(f.scene.BatchCount(), 0u);
}

// Two billboards of one texture and two groups, as a scene file holds them.
Bytes BillboardScene() {
    datagen::SceneBillboardRecord b;
    b.name = "grass";
    b.texture = "grass.dds";
    datagen::SceneGroupRecord g;
    g.name = "bushes";
    g.texture = "bush.dds";
    g.quads.resize(2);
    return datagen::SceneFileBytes(15, 0, {{CZPH_Scene::kBillboards, datagen::SceneBillboardBody({b, b})},
                                           {CZPH_Scene::kBillboardGroups, datagen::SceneGroupBody({g, g})}});
}

TEST(SceneBatchCache, RepeatedLoadsKeepTheCacheBounded) {
    SceneFixture f;
    const Bytes file = BillboardScene();
    // Each load holds the shared grass batch plus one batch per group. Unload releases the two
    // group batches and keeps the shared one, so three rounds give six bush releases and only one
    // grass batch is ever made.
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        ASSERT_EQ(f.scene.Load("maps\\field.zps", file.data(), file.size()), plat::S_OK);
        EXPECT_EQ(f.scene.BatchCount(), 3u) << "one shared batch and the two groups' own";
        EXPECT_EQ(f.scene.Unload(), 0);
        EXPECT_EQ(f.scene.BatchCount(), 1u) << "only the shared batch stays";
    }
    EXPECT_EQ(f.world.releasedBatches, std::vector<std::string>(6, "bush.dds"));
    EXPECT_EQ(f.world.batches.size(), 1u + 6u) << "the shared batch was made once";
    // Only ClearBatchCache lets go of the shared batch, which leaves the cache empty.
    f.scene.ClearBatchCache();
    EXPECT_EQ(f.world.releasedBatches.back(), "grass.dds");
    EXPECT_EQ(f.scene.BatchCount(), 0u);
}

TEST(SceneUnload, EmptiesTheSceneAndGivesBackWhatItHeld) {
    SceneFixture f;
    datagen::SceneSoundRecord loud, quiet;
    loud.soundId = 4;
    quiet.soundId = 5;
    datagen::SceneLightRecord light;
    light.placement = 1;
    // Two sounds, one light and one default box, so Unload has each list to empty.
    const Bytes file = datagen::SceneFileBytes(
        15, 0, {{CZPH_Scene::kSounds, datagen::SceneSoundBody({loud, quiet})},
                {CZPH_Scene::kLights, datagen::SceneLightBody({light}, 15)},
                {CZPH_Scene::kBoxes, datagen::SceneBoxBody({{}})}});
    ASSERT_EQ(f.scene.Load("field.zps", file.data(), file.size()), plat::S_OK);
    EXPECT_EQ(f.scene.Loaded(), 1);
    EXPECT_STREQ(f.scene.ScenePath(), "field.zps");
    // The first sound is playing: its sound goes back to the audio manager's cache.
    CZPH_SceneSound& playing = const_cast<CZPH_SceneSound&>(f.scene.Sounds()[0]);
    CZPH_SoundInstance* token = reinterpret_cast<CZPH_SoundInstance*>(&playing);
    playing.playing = token;
    // Calls made while loading are cleared so the Unload check sees only the sky release.
    f.world.calls.clear();

    EXPECT_EQ(f.scene.Unload(), 0);
    EXPECT_EQ(f.engine.soundsToCache, std::vector<CZPH_SoundInstance*>{token});
    EXPECT_EQ(f.world.calls, std::vector<std::string>{"release sky"});
    EXPECT_EQ(f.scene.Loaded(), 0);
    EXPECT_TRUE(f.scene.Sounds().empty());
    EXPECT_TRUE(f.scene.Lights().empty());
    EXPECT_TRUE(f.scene.Boxes().empty());
    // A second Unload in a row is harmless.
    EXPECT_EQ(f.scene.Unload(), 0);
    // soundsToCache stays at one entry because the sound list was already emptied by the first
    // Unload.
    EXPECT_EQ(f.engine.soundsToCache.size(), 1u);
}

TEST(SceneUnload, AnEmptySceneWithoutAnEngineUnloads) {
    RecordingScene scene;
    // Without an engine and with nothing loaded, Unload still returns 0, and does so again on a
    // repeat call.
    EXPECT_EQ(scene.Unload(), 0);
    EXPECT_EQ(scene.Unload(), 0);
    EXPECT_EQ(scene.Loaded(), 0);
}

TEST(SceneLoad, KeepsAPathOfAtMost1023Characters) {
    SceneFixture f;
    const Bytes file = datagen::SceneFileBytes(15, 0, {});
    const std::string longPath(1500, 'p');
    struct Case { const char* what; const char* path; std::string kept; };
    // Each case first loads maps\field.zps, so the empty and null cases show that earlier path
    // kept, while a 1500-character path is cut to 1023 characters.
    const Case cases[] = {
        {"a path", "maps\\field.zps", "maps\\field.zps"},
        {"a long path is cut", longPath.c_str(), std::string(1023, 'p')},
        {"an empty path keeps the last one", "", "maps\\field.zps"},
        {"no path keeps the last one", nullptr, "maps\\field.zps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(f.scene.Load("maps\\field.zps", file.data(), file.size()), plat::S_OK);
        ASSERT_EQ(f.scene.Load(c.path, file.data(), file.size()), plat::S_OK);
        EXPECT_EQ(f.scene.ScenePath(), c.kept);
    }
}

} // namespace
