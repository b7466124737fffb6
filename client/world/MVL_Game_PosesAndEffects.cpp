/*
 * Drives what the engine shows for a character record: lying or standing poses, skin swaps, hurt
 * actions, sounds and effects. ShownCharacterOf maps a record to its engine character: the avatar
 * for the own record, RecordCharacter for every other. The pose, hurt and on-character effect
 * calls go through it. Each method returns quietly when its character, engine, audio or effect
 * service is missing. Every time handed to the engine is EngineTime at the moment of the call.
 */
#include "client/app/MVL_Game.h"

#include "Engine/audio/AudioManager.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"

namespace {

// States 1 and 2 are the lying poses; PoseCharacter treats every other state as standing.
constexpr uint8_t kDead = 1, kResting = 2;
constexpr int32_t kIdle = 0, kNPCDeath = 23, kNPCRest = 25, kHurt = 49;
constexpr uint32_t kOneShot = 0;                 // played once, its position fixed where it starts

} // namespace

CZPH_CharBase* CMVL_Game::ShownCharacterOf(const MVL_CharacterRecord& character) const {
    // Identity decides, not the id: only the very object m_data.m_own.record maps to the avatar,
    // so a copy of it is looked up like any other record.
    return &character == &m_data.m_own.record ? AvatarCharacter() : RecordCharacter(character);
}

void CMVL_Game::PoseCharacter(MVL_CharacterRecord& record, uint8_t state, int32_t afterStance) {
    CZPH_CharBase* character = ShownCharacterOf(record);
    if (!character) return;
    const float now = EngineTime();
    const bool lying = state == kDead || state == kResting;
    // Other non-player characters take a dedicated death or rest action held with arguments 1,1.
    // They get no mode change and no jump reset; only player-like characters fall through to the
    // mode-based pose below.
    if (&record != &m_data.m_own.record && record.engineHandle->kind == CZPH_RegistryEntry::kNonPlayerCharacter) {
        if (lying)
            character->PlayActionEx(state == kDead ? kNPCDeath : kNPCRest, now, 0, 1, 1);
        else
            character->PlayAction(kIdle, now, 0);
        return;
    }
    if (!lying) {
        character->PlayAction(kIdle, now, 0);
        return;
    }
    // A pose taken after a stance first clears jumping and falling and restores full opacity, then
    // plays the idle with hold 0; otherwise the idle holds with 1,1.
    if (afterStance) {
        record.jumpRunning = 0;
        character->Jumping = character->Falling = 0;
        character->Alpha = 1.0f;
    }
    // Counted signed: a character with fewer modes than the pose needs stays in its mode.
    const int32_t mode = character->ModeCount - (state == kDead ? 1 : 2);
    // With ModeCount 5 a dead pose sets mode 4 and a resting pose mode 3; with ModeCount 1 resting
    // gives -1 and the mode stays.
    if (mode >= 0) character->SetMode(mode, -1.0f);
    const int32_t hold = afterStance ? 0 : 1;
    character->PlayActionEx(kIdle, now, 0, hold, hold);
}

void CMVL_Game::ChangeCharacterAppearance(MVL_CharacterRecord& record, uint32_t appearance) {
    const bool own = &record == &m_data.m_own.record;
    CHandle* handle = nullptr;
    // Only the own avatar handle or a player character's registry object can be reskinned; any
    // other record leaves the appearance unchanged.
    if (own)
        handle = m_worldEntry.avatar;
    else if (record.engineHandle && record.engineHandle->kind == CZPH_RegistryEntry::kPlayerCharacter)
        handle = static_cast<CHandle*>(record.engineHandle->object);
    CZPH_Engine* engine = Engine();
    if (!handle || !handle->character || !engine) return;
    CZPH_CharBase& character = *handle->character;
    // The new skin's animations start in the first mode: the character keeps the one it was in.
    const int32_t mode = character.CurrentMode;
    engine->Characters().ChangePCAppearance(handle, appearance);
    character.SetMode(mode, -1.0f);
    character.PlayActionEx(kIdle, EngineTime(), 0, 0, 0);
    // The own trail follows the movement state, another character's follows its motion record; in
    // both cases the ShowMotionBlur setting must also be on.
    const bool trail = own ? m_movement.motionBlurOn : record.motion.motionBlur;
    if (trail && m_data.m_settings.ShowMotionBlur) character.EnableMotionBlur(1);
}

void CMVL_Game::PlayHurtAction(MVL_CharacterRecord& record) {
    if (CZPH_CharBase* character = ShownCharacterOf(record)) character->PlayModBlendAction(kHurt, EngineTime());
}

void CMVL_Game::PlayOwnHurtSound() {
    // Zero means no hurt sound was set; the sound is queued at a zero offset.
    if (m_worldEntry.hurtSound != 0) QueueSoundAt(m_worldEntry.hurtSound, MVL_Vec3{});
}

void CMVL_Game::QueueSoundAt(uint32_t sound, const MVL_Vec3& relative) {
    if (m_audio) m_audio->QueueSound(sound, EngineTime(), Vector3(relative.x, relative.y, relative.z), kOneShot);
}

void CMVL_Game::PlayEffectAt(uint32_t effect, const MVL_Vec3& position) {
    CZPH_CharEffectService* effects = Effects();
    if (!effects) return;
    // Identity placement with only the fourth row filled: the effect plays unrotated at the given
    // world position.
    Matrix4 at(true);
    at.m[3][0] = position.x, at.m[3][1] = position.y, at.m[3][2] = position.z;
    effects->PlayById(effect, at, nullptr, EngineTime());
}

void CMVL_Game::PlayEffectOn(uint32_t effect, MVL_CharacterRecord& record) {
    CZPH_CharBase* character = ShownCharacterOf(record);
    CZPH_CharEffectService* effects = Effects();
    // Unlike PlayEffectAt, the character is passed where that call passes null, and the placement
    // stays identity.
    if (character && effects) effects->PlayById(effect, Matrix4(true), character, EngineTime());
}
