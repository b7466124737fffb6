#pragma once
#include "Engine/core/HandleBase.h"
#include "Engine/core/IntrusiveList.h"
#include "Engine/core/MathLib.h"
#include "Engine/core/RandomSource.h"
#include "Engine/world/BillboardBatchSet.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <vector>

class CZPH_AudioManager;
class CZPH_Renderer;
class CZPH_SceneCollision;
class CZPH_Sky;
class CZPH_UserShader;
class CZPH_WaterManager;
struct CZPH_SoundInstance;

// Where the weather's frame happens: the camera, the time and the frame's step (seconds), and the sky,
// water and scene collision it works with (any may be null).
struct CZPH_WeatherSite {
    Vector3 camera{0.0f, 0.0f, 0.0f};
    float now = 0.0f;
    float step = 0.0f;
    CZPH_Sky* sky = nullptr;
    CZPH_WaterManager* water = nullptr;
    CZPH_SceneCollision* collision = nullptr;
};

// Rain and snow: particles spawned in front of the camera fall to where a ray down found ground or water,
// splash or ripple there and fall again; the sky darkens while it rains, lightning flashes with delayed
// thunder, and looping rain or snow sounds fade in and out.
class CZPH_Weather {
public:
    static constexpr int32_t kParticles = 700;
    static constexpr uint32_t kSplashes = 500;
    static constexpr uint32_t kBatchQuads = 800;
    static constexpr float kStopTick = 0.9f;
    static constexpr const char* kIniFile = "Weather.ini";

    enum Landing : uint16_t { kOnObject = 0, kOnGround = 1, kOnWater = 2 };
    struct Particle {
        Vector3 position{0.0f, 0.0f, 0.0f};
        float fallSpeed = 0.0f;                                // y, negative
        int32_t cycle = 0;                                     // 0: a free slot
        float size = 0.0f;
        float remaining = 0.0f;
        float height = 0.0f;
        uint16_t frame = 0;
        uint16_t landing = kOnGround;
    };
    struct Splash : CHandleBase {
        Vector3 position{0.0f, 0.0f, 0.0f};
        float start = 0.0f;
    };

    CZPH_Weather();
    ~CZPH_Weather();
    CZPH_Weather(const CZPH_Weather&) = delete;
    CZPH_Weather& operator=(const CZPH_Weather&) = delete;

    // "Weather.ini" [Weather]: the three sounds (loaded, not playing) and the batches of the textures named;
    // E_FAIL when a named texture gives no batch or "flash.ush" is missing.
    plat::HRESULT Init(CZPH_Renderer* renderer, CZPH_AudioManager* audio);
    // count is held to 0..700; immediate 0 fades the sound in. While it rains only the count changes, unless
    // the rain is stopping: then it starts again at once.
    void StartRain(int32_t count, int32_t immediate);
    void StartSnow(int32_t count, int32_t immediate);
    void Stop(float now);
    void SetIntensity(int32_t count);
    void SetSoundVolume(float factor);
    // The sky detail is the sky's (2 without a sky).
    void Update(const CZPH_WeatherSite& site);
    void Render(const Vector3& camera);
    void Clear();
    void Release();
    void Seed(uint32_t seed) { m_random.Seed(seed); }

    bool Raining() const { return m_current && m_current == m_rain; }
    bool Snowing() const { return m_current && m_current == m_snow; }
    bool Running() const { return m_current != nullptr; }
    int32_t ParticleCount() const { return m_count; }
    int32_t Alive() const { return m_alive; }
    int32_t Stopping() const { return m_stopping; }
    float Light() const { return m_light; }
    float StrikeStart() const { return m_strikeStart; }
    const Particle& ParticleAt(int32_t i) const { return m_particles[static_cast<size_t>(i)]; }
    int32_t ActiveSplashes() const { return m_activeSplashes.Count(); }
    CZPH_BillboardBatch* RainBatch() const { return m_rain; }
    CZPH_BillboardBatch* SnowBatch() const { return m_snow; }
    CZPH_BillboardBatch* SplashBatch() const { return m_splash; }
    CZPH_SoundInstance* RainSound() const { return m_rainSound; }
    CZPH_SoundInstance* ThunderSound() const { return m_thunderSound; }

private:
    void Start(CZPH_BillboardBatch* batch, int32_t count);
    // The slots in use; particles alive above a lowered count are retired.
    void SetCount(int32_t count);
    void ResetSplashes();
    // Every particle free, none alive.
    void ClearParticles();
    void Thunder(const CZPH_WeatherSite& site, const Vector3& centre);
    // false when the ground lies right under the spawn point: nothing more spawns this frame.
    bool Spawn(Particle& p, const CZPH_WeatherSite& site, const Matrix4& camera, uint32_t detail);

    CZPH_BillboardBatchSet m_batches;
    CIntrusiveList<Splash> m_activeSplashes{false};
    CIntrusiveList<Splash> m_freeSplashes{false};
    std::vector<Splash> m_splashes;
    CZPH_BillboardBatch* m_splash = nullptr;
    CZPH_BillboardBatch* m_snow = nullptr;
    CZPH_BillboardBatch* m_rain = nullptr;
    CZPH_BillboardBatch* m_current = nullptr;
    CZPH_BillboardBatch* m_currentSplash = nullptr;
    CZPH_UserShader* m_flashShader = nullptr;
    CZPH_SoundInstance* m_rainSound = nullptr;
    CZPH_SoundInstance* m_snowSound = nullptr;
    CZPH_SoundInstance* m_thunderSound = nullptr;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_AudioManager* m_audio = nullptr;
    float m_strikeStart = 0.0f;
    std::vector<Particle> m_particles;
    int32_t m_count = 0;
    int32_t m_alive = 0;
    int32_t m_stopping = 0;
    float m_lastStopTick = 0.0f;
    float m_light = 1.0f;
    float m_volume = 1.0f;
    RandomSource m_random;
};
