#include "tools/datagen/EnvironmentWriters.h"

#include "tools/datagen/IniFileWriter.h"

#include <cmath>
#include <cstdio>

namespace datagen {

std::string FogListText(const std::vector<FogPreset>& presets, const std::vector<std::string>& rawLines) {
    std::string text;
    for (const FogPreset& p : presets) {
        char line[128];
        std::snprintf(line, sizeof line, "%u %u %u %g %u\r\n", p.red, p.green, p.blue, static_cast<double>(p.density),
                      p.extra);
        text += line;
    }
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
    constexpr uint32_t kPoints = 16, kRings = 4;
    constexpr float kRadius = 12000.0f, kPi = 3.14159265f;
    ModelMeshDesc mesh;
    mesh.name = "clouds";
    mesh.centre = {0.0f, kRadius / 2.0f, 0.0f};
    mesh.half = {kRadius, kRadius / 2.0f, kRadius};
    ModelVertexDesc top;
    top.position = {0.0f, 2000.0f, 0.0f};
    top.uv = {0.5f, 0.5f, 0.5f, 0.5f};
    mesh.vertices.push_back(top);
    for (uint32_t ring = 1; ring <= kRings; ++ring) {
        const float r = kRadius * static_cast<float>(ring) / kRings;
        const float height = 2000.0f * (1.0f - static_cast<float>(ring * ring) / (kRings * kRings));
        for (uint32_t k = 0; k < kPoints; ++k) {
            const float angle = 2.0f * kPi * static_cast<float>(k) / kPoints;
            ModelVertexDesc v;
            v.position = {r * std::sin(angle), height, r * std::cos(angle)};
            v.normal = {0.0f, -1.0f, 0.0f};
            v.diffuse = ring == kRings ? 0x00FFFFFFu : 0xFFFFFFFFu;
            const float u = 0.5f + 0.5f * std::sin(angle) * static_cast<float>(ring) / kRings;
            const float w = 0.5f + 0.5f * std::cos(angle) * static_cast<float>(ring) / kRings;
            v.uv = {u, w, u, w};
            mesh.vertices.push_back(v);
        }
    }
    for (uint32_t k = 0; k < kPoints; ++k) {
        for (uint32_t i : {0u, 1 + k, 1 + (k + 1) % kPoints}) mesh.indices.push_back(i);
        for (uint32_t ring = 1; ring < kRings; ++ring) {
            const uint32_t a = 1 + (ring - 1) * kPoints + k, b = 1 + (ring - 1) * kPoints + (k + 1) % kPoints;
            const uint32_t c = a + kPoints, d = b + kPoints;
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

} // namespace datagen
