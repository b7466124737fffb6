/*
 * Sets the per-pass render state for the lit part of the scene and picks the clear colour. In
 * Update, an enclosed scene points the sun straight down and relies on dynamic lights alone. An
 * open-sky scene instead fills light slots 0 and 1 with the sun and a second directional light,
 * whose colours come through FadedLight. FadedLight sets a target in one of m_fades, which Cull
 * advances each walk, and returns its current value, so colour changes ease in over frames. Both
 * branches end by giving the lit and unlit passes the same ambient.
 */
#include "Engine/core/ColorArgb.h"
#include "Engine/scene/PortalScene.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>

using namespace plat;

namespace {

constexpr float kDawn = 21600.0f;                          // 6:00
constexpr float kDusk = 68400.0f;                          // 19:00, still day
// Falling leaves vectors shorter than this unnormalised rather than dividing by a near-zero
// length.
constexpr float kLeastNormalised = 0.1f;
constexpr uint32_t kLightBoxRole = 0x8;
// Share of a colour kept as ambient, both in each directional light and in the scene ambient.
constexpr float kAmbientShare = 0.3f;
constexpr Vector3 kOverheadSun(0.0f, -1.0f, 0.1f);

// A light vector as the direction its light falls: negated, turned about z, normalised unless very short.
Vector3 Falling(const Vector3& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Example: angle 0 and v = (1, 0, 0) give (-1, 0, 0); angle pi/2 with the same v gives (0, -1,
    // 0).
    Vector3 d(-v.x * c + v.y * s, -v.x * s - v.y * c, -v.z);
    const float length = std::sqrt(d.LengthSq());
    if (length > kLeastNormalised) d = Vector3(d.x / length, d.y / length, d.z / length);
    return d;
}

// Unpacks the red, green and blue bytes of a packed colour to 0..1; for example, a byte of 0x80
// gives 128 / 255, about 0.5. Alpha comes from the caller.
D3DCOLORVALUE ColourValue(ColorArgb c, float alpha) {
    return {static_cast<float>((c.value >> 16) & 0xFF) / 255.0f, static_cast<float>((c.value >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c.value & 0xFF) / 255.0f, alpha};
}

D3DLIGHT9 DirectionalLight(ColorArgb colour, const Vector3& direction) {
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    // Diffuse and specular take the colour's own alpha byte; the ambient part is the colour scaled
    // by kAmbientShare with alpha 0.
    light.Diffuse = light.Specular = ColourValue(colour, static_cast<float>(colour.value >> 24) / 255.0f);
    light.Ambient = ColourValue(ScaleColor(colour, kAmbientShare), 0.0f);
    light.Position = {0.0f, 0.0f, 0.0f};
    light.Direction = {direction.x, direction.y, direction.z};
    light.Range = 1000.0f;
    light.Falloff = 1.0f;
    light.Attenuation0 = 1.0f;
    return light;
}

ColorArgb Packed(const D3DCOLORVALUE& c) {
    ColorArgb packed;
    packed.Set(c.a, c.r, c.g, c.b);
    return packed;
}

ColorArgb Bytes(const Vector3& v) {
    ColorArgb c;
    c.Set(1.0f, v.x, v.y, v.z);
    return c;
}

} // namespace

void CZPH_PortalScene::GetPasses(uint32_t& clearColour, uint32_t& clearFlags) {
    const bool sky = m_engine->World().SkyLevel() > 0;
    // Both the clear colour slot and the clear flags depend only on whether SkyLevel is above
    // zero.
    clearColour = Packed(m_engine->ClearColour(sky ? 1 : 0)).value;
    clearFlags = sky ? 3 : 2;
}

// Example: lightBox 25 gives factor 0.75, so the target is three quarters of full and the weather
// sound plays at 0.75. The returned colour is the fade's current value, not the new target.
// Indoors with no light box, the target drops to black and the weather sound is silenced.
ColorArgb CZPH_PortalScene::FadedLight(CZPH_SmoothedVector3& fade, const Vector3& full, int32_t lightBox) {
    CZPH_SceneWorldServices& world = m_engine->World();
    if (m_indoorLight == 0 || lightBox != 0) {
        const float factor = static_cast<float>(100 - lightBox) / 100.0f;
        fade.target = Vector3(full.x * factor, full.y * factor, full.z * factor);
        world.SetWeatherSoundVolume(factor);
        const ColorArgb colour = Bytes(fade.current);
        return world.WeatherActive() ? ScaleColor(colour, world.WeatherDarkness()) : colour;
    }
    world.SetWeatherSoundVolume(0.0f);
    fade.target = Vector3(0.0f, 0.0f, 0.0f);
    return Bytes(fade.current);
}

void CZPH_PortalScene::Update() {
    if (!m_engine || !m_renderer) return;
    PassStateBlock* base = PassBlock(0);
    if (!base) return;
    PassStateBlock& lit = *PassBlock(2);
    // Enclosed scenes set only lighting and fog for passes 1 and 2; pass 0 state and solid fill
    // are set only in the open-sky branch.
    if (m_enclosed) {
        m_engine->SetSunDirection(kOverheadSun);
        PassBlock(1)->lightingMode = PassStateBlock::kOff;
        SetupPassFog(PassIndex(1), 1);
        // Lit by its dynamic lights alone: a file without light records leaves its brushes unlit.
        lit.lightingMode = Lights().empty() ? PassStateBlock::kOff : PassStateBlock::kSet;
    } else {
        base->lightingMode = PassStateBlock::kOff;
        base->fogMode = PassStateBlock::kOff;
        base->fillMode = PassStateBlock::kSet;
        base->fill = D3DFILL_SOLID;
        PassBlock(1)->lightingMode = PassStateBlock::kOff;
        SetupPassFog(PassIndex(1), m_indoorLight);
        lit.fillMode = PassStateBlock::kSet;
        lit.fill = D3DFILL_SOLID;

        const float angle = m_engine->EnvironmentRotation();
        const Vector3 sunDirection = Falling(m_engine->SunVector(), angle);
        const float time = m_engine->TimeOfDay();
        // Only the direction handed to the engine switches to overhead outside kDawn..kDusk; light
        // slot 0 below keeps the computed sun direction.
        m_engine->SetSunDirection(time >= kDawn && time <= kDusk ? sunDirection : kOverheadSun);

        // An identity matrix moved to the renderer's camera position, so FindObjectAt looks for a
        // light box around the camera.
        Matrix4 at(true);
        const Vector3 camera = m_renderer->CameraPosition();
        at.m[3][0] = camera.x;
        at.m[3][1] = camera.y;
        at.m[3][2] = camera.z;
        // Light-box values are percentages of the sunlight kept out.
        const int32_t lightBox = std::clamp(FindObjectAt(at, kLightBoxRole), 0, 100);

        lit.lightModes[0] = PassStateBlock::kSet;
        lit.lights[0] = DirectionalLight(FadedLight(m_fades[0], m_engine->SunColour(), lightBox), sunDirection);
        lit.lightModes[1] = PassStateBlock::kSet;
        lit.lights[1] = DirectionalLight(FadedLight(m_fades[1], m_engine->SecondLightColour(), lightBox),
                                         Falling(m_engine->SecondLightVector(), angle));
        lit.lightingMode = PassStateBlock::kSet;
    }
    // Ambient carries alpha 0 and is cut to kAmbientShare before being given to both the lit and
    // unlit passes.
    const Vector3 a = m_engine->AmbientColour();
    ColorArgb ambient;
    ambient.Set(0.0f, a.x, a.y, a.z);
    ambient = ScaleColor(ambient, kAmbientShare);
    PassStateBlock& unlit = *PassBlock(3);
    for (PassStateBlock* block : {&lit, &unlit}) {
        block->ambientMode = PassStateBlock::kSet;
        block->ambient = ambient.value;
    }
    // The unlit pass turns every light slot off. The top pass, where outlines and the sun flare
    // go, has lighting and fog off.
    for (int32_t& mode : unlit.lightModes) mode = PassStateBlock::kOff;
    PassStateBlock& top = *PassBlock(4);
    top.lightingMode = PassStateBlock::kOff;
    top.fogMode = PassStateBlock::kOff;
}
