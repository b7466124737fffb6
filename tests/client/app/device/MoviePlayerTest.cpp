/*
 * Tests CMVL_MoviePlayer against real files written by WriteMovie. The fixture gives the player
 * the screen fixture's window and renderer as its owner, and a sleep hook that advances the driven
 * clock, counts the steps and can act at a given step. The movie has four colour frames of 100 ms
 * each over a 400 ms tone. The tests cover refused and failing files, frame timing in asynchronous
 * play and the single end notice posted from the worker thread. They also cover sound-only play,
 * waiting play with Escape in windowed and full-screen modes, full-screen switching, and
 * destroying a playing player.
 */
#include "client/app/MoviePlayer.h"
#include "platform/core/Clock.h"
#include "platform/sound/DrivenOutput.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/client/app/device/MovieFiles.h"
#include "tests/client/app/device/ScreenFixture.h"
#include "tests/platform/window/WindowTestSupport.h"

#include <chrono>
#include <cmath>
#include <thread>

using namespace plat;

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Four frames of 100 ms in four colours over a 400 ms tone.
MovieContent Colours() {
    // At the default 10 frames per second each colour lasts 100 ms, so the pictures end together
    // with the 400 ms tone.
    MovieContent content;
    content.colours = {kRed, kGreen, kBlue, kWhite};
    content.toneMs = 400;
    return content;
}

} // namespace

