#include "tools/datagen/SampleWorld.h"

#include "platform/core/Files.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/SampleGrove.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/UserShaderWriter.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr int32_t kSceneSounds = 10, kSceneBillboards = 12, kSceneSpawners = 13, kSceneGroups = 15;

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) { return plat::WriteFileReplacing(path.c_str(), bytes); }
bool SaveText(const std::string& path, const std::string& text) {
    return plat::WriteFileReplacing(path.c_str(), text.data(), text.size());
}

// A 32 x 32 tuft of grass blades on clear texels: a few tapering strokes from the bottom edge.
std::vector<uint8_t> TuftTga() {
    constexpr int kSize = 32;
    std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
    const int roots[] = {6, 10, 13, 16, 19, 22, 26};
    for (int blade = 0; blade < 7; ++blade) {
        const float lean = (static_cast<float>(blade) - 3.0f) * 0.25f;
        const int top = 4 + (blade * 5) % 11;
        for (int y = top; y < kSize; ++y) {
            const int x = roots[blade] + static_cast<int>(lean * static_cast<float>(kSize - y));
            if (x < 0 || x >= kSize) continue;
            uint8_t* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
            const uint8_t shade = static_cast<uint8_t>(90 + (y - top) * 3 + blade * 8);
            p[0] = 0x20;                                   // blue, green, red, alpha
            p[1] = shade;
            p[2] = static_cast<uint8_t>(shade / 2);
            p[3] = 0xFF;
        }
    }
    return TgaBytes(TgaFile(kSize, kSize, 32, kTgaTopDown | 8, pixels));
}

// A 32 x 32 blob shadow: mid grey in the middle fading to white at the rim, multiplied into the ground.
std::vector<uint8_t> BlobTga() {
    constexpr int kSize = 32;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 15.5f);
            const uint8_t shade = static_cast<uint8_t>(110.0f + 145.0f * d * d);
            pixels.insert(pixels.end(), {shade, shade, shade, 0xFF});
        }
    return TgaBytes(TgaFile(kSize, kSize, 32, kTgaTopDown | 8, pixels));
}

// An upright quad of the tuft: width 60 and height 40, standing at (x, z) on the hills, turned by the angle.
SceneQuad TuftQuad(float x, float z, float angle) {
    const float dx = 30.0f * std::cos(angle), dz = 30.0f * std::sin(angle), y = SampleHillHeight(x, z);
    SceneQuad quad;
    const float corners[4][4] = {{-1, 40, 0, 0}, {1, 40, 1, 0}, {1, 0, 1, 1}, {-1, 0, 0, 1}};
    for (int c = 0; c < 4; ++c)
        quad[static_cast<size_t>(c)] = {{x + corners[c][0] * dx, y + corners[c][1], z + corners[c][0] * dz}, 0xFFFFFFFFu,
                                        corners[c][2], corners[c][3]};
    return quad;
}

// Tufts of grass in a group and on their own, a waving banner by the house, birdsong in the grove by day
// and glints spawned over the lake.
std::vector<SceneChunk> WorldObjects() {
    SceneGroupRecord tufts;
    tufts.name = "tufts";
    tufts.texture = "tuft.tga";
    tufts.shader = "tuft.ush";
    tufts.flags = 1;                                      // two-sided
    for (int k = 0; k < 24; ++k) {
        const float x = -300.0f + static_cast<float>(k % 6) * 110.0f + static_cast<float>(k * 37 % 50);
        const float z = 200.0f + static_cast<float>(k / 6) * 120.0f + static_cast<float>(k * 53 % 70);
        tufts.quads.push_back(TuftQuad(x, z, static_cast<float>(k) * 0.7f));
    }
    tufts.centre = {0.0f, SampleHillHeight(0.0f, 450.0f), 450.0f};
    tufts.extent = {400.0f, 100.0f, 300.0f};
    SceneBillboardRecord lone;
    lone.name = "tuft";
    lone.texture = "tuft.tga";
    lone.shader = "tuft.ush";
    lone.flags = 1;
    lone.quad = TuftQuad(-200.0f, 900.0f, 0.3f);
    lone.centre = {-200.0f, SampleHillHeight(-200.0f, 900.0f) + 20.0f, 900.0f};
    lone.extent = {30.0f, 20.0f, 30.0f};

    SceneSoundRecord birds;
    birds.matrix = SceneIdentity(0.0f, SampleHillHeight(0.0f, 1000.0f) + 300.0f, 1000.0f);
    birds.soundId = 2;
    birds.flags = 2;                                      // within its hours only
    birds.startHour = 5.0f;
    birds.endHour = 20.0f;
    birds.interval = 8.0f;
    birds.chance = 60;

    SceneSpawnerRecord glints;
    glints.matrix = SceneIdentity(kSampleLakeX, kSampleLakeHeight + 5.0f, kSampleLakeZ);
    glints.extent = {1200.0f, 0.0f, 1200.0f};
    glints.flags = 0x01 | 0x20 | 0x80;                    // a random place, an effect, for the effect's own time
    glints.interval = 2.0f;
    glints.chance = 50;
    glints.spawnName = "glint.vfx";

    return {{kSceneSounds, SceneSoundBody({birds})},
            {kSceneSpawners, SceneSpawnerBody({glints}, 15)},
            {kSceneBillboards, SceneBillboardBody({lone})},
            {kSceneGroups, SceneGroupBody({tufts})}};
}

} // namespace

