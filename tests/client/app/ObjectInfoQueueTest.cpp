// OBJECT_INFO messages taken in by the frame update's receive loop queue their objects; the 500 ms tick
// then makes at most three models a pass, in the order the messages came.
#include "FrameRig.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ObjectInfoQueue, MessagesArrivingInOneFrameAreMadeThreeATick)
{
    plat::DrivenClock clock(1000);
    FrameRig rig;
    CMVL_Game& game = *rig.game;
    rig.frame.createdObjects = -1;
    for (uint32_t n = 1; n <= 7; ++n) {
        std::vector<uint8_t> payload(12, 0);
        payload[0] = static_cast<uint8_t>(n);
        payload[3] = 0x30;                       // a class-3 object id
        payload[4] = static_cast<uint8_t>(100 + n);
        rig.net.Add(0xD00F, payload);
    }
    game.m_shortTimer.Start(500);
    std::vector<std::vector<std::string>> ticks;
    for (int tick = 0; tick < 4; ++tick) {
        clock.Advance(500);
        game.m_lastReceiveTick = clock.Now();
        game.Update(1);
        std::vector<std::string> created;
        for (const std::string& line : rig.Take())
            if (line.rfind("CreateWorldObject", 0) == 0)
                created.push_back(line);
        ticks.push_back(created);
    }
    const std::vector<std::vector<std::string>> expected = {
        {"CreateWorldObject 805306369", "CreateWorldObject 805306370", "CreateWorldObject 805306371"},
        {"CreateWorldObject 805306372", "CreateWorldObject 805306373", "CreateWorldObject 805306374"},
        {"CreateWorldObject 805306375"},
        {},
    };
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(game.m_objectModelQueue.Count(), 0);
}