// A player whose owner is the fixture's window and renderer, on a driven clock: the waiting loop's sleeps
// move the clock on, and the graph's worker reads it.
class MoviePlayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Play needs an owner: the WithoutAnOwnerNothingPlays test shows that a player without one
        // returns E_FAIL.
        m_player.SetOwner(m_owner, m_renderer.get(), 0);
        // Each sleep of the waiting loop moves the driven clock by exactly the requested
        // milliseconds, so a waiting Play finishes without real time passing; m_onStep lets a test
        // inject input at a chosen step.
        m_player.SetSleep([this](DWORD ms) {
            m_clock.Advance(ms);
            ++m_steps;
            if (m_onStep) m_onStep(m_steps);
        });
        ASSERT_TRUE(WriteMovie(m_data.Unix("colours.mkv"), Colours()));
        // Empties the queue so that later counts see only what the player posts.
        DrainMessages();
    }

    void TearDown() override {
        // Stops the player while the window and renderer it draws to still exist.
        m_player.Stop();
        ScreenTest::TearDown();
    }

    // Takes every waiting message; how many of them were WM_GRAPHNOTIFY.
    int DrainMessages() {
        int notices = 0;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == CMVL_MoviePlayer::WM_GRAPHNOTIFY) ++notices;
        return notices;
    }

    // The worker posts from its own thread: looks for its notice a bounded number of times.
    int AwaitNotices() {
        // 400 tries of 5 ms give the worker thread roughly two seconds of real time to post its
        // notice.
        for (int i = 0; i < 400; ++i) {
            if (int notices = DrainMessages()) return notices;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

    // One frame with the player drawn; the colour at the centre.
    uint32_t DrawnColour() {
        // The clear is opaque black, so an undrawn pixel reads 0 once the alpha is masked off
        // below.
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        m_player.Draw();
        m_renderer->EndFrame(0);
        return BackBufferPixel(32, 24) & 0xFFFFFF;
    }

    // Presses Esc in the owner window the way the video driver reports it.
    void PressEscape() { Push({Key(SDL_GetWindowID(SdlWindowOf(m_owner)), true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}); }

    // The clock starts at 5000; the tests only ever advance it from there.
    DrivenClock m_clock{5000};
    CMVL_MoviePlayer m_player;
    int m_steps = 0;
    std::function<void(int)> m_onStep;
};

TEST_F(MoviePlayerTest, WithoutAnOwnerNothingPlays) {
    CMVL_MoviePlayer player;
    // Play fails before building a graph, so the player stays closed.
    EXPECT_EQ(player.Play(m_data.Unix("colours.mkv").c_str(), 0, 0), E_FAIL);
    EXPECT_FALSE(player.HasGraph());
    EXPECT_EQ(player.State(), CMVL_MoviePlayer::kClosed);
}

TEST_F(MoviePlayerTest, FilesThatCannotPlayFailAndKeepTheGraphUntilStop) {
    m_data.Write("notes.avi", std::string("not a movie at all\r\n"));
    const std::string folder = m_data.Path() + "/";
    struct Case {
        const char* what;
        std::string name;
        HRESULT result;
        bool graph;
    };
    // Unreadable and missing files fail only after a graph exists, which stays until Stop; a
    // 260-character name is refused before any graph is built, with E_INVALIDARG.
    const Case cases[] = {
        {"not a movie", m_data.Unix("notes.avi"), E_FAIL, true},
        {"missing", m_data.Unix("missing.mkv"), E_FAIL, true},
        {"a name of 260 characters", folder + std::string(260 - folder.size(), 'n'), E_INVALIDARG, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_player.Play(c.name.c_str(), 0, 0), c.result);
        EXPECT_EQ(m_player.HasGraph(), c.graph);
        // Stop has to release even a graph whose Play failed, leaving the player closed before the
        // next case.
        m_player.Stop();
        EXPECT_FALSE(m_player.HasGraph());
        EXPECT_EQ(m_player.State(), CMVL_MoviePlayer::kClosed);
    }
    // 259 characters are taken whole: a file of that name plays.
    const std::string longest = folder + std::string(259 - folder.size() - 4, 'm') + ".mkv";
    ASSERT_TRUE(WriteMovie(longest, Colours()));
    EXPECT_EQ(m_player.Play(longest.c_str(), 0, 0), S_OK);
}

TEST_F(MoviePlayerTest, AsynchronousPlayShowsEachFrameWhenDueAndNotifiesTheEnd) {
    ASSERT_EQ(m_player.Play(m_data.Unix("colours.mkv").c_str(), 0, 0), S_OK);
    EXPECT_EQ(m_player.State(), CMVL_MoviePlayer::kPlaying);
    EXPECT_FALSE(m_player.IsAudioOnly());
    // Frame i covers [i × 100, i × 100 + 100) ms, so 99 is still red, 250 falls in the blue frame
    // and 399 in the white one.
    const struct { uint32_t at; uint32_t colour; } frames[] = {
        {0, kRed}, {99, kRed}, {100, kGreen}, {250, kBlue}, {399, kWhite},
    };
    uint32_t now = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.at);
        // Advances by the difference to the previous time, so the clock stands at exactly f.at
        // milliseconds past the start of play.
        m_clock.Advance(f.at - now);
        now = f.at;
        EXPECT_EQ(DrawnColour(), f.colour);
    }
    EXPECT_EQ(DrainMessages(), 0);   // not ended before 400 ms
    EXPECT_EQ(m_player.HandleGraphEvent(), 0);
    // This reaches 400 ms, the end of the movie; the worker sees it on its own thread, so the
    // notice is polled for rather than expected at once.
    m_clock.Advance(1);
    EXPECT_EQ(AwaitNotices(), 1);
    // The first call takes the end event and returns 1; the second finds none left.
    EXPECT_EQ(m_player.HandleGraphEvent(), 1);
    EXPECT_EQ(m_player.HandleGraphEvent(), 0);   // every event was taken
    EXPECT_EQ(DrawnColour(), kWhite);            // the last frame stays until the owner stops
    // Close releases the last frame too, so the next draw leaves the black clear.
    m_player.Close();
    EXPECT_EQ(m_player.State(), CMVL_MoviePlayer::kClosed);
    EXPECT_EQ(DrawnColour(), 0u);
}

TEST_F(MoviePlayerTest, ACutFilePlaysWhatItHoldsAndEnds) {
    std::string bytes = m_data.Read("colours.mkv");
    // Only the first half of the file's bytes is kept; the player must still show what it can
    // decode and report an end once the clock passes 400 ms.
    m_data.Write("cut.mkv", bytes.substr(0, bytes.size() / 2));
    ASSERT_EQ(m_player.Play(m_data.Unix("cut.mkv").c_str(), 0, 0), S_OK);
    EXPECT_EQ(DrawnColour(), kRed);
    m_clock.Advance(400);
    EXPECT_EQ(m_player.HandleGraphEvent(), 1);
}

