/*
 * Runs rain and snow from a fixed pool of particle slots, of which the first m_count are used.
 * Each frame Update spawns a few particles into free slots at points ahead of the camera and drops
 * each one down a measured fall. On landing a particle makes a splash or a water ripple and falls
 * again, and Update rebuilds the current billboard batch for Render to draw. StartRain and
 * StartSnow pick the batch and swap the looping sounds, while Stop only raises m_stopping, which
 * Update advances until the last particles die and the light clears. Splashes move between a free
 * and an active intrusive list laid over one fixed vector.
 */
#include "Engine/world/Weather.h"

#include "Engine/audio/AudioManager.h"
#include "Engine/core/TextUtils.h"
#include "Engine/scene/SceneCollision.h"
#include "Engine/world/Sky.h"
#include "Engine/world/WaterManager.h"
#include "platform/core/Profile.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>

namespace {

// Texture coordinates of the four quarters of a 2x2 atlas; frame 0 covers u and v from 0 to 0.5,
// and a particle's frame picks one at random.
constexpr CZPH_FrameCorners kFrames[4] = {
    {{{0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}}},
    {{{1.0f, 0.0f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f}}},
    {{{0.5f, 0.5f}, {0.5f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}}},
    {{{1.0f, 0.5f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}}},
};
// The rain's darkest light is 1 minus this times the count: 700 particles give 0.125 and 400 give
// 0.5.
constexpr float kLightPerParticle = 0.00125f;
constexpr float kLightRate = 0.1f;
constexpr float kClearLight = 0.9f;
// The spawn ray starts this far above the spawn point, so a hit distance minus this is the depth
// below that point.
constexpr float kSpawnHeight = 10000.0f;
constexpr float kSpawnRay = 12500.0f;
// The distance used when the ray hits nothing, which gives a fall of 10500 minus the random drop.
constexpr float kNoGround = 20500.0f;
// Thunder is centred this far from the camera along the third row of the inverse view.
constexpr float kThunderDistance = 4300.0f;

} // namespace

// Sizing the splash vector before ResetSplashes gives the free list one entry per splash.
CZPH_Weather::CZPH_Weather() : m_splashes(kSplashes), m_particles(kParticles) { ResetSplashes(); }

CZPH_Weather::~CZPH_Weather() { Release(); }

void CZPH_Weather::ResetSplashes() {
    // Both lists are emptied first, so no splash is linked into two lists when all of them go back
    // on the free list.
    m_activeSplashes.Clear();
    m_freeSplashes.Clear();
    for (Splash& s : m_splashes) m_freeSplashes.PushBack(&s);
}

void CZPH_Weather::ClearParticles() {
    std::fill(m_particles.begin(), m_particles.end(), Particle{});
    m_alive = 0;
}

void CZPH_Weather::SetCount(int32_t count) {
    count = std::clamp(count, 0, kParticles);
    // The update walks the slots below the count only: a particle left alive above it would stay counted
    // alive for ever, and the weather could never end.
    for (int32_t i = count; i < m_count; ++i) {
        Particle& p = m_particles[static_cast<size_t>(i)];
        if (p.cycle == 0) continue;
        p = Particle{};
        --m_alive;
    }
    m_count = count;
}

plat::HRESULT CZPH_Weather::Init(CZPH_Renderer* renderer, CZPH_AudioManager* audio) {
    m_renderer = renderer;
    m_audio = audio;
    CZPH_SoundInstance** sounds[3] = {&m_snowSound, &m_rainSound, &m_thunderSound};
    const char* soundKeys[3] = {"snowsound", "rainsound", "thundersound"};
    for (int i = 0; i < 3; ++i) {
        // A sound id of 0 means no such sound; the pointer then stays null, and every use of it
        // checks for null.
        const uint32_t id = plat::GetPrivateProfileIntA("Weather", soundKeys[i], 0, kIniFile);
        if (id != 0 && audio) *sounds[i] = audio->LoadSound(id);
    }
    struct Named {
        const char* key;
        const char* shader;
        CZPH_BillboardBatch** batch;
    };
    const Named named[] = {{"rainsplash", "opaque.ush", &m_splash}, {"snow", "opaque.USH", &m_snow},
                           {"rain", "AlphaNoZ.USH", &m_rain}};
    for (const Named& n : named) {
        char texture[256] = {};
        plat::GetPrivateProfileStringA("Weather", n.key, "NONE", texture, sizeof texture, kIniFile);
        // A batch whose texture is NONE stays null; StartRain then returns early without a rain or
        // splash batch, and StartSnow does the same without a snow batch.
        if (CompareNoCase(texture, "NONE") == 0) continue;
        *n.batch = m_batches.GetBatch(renderer, texture, n.shader, 0, false, kBatchQuads);
        if (!*n.batch) return plat::E_FAIL;
    }
    m_flashShader = renderer ? renderer->UserShaders().Get("flash.ush") : nullptr;
    // Init fails without the flash shader even when the batches were all made.
    return m_flashShader ? 0 : plat::E_FAIL;
}

