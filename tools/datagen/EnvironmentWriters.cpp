/*
 * Builds the sample environment: fog and weather texts, a sky dome mesh, and generated textures
 * and shaders, all written under one folder by WriteSampleEnvironment. FogListText and
 * WeatherIniText return text. MakeSkyDomeModel returns a mesh description that WriteModelFile
 * encodes, and SpriteDds and StreakDds fill 32-bit pixels for DdsFile. WriteSampleEnvironment
 * writes the shaders, then the textures, then the fog list, the weather file and the model, and
 * stops at the first write that fails.
 */
#include "tools/datagen/EnvironmentWriters.h"

#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/IniFileWriter.h"
#include "tools/datagen/UserShaderWriter.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datagen {

std::string FogListText(const std::vector<FogPreset>& presets, const std::vector<std::string>& rawLines) {
    std::string text;
    for (const FogPreset& p : presets) {
        char line[128];
        // %g drops trailing zeros, so {120, 130, 140, 800.0f, 0} becomes "120 130 140 800 0"
        // followed by CR LF.
        std::snprintf(line, sizeof line, "%u %u %u %g %u\r\n", p.red, p.green, p.blue, static_cast<double>(p.density),
                      p.extra);
        text += line;
    }
    // Raw lines always come after every preset, and each gets its CR LF here.
    for (const std::string& raw : rawLines) text += raw + "\r\n";
    return text;
}

std::string WeatherIniText(const WeatherIni& ini) {
    IniFileWriter writer;
    writer.Section("Weather")
        .Key("snowsound", ini.snowSound)
        .Key("rainsound", ini.rainSound)
        .Key("thundersound", ini.thunderSound)
        .Key("rainsplash", ini.rainSplash)
        .Key("snow", ini.snow)
        .Key("rain", ini.rain)
        .Section("sky")
        .Key("ring", ini.ring)
        .Key("sunflare", ini.sunFlare)
        .Key("moonflare", ini.moonFlare)
        .Key("flash", ini.flash);
    return writer.Text();
}

ModelFileDesc MakeSkyDomeModel() {
    // One top vertex and four rings of sixteen points give 65 vertices. Index 0 is the top, and
    // point k of ring r is 1 + (r - 1) * 16 + k.
    constexpr uint32_t kPoints = 16, kRings = 4;
    constexpr float kRadius = 12000.0f, kPi = 3.14159265f;
    ModelMeshDesc mesh;
    mesh.name = "clouds";
    mesh.centre = {0.0f, kRadius / 2.0f, 0.0f};
    // The bounds run from y = 0 to y = 12000 and from -12000 to 12000 across, which is taller than
    // the 2000-high dome.
    mesh.half = {kRadius, kRadius / 2.0f, kRadius};
    ModelVertexDesc top;
    top.position = {0.0f, 2000.0f, 0.0f};
    top.uv = {0.5f, 0.5f, 0.5f, 0.5f};
    mesh.vertices.push_back(top);
    for (uint32_t ring = 1; ring <= kRings; ++ring) {
        const float r = kRadius * static_cast<float>(ring) / kRings;
        // Height falls with the square of the ring number: rings 1 to 4 sit at 1875, 1500, 875 and
        // 0, so the rim meets y = 0.
        const float height = 2000.0f * (1.0f - static_cast<float>(ring * ring) / (kRings * kRings));
        for (uint32_t k = 0; k < kPoints; ++k) {
            const float angle = 2.0f * kPi * static_cast<float>(k) / kPoints;
            ModelVertexDesc v;
            v.position = {r * std::sin(angle), height, r * std::cos(angle)};
            v.normal = {0.0f, -1.0f, 0.0f};
            // Only the rim has alpha 0, so the interpolated vertex colour fades the outer band to
            // transparent.
            v.diffuse = ring == kRings ? 0x00FFFFFFu : 0xFFFFFFFFu;
            // The texture coordinates lay the dome flat on a disc centred on (0.5, 0.5). The rim
            // reaches radius 0.5, so u and w stay within 0..1, and both coordinate sets are equal.
            const float u = 0.5f + 0.5f * std::sin(angle) * static_cast<float>(ring) / kRings;
            const float w = 0.5f + 0.5f * std::cos(angle) * static_cast<float>(ring) / kRings;
            v.uv = {u, w, u, w};
            mesh.vertices.push_back(v);
        }
    }
    for (uint32_t k = 0; k < kPoints; ++k) {
        // The fan joins the top to each neighbouring pair of points on ring 1. The modulo closes
        // the fan by pairing point 16 with point 1.
        for (uint32_t i : {0u, 1 + k, 1 + (k + 1) % kPoints}) mesh.indices.push_back(i);
        for (uint32_t ring = 1; ring < kRings; ++ring) {
            const uint32_t a = 1 + (ring - 1) * kPoints + k, b = 1 + (ring - 1) * kPoints + (k + 1) % kPoints;
            const uint32_t c = a + kPoints, d = b + kPoints;
            // a and b are neighbours on one ring, and c and d lie one ring further out; for ring 1
            // and k = 15, a = 16, b = 1, c = 32, d = 17. Sixteen fan triangles plus 96 quad
            // triangles make 336 indices.
            for (uint32_t i : {a, c, b, b, c, d}) mesh.indices.push_back(i);
        }
    }
    ModelFileDesc model;
    model.meshes.push_back(std::move(mesh));
    ModelMaterialDesc material;
    material.diffuse = 0xFFFFFFFFu;
    material.userShader = "";
    model.materials = {{material}};
    return model;
}

