// The per-frame update on the driven clock: the network error line, the in-world receive loop, the
// messages held while the engine draws no frames, and the receive record left empty.
#include "ScriptedMessages.h"

#include "client/app/MVL_Game.h"
#include "Engine/core/Console.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Ids the dispatcher takes silently (a group that carries nothing to the client) and one it refuses.
constexpr uint16_t kQuiet1 = 0x3001;
constexpr uint16_t kQuiet2 = 0x3002;
constexpr uint16_t kQuiet3 = 0x3003;
constexpr uint16_t kRefused = 0xC020;

struct UpdateFixture : ::testing::Test {
    UpdateFixture() {
        game->AttachLogs(&console, nullptr);
        game->AttachMessageSource(&net);
        game->SetRecvLogLevel(1);
        console.Clear();
    }
    std::vector<std::string> Console() {
        std::vector<std::string> lines;
        for (size_t i = 0; i < console.OutputCount(); ++i)
            lines.push_back(console.OutputLine(i));
        console.Clear();
        return lines;
    }
    plat::DrivenClock clock{1000};
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    ScriptedMessages net;
    CZPH_Console console;
};

TEST_F(UpdateFixture, NetworkErrorIsPrintedEveryFrameWhileSet)
{
    game->Update(1);
    EXPECT_TRUE(Console().empty());
    net.error = 0x2746;
    game->Update(1);
    game->Update(0);
    EXPECT_EQ(Console(), (std::vector<std::string>{"COMMS:: Error! Code= 00002746 ", "COMMS:: Error! Code= 00002746 "}));
}

TEST_F(UpdateFixture, InTheWorldEveryMessageIsDispatchedUntilOneIsRefused)
{
    game->m_inWorld = true;
    net.Add(kQuiet1, {1, 2});
    net.Add(kQuiet2);
    net.Add(kRefused, {9, 9, 9});
    net.Add(kQuiet3);
    clock.Set(5000);
    game->Update(1);
    EXPECT_EQ(Console(), std::vector<std::string>{"CLIENT:: Unknown message 0xC020, LEN=3 "});
    EXPECT_EQ(net.WaitingIds(), std::vector<uint16_t>{kQuiet3});
    EXPECT_EQ(game->m_lastReceiveTick, 5000u);
    EXPECT_EQ(game->ReceiveRecord().id, 0);
    EXPECT_EQ(game->ReceiveRecord().length, 0);

    // The next frame drains the rest; a world that is not ready keeps its last-receive tick.
    game->m_worldReady = false;
    clock.Set(6000);
    game->Update(1);
    EXPECT_TRUE(net.waiting.empty());
    EXPECT_EQ(game->m_lastReceiveTick, 5000u);
}

TEST_F(UpdateFixture, MessagesOfUndrawnFramesAreReplayedFirstAtTheNextDrawnFrame)
{
    game->m_inWorld = true;
    // Two undrawn frames hold everything that arrives, refused ids too, in arrival order.
    net.Add(kQuiet1);
    net.Add(kRefused, {1});
    game->Update(0);
    net.Add(kQuiet2);
    net.Add(kRefused, {1, 2});
    game->Update(0);
    EXPECT_TRUE(Console().empty());
    EXPECT_EQ(game->m_bufferedMessages.Count(), 4);

    // The drawn frame replays up to the first refused message (taken out of the list) and stops there:
    // the newer message waits in the network client.
    net.Add(kQuiet3);
    game->Update(1);
    EXPECT_EQ(Console(), std::vector<std::string>{"CLIENT:: Unknown message 0xC020, LEN=1 "});
    EXPECT_EQ(game->m_bufferedMessages.Count(), 2);
    EXPECT_EQ(net.WaitingIds(), std::vector<uint16_t>{kQuiet3});
    game->Update(1);
    EXPECT_EQ(Console(), std::vector<std::string>{"CLIENT:: Unknown message 0xC020, LEN=2 "});
    EXPECT_EQ(game->m_bufferedMessages.Count(), 0);
    game->Update(1);
    EXPECT_TRUE(net.waiting.empty());
    EXPECT_TRUE(Console().empty());
}

} // namespace
