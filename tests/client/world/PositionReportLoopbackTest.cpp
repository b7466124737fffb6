// The own character's position reports as the zone server of the loopback servers receives them.
#include "tests/client/protocol/GameSession.h"
#include "tests/client/world/OwnCharacterScene.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kPositionUpdate = 0xC003;

TEST(PositionReportLoopback, TheZoneReadsReportsOfGrowingDistanceAndTheirDirection) {
    OwnCharacterScene scene;
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    CMVL_Game& game = *s.game;
    game.AttachScenePort(&scene);
    // This goes through the scene port above, which creates the avatar that each step then moves.
    ASSERT_EQ(game.LoadAvatar(0x53), 1);
    // Set by hand, because no own-character data arrives in this test to make the world ready.
    game.m_worldReady = true;
    struct Step {
        float z;
        Vector3 towards;
        uint32_t direction;                        // two-degree steps
    };
    // Walking along +z (heading 0), then looking along -x (a quarter turn: 45 steps).
    const Step steps[] = {{10.0f, {0, 0, 1000}, 0}, {120.0f, {0, 0, 1000}, 0}, {260.0f, {-1000, 0, 260}, 45}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.z);
        Matrix4 at(true);
        at.m[3][2] = step.z;
        scene.avatar->character->SetWorldMatrix(at);
        game.FaceAvatarTowards(step.towards, 0);
        // The report is expected as exactly one message, sent while the callback runs, as the
        // loopback zone received it.
        const auto messages = s.Messages([](CMVL_Game& g) { g.SendPositionUpdate(); });
        ASSERT_EQ(messages.size(), 1u);
        ASSERT_EQ(messages[0].id, kPositionUpdate);
        EXPECT_EQ(messages[0].cls, 1u) << "quick";
        const peer::DecodedRequest report = peer::DecodeZoneRequest(messages[0].id, messages[0].payload);
        ASSERT_EQ(report.check, peer::RequestCheck::Ok);
        EXPECT_EQ(report.Value("OWN"), GameSession::kOwnId);
        EXPECT_FLOAT_EQ(report.Float("Z"), step.z);
        EXPECT_EQ(report.Value("DIRECTION"), step.direction);
        EXPECT_EQ(report.Value("SPEED"), 0u);
    }
    // The avatar is released while the port is still attached, so the release reaches the scene,
    // which deletes the avatar and clears its pointer.
    game.ReleaseAvatar();
    game.AttachScenePort(nullptr);
}

} // namespace
