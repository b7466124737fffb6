// The per-frame update on real services: the music and sound refresh events on the audio manager, and the
// bug-report mail's progress from a threaded send to a scripted SMTP server.
#include "FrameRig.h"

#include "Engine/audio/SoundBuffer.h"
#include "tests/Engine/audio/AudioTestHarness.h"
#include "tests/diag/MailTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace audiotest;

namespace {

using Lines = std::vector<std::string>;

// The game in the world with the audio manager of a driven sound output; the harness's clock drives both.
struct SoundRig {
    SoundRig() {
        game.AttachAudio(&audio.audio);
        audio.Frame(0.0f);
    }
    float Heard() {
        audio.Frame(audio.now + 0.5f);
        return Peak(audio.Render(40), 0, 0.01, 0.04);
    }
    FrameRig rig;                            // its folder first: the sound files are read from the harness's
    Audio audio;
    CMVL_Game& game = *rig.game;
};

// An END_OF_ZONE naming one zone, dispatched by a frame: it holds the position, and the music with it.
void HoldTheZone(SoundRig& s) {
    std::vector<uint8_t> endOfZone(264, 0);
    endOfZone[260] = 1;
    s.rig.net.Add(0xA007, endOfZone);
    s.game.m_lastReceiveTick = plat::GetTickCount();
    s.game.Update(1);
    ASSERT_TRUE(s.rig.net.waiting.empty());
}

// Held by an END_OF_ZONE naming one zone, which a frame before dispatched.
TEST(GameUpdateSound, MusicEventPlaysUnlessHeld)
{
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold);
        SoundRig s;
        if (hold) {
            ASSERT_NO_FATAL_FAILURE(HoldTheZone(s));
        }
        s.game.m_events.Post(3, kMusicLeft, 3, 0);
        s.game.Update(1);
        EXPECT_EQ(s.audio.audio.GetCurrentMusic(), -1) << "nothing in the preview";
        s.game.Update(1);
        EXPECT_EQ(s.audio.audio.GetCurrentMusic(), hold ? -1 : static_cast<int32_t>(kMusicLeft));
        EXPECT_EQ(s.audio.audio.IsMusicPlaying(), hold ? 0 : 1);
    }
}

// The hold of an END_OF_ZONE naming one zone belongs to the world: leaving it for the menus (the leave event,
// as the exit countdown posts it) lets the menu music play.
TEST(GameUpdateSound, TheMenusPlayTheirMusicAfterAHeldWorld)
{
    SoundRig s;
    s.rig.LogoutOnTheClock(s.audio.clock);
    ASSERT_NO_FATAL_FAILURE(HoldTheZone(s));
    s.game.m_events.Post(1, 0, 0, 0);
    for (int frame = 0; frame < 3 && s.game.m_inWorld; ++frame) s.game.Update(1);
    ASSERT_FALSE(s.game.m_inWorld);
    for (int frame = 0; frame < 3; ++frame) s.game.Update(1);
    EXPECT_EQ(s.audio.audio.GetCurrentMusic(), 0) << "the menu music";
    EXPECT_EQ(s.audio.audio.IsMusicPlaying(), 1);
}

// Leaving or entering the world fades the music out from the preview on.
TEST(GameUpdateSound, LeavingAndEnteringStopTheMusic)
{
    for (uint32_t kind : {1u, 2u}) {
        SCOPED_TRACE(kind);
        SoundRig s;
        ASSERT_EQ(s.audio.audio.PlayMusic(kMusicLeft, 0.0f, 1, 1), 0);
        s.game.m_events.Post(kind, 0, 0, 0);
        s.game.Update(1);
        s.audio.Frame(6.0f);
        EXPECT_EQ(s.audio.audio.GetCurrentMusic(), -1) << "faded out and gone";
    }
}

// The activation's countdown of 20 runs one step per frame; at 0 both volumes go silent for the
// 500 ms pause (on the clock, not slept) and come back as the settings have them.
TEST(GameUpdateSound, ActivationRefreshesTheVolumes)
{
    SoundRig s;
    s.game.m_data.m_settings.MusicVolume = -700;
    s.game.m_data.m_settings.SoundVolume = -700;
    ASSERT_EQ(s.audio.audio.PlayMusic(kMusicLeft, 0.0f, 1, 1), 0);
    s.audio.audio.SetMusicVolume(-700);
    const float normal = Level(0.5f, CZPH_SoundBuffer::EffectiveVolume(-700, 1.0f));
    EXPECT_NEAR(s.Heard(), normal, normal * 0.03f + 0.001f);

    int pauses = 0;
    float heardInPause = -1.0f;
    s.game.m_activationPause = [&](uint32_t ms) {
        ++pauses;
        EXPECT_EQ(ms, CMVL_Game::kReactivationPauseMs);
        heardInPause = s.Heard();
    };
    s.game.m_events.Post(11, 20, 0, 0);
    int frames = 0;
    while (pauses == 0 && frames < 100) {
        ++frames;
        s.game.Update(1);
    }
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(frames, 22) << "20 frames after the frame that delivers the event (the second: one to stage it)";
    EXPECT_LT(heardInPause, 0.001f);
    EXPECT_NEAR(s.Heard(), normal, normal * 0.03f + 0.001f);
    for (int i = 0; i < 5; ++i)
        s.game.Update(1);
    EXPECT_EQ(pauses, 1) << "the countdown ended";
}

// ---- the bug-report mail --------------------------------------------------------------------------------

using Peer = ScriptedSmtpServer::Peer;

// Waits for the job's status by bounded steps.
bool StatusBecomes(const CMVL_BugReportMail& job, int32_t status)
{
    for (long i = 0; i < 400000000 && job.GetStatus() != status; ++i)
        std::this_thread::yield();
    return job.GetStatus() == status;
}

