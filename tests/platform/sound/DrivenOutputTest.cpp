// What comes out of the speakers, rendered on demand.
#include "SoundTestUtil.h"

#include "platform/sound/DrivenOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace soundtest;

namespace {

constexpr DWORD kRate = 22050;

// output is declared first, so it is constructed before the device and destroyed after it.
struct Rig {
    DrivenOutput output{kRate};
    DirectSound8 ds;
    std::unique_ptr<PrimaryBuffer> primary;
    Rig() {
        EXPECT_EQ(ds.Initialize(nullptr), DS_OK);
        EXPECT_EQ(ds.SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        DSBUFFERDESC d;
        d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        EXPECT_EQ(ds.CreatePrimaryBuffer(d, primary), DS_OK);
    }
    // Every buffer gets DSBCAPS_CTRLVOLUME, is sized to the given bytes and is filled with them
    // before being returned.
    std::unique_ptr<SoundBuffer> Buffer(DWORD flags, WORD channels, const std::vector<uint8_t>& bytes) {
        const WAVEFORMATEX f = Pcm(channels, kRate, 16);
        DSBUFFERDESC d;
        d.dwFlags = flags | DSBCAPS_CTRLVOLUME;
        d.dwBufferBytes = static_cast<DWORD>(bytes.size());
        d.lpwfxFormat = &f;
        std::unique_ptr<SoundBuffer> b;
        EXPECT_EQ(ds.CreateSoundBuffer(d, b), DS_OK);
        if (b) { EXPECT_EQ(Write(*b, bytes), DS_OK); }
        return b;
    }
};

// Converts milliseconds to frames at kRate, rounding down: Frames(100) is 22050 * 100 / 1000 =
// 2205.
size_t Frames(uint32_t ms) { return kRate * ms / 1000; }

} // namespace

// A 100 ms one-shot sound in a 300 ms render is heard at 0.5 until its end and is silent after 150
// ms; it then reports stopped, with the play cursor back at 0.
TEST(DrivenOutput, OneShotPlaysToItsEndAndRewinds) {
    Rig rig;
    auto buffer = rig.Buffer(0, 2, Sine16(kRate, 2, 441.0, 0.5, Frames(100)));
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const std::vector<float> mix = rig.output.Render(300);
    EXPECT_NEAR(Peak(mix, 0, 0, Frames(90)), 0.5f, 0.01f);
    EXPECT_NEAR(Peak(mix, 1, 0, Frames(90)), 0.5f, 0.01f);
    EXPECT_EQ(Peak(mix, 0, Frames(150), Frames(300)), 0.0f);
    DWORD status = 1, play = 1, write = 1;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
}

TEST(DrivenOutput, RingOfPartFramesLoopsWithoutItsLastPiece) {
    Rig rig;
    std::vector<uint8_t> bytes = Sine16(kRate, 2, 441.0, 0.5, Frames(30));
    // A stereo 16-bit frame is 4 bytes, so these 3 bytes are not a whole frame, and the loop
    // repeats only the 30 ms of complete frames.
    bytes.push_back(0x7F);   // three bytes of a four-byte frame
    bytes.push_back(0x7F);
    bytes.push_back(0x7F);
    auto buffer = rig.Buffer(0, 2, bytes);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const std::vector<float> mix = rig.output.Render(200);
    EXPECT_NEAR(Peak(mix, 0, 0, Frames(200)), 0.5f, 0.01f);
    DWORD play = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    // 200 ms over a 30 ms loop is six passes plus 20 ms, so the cursor sits near Frames(20) * 4 =
    // 1764 bytes.
    EXPECT_NEAR(static_cast<double>(play), static_cast<double>(Frames(20) * 4), Frames(6) * 4.0);
}

TEST(DrivenOutput, LoopingBufferWrapsItsCursor) {
    Rig rig;
    auto buffer = rig.Buffer(0, 1, Sine16(kRate, 1, 441.0, 0.5, Frames(100)));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const std::vector<float> mix = rig.output.Render(250);
    // A mono buffer without 3D is heard on both speakers at its full level.
    EXPECT_NEAR(Peak(mix, 0, Frames(200), Frames(250)), 0.5f, 0.01f);
    EXPECT_NEAR(Peak(mix, 1, Frames(200), Frames(250)), 0.5f, 0.01f);
    DWORD status = 0, play = 0, write = 0;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    // 250 ms over a 100 ms loop ends 50 ms into the third pass: Frames(50) is 1102 frames, or 2204
    // bytes of mono 16-bit data.
    const DWORD expected = Frames(50) * 2;
    EXPECT_NEAR(static_cast<double>(play), static_cast<double>(expected), Frames(6) * 2.0);
    EXPECT_EQ(buffer->Stop(), DS_OK);
    DWORD stopped = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&stopped, &write), DS_OK);
    // Stop leaves the cursor where playback halted instead of rewinding it.
    EXPECT_EQ(stopped, play);
}