namespace {

// A size x size A8R8G8B8 DDS: one colour whose alpha falls from the centre (soft) or stays whole.
std::vector<uint8_t> SpriteDds(uint32_t size, uint32_t argb, bool soft) {
    std::vector<uint8_t> pixels;
    const float half = static_cast<float>(size) / 2.0f;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // Texel centres map to -1..1 across the sprite; for size 16, texel 0 gives (0.5 - 8) /
            // 8 = -0.9375. Soft alpha is 1 minus the distance from the centre, and 0 beyond the
            // inscribed circle.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float fall = soft ? std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy)) : 1.0f;
            const auto alpha = static_cast<uint8_t>(static_cast<float>(argb >> 24) * fall);
            // The bytes go blue, green, red, alpha, taken from argb's low byte upwards, which is
            // the little-endian order of A8R8G8B8.
            pixels.insert(pixels.end(), {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                                         static_cast<uint8_t>(argb >> 16), alpha});
        }
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), size, size, 1, pixels));
}

// A size x size A8R8G8B8 DDS sheet of 2 x 2 frames, each a thin vertical streak of the colour (a raindrop
// seen falling) on transparent texels.
std::vector<uint8_t> StreakDds(uint32_t size, uint32_t argb) {
    std::vector<uint8_t> pixels;
    const uint32_t cell = size / 2;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // For size 32 the cell is 16, so the streak is column 8 of each cell over rows 4 to
            // 11. That gives eight texels in each of the four frames.
            const bool streak = x % cell == cell / 2 && y % cell >= cell / 4 && y % cell < cell - cell / 4;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                                         static_cast<uint8_t>(argb >> 16), streak ? static_cast<uint8_t>(argb >> 24) : uint8_t{0}});
        }
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), size, size, 1, pixels));
}

} // namespace

