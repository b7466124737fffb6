// Hits, effects and the statistics command as the game shows them when it is its own in-world port: the hurt
// action on the character hit, the own hurt sound heard from a driven sound output, effects placed in the
// world or on a character, and the engine's statistics display switched by the typed command.
#include "tests/client/world/EntityRig.h"
#include "tests/client/world/GameWorldPort.h"

#include "Engine/engine/Engine.h"
#include "tests/Engine/audio/AudioTestHarness.h"
#include "tools/peer/PeerEntities.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPlayer = 0x10000100, kNPC = 0x40000200;
constexpr uint32_t kOwn = FrameRig::kOwnId;
constexpr uint32_t kHurtBeep = 7;            // a beep of the sound fixture's list

// Every effect played, where and on whom, put on its owner as the engine's manager does.
class PlacedEffects final : public CZPH_CharEffectService {
public:
    struct Played {
        uint32_t id;
        Vector3 at;
        CZPH_CharBase* owner;
    };
    CZPH_CharEffect* PlayById(uint32_t id, const Matrix4& world, CZPH_CharBase* owner, float) override {
        played.push_back({id, Vector3(world.m[3][0], world.m[3][1], world.m[3][2]), owner});
        m_made.push_back(std::make_unique<RecordedEffect>(id));
        if (owner) owner->AddEffect(m_made.back().get());
        return m_made.back().get();
    }
    void QueueRender(CZPH_CharEffect*, int32_t) override {}
    void Release(CZPH_CharEffect*) override {}

    std::vector<Played> played;

private:
    std::vector<std::unique_ptr<RecordedEffect>> m_made;
};

// The entity rig with the game as its own in-world port, its sounds on a driven output and its effects
// recorded; the player's own character shown.
struct PresentationRig {
    PresentationRig() {
        rig.game->AttachWorldPort(&port);
        rig.game->AttachEffects(&effects);
        rig.game->AttachAudio(&audio.audio);
        audio.Frame(0.0f);
        avatar = &rig.Avatar();
    }
    // The game outlives the port and the sound output it was handed.
    ~PresentationRig() {
        rig.game->AttachWorldPort(&rig.frame);
        rig.game->AttachAudio(nullptr);
    }
    int32_t Receive(const std::string& form, std::map<std::string, uint32_t> values) {
        peer::MessageValues v;
        v.values = std::move(values);
        const peer::Bytes payload = peer::EncodeEntityMessage(form, v);
        rig.game->SetReceived(peer::EntityMessageId(form), payload.data(), static_cast<uint16_t>(payload.size()));
        return rig.game->ProcessGameMessage();
    }
    // The one-shot sounds playing after the next update started the queued ones.
    int32_t SoundsPlaying() {
        audio.Frame(audio.now);
        return audio.OneShots();
    }

    PlacedEffects effects;                   // outlives the characters that show its effects
    EntityRig rig;                           // its folder first: the sound files are read from the harness's
    audiotest::Audio audio;
    GameWorldPort port{*rig.game};
    CZPH_CharBase* avatar = nullptr;
};

} // namespace