struct MailRig {
    MailRig(const char* ip, uint16_t port) {
        CMVL_BugReportMail& job = rig.game->m_bugReportMail;
        job.SetServer(ip);
        job.SetPort(port);
        job.SetRetryWait(0);
        job.SetAddresses("player@example.org", "bugs@example.org", "Bug Report");
        job.AppendBodyLine("Player-initiated bug report", 1);
        rig.game->m_shortTimer.Start(500);
    }
    // One 500 ms tick: the lines of the mail's progress.
    Lines Tick() {
        clock.Advance(500);
        rig.game->m_lastReceiveTick = clock.Now();
        rig.game->Update(1);
        Lines mail;
        for (const std::string& line : rig.Take())
            if (line.rfind("ShowSystemString", 0) == 0 || line == "DeleteBugReportFiles") mail.push_back(line);
        return mail;
    }
    plat::DrivenClock clock{1000};
    FrameRig rig;
};

const std::string kMagenta = std::to_string(CMVL_Game::kSystemColour);
Lines Shown(uint32_t text) { return {"ShowSystemString " + std::to_string(text) + "," + kMagenta}; }
// The text first, then the report's files go.
Lines Ended(uint32_t text) { return {Shown(text)[0], "DeleteBugReportFiles"}; }

TEST(GameUpdateMail, SentMail)
{
    std::promise<void> release;
    const std::shared_future<void> hold = release.get_future().share();
    ScriptedSmtpServer server("127.0.0.71", 1, [&hold](Peer& p, int) { AcceptHeldMail(p, &hold); });
    MailRig m("127.0.0.71", server.Port());
    CMVL_BugReportMail& job = m.rig.game->m_bugReportMail;
    ASSERT_EQ(job.Send(1), 1);
    ASSERT_TRUE(StatusBecomes(job, CMVL_BugReportMail::kStatusConnected));
    EXPECT_EQ(m.Tick(), Shown(703));
    EXPECT_EQ(m.Tick(), Lines{}) << "a status is shown once";
    release.set_value();
    ASSERT_TRUE(StatusBecomes(job, CMVL_BugReportMail::kStatusSent));
    EXPECT_EQ(m.Tick(), Ended(705));
    EXPECT_EQ(job.IsBusy(), 0) << "the job was reset";
    EXPECT_EQ(m.Tick(), Lines{});
}

// A job that never reached the server (last shown status 1) and one that failed once connected.
TEST(GameUpdateMail, FailedMail)
{
    {
        std::promise<void> release;
        const std::shared_future<void> hold = release.get_future().share();
        ScriptedSmtpServer server("127.0.0.72", 6, [&hold](Peer& p, int) {
            hold.wait_for(std::chrono::seconds(10));
            p.Send("554 busy\r\n");
        });
        MailRig m("127.0.0.72", server.Port());
        CMVL_BugReportMail& job = m.rig.game->m_bugReportMail;
        ASSERT_EQ(job.Send(1), 1);
        EXPECT_EQ(m.Tick(), Lines{}) << "still reaching the server";
        release.set_value();
        ASSERT_TRUE(StatusBecomes(job, CMVL_BugReportMail::kStatusFailed));
        EXPECT_EQ(m.Tick(), Ended(704));
        server.Join();
    }
    {
        std::promise<void> release;
        const std::shared_future<void> hold = release.get_future().share();
        ScriptedSmtpServer server("127.0.0.73", 1, [&hold](Peer& p, int) {
            p.Send("220 ready\r\n");
            p.ReadLine();
            p.Send("250 hello\r\n");
            p.ReadLine();
            hold.wait_for(std::chrono::seconds(10));
            p.Send("554 no\r\n");
            p.ReadLine();
            p.Send("221 bye\r\n");
        });
        MailRig m("127.0.0.73", server.Port());
        CMVL_BugReportMail& job = m.rig.game->m_bugReportMail;
        ASSERT_EQ(job.Send(1), 1);
        ASSERT_TRUE(StatusBecomes(job, CMVL_BugReportMail::kStatusConnected));
        EXPECT_EQ(m.Tick(), Shown(703));
        release.set_value();
        ASSERT_TRUE(StatusBecomes(job, CMVL_BugReportMail::kStatusFailed));
        EXPECT_EQ(m.Tick(), Ended(706));
    }
}

// Changes between two passes are seen once, as the newest status: a mail sent whole between them shows only
// 705, and one that failed before any pass saw it reaching the server shows 706.
TEST(GameUpdateMail, StatusesBetweenTwoPassesShowOnlyTheNewest)
{
    {
        ScriptedSmtpServer server("127.0.0.74", 1, AcceptWholeMail);
        MailRig m("127.0.0.74", server.Port());
        CMVL_BugReportMail& job = m.rig.game->m_bugReportMail;
        ASSERT_EQ(job.Send(1), 1);
        ASSERT_TRUE(StatusBecomes(job, CMVL_BugReportMail::kStatusSent));
        EXPECT_EQ(m.Tick(), Ended(705));
        EXPECT_EQ(job.IsBusy(), 0);
    }
    {
        // Nothing listens there: every try is refused at once.
        MailRig m("127.0.0.75", 9);
        CMVL_BugReportMail& job = m.rig.game->m_bugReportMail;
        ASSERT_EQ(job.Send(1), 1);
        ASSERT_TRUE(StatusBecomes(job, CMVL_BugReportMail::kStatusFailed));
        EXPECT_EQ(m.Tick(), Ended(706));
        EXPECT_EQ(job.IsBusy(), 0);
    }
}

} // namespace