TEST_F(MoviePlayerTest, SkippedTimeShowsTheNewestDueFrame) {
    ASSERT_EQ(m_player.Play(m_data.Unix("colours.mkv").c_str(), 0, 0), S_OK);
    // At 320 ms the white frame is due; the green and blue frames never have to be drawn on the
    // way.
    m_clock.Advance(320);
    EXPECT_EQ(DrawnColour(), kWhite);
}

TEST_F(MoviePlayerTest, SoundAlonePlaysItsToneWithoutTouchingTheWindow) {
    MovieContent content;
    content.toneMs = 300;
    ASSERT_TRUE(WriteMovie(m_data.Unix("tone.wav"), content));
    // The driven output renders the player's sound on demand, at the tone's rate, so the samples
    // can be inspected directly.
    sound::DrivenOutput output(content.rate);
    RECT before;
    GetWindowRect(m_owner, &before);

    // The full-screen request is ignored for a sound-only file, and so is the toggle below; the
    // window keeps its size.
    ASSERT_EQ(m_player.Play(m_data.Unix("tone.wav").c_str(), 0, 1), S_OK);
    EXPECT_TRUE(m_player.IsAudioOnly());
    EXPECT_FALSE(m_player.IsFullScreen());
    EXPECT_EQ(m_player.ToggleFullScreen(), S_OK);
    EXPECT_FALSE(m_player.IsFullScreen());
    RECT after;
    GetWindowRect(m_owner, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(DrawnColour(), 0u);   // nothing to draw

    // 300 ms of a 440 Hz tone, then silence: count the rising zero crossings of the left channel.
    const std::vector<float> mix = output.Render(400);
    // 22050 × 300 / 1000 = 6615 sample frames carry the tone.
    const size_t toneEnd = content.rate * 300 / 1000;
    int crossings = 0;
    float loud = 0, after300 = 0;
    // The mix interleaves left and right, so index 2 × i is the left channel of frame i.
    for (size_t i = 1; i < mix.size() / 2; ++i) {
        const float a = mix[2 * (i - 1)], b = mix[2 * i];
        if (i < toneEnd) {
            loud = std::max(loud, std::fabs(b));
            if (a < 0 && b >= 0) ++crossings;
        } else if (i > toneEnd + 50) {
            after300 = std::max(after300, std::fabs(b));
        }
    }
    EXPECT_GT(loud, 0.1f);
    // One rising crossing per period: 440 × 0.3 gives 132.
    EXPECT_NEAR(crossings, 132, 3);   // 440 Hz x 0.3 s
    EXPECT_LT(after300, 0.01f);

    // The end event only appears once the clock reaches the 300 ms end, and the worker then posts
    // exactly one notice for it.
    m_clock.Advance(299);
    EXPECT_EQ(m_player.HandleGraphEvent(), 0);
    m_clock.Advance(1);
    EXPECT_EQ(m_player.HandleGraphEvent(), 1);   // the end is seen as the clock reaches it
    EXPECT_EQ(AwaitNotices(), 1);                // and notified once
}

TEST_F(MoviePlayerTest, WaitingPlayDrawsTheFramesAndReturnsAtTheEnd) {
    // The second argument makes Play wait: it sleeps in 10 ms steps until the end, so 400 ms gives
    // 40 calls to the hook.
    ASSERT_EQ(m_player.Play(m_data.Unix("colours.mkv").c_str(), 1, 0), S_OK);
    EXPECT_EQ(m_steps, 40);          // 400 ms in steps of 10 ms
    EXPECT_EQ(m_player.State(), CMVL_MoviePlayer::kPlaying);   // the caller stops it
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> screen = m_renderer->CaptureScreen(&width, &height);
    ASSERT_EQ(screen.size(), size_t{width} * height * 4);
    // The pixel in the middle of the back buffer: row height / 2 and column width / 2, with 4
    // bytes per pixel and blue first.
    const size_t centre = (size_t{height} / 2 * width + width / 2) * 4;
    EXPECT_EQ(screen[centre + 2] << 16 | screen[centre + 1] << 8 | screen[centre], static_cast<int>(kWhite));
    // A waiting play posts no notices, since the wait itself ends at the movie's end.
    EXPECT_EQ(DrainMessages(), 0);   // waiting: no notices to the owner
}

TEST_F(MoviePlayerTest, EscapeInTheWindowStopsAndInFullScreenLeavesTheGraphRunning) {
    RECT windowed;
    GetClientRect(m_owner, &windowed);
    struct Case {
        const char* what;
        int32_t fullScreen;
        bool graphAfter;
        int32_t stateAfter;
    };
    const Case cases[] = {
        {"a key press in the window stops the graph", 0, false, CMVL_MoviePlayer::kClosed},
        {"full screen: the key state ends the wait, the graph runs on", 1, true, CMVL_MoviePlayer::kPlaying},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_steps = 0;
        // At step 12, 120 ms into the movie, the Escape key is pushed; peeking without removing
        // lets the message pump deliver the SDL event so the key state changes before the player's
        // next check.
        m_onStep = [this](int step) {
            if (step != 12) return;
            PressEscape();
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);   // the driver's report reaches the key state
        };
        ASSERT_EQ(m_player.Play(m_data.Unix("colours.mkv").c_str(), 1, c.fullScreen), S_OK);
        // The wait ends soon after the key press, well before the 40 steps of a full play.
        EXPECT_LE(m_steps, 20);
        EXPECT_EQ(m_player.HasGraph(), c.graphAfter);
        EXPECT_EQ(m_player.State(), c.stateAfter);
        EXPECT_EQ(m_player.IsFullScreen(), c.fullScreen != 0);
        if (c.fullScreen) {
            RECT full;
            GetClientRect(m_owner, &full);
            EXPECT_EQ(full.right, GetSystemMetrics(SM_CXSCREEN));
            EXPECT_EQ(full.bottom, GetSystemMetrics(SM_CYSCREEN));
        }
        // The hook is cleared before Stop so the next case starts without a pending key press, and
        // the drain removes what the key and the stop posted.
        m_onStep = nullptr;
        m_player.Stop();
        DrainMessages();
        RECT back;
        GetClientRect(m_owner, &back);
        // After Stop the owner's client area must return to its windowed size in both cases.
        EXPECT_EQ(back.right, windowed.right);
        EXPECT_EQ(back.bottom, windowed.bottom);
    }
}

