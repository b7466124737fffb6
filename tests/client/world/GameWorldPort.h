#pragma once
#include "client/app/MVL_Game.h"
#include "tests/client/RecordingWorldPort.h"

// The in-world port whose poses, appearances, hurt actions, sounds, effects, engine statistics and leaving
// entries are the game's own members, as they are once the game is its own port; every call is still
// recorded, and the other entries only recorded.
class GameWorldPort final : public RecordingWorldPort {
public:
    explicit GameWorldPort(CMVL_Game& game) : m_game(game) {}

    void PoseCharacter(MVL_CharacterRecord& c, uint8_t state, int32_t afterStance) override {
        RecordingWorldPort::PoseCharacter(c, state, afterStance);
        m_game.PoseCharacter(c, state, afterStance);
    }
    void ChangeCharacterAppearance(MVL_CharacterRecord& c, uint32_t appearance) override {
        RecordingWorldPort::ChangeCharacterAppearance(c, appearance);
        m_game.ChangeCharacterAppearance(c, appearance);
    }
    void PlayHurtAction(MVL_CharacterRecord& c) override {
        RecordingWorldPort::PlayHurtAction(c);
        m_game.PlayHurtAction(c);
    }
    void PlayOwnHurtSound() override {
        RecordingWorldPort::PlayOwnHurtSound();
        m_game.PlayOwnHurtSound();
    }
    void QueueSoundAt(uint32_t sound, const MVL_Vec3& at) override {
        RecordingWorldPort::QueueSoundAt(sound, at);
        m_game.QueueSoundAt(sound, at);
    }
    void PlayEffectAt(uint32_t effect, const MVL_Vec3& at) override {
        RecordingWorldPort::PlayEffectAt(effect, at);
        m_game.PlayEffectAt(effect, at);
    }
    void PlayEffectOn(uint32_t effect, MVL_CharacterRecord& c) override {
        RecordingWorldPort::PlayEffectOn(effect, c);
        m_game.PlayEffectOn(effect, c);
    }
    void ToggleEngineStatistics() override {
        RecordingWorldPort::ToggleEngineStatistics();
        m_game.ToggleEngineStatistics();
    }
    void SavePlayerFiles(uint32_t id) override {
        RecordingWorldPort::SavePlayerFiles(id);
        m_game.SavePlayerFiles(id);
    }
    void CloseWorldWindows() override {
        RecordingWorldPort::CloseWorldWindows();
        m_game.CloseWorldWindows();
    }

private:
    CMVL_Game& m_game;
};
