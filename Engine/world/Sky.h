#pragma once
#include "Engine/core/ColorArgb.h"
#include "Engine/core/MathLib.h"
#include "Engine/scene/SceneRecords.h"
#include "Engine/world/SpriteSheet.h"
#include "platform/core/Result.h"
#include "renderer/DrawItems.h"
#include "renderer/RenderMesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CZPH_FileLocator;
class CZPH_Model;
class CZPH_Renderer;
class CZPH_UserShader;
struct CZPH_Texture;

// What the sky is given each frame: whether the sun and the moon are seen, their orbit angles (radians, 0
// at noon for the sun), the time-of-day colours, the time of day and the engine time (seconds).
struct CZPH_SkyState {
    int32_t sunVisible = 0;
    int32_t moonVisible = 0;
    float sunAngle = 0.0f;
    float moonAngle = 0.0f;
    ColorArgb zenith;
    ColorArgb ring2;
    ColorArgb ring3;
    ColorArgb ring4;
    ColorArgb horizon;
    ColorArgb cloud;
    float timeOfDay = 0.0f;
    float now = 0.0f;
};

// Everything beyond the scenery: the coloured dome, the horizon skirt in the fog colour, the night's star
// box, sun and moon on their orbits with glows and a lens flare, lightning flashes and two cloud layers of
// the sky model. All pieces are modelled around the origin and drawn with the viewer as their translation,
// so the sky never comes nearer.
class CZPH_Sky {
public:
    static constexpr uint32_t kDomeVertices = 33, kDomeIndices = 168;
    static constexpr uint32_t kHorizonVertices = 25, kHorizonIndices = 120;
    static constexpr uint32_t kStarVertices = 20, kStarIndices = 30;
    static constexpr uint32_t kQuadVertices = 4;
    static constexpr uint32_t kFlashes = 3;
    static constexpr float kMinHorizonRadius = 10000.0f;
    static constexpr float kGlareRate = 3.3f;
    static constexpr uint32_t kMoonFrameSize = 64, kMoonFrames = 15;
    static constexpr const char* kDefaultModel = "skybox.zpm";
    static constexpr const char* kIniFile = "Weather.ini";

    enum FlashState : int32_t { kIdle = 0, kRising = 1, kFalling = 2 };
    struct Flash {
        int32_t state = kIdle;
        Vector3 position{0.0f, 0.0f, 0.0f};
        float intensity = 0.0f;
        float lastTime = 0.0f;
        int32_t count = 0;
    };

    CZPH_Sky();
    ~CZPH_Sky();
    CZPH_Sky(const CZPH_Sky&) = delete;
    CZPH_Sky& operator=(const CZPH_Sky&) = delete;

    // Rebuilds the sky for a scene: E_FAIL when the first cloud texture, the stars, the moon sheet, the sun
    // or a texture named in "Weather.ini" [sky] cannot be had; the sky then draws nothing.
    plat::HRESULT Create(const CZPH_SceneEnvironment& environment, CZPH_Renderer* renderer, CZPH_FileLocator* locator);
    // The frame's colours, star fade, cloud brightness, glares, sun and moon matrices and flashes.
    void Update(const CZPH_SkyState& state);
    // Dome (not in the reflection pass), stars, glows, flashes, clouds, moon and sun around the eye.
    void RenderSky(const Vector3& eye, int32_t reflectionPass);
    void RenderHorizon(const Vector3& camera);
    void RenderSunFlare(const Vector3& camera, float now);
    // The horizon's rings for a distance (at least kMinHorizonRadius).
    void BuildHorizonRings(float distance);
    void StartFlash(uint32_t index, const Vector3& position, float now);
    void Release();

    // 0 or 1 draw stars and clouds, 2 neither.
    void SetDetail(uint32_t detail) { m_detail = detail; }
    uint32_t Detail() const { return m_detail; }
    // Darkens the dome and the horizon (the weather's light).
    void SetDayFactor(float factor) { m_dayFactor = factor; }
    float DayFactor() const { return m_dayFactor; }