bool WriteSampleWorld(const std::string& folder) {
    for (const char* sub : {"/Scenes", "/Shaders", "/Textures"}) plat::CreateDirectoryA((folder + sub).c_str(), nullptr);
    const std::string scenes = folder + "/Scenes/";
    for (const auto& [name, bytes] : SampleLandscapeFiles())
        if (!Save(scenes + name, bytes)) return false;
    for (const auto& [name, bytes] : SampleGroveFiles())
        if (!Save(scenes + name, bytes)) return false;
    const std::string shaders = folder + "/Shaders/";
    std::vector<SceneModelRecord> props = SampleGroveRecords();
    SceneModelRecord banner;
    banner.name = "banner";
    banner.model = "banner.zpm";
    banner.animationSet = "banner.zpa";
    banner.matrix = SceneIdentity(-450.0f, SampleHillHeight(-450.0f, 1000.0f), 1000.0f);
    props.push_back(banner);
    if (!Save(scenes + kSampleWorldSceneName, SampleHillsSceneBytes(props, WorldObjects())) ||
        !Save(folder + "/Textures/tuft.tga", TuftTga()) || !Save(folder + "/Textures/shadow.tga", BlobTga()))
        return false;
    for (const auto& [name, text] : SampleWorldUserShaders())
        if (!SaveText(shaders + name, text)) return false;
    return true;
}

std::vector<std::pair<std::string, std::string>> SampleWorldUserShaders() {
    // Shadows and fades: multiplied into what lies below, or blended by their alpha without writing depth.
    const UserShaderWriter multiplyWriter = UserShaderWriter().Blend("DESTCOLOR", "ZERO").ZWriteEnable(false);
    const std::string multiply = multiplyWriter.Text();
    const std::string blend = UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZWriteEnable(false).Text();
    return {
        // Blob shadows multiplied in, paling towards white by the vertices' alpha as they get farther.
        {"mod.USH", UserShaderWriter(multiplyWriter)
                        .Stage("colourop", 0, "BLENDDIFFUSEALPHA").Stage("colourarg1", 0, "TEXTURE")
                        .Stage("colourarg2", 0, "DIFFUSE")
                        .Text()},
        // Projected shadows multiplied in: the blurred target holds white at half, so twice it, times the
        // border; plus the vertices' grey, which pales the shadow on ground above the caster's feet.
        {"shdmod.USH", UserShaderWriter(multiplyWriter)
                           .Stage("colourop", 1, "MODULATE2X").Stage("colourarg1", 1, "TEXTURE")
                           .Stage("colourarg2", 1, "CURRENT")
                           .Stage("colourop", 2, "ADD").Stage("colourarg1", 2, "CURRENT").Stage("colourarg2", 2, "DIFFUSE")
                           .Stage("alphaop", 2, "SELECTARG1").Stage("alphaarg1", 2, "CURRENT")
                           .Text()},
        {"SH4Alpha.USH", multiply},
        // Characters flattened into the shadow target in the texture factor's colour (black). The target's
        // depth is never cleared: neither this nor the blur tests it.
        {"ShdMap.USH",
         UserShaderWriter().ZEnable(false).Stage("colourop", 0, "SELECTARG1").Stage("colourarg1", 0, "TFACTOR").Text()},
        // The blur at half: the pixel shader halves the colour itself; without it two taps are averaged by
        // the quad's diffuse alpha (one half), which then scales what is written.
        {"shdmy.USH", UserShaderWriter()
                          .Blend("SRCALPHA", "ZERO")
                          .ZEnable(false)
                          .Stage("colourop", 0, "SELECTARG1").Stage("colourarg1", 0, "TEXTURE")
                          .Stage("alphaop", 0, "MODULATE").Stage("alphaarg1", 0, "TEXTURE").Stage("alphaarg2", 0, "DIFFUSE")
                          .Stage("colourop", 1, "BLENDDIFFUSEALPHA").Stage("colourarg1", 1, "TEXTURE")
                          .Stage("colourarg2", 1, "CURRENT")
                          .Stage("alphaop", 1, "SELECTARG1").Stage("alphaarg1", 1, "CURRENT")
                          .Text()},
        {"fadeout.ush", blend},
        {"FDAlpha.ush", blend},
        // Library models fading out: the texels' alpha scaled by the texture factor's.
        {"TFade.ush", UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZWriteEnable(false)
                          .Stage("alphaop", 0, "MODULATE").Stage("alphaarg1", 0, "TEXTURE")
                          .Stage("alphaarg2", 0, "TFACTOR").Text()},
        {"shblend.ush", blend},
        {"SH5Alpha.USH",
         UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZWriteEnable(false).Stage("colourop", 2, "MODULATE").Text()},
        {"tuft.ush", UserShaderWriter().AlphaFunc("GREATER", 128).Cull("none").Text()},
        {"SH2Alpha.USH", UserShaderWriter().Stage("colourop", 1, "MODULATE").Text()},
        {"SH3Alpha.USH", UserShaderWriter().Stage("colourop", 2, "MODULATE").Text()},
        {"SHAlpha.USH", multiply},
        {"NoTex2.ush", UserShaderWriter().Stage("colourop", 0, "SELECTARG1").Stage("colourarg1", 0, "DIFFUSE").Text()},
        {"NoTex.USH", UserShaderWriter().Stage("colourop", 0, "SELECTARG1").Stage("colourarg1", 0, "TFACTOR").Text()},
    };
}

} // namespace datagen