void CZPH_Weather::Start(CZPH_BillboardBatch* batch, int32_t count) {
    m_count = count;
    m_stopping = 0;
    // Particles are cleared only on a change of kind; the rain and snow starters clear them anyway
    // before calling this.
    if (m_current != batch) {
        m_current = batch;
        ClearParticles();
    }
    // Snow uses the rain's splash batch too, but Update only fills splashes while it rains.
    m_currentSplash = m_splash;
    if (m_splash) m_splash->Clear();
    ResetSplashes();
}

void CZPH_Weather::StartRain(int32_t count, int32_t immediate) {
    count = std::clamp(count, 0, kParticles);
    // While stopping, the same kind starts again at once.
    if (Raining() && !m_stopping) {
        SetCount(count);
        return;
    }
    m_volume = 1.0f;
    ClearParticles();
    m_strikeStart = 0.0f;
    if (!m_rain || !m_splash) return;
    m_rain->SetCameraSpace(true);
    Start(m_rain, count);
    if (m_audio && m_snowSound) m_audio->StopSound(m_snowSound);
    if (m_audio && m_rainSound) {
        m_audio->PlayLoadedSound(m_rainSound, 0.0f, {0.0f, 0.0f, 0.0f}, CZPH_SoundInstance::kLoop);
        // With a fade the light is left as it is, and Update darkens it at kLightRate per second.
        if (!immediate) {
            m_audio->FadeInSound(m_rainSound, 11.0f);
            return;
        }
    }
    // Immediate rain jumps straight to the darkest light, so Update begins spawning at once: a
    // count of 700 sets 0.125.
    if (immediate) m_light = 1.0f - static_cast<float>(count) * kLightPerParticle;
}

void CZPH_Weather::StartSnow(int32_t count, int32_t immediate) {
    count = std::clamp(count, 0, kParticles);
    // While stopping, the same kind starts again at once.
    if (Snowing() && !m_stopping) {
        SetCount(count);
        return;
    }
    m_volume = 1.0f;
    ClearParticles();
    m_strikeStart = 0.0f;
    if (!m_snow) return;
    Start(m_snow, count);
    if (m_audio && m_rainSound) m_audio->StopSound(m_rainSound);
    if (m_audio && m_snowSound) {
        m_audio->PlayLoadedSound(m_snowSound, 0.0f, {0.0f, 0.0f, 0.0f}, CZPH_SoundInstance::kLoop);
        if (!immediate) m_audio->FadeInSound(m_snowSound, 3.0f);
    }
}

void CZPH_Weather::Stop(float now) {
    // When nothing is running, Raining is false and the snow sound is faded.
    CZPH_SoundInstance* sound = Raining() ? m_rainSound : m_snowSound;
    if (m_audio && sound) m_audio->FadeOutSound(sound, now, 2.0f);
    // From here Update raises m_stopping at most once per kStopTick and spawns nothing more.
    m_stopping = 1;
}

void CZPH_Weather::SetIntensity(int32_t count) {
    // Held like StartRain's count: past 700 the update would walk beyond the particles.
    if (Running()) SetCount(count);
}

