#include "Engine/engine/Engine.h"

#include "Engine/character/CharHandle.h"
#include "Engine/core/ColorArgb.h"

namespace {

// The scene lighting tracks and the two clear colours the scenes read.
constexpr uint32_t kSunColourTrack = 0;
constexpr uint32_t kSecondLightTrack = 1;
constexpr uint32_t kZenithTrack = 2;
constexpr uint32_t kSkyOffClearTrack = 5;
constexpr uint32_t kAmbientTrack = 7;

Vector3 Rgb(const plat::D3DCOLORVALUE& c) { return {c.r, c.g, c.b}; }

} // namespace

void CZPH_Engine::Print(const char* text) { m_console.Print(text); }

// Ripples belong to the water; without a water manager no surface takes them.
void CZPH_Engine::SetDownsampleLevel(int32_t level) { m_renderer.TextureManager().SetDefaultDownsample(level); }

void CZPH_Engine::SetAudioEnvironment(int32_t environment) { m_audio.SetEnvironment(environment); }

void CZPH_Engine::ReleaseSoundToCache(CZPH_SoundInstance* sound) { m_audio.ReleaseToCache(sound); }

void CZPH_Engine::SetTimeOfDayTrack(uint32_t entry, std::vector<CZPH_TrackKey> keys) { m_tracks.Set(entry, std::move(keys)); }

CZPH_OrbitPoint CZPH_Engine::Orbit(int32_t body) const {
    const CZPH_Orbit& orbit = m_orbits[body & 1];
    return {orbit.x, orbit.y};
}

// The sun and the moon stand on their orbits in the plane of x and y; the scenes negate and turn the
// vectors by the light angle.
Vector3 CZPH_Engine::SunVector() const { return {m_orbits[0].x, m_orbits[0].y, 0.0f}; }
Vector3 CZPH_Engine::SecondLightVector() const { return {m_orbits[1].x, m_orbits[1].y, 0.0f}; }
Vector3 CZPH_Engine::SunColour() const { return Rgb(m_tracks.Value(kSunColourTrack)); }
Vector3 CZPH_Engine::SecondLightColour() const { return Rgb(m_tracks.Value(kSecondLightTrack)); }
Vector3 CZPH_Engine::AmbientColour() const { return Rgb(m_tracks.Value(kAmbientTrack)); }

plat::D3DCOLORVALUE CZPH_Engine::ClearColour(uint32_t which) const {
    return m_tracks.Value(which == 0 ? kSkyOffClearTrack : kZenithTrack);
}

// The sky's colours: zenith, dome rings 2 to 4 and horizon from tracks 2 to 6, the clouds from track 8.
uint32_t CZPH_Engine::EnvironmentColour(uint32_t index) const {
    const plat::D3DCOLORVALUE c = m_tracks.Value(index < 5 ? index + 2 : 8);
    ColorArgb packed;
    return packed.Set(c.a, c.r, c.g, c.b).value;
}

// A character's entity leads through its handle to the registry entry holding it, a game object's through
// its record. The statistics name the entity and the file its model was made from: a character's body and an
// animated object are instances of a file, a static object's first level is a model of its own.
CZPH_PickedEntity CZPH_Engine::RegistryLink::DescribeEntity(CZPH_SceneEntity* entity) {
    CZPH_PickedEntity picked;
    if (!entity) return picked;
    picked.flags = entity->flags;
    CZPH_ModelManager& models = m_engine.m_models;
    if (entity->kind == CZPH_CharEntity::kCharacterKind) {
        auto* character = static_cast<CZPH_CharEntity*>(entity);
        if (const auto* handle = static_cast<const CHandle*>(character->owner)) picked.entry = handle->registryEntry;
        picked.model = character->model;
        picked.modelName = character->name;
        const CZPH_AnimInstance* body = character->character->Model;
        if (const char* file = body ? models.GetInstanceName(body) : nullptr) picked.meshFile = file;
        return picked;
    }
    const CZPH_GameObjectRecord* record = m_engine.m_objects.RecordOf(entity);
    if (!record) return picked;
    picked.entry = static_cast<CZPH_RegistryEntry*>(record->handle);
    picked.model = record->object->model;
    picked.modelName = record->object->name;
    const CZPH_AnimatedGameObject* animated = record->Animated();
    const char* file = animated ? models.GetInstanceName(animated->instance)
                                : picked.model ? models.GetModelName(picked.model) : nullptr;
    if (file) picked.meshFile = file;
    return picked;
}