    bool Created() const { return m_created != 0; }
    float StarFactor() const { return m_starFactor; }
    float SunGlare() const { return m_sunGlare; }
    float MoonGlare() const { return m_moonGlare; }
    const Flash& FlashRecord(uint32_t index) const { return m_flashes[index]; }
    const PlainVertex& DomeVertex(uint32_t i) const { return m_dome[i]; }
    const PlainVertex& HorizonVertex(uint32_t i) const { return m_horizon[i]; }
    const PlainVertex& StarVertex(uint32_t i) const { return m_stars[i]; }
    const PlainVertex& SunGlowVertex(uint32_t i) const { return m_sunGlow[i]; }
    const Matrix4& SunMatrix() const { return m_sunMatrix; }
    const Matrix4& MoonMatrix() const { return m_moonMatrix; }
    const CZPH_RenderMesh& CloudLayer(uint32_t i) const { return m_clouds[i]; }

private:
    using Quad = std::array<PlainVertex, kQuadVertices>;

    void BuildDome();
    void BuildStars(float tiling);
    void BuildFlashQuad();
    void SetUpCloudLayers(float tiling);
    plat::HRESULT LoadIniTextures();
    void PushTranslation(const Vector3& at);

    CZPH_RenderMesh m_clouds[2];
    std::array<PlainVertex, kDomeVertices> m_dome{};
    std::array<uint16_t, kDomeIndices> m_domeIndices{};
    std::array<PlainVertex, kHorizonVertices> m_horizon{};
    std::array<uint16_t, kHorizonIndices> m_horizonIndices{};
    std::array<PlainVertex, kStarVertices> m_stars{};
    std::array<uint16_t, kStarIndices> m_starIndices{};
    Quad m_sun{}, m_moon{}, m_sunGlow{}, m_flare1{}, m_flare2{}, m_moonGlow{}, m_flash{};
    CZPH_SpriteSheet m_moonSheet;
    CZPH_Texture* m_cloudTextures[2] = {};
    CZPH_Texture* m_starTexture = nullptr;
    CZPH_Texture* m_sunTexture = nullptr;
    CZPH_Texture* m_sunFlareTexture = nullptr;
    CZPH_Texture* m_ringTexture = nullptr;
    CZPH_Texture* m_moonFlareTexture = nullptr;
    CZPH_Texture* m_flashTexture = nullptr;
    uint32_t m_created = 0;
    CZPH_Renderer* m_renderer = nullptr;
    DrawDesc m_domeDesc, m_horizonDesc, m_starDesc, m_sunDesc, m_moonDesc, m_sunGlowDesc, m_flare1Desc, m_flare2Desc,
        m_moonGlowDesc, m_flashDesc;
    std::unique_ptr<CZPH_Model> m_model;
    std::vector<PlainVertex> m_cloudVertices;
    std::vector<uint16_t> m_cloudIndices;
    CZPH_UserShader* m_skyDomeShader = nullptr;
    CZPH_UserShader* m_fogShader = nullptr;
    CZPH_UserShader* m_skyShader = nullptr;
    CZPH_UserShader* m_sky1Shader = nullptr;
    CZPH_UserShader* m_starShader = nullptr;
    CZPH_UserShader* m_flareShader = nullptr;
    CZPH_UserShader* m_moonFlareShader = nullptr;
    CZPH_UserShader* m_flashShader = nullptr;
    CZPH_UserShader* m_sunShader = nullptr;
    float m_lastUpdate = 0.0f;
    float m_starFactor = 0.0f;
    float m_sunGlare = 0.0f;
    float m_moonGlare = 0.0f;
    Matrix4 m_sunMatrix{true};
    Matrix4 m_moonMatrix{true};
    uint32_t m_detail = 2;
    Flash m_flashes[kFlashes];
    ColorArgb m_cloudColour{0xFFE0E0E0u};
    float m_dayFactor = 1.0f;
};