TEST(DrivenOutput, VolumeIsHundredthsOfADecibel) {
    struct Case { const char* what; LONG mB; float primary; float level; };
    // The level is 10^(mB / 2000) of the 0.5 sine: -600 gives 0.50119, -2000 gives 0.1 and thus
    // 0.05, and -10000 is silent; the primary volume scales the mix the same way.
    const Case cases[] = {
        {"full", 0, 0, 0.5f},
        {"-6 dB", -600, 0, 0.5f * 0.50119f},
        {"-20 dB", -2000, 0, 0.05f},
        {"silence", -10000, 0, 0.0f},
        {"primary -6 dB", 0, -600, 0.5f * 0.50119f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto buffer = rig.Buffer(0, 2, Sine16(kRate, 2, 441.0, 0.5, Frames(100)));
        ASSERT_EQ(buffer->SetVolume(c.mB), DS_OK);
        ASSERT_EQ(rig.primary->SetVolume(static_cast<LONG>(c.primary)), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const std::vector<float> mix = rig.output.Render(200);
        EXPECT_NEAR(Peak(mix, 0, Frames(100), Frames(200)), c.level, 0.005f);
    }
}

TEST(DrivenOutput, NotificationsFireAsTheCursorPasses) {
    Rig rig;
    auto buffer = rig.Buffer(DSBCAPS_CTRLPOSITIONNOTIFY, 1, std::vector<uint8_t>(Frames(100) * 2, 0));
    Event event;
    // The 100 ms mono buffer holds 4410 bytes, and a quarter is Frames(25) * 2 = 551 * 2 = 1102
    // bytes; each mark sits on the last byte of a quarter.
    const DWORD quarter = Frames(25) * 2;
    const DSBPOSITIONNOTIFY marks[] = {{quarter - 1, &event}, {2 * quarter - 1, &event}, {3 * quarter - 1, &event},
                                       {4 * quarter - 1, &event}};
    ASSERT_EQ(buffer->SetNotificationPositions(4, marks), DS_OK);
    std::atomic<int> wakes{0};
    event.AttachWaiter();
    std::thread worker([&] {
        while (event.Wait() == WAIT_OBJECT_0) ++wakes;
    });
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    struct Step { uint32_t ms; int total; };
    // Render times add up: after 20 ms no mark has been passed, after 30 ms one, after 60 ms two,
    // after 100 ms all four, and the next 100 ms loops round and passes four more.
    const Step steps[] = {{20, 0}, {10, 1}, {30, 2}, {40, 4}, {100, 8}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.total);
        rig.output.Render(s.ms);
        EXPECT_EQ(wakes.load(), s.total);
    }
    // PostQuit makes Wait return something other than WAIT_OBJECT_0, which ends the worker's loop
    // so it can be joined.
    event.PostQuit();
    worker.join();
}

TEST(DrivenOutput, DistanceAndSideOfThreeDimensionalSounds) {
    struct Case { const char* what; float x, z; float min, rolloff; float left, right; };
    // Inverse distance clamped at the minimum distance, scaled by the listener's rolloff factor:
    // level = min / (min + rolloff x (distance - min)).
    const Case cases[] = {
        {"right at minimum distance", 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.5f},
        {"right at twice the minimum", 2.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.25f},
        {"left inside the minimum", -0.5f, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f},
        {"rolloff 2 at twice the minimum", 16.0f, 0.0f, 8.0f, 2.0f, 0.0f, 0.5f / 3.0f},
    };
    // For rolloff 2 with a minimum of 8 at distance 16, the level is 8 / (8 + 2 * 8) = 1/3, giving
    // 0.5 / 3; a source inside the minimum is heard at full 0.5, and a source straight to one side
    // is heard on that speaker only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_EQ(rig.primary->GetListener()->SetRolloffFactor(c.rolloff, DS3D_IMMEDIATE), DS_OK);
        auto buffer = rig.Buffer(DSBCAPS_CTRL3D, 1, Sine16(kRate, 1, 441.0, 0.5, Frames(100)));
        ASSERT_EQ(buffer->Get3D()->SetMinDistance(c.min, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(buffer->Get3D()->SetPosition(c.x, 0.0f, c.z, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const std::vector<float> mix = rig.output.Render(200);
        EXPECT_NEAR(Peak(mix, 0, Frames(100), Frames(200)), c.left, 0.03f);
        EXPECT_NEAR(Peak(mix, 1, Frames(100), Frames(200)), c.right, 0.03f);
    }
}

TEST(DrivenOutput, ListenerOrientationIsLeftHanded) {
    // Facing +x with +y up, +z lies to the left in DirectSound's left-handed space.
    struct Case { const char* what; float fx, fz; float z; bool leftLouder; };
    const Case cases[] = {
        {"facing +z, source ahead", 0.0f, 1.0f, 1.0f, false},
        {"facing +x, source at +z", 1.0f, 0.0f, 1.0f, true},
        {"facing +x, source at -z", 1.0f, 0.0f, -1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_EQ(rig.primary->GetListener()->SetOrientation(c.fx, 0.0f, c.fz, 0.0f, 1.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
        auto buffer = rig.Buffer(DSBCAPS_CTRL3D, 1, Sine16(kRate, 1, 441.0, 0.5, Frames(100)));
        ASSERT_EQ(buffer->Get3D()->SetPosition(0.0f, 0.0f, c.z, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const std::vector<float> mix = rig.output.Render(200);
        const float left = Peak(mix, 0, Frames(100), Frames(200));
        const float right = Peak(mix, 1, Frames(100), Frames(200));
        // Only the case that faces +z puts the source straight ahead, so its two sides must match.
        if (c.fz != 0.0f) {
            EXPECT_NEAR(left, right, 0.01f);
        } else {
            EXPECT_EQ(left > right + 0.1f, c.leftLouder);
            EXPECT_EQ(right > left + 0.1f, !c.leftLouder);
        }
    }
}

TEST(DrivenOutput, DeferredListenerMoveWaitsForCommit) {
    Rig rig;
    Listener3D* listener = rig.primary->GetListener();
    auto buffer = rig.Buffer(DSBCAPS_CTRL3D, 1, Sine16(kRate, 1, 441.0, 0.5, Frames(100)));
    ASSERT_EQ(buffer->Get3D()->SetPosition(1.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The deferred move is not heard yet: the source stays at distance 1 and plays at full 0.5 on
    // the right.
    ASSERT_EQ(listener->SetPosition(-1.0f, 0.0f, 0.0f, DS3D_DEFERRED), DS_OK);
    const float before = Peak(rig.output.Render(200), 1, Frames(100), Frames(200));
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    // After the commit the listener sits at -1, two units from the source, so with the default
    // minimum of 1 the level drops to 0.25.
    const float after = Peak(rig.output.Render(200), 1, Frames(100), Frames(200));
    EXPECT_NEAR(before, 0.5f, 0.03f);
    EXPECT_NEAR(after, 0.25f, 0.03f);
}