void CZPH_Weather::SetSoundVolume(float factor) {
    if (!Running()) return;
    if (Raining()) {
        if (m_rainSound && factor != m_volume && m_audio) {
            m_audio->SetSoundLevel(m_rainSound, factor);
            if (m_thunderSound) m_audio->SetSoundLevel(m_thunderSound, factor);
        }
    } else if (m_snowSound && factor != m_volume && m_audio) {
        m_audio->SetSoundLevel(m_snowSound, factor);
    }
    // The volume is kept even without a sound, because Thunder sets each new thunder to it.
    m_volume = factor;
}

void CZPH_Weather::Update(const CZPH_WeatherSite& site) {
    if (!m_current || !m_renderer) return;
    const float now = site.now, dt = site.step;
    const Matrix4& camera = m_renderer->ViewInverse();
    const Vector3 thunderCentre(site.camera.x + camera.m[2][0] * kThunderDistance,
                                site.camera.y + camera.m[2][1] * kThunderDistance,
                                site.camera.z + camera.m[2][2] * kThunderDistance);
    // At stopping level 4, roughly three ticks in, landing particles retire instead of falling
    // again.
    if (m_stopping != 0 && now - m_lastStopTick > kStopTick) {
        m_lastStopTick = now;
        ++m_stopping;
    }
    const bool raining = Raining();
    const float darkest = 1.0f - static_cast<float>(m_count) * kLightPerParticle;
    if (raining) {
        // Example: with 700 drops the light falls from 0.9 to 0.125 in about 7.75 seconds.
        m_light += m_stopping ? dt * kLightRate : -dt * kLightRate;
        m_light = std::min(std::max(m_light, darkest), kClearLight);
    } else {
        m_light = std::min(m_light + dt * kLightRate, kClearLight);
    }
    // A light of 0.125 gives the sky a day factor of 0.625; a clear 0.9 gives 1.
    if (site.sky) site.sky->SetDayFactor(std::min(1.0f, m_light + 0.5f));
    // Fresh rain holds back its first drops until the light is within 0.2 of the darkest, for
    // example 0.325 with 700 drops.
    if (raining && !m_stopping && m_alive == 0 && m_light > darkest + 0.2f) return;

    m_current->Clear();
    if (raining && m_count >= 500) Thunder(site, thunderCentre);

    const uint32_t detail = site.sky ? site.sky->Detail() : 2;
    // Full sky detail lets five particles spawn per frame; any other detail allows two.
    const int32_t budget = detail == 2 ? 5 : 2;
    int32_t spawned = 0;
    for (int32_t i = m_count - 1; i >= 0; --i) {
        Particle& p = m_particles[static_cast<size_t>(i)];
        if (p.cycle == 0) {
            if (m_stopping || spawned >= budget) continue;
            if (Spawn(p, site, camera, detail)) ++spawned;
            else spawned = budget;                             // ground right under the spawn: none this frame
            continue;
        }
        // A particle more than 500 below the camera goes back to the top of its fall, or retires
        // on its last cycle.
        if (p.position.y < site.camera.y - 500.0f) {
            if (p.cycle >= 4) {
                p.cycle = 0;
                --m_alive;
            } else {
                ++p.cycle;
                p.position.y += p.height;
                p.remaining = p.height;
            }
            continue;
        }
        if (p.remaining > 0.0f) {
            const float dy = dt * p.fallSpeed;
            p.position.y += dy;
            p.remaining += dy;
            // On the step that overshoots, the overshoot is taken back and the drop rests one unit
            // above its landing point: with 0.5 left and a step of -10, y ends at start minus
            // height plus 1.
            if (p.remaining <= 0.0f) p.position.y = p.position.y - p.remaining + 1.0f;
            if (raining) {
                // A raindrop quad is raised by its size.
                m_current->AddWorldQuad({p.position.x, p.position.y + p.size, p.position.z}, kFrames[p.frame], p.size, 1.0f);
            } else {
                const float fi = static_cast<float>(i);
                // Snow sways by up to 5 units in x and z; the particle index offsets the phase, so
                // flakes do not move together.
                m_current->AddWorldQuad({p.position.x + 5.0f * TableSin(fi + 5.0f * now), p.position.y,
                                         p.position.z + 5.0f * TableSin(fi + 10.0f * now)},
                                        kFrames[p.frame], p.size, 1.0f);
            }
            continue;
        }
        // Splashes and ripples happen only below full detail and only while a free splash remains;
        // the free count gates water ripples too.
        if (detail < 2 && m_freeSplashes.Count() > 0 && p.landing != kOnObject) {
            if (p.landing == kOnGround) {
                if (raining) {
                    Splash* s = m_freeSplashes.Head();
                    m_freeSplashes.Remove(s);
                    m_activeSplashes.PushFront(s);
                    s->position = {p.position.x, p.position.y + 2.0f, p.position.z};
                    s->start = now;
                }
            } else {
                // Lowered from one unit above the water to nine below, so the water lies 9 above
                // the point, within AddRipple's tolerance of 50.
                p.position.y -= 10.0f;
                if (site.water) site.water->AddRipple(p.position, 50.0f, 0.0f, now);
            }
        }
        // Rain spawns at cycle 1 and snow at 3, so a drop falls four times and a flake twice
        // before it retires.
        if (p.cycle < 4 && m_stopping < 4) {
            ++p.cycle;
            p.position.y += p.height;
            p.remaining = p.height;
        } else {
            p.cycle = 0;
            --m_alive;
        }
    }

    if (m_currentSplash) {
        m_currentSplash->Clear();
        Splash* s = m_activeSplashes.Head();
        while (s) {
            // The next link is read first because the splash may be moved to the other list.
            Splash* next = CIntrusiveList<Splash>::Next(s);
            const float age = now - s->start;
            if (age > 0.5f) {
                m_activeSplashes.Remove(s);
                m_freeSplashes.PushBack(s);
            } else {
                // Example: an age of 0.2 s gives round(1.6) = 2; from 0.375 s on it stays at frame
                // 3.
                const int32_t frame = std::min(3, RoundToInt(age * 8.0f));
                m_currentSplash->AddBillboard(s->position, kFrames[frame], 5.0f, 1.0f);
            }
            s = next;
        }
    }

    if (m_stopping && m_alive < 30) {
        m_current->Clear();
        if (m_currentSplash) m_currentSplash->Clear();
        // Compared just under kClearLight because the light is clamped to 0.9; until the light
        // gets there, particles are cleared each frame and the sky keeps brightening.
        if (m_light > 0.89999f) {
            m_current = nullptr;
            m_currentSplash = nullptr;
            m_stopping = 0;
            m_light = 1.0f;
        }
        ClearParticles();
        if (m_audio && m_thunderSound) m_audio->FadeOutSound(m_thunderSound, now, 2.0f);
    }
}