TEST_F(MoviePlayerTest, FullScreenSwitchesTheOwnerWindowBothWays) {
    RECT windowed;
    GetClientRect(m_owner, &windowed);
    ASSERT_EQ(m_player.Play(m_data.Unix("colours.mkv").c_str(), 0, 1), S_OK);
    EXPECT_TRUE(m_player.IsFullScreen());
    RECT r;
    GetClientRect(m_owner, &r);
    // Full-screen play resizes the owner's client area to the screen's size.
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(DrawnColour(), kRed);   // the whole back buffer
    // Toggling back restores the client rectangle the window had before play.
    EXPECT_EQ(m_player.ToggleFullScreen(), S_OK);
    EXPECT_FALSE(m_player.IsFullScreen());
    GetClientRect(m_owner, &r);
    EXPECT_EQ(r.right, windowed.right);
    EXPECT_EQ(r.bottom, windowed.bottom);
}

TEST_F(MoviePlayerTest, DestroyingAPlayingPlayerStopsItsWorker) {
    // This player is separate from the fixture's and has no sleep hook; it is played
    // asynchronously, so no waiting is involved.
    auto player = std::make_unique<CMVL_MoviePlayer>();
    player->SetOwner(m_owner, m_renderer.get(), 0);
    ASSERT_EQ(player->Play(m_data.Unix("colours.mkv").c_str(), 0, 0), S_OK);
    player.reset();                  // a worker still running would end the program here
    // Advancing far past the end must bring no notice, which shows the destroyed player's worker
    // is no longer posting to the owner.
    m_clock.Advance(1000);
    EXPECT_EQ(DrainMessages(), 0);
}