// A hit for damage plays the hurt action on the player's own character and on another player character, not on
// a non-player character; only the own character cries out, and only when the scene chose a hurt sound.
TEST(HurtSoundsEffects, DamageHurtsPlayersAndSoundsForTheOwnCharacter)
{
    struct Case { const char* what; uint32_t target; int32_t feedback; uint32_t hurtSound; bool hurt; int32_t sounds; };
    const Case cases[] = {
        {"own character hit", kOwn, 30, kHurtBeep, true, 1},
        {"own character hit, no hurt sound chosen", kOwn, 30, 0, true, 0},
        {"own character missed", kOwn, -1, kHurtBeep, false, 0},
        {"another player hit", kPlayer, 30, kHurtBeep, true, 0},
        {"a non-player character hit", kNPC, 30, kHurtBeep, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresentationRig p;
        MVL_CharacterRecord& player = p.rig.Character(kPlayer, true, Vector3(10.0f, 0.0f, 0.0f));
        MVL_CharacterRecord& npc = p.rig.Character(kNPC, false, Vector3(0.0f, 0.0f, 10.0f));
        p.rig.game->m_worldEntry.hurtSound = c.hurtSound;
        ASSERT_EQ(p.Receive("COMBAT_FEEDBACK", {{"ATT", 0x10000999}, {"TAR", c.target},
                                                {"FEEDBACK", static_cast<uint32_t>(c.feedback)}, {"KIND", 2}}), 1);
        CZPH_CharBase& hit = c.target == kOwn ? *p.avatar : p.rig.Shown(c.target == kPlayer ? player : npc);
        EXPECT_EQ(hit.ModBlendAction, c.hurt ? 49 : -1);
        EXPECT_EQ(p.SoundsPlaying(), c.sounds);
    }
}

// A sound at a place beside the listener is queued and heard; a sound the list does not name is not.
TEST(HurtSoundsEffects, SoundsAtAPlaceAreHeard)
{
    PresentationRig p;
    p.port.QueueSoundAt(kHurtBeep, MVL_Vec3{-10.0f, 0.0f, 0.0f});
    EXPECT_EQ(p.SoundsPlaying(), 1);
    PresentationRig q;
    q.port.QueueSoundAt(audiotest::kUnnamed, MVL_Vec3{});
    EXPECT_EQ(q.SoundsPlaying(), 0);
}

// An effect message plays the effect at its position or on the character it names: the own character unless
// dead, a shown character; nothing while the effects option is off.
TEST(HurtSoundsEffects, EffectsPlayAtTheirPlaceOrOnTheirCharacter)
{
    enum On { kNone, kWorld, kAvatar, kOther };
    struct Case { const char* what; uint32_t target; uint8_t ownState; int32_t showVFX; On on; };
    const Case cases[] = {
        {"at a position", 0, 0, 1, kWorld},
        {"on the own character", kOwn, 0, 1, kAvatar},
        {"on the own character, dead", kOwn, 1, 1, kNone},
        {"on another player", kPlayer, 0, 1, kOther},
        {"effects turned off", kPlayer, 0, 0, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresentationRig p;
        MVL_CharacterRecord& player = p.rig.Character(kPlayer, true, Vector3(10.0f, 0.0f, 0.0f));
        p.rig.game->m_data.m_own.record.state = c.ownState;
        p.rig.game->m_data.m_settings.ShowVFX = c.showVFX;
        ASSERT_EQ(p.Receive("EFFECT", {{"SFXID", 44}, {"TARGET", c.target}, {"X", peer::FloatBits(1.5f)},
                                       {"Y", peer::FloatBits(2.0f)}, {"Z", peer::FloatBits(3.0f)}}), 1);
        if (c.on == kNone) {
            EXPECT_TRUE(p.effects.played.empty());
            continue;
        }
        ASSERT_EQ(p.effects.played.size(), 1u);
        const PlacedEffects::Played& e = p.effects.played[0];
        EXPECT_EQ(e.id, 44u);
        switch (c.on) {
        case kWorld:
            EXPECT_EQ(e.owner, nullptr);
            EXPECT_EQ(e.at.x, 1.5f);
            EXPECT_EQ(e.at.y, 2.0f);
            EXPECT_EQ(e.at.z, 3.0f);
            break;
        case kAvatar: EXPECT_EQ(EffectsOn(*p.avatar), std::vector<uint32_t>{44}); break;
        default: EXPECT_EQ(EffectsOn(p.rig.Shown(player)), std::vector<uint32_t>{44}); break;
        }
    }
}

// The typed statistics command switches the engine's display on and off again; a level the engine's console
// set is switched off.
TEST(HurtSoundsEffects, StatisticsCommandTogglesTheEngineDisplay)
{
    PresentationRig p;
    CMVL_Game& game = *p.rig.game;
    const auto fps = [&game] { game.PreprocessChatLine(u"/fps", 4); };
    fps();
    EXPECT_EQ(game.Engine()->StatisticsLevel(), 1);
    fps();
    EXPECT_EQ(game.Engine()->StatisticsLevel(), 0);
    CZPH_EngineEvent consoleLevel;
    consoleLevel.type = 11;
    consoleLevel.arg1 = CZPH_EventArg::FromI32(2);
    game.Engine()->OnEvent(&consoleLevel, 0.0f, nullptr);
    fps();
    EXPECT_EQ(game.Engine()->StatisticsLevel(), 0);
}