void CZPH_Weather::Thunder(const CZPH_WeatherSite& site, const Vector3& centre) {
    CZPH_Sky* sky = site.sky;
    const CZPH_Sky::Flash* flash = sky ? &sky->FlashRecord(0) : nullptr;
    // While the sky's first flash is active, a strike starts with a 1 in 30 chance per frame once
    // its intensity is above 0.5.
    if (flash && flash->state != CZPH_Sky::kIdle && flash->count < 3) {
        if (flash->intensity > 0.5f && m_strikeStart == 0.0f && m_random.Next() % 30 == 0) m_strikeStart = site.now;
        if (m_strikeStart > 0.0f && site.now - m_strikeStart > 0.25f) {
            // -1 blocks any further strike until a new flash resets it to 0.
            m_strikeStart = -1.0f;
            // Thunder plays only when no earlier thunder is still heard.
            if (m_audio && m_thunderSound && !(m_thunderSound->Heard() && m_thunderSound->Heard()->IsPlaying())) {
                m_audio->PlayLoadedSound(m_thunderSound, site.now, {0.0f, 0.0f, 0.0f}, 0);
                m_audio->SetSoundLevel(m_thunderSound, m_volume);
            }
        }
        return;
    }
    // A new flash comes with a 1 in 300 chance per frame, placed at a random offset around the
    // centre.
    if (m_random.Next() % 300 >= 1) return;
    const float x = centre.x + static_cast<float>(m_random.Next() % 6000 - 3000);
    const float z = centre.z + static_cast<float>(m_random.Next() % 6000 - 3000);
    if (!m_stopping && sky) {
        sky->StartFlash(0, {x, 1110.0f, z}, site.now);
        m_strikeStart = 0.0f;
    }
}