bool WriteSampleEnvironment(const std::string& folder) {
    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        return plat::WriteFileReplacing((folder + "/" + name).c_str(), bytes.data(), bytes.size());
    };
    const auto text = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
    WeatherIni ini;
    ini.rain = "rain.dds";
    ini.snow = "snow.dds";
    ini.rainSplash = "splash.dds";
    ini.ring = "ring.dds";
    ini.sunFlare = "sunflare.dds";
    ini.moonFlare = "moonflare.dds";
    ini.flash = "flash.dds";
    const std::string blend = UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZWriteEnable(false).Text();
    const std::string add = UserShaderWriter().Blend("SRCALPHA", "ONE").ZWriteEnable(false).Text();
    const std::string opaque = UserShaderWriter().Text();
    // A flash is as bright as the texture factor its intensity gives. The sky's "Flash.ush" and the weather's
    // "flash.ush" are one file for a lookup without case.
    const std::string flash = UserShaderWriter().Blend("SRCALPHA", "ONE").ZWriteEnable(false)
                                  .Stage("colourop", 0, "SELECTARG1").Stage("colourarg1", 0, "TEXTURE")
                                  .Stage("alphaop", 0, "MODULATE").Stage("alphaarg1", 0, "TEXTURE")
                                  .Stage("alphaarg2", 0, "TFACTOR").Text();
    // Each entry holds a reference to one of the four texts above, so several file names share one
    // text.
    const struct {
        const char* name;
        const std::string& shader;
    } shaders[] = {
        {"SkyDome.ush", opaque}, {"Fog.ush", blend}, {"Sky.ush", blend}, {"Sky1.ush", blend}, {"Star.ush", add},
        {"Flare.ush", add}, {"moonFlare.ush", add}, {"Sun.ush", add}, {"Flash.ush", flash},
        {"opaque.ush", blend}, {"AlphaNoZ.USH", blend}, {"adec.ush", blend}, {"waterref.ush", blend},
        {"fade.ush", blend}, {"embmwave.ush", blend},
    };
    // A failed write returns false at once, and the files written before it stay.
    for (const auto& s : shaders)
        if (!write(std::string("Shaders/") + s.name, text(s.shader))) return false;
    const struct {
        const char* name;
        uint32_t size;
        uint32_t argb;
        bool soft;
    } textures[] = {
        {"clouds0.dds", 64, 0x60FFFFFFu, true}, {"clouds1.dds", 64, 0x40FFFFFFu, true},
        {"stars.dds", 16, 0xFFFFFFF0u, true},   {"sun.dds", 32, 0xFFFFF0C0u, true},
        {"moon.dds", 256, 0xFFE0E0F0u, true},   {"ring.dds", 32, 0x60FFE0A0u, true},
        {"sunflare.dds", 32, 0x80FFF0C0u, true}, {"moonflare.dds", 32, 0x40C0C0FFu, true},
        {"flash.dds", 32, 0xFFFFFFFFu, true},
        {"snow.dds", 16, 0xFFFFFFFFu, true},    {"splash.dds", 16, 0xA0D0E0FFu, true},
        {"ripple.dds", 32, 0x80FFFFFFu, true},  {"Fade.dds", 32, 0xFFFFFFFFu, true},
        {"bumpwave.dds", 16, 0xFF8080FFu, false}, {"border.tga", 8, 0xFFFFFFFFu, false},
        {"scorch.dds", 32, 0xE0201008u, true},  {"splat.dds", 16, 0xC0600000u, true},
    };
    for (const auto& t : textures)
        if (!write(std::string("Textures/") + t.name, SpriteDds(t.size, t.argb, t.soft))) return false;
    if (!write("Textures/rain.dds", StreakDds(32, 0xC0C0D0FFu))) return false;
    // These fog presets are the same ones WriteEngineDataFolder writes. Weather.ini names only
    // textures written above.
    return write("FogList.txt", text(FogListText({{0, 0, 0, 0.0f, 0}, {120, 130, 140, 800.0f, 0}, {200, 200, 210, 1500.0f, 0}}))) &&
           write("Weather.ini", text(WeatherIniText(ini))) &&
           write("Models/skybox.zpm", WriteModelFile(MakeSkyDomeModel()));
}

} // namespace datagen
