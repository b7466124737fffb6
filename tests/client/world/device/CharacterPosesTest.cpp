// Poses and appearance changes on the generated characters of the game's own engine, the game being its own
// in-world port: the info, stance and model messages as received leave each character in the mode and action
// its state asks for, with fewer modes than a pose needs as well.
#include "Engine/character/CharHandle.h"
#include "Engine/engine/ObjectRegistry.h"
#include "tests/client/app/device/SampleSetGame.h"
#include "tests/client/world/GameWorldPort.h"
#include "tools/datagen/ActionListWriters.h"
#include "tools/datagen/CharacterDataSet.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kPlayer = 0x10000100, kNPC = 0x40000200, kOwn = 0x10000021;
constexpr int32_t kActions = 50;             // up to the hurt action 49

// The generated characters' action list with this many modes, every mode with actions 0 to 49.
std::string ActionsWithModes(int32_t modes) {
    datagen::ActionListDesc list;
    for (int32_t m = 0; m < modes; ++m) {
        datagen::ActionModeDesc mode{"mode" + std::to_string(m), {}};
        for (int32_t a = 0; a < kActions; ++a) {
            datagen::ActionLineDesc line;
            line.anims = {a % static_cast<int32_t>(datagen::CharacterDataSet::kAnimations)};
            mode.actions.push_back(line);
        }
        list.modes.push_back(mode);
    }
    return datagen::ActionListText(list);
}

// The game's engine started on the sample set, its characters those of the generated data with the given
// number of modes.
class CharacterPoses : public SampleSetGame {
protected:
    void Start(int32_t modes) {
        ASSERT_NO_FATAL_FAILURE(WriteSampleSet());
        ASSERT_TRUE(datagen::WriteCharacterDataSet(m_folder.Path()));
        m_folder.Write("char.txt", ActionsWithModes(modes));
        ASSERT_NO_FATAL_FAILURE(StartGame());
        m_port = std::make_unique<GameWorldPort>(*m_game);
        m_game->AttachWorldPort(m_port.get());
        m_game->m_data.m_own.record.id = kOwn;
    }
    void TearDown() override {
        if (m_game) m_game->AttachWorldPort(nullptr);
        SampleSetGame::TearDown();
    }
    // The character of an info message, shown at 10 units from the player.
    CZPH_CharBase* Shown(uint32_t id, const std::string& info, uint32_t stance, uint32_t state) {
        MVL_CharacterRecord* record = m_game->m_data.CreateCharacter(id);
        record->x = 10.0f;
        EXPECT_EQ(Receive(info, {{"CHAR", id}, {"MODEL", 0}, {"STANCE", stance}, {"STATE", state}}), 1);
        if (!record->engineHandle) return nullptr;
        return static_cast<CHandle*>(record->engineHandle->object)->character;
    }

    std::unique_ptr<GameWorldPort> m_port;
};

} // namespace

// Dead and resting players lie in the last and the one-before-last mode; non-player characters play their
// death (23) and rest (25) actions in their stance's mode; standing characters play action 0.
TEST_F(CharacterPoses, InfoMessagesPoseTheCharacterForItsState) {
    Start(4);
    struct Case { const char* what; uint32_t id; const char* info; uint8_t state; int32_t mode; int32_t action; };
    const Case cases[] = {
        {"player standing", kPlayer, "PC_INFO", 0, 1, 0},
        {"player dead", kPlayer + 1, "PC_INFO", 1, 3, 0},
        {"player resting", kPlayer + 2, "PC_INFO", 2, 2, 0},
        {"non-player standing", kNPC, "NPC_INFO", 0, 1, 0},
        {"non-player dead", kNPC + 1, "NPC_INFO", 1, 1, 23},
        {"non-player resting", kNPC + 2, "NPC_INFO", 2, 1, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_CharBase* shown = Shown(c.id, c.info, 1, c.state);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->CurrentMode, c.mode);
        EXPECT_EQ(shown->CurrentAction, c.action);
    }
}

// A stance message puts a dead player back in its last mode, its jump ended and fully opaque; a standing
// player takes the stance's mode.
TEST_F(CharacterPoses, AStanceChangeLaysTheDeadDownAgain) {
    Start(4);
    for (uint8_t state : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(state);
        const uint32_t id = kPlayer + state;
        CZPH_CharBase* shown = Shown(id, "PC_INFO", 0, state);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(Receive("ENTITY_STATE", {{"SEQUENCE", 1}, {"CHAR", id}, {"STATE", state}}), 1);
        shown->Jumping = shown->Falling = 1;
        shown->Alpha = 0.5f;
        ASSERT_EQ(Receive("STANCE", {{"CHAR", id}, {"STANCE", 1}}), 1);
        EXPECT_EQ(shown->CurrentMode, state == 1 ? 3 : 1);
        EXPECT_EQ(shown->Jumping + shown->Falling, state == 1 ? 0 : 2);
        EXPECT_EQ(shown->Alpha, state == 1 ? 1.0f : 0.5f);
    }
}

// The generated characters have a single mode: the dead and the resting stay in it and still play action 0.
TEST_F(CharacterPoses, ACharacterWithOneModeKeepsItWhenLyingDown) {
    Start(1);
    for (uint8_t state : {uint8_t{1}, uint8_t{2}}) {
        SCOPED_TRACE(state);
        CZPH_CharBase* shown = Shown(kPlayer + state, "PC_INFO", 0, state);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->CurrentMode, 0);
        EXPECT_EQ(shown->CurrentAction, 0);
        ASSERT_EQ(Receive("ENTITY_STATE", {{"SEQUENCE", 1}, {"CHAR", kPlayer + state}, {"STATE", state}}), 1);
        ASSERT_EQ(Receive("STANCE", {{"CHAR", kPlayer + state}, {"STANCE", 0}}), 1);
        EXPECT_EQ(shown->CurrentMode, 0);
    }
}

// A model message re-skins a player in the mode it was in; its trail comes back only while the option shows
// trails.
TEST_F(CharacterPoses, ANewAppearanceKeepsTheModeAndTheTrail) {
    Start(4);
    constexpr uint32_t kSecondBody = 1u << 14;
    for (int32_t option : {1, 0}) {
        SCOPED_TRACE(option);
        const uint32_t id = kPlayer + static_cast<uint32_t>(option);
        CZPH_CharBase* shown = Shown(id, "PC_INFO", 2, 0);
        ASSERT_NE(shown, nullptr);
        MVL_CharacterRecord& record = *m_game->m_data.FindCharacter(id);
        record.motion.motionBlur = true;
        shown->EnableMotionBlur(1);
        m_game->m_data.m_settings.ShowMotionBlur = option;
        ASSERT_EQ(Receive("MODELID", {{"CHAR", id}, {"MODEL", kSecondBody}}), 1);
        const CHandle& handle = *static_cast<CHandle*>(record.engineHandle->object);
        EXPECT_EQ(handle.id, kSecondBody);
        EXPECT_EQ(shown->CurrentMode, 2);
        EXPECT_EQ(shown->CurrentAction, 0);
        if (option) {
            EXPECT_EQ(shown->MotionBlurOn, 1);
        }
    }
}