bool CZPH_Weather::Spawn(Particle& p, const CZPH_WeatherSite& site, const Matrix4& camera, uint32_t detail) {
    // The point is taken in camera space, 500 up and at least 100 along z, then carried into the
    // world by the inverse view.
    const Vector3 local(static_cast<float>(m_random.Next() % 1000 - 500), 500.0f,
                        static_cast<float>(m_random.Next() % 1000 + 100));
    Vector3 spawn;
    Vector3TransformPoint(spawn, camera, local);
    const Vector3 origin(spawn.x, spawn.y + kSpawnHeight, spawn.z);
    const Vector3 down(0.0f, -1.0f, 0.0f);
    float distance = kNoGround;
    int32_t kind = 0;
    uint16_t landing = kOnGround;
    if (site.collision) {
        const float d = site.collision->RayDistance(origin, down, kSpawnRay, &kind, 0, 0);
        if (d > 0.0f) {
            distance = d;
            // A collision kind of 1 lands on an object, where no splash or ripple is made.
            landing = kind == 1 ? kOnObject : kOnGround;
        }
    }
    float water = 0.0f;
    // Water only counts below full detail and when it lies nearer than the hit.
    if (detail < 2 && site.water && site.water->RayWater(origin, down, kSpawnRay, water) && water < distance) {
        distance = water;
        landing = kOnWater;
    }
    // Ground less than 500 below the spawn point gives no particle: a hit at 10400 is only 400
    // below.
    if (distance < kSpawnHeight + 500.0f) return false;
    const float r = static_cast<float>(m_random.Next() % 500);
    // Example: a hit at 10800 puts the ground 800 below; r = 300 starts the drop 300 below the
    // spawn point with a fall of 500. Because r stays under 500, the fall is always positive.
    float fall = distance - kSpawnHeight - r;
    p.position = {spawn.x, spawn.y - r, spawn.z};
    p.landing = landing;
    p.frame = static_cast<uint16_t>(m_random.Next() % 4);
    if (Raining()) {
        p.fallSpeed = -static_cast<float>(600 + m_random.Next() % 50);
        p.cycle = 1;
        p.size = static_cast<float>(17 + m_random.Next() % 7);
    } else {
        p.fallSpeed = -static_cast<float>(90 + m_random.Next() % 90);
        p.cycle = 3;
        p.size = 3.5f + static_cast<float>(m_random.Next() % 8);
    }
    // Both start at the fall: remaining counts down to landing, and height restores it on each new
    // cycle.
    p.remaining = p.height = fall;
    ++m_alive;
    return true;
}

void CZPH_Weather::Render(const Vector3& camera) {
    if (!m_renderer) return;
    if (m_current) m_current->Draw();
    if (m_currentSplash) m_currentSplash->Draw();
    Matrix4 at(true);
    at.MakeTranslationXYZ(camera.x, camera.y, camera.z);
    m_renderer->PushMatrix(at);
    m_renderer->PushMatrix(Matrix4(true));
}

void CZPH_Weather::Clear() {
    if (m_audio)
        for (CZPH_SoundInstance* s : {m_rainSound, m_snowSound, m_thunderSound})
            if (s) m_audio->StopSound(s);
    if (m_current) m_current->Clear();
    if (m_currentSplash) m_currentSplash->Clear();
    m_volume = 1.0f;
    m_light = 1.0f;
    m_lastStopTick = 0.0f;
    m_current = nullptr;
    m_currentSplash = nullptr;
    ClearParticles();
    m_stopping = 0;
}

void CZPH_Weather::Release() {
    // Called from the destructor as well; each pointer is nulled, so a second call releases
    // nothing twice.
    if (m_renderer && m_flashShader) m_renderer->UserShaders().Release(m_flashShader);
    m_flashShader = nullptr;
    if (m_audio)
        for (CZPH_SoundInstance** s : {&m_rainSound, &m_snowSound, &m_thunderSound}) {
            if (*s) m_audio->ReleaseToCache(*s);
            *s = nullptr;
        }
    // The pointers are dropped before ReleaseAll, since the batch set owns the batches.
    m_current = m_currentSplash = m_rain = m_snow = m_splash = nullptr;
    m_batches.ReleaseAll();
}
