// Sound effects of the audio manager, heard through the driven output on the driven clock.
#include "AudioTestHarness.h"

#include "platform/core/DebugOutput.h"
#include "tools/datagen/UsageHistoryWriter.h"

#include <climits>

using namespace audiotest;

namespace {

// The origin, used as a sound's position and as the listener point passed to DistanceKey.
const Vector3 kHere(0.0f, 0.0f, 0.0f);

// Omitted coordinates are zero, so At(10) lies ten units along x.
Vector3 At(float x, float y = 0.0f, float z = 0.0f) { return Vector3(x, y, z); }

} // namespace

// Each refusal must return null, or a nonzero result from PlayMusic, and write its own line. An id
// equal to the count of 68 is logged as "68 > 68", so the same text covers ids at and past the
// end.
TEST(AudioManager, RefusedIdsAndFilesThatCannotLoad) {
    Audio a;
    struct Case { const char* what; bool played; const char* line; };
    // Every call runs while the array is built, so all six requests are made before any check, and
    // the loop only compares stored results against the whole log.
    const Case cases[] = {
        {"id equal to the count", a.audio.PlaySound(kListCount, 0.0f, kHere, 0) != nullptr,
         "ERROR: Trying to play invalid sound index 68 > 68 \n"},
        {"id past the count", a.audio.PlaySound(1000, 0.0f, kHere, 0) != nullptr,
         "ERROR: Trying to play invalid sound index 1000 > 68 \n"},
        {"named file missing", a.audio.PlaySound(kMissing, 0.0f, kHere, 0) != nullptr,
         "ERROR: Could not load sound missing.wav (61)\n"},
        {"id without a name", a.audio.PlaySound(kUnnamed, 0.0f, kHere, 0) != nullptr,
         "ERROR: Could not load sound  (62)\n"},
        {"music index equal to the count", a.audio.PlayMusic(kListCount, 0.0f, 1, 0) == 0,
         "ERROR: Trying to play invalid sound index 68 > 68 \n"},
        {"music file missing", a.audio.PlayMusic(kMusicMissing, 0.0f, 1, 0) == 0,
         "ERROR: Could not load sound no_music.ogg (67)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.played);
        // Has matches whole lines, so the trailing space and newline of each expected text must
        // match exactly.
        EXPECT_TRUE(a.log.Has(c.line));
    }
    // The object and held forms refuse a bad id without a line.
    const size_t lines = a.log.lines.size();
    EXPECT_EQ(a.audio.PlaySoundOnObject(kListCount, 0.0f, nullptr, 0), nullptr);
    EXPECT_EQ(a.audio.LoadSound(kListCount), nullptr);
    // An unchanged line count shows that PlaySoundOnObject and LoadSound refuse kListCount without
    // logging.
    EXPECT_EQ(a.log.lines.size(), lines);
    // No refusal may leave an instance in the looping, one-shot or cache pools.
    EXPECT_EQ(a.OneShots() + a.Looping() + a.Cached(), 0);
    // -1 is the current-music value when no track was ever taken.
    EXPECT_EQ(a.audio.GetCurrentMusic(), -1);
}

// Audio(1, false) skips Init and the list load, so this test calls Init itself and reads the log
// from its first line.
TEST(AudioManager, InitLogsTheSoundCardAndAListThatCannotLoadRefusesEveryId) {
    Audio a(1, false);
    EXPECT_EQ(a.audio.Init(nullptr, 1, 1, &a.locator), 0);
    ASSERT_GE(a.log.lines.size(), 5u);
    // rfind at position 0 is a starts-with test; only the prefix is fixed because the card name
    // follows it.
    EXPECT_EQ(a.log.lines[0].rfind("\n\t\tSound Card Name: ", 0), 0u);
    EXPECT_EQ(a.log.lines[1], "\t\tMid = 0 Pid = 0 \n");
    EXPECT_EQ(a.log.lines[2], "\t\tVersion = 1.1 \n");
    EXPECT_EQ(a.log.lines[3], "\t\tFormat = 4095, Channel = 2 \n");
    EXPECT_EQ(a.log.lines[4], "\t\t---");
    float rolloff = 0.0f;
    EXPECT_EQ(a.audio.GetRolloffFactor(&rolloff), 0);
    EXPECT_EQ(rolloff, 5.0f);

    // The list file does not exist, so the list stays empty and even id 0 is refused as "0 > 0".
    EXPECT_EQ(a.audio.LoadSoundList("NoSuchList.txt"), plat::E_FAIL);
    EXPECT_EQ(a.audio.PlaySound(0, 0.0f, kHere, 0), nullptr);
    EXPECT_TRUE(a.log.Has("ERROR: Trying to play invalid sound index 0 > 0 \n"));
}

// Each switch blocks only its own side, and the device starts unless both are off.
TEST(AudioManager, SwitchedOffSoundAndMusicDoNothing) {
    struct Case { const char* what; int32_t sound; int32_t music; bool deviceStarted; };
    const Case cases[] = {
        {"sound off", 1, 0, true},
        {"music off", 0, 1, true},
        {"both off: the device never starts", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Audio a(1, false);
        a.audio.SetSoundDisabled(c.sound);
        a.audio.SetMusicDisabled(c.music);
        EXPECT_EQ(a.audio.Init(nullptr, 0, 1, &a.locator), 0);
        ASSERT_EQ(a.audio.LoadSoundList("SndList.txt"), 0);
        float rolloff = 0.0f;
        // GetRolloffFactor returning 0 serves as the sign that the device started.
        EXPECT_EQ(a.audio.GetRolloffFactor(&rolloff) == 0, c.deviceStarted);
        EXPECT_EQ(a.audio.PlaySound(1, 0.0f, kHere, 0) != nullptr, !c.sound);
        EXPECT_EQ(a.audio.LoadSound(2) != nullptr, !c.sound);
        // With sound off, a null held sound gives 1; with sound on it gives 0.
        EXPECT_EQ(a.audio.PlayLoadedSound(nullptr, 0.0f, kHere, 0), c.sound ? 1 : 0);
        EXPECT_EQ(a.audio.PlayMusic(kMusicLeft, 0.0f, 1, 0) == 0, !c.music);
        // StopMusic starts a fade-out rather than cutting, so an enabled track still reports
        // playing right after it.
        a.audio.StopMusic(0.0f);
        EXPECT_EQ(a.audio.IsMusicPlaying(), c.music ? 0 : 1);
    }
}

// The squared distance is rounded, then divided by 100: 10.5 units squares to 110.25, rounds to
// 110 and gives 1; 14.1421 squares to about 199.99, rounds to 200 and gives 2. A square past
// INT32_MAX, as at 46,341 units (2,147,488,281), gives INT32_MAX even though the quotient would
// fit; NaN does too.
TEST(AudioManager, DistanceKeyIsTheRoundedSquareOverAHundred) {
    struct Case { const char* what; Vector3 p; int32_t key; };
    const Case cases[] = {
        {"at the listener", At(0), 0},
        {"10 units: 100 / 100", At(10), 1},
        {"10.5 units: 110.25 rounds to 110", At(0, 10.5f), 1},
        {"14.14 units rounds up to 200", At(0, 0, 14.1421f), 2},
        {"46,000 units", At(46000), 21160000},
        {"beyond 46,341 units the square leaves 32 bits: last", At(46341), INT32_MAX},
        {"far away", At(1e7f, 1e7f, 1e7f), INT32_MAX},
        {"not a number", At(NAN), INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CZPH_AudioManager::DistanceKey(c.p, kHere), c.key);
    }
}

// Requests wait in twenty places; each update starts at most two, nearest first, and a request
// more than half a second old is dropped unstarted.
TEST(AudioManager, QueuedSoundsStartTwoPerUpdateNearestFirstAndExpire) {
    Audio a;
    a.Frame(1.0f);
    // Twenty requests, the nearest (id 19 at 1 unit) not loadable; the twenty-first is dropped.
    for (uint32_t i = 0; i < 20; ++i) {
        const uint32_t id = i == 19 ? kMissing : i;
        // Request i sits at (20 - i) x 10 units, so i = 0 is farthest at 200 and i = 19, the
        // unloadable kMissing, is nearest at 10.
        EXPECT_EQ(a.audio.QueueSound(id, 1.0f, At(static_cast<float>(20 - i) * 10.0f), 0), nullptr);
    }
    // With all twenty places taken, this request is dropped even though it is the nearest.
    EXPECT_EQ(a.audio.QueueSound(40, 1.0f, At(0.5f), 0), nullptr);
    struct Step { float at; std::vector<uint32_t> startedSoFar; };
    // Starts come at 1.05, only 0.05 s after the last frame, so they do not wait for a tick. The
    // unloadable nearest request does not use up one of the two starts: 18 and 17, at 20 and 30
    // units, begin first.
    const Step steps[] = {
        {1.05f, {18, 17}},
        {1.1f, {18, 17, 16, 15}},
        {1.5f, {18, 17, 16, 15, 14, 13}},
        {1.50002f, {18, 17, 16, 15, 14, 13}},       // the rest are 0.50001 s old: dropped
        {1.6f, {18, 17, 16, 15, 14, 13}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        a.Frame(s.at);
        for (uint32_t id = 0; id < 41; ++id) {
            const bool started = std::find(s.startedSoFar.begin(), s.startedSoFar.end(), id) != s.startedSoFar.end();
            // The history counts each id the manager tried to start, so 1 marks a taken request
            // and 0 one never tried.
            EXPECT_EQ(a.history.Count(id), started ? 1u : 0u) << "id " << id;
        }
    }
    // The failed load of kMissing is still recorded once.
    EXPECT_EQ(a.history.Count(kMissing), 1u);
    EXPECT_EQ(a.OneShots(), 6);

    // Every request is free again: twenty more are taken, farthest last.
    for (uint32_t i = 0; i < 20; ++i) a.audio.QueueSound(20 + i, 2.0f, At(static_cast<float>(i)), 0);
    for (int frame = 0; frame < 10; ++frame) a.Frame(2.0f + 0.01f * static_cast<float>(frame));
    EXPECT_EQ(a.history.Count(39), 1u);

    // A looping request starts at once and is returned.
    CZPH_SoundInstance* loop = a.audio.QueueSound(kTone, 3.0f, At(0), CZPH_SoundInstance::kLoop);
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->Heard()->IsPlaying());
}

TEST(AudioManager, FinishedOneShotsRetireIntoTheCacheAndReplayWithoutLoading) {
    Audio a;
    a.Frame(1.0f);
    CZPH_SoundInstance* beep = a.audio.PlaySound(3, 1.0f, At(0, 0, 100), 0);
    ASSERT_NE(beep, nullptr);
    CZPH_SoundBuffer* buffer = beep->m_buffer;
    CZPH_SoundInstance* tone = a.audio.PlaySound(kTone, 1.0f, At(0, 0, 100), 0);
    ASSERT_NE(tone, nullptr);
    // The 0.2 s beep ends within this render.
    a.Render(300);                                   // the beep has ended, the tone plays on
    struct Step { float at; int32_t oneShots; int32_t cached; };
    // A finished one-shot retires only at a tick, taken every tenth of a second, and only once
    // more than 0.5 s have passed since its start at 1.0. 1.5625 is 0.0625 s after the 1.5 tick
    // and 1.625 is 0.125 s after it.
    const Step steps[] = {
        {1.3f, 2, 0},
        {1.5f, 2, 0},                                // 0.5 s is not yet past
        {1.5625f, 2, 0},                             // no tick: 1/16 s since the last
        {1.625f, 1, 1},                              // the beep retires, the playing tone stays
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        a.Frame(s.at);
        EXPECT_EQ(a.OneShots(), s.oneShots);
        EXPECT_EQ(a.Cached(), s.cached);
    }
    // The same id comes back with its record and buffer, even with the sound list pointing elsewhere.
    a.folder.Write("SndList.txt", std::string("3 gone.wav\r\n60 gone.wav\r\n"));
    ASSERT_EQ(a.audio.LoadSoundList("SndList.txt"), 0);
    CZPH_SoundInstance* again = a.audio.PlaySound(3, 2.0f, At(0, 0, 100), 0);
    // The cache hands back the same instance and leaves itself empty.
    EXPECT_EQ(again, beep);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_buffer, buffer);
    EXPECT_EQ(a.Cached(), 0);
    EXPECT_GT(Peak(a.Render(150), 0, 0.0, 0.15), 0.1f);
}

// Playing and cached sounds together hold at most thirty buffers. A new id evicts a cached buffer,
// but when thirty play a new id is refused without logging.
TEST(AudioManager, ThirtySoundsWithBuffersAtMost) {
    struct Case { const char* what; bool replayCached; bool newStarts; int32_t cachedAfter; };
    const Case cases[] = {
        {"replaying the cached id makes 30; a new id then fails", true, false, 0},
        {"a new id evicts the cached one and makes 30", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Audio a;
        a.Frame(1.0f);
        // Id 0 plays out during the render and retires at the 1.6 tick, leaving one cached buffer.
        ASSERT_NE(a.audio.PlaySound(0, 1.0f, kHere, 0), nullptr);
        a.Render(300);
        a.Frame(1.6f);
        ASSERT_EQ(a.Cached(), 1);
        // 29 sounds of other ids playing.
        for (uint32_t id = 1; id < 30; ++id) ASSERT_NE(a.audio.PlaySound(id, 2.0f, kHere, 0), nullptr) << id;
        EXPECT_EQ(a.Cached(), 1);
        if (c.replayCached) {
            // Taking id 0 back from the cache reuses its buffer, so thirty now play and nothing is
            // left to evict.
            EXPECT_NE(a.audio.PlaySound(0, 2.0f, kHere, 0), nullptr);
        }
        const size_t lines = a.log.lines.size();
        EXPECT_EQ(a.audio.PlaySound(40, 2.0f, kHere, 0) != nullptr, c.newStarts);
        EXPECT_EQ(a.Cached(), c.cachedAfter);
        EXPECT_EQ(a.log.lines.size(), lines);        // no line for a full pool
        // LoadSound is refused too once the limit is reached.
        EXPECT_EQ(a.audio.LoadSound(41), nullptr);
    }
}

// Precaching loads the fifty highest-scored ids, highest first. With room for thirty, the last
// thirty loaded stay.
TEST(AudioManager, PrecacheKeepsTheLastThirtyOfTheFiftyMostUsed) {
    struct Case { const char* what; std::map<uint16_t, uint16_t> scores; const char* finish; int32_t cached; };
    std::map<uint16_t, uint16_t> ranked;
    // Scores fall as the id rises, so ids 0 to 49 are the fifty most used, in that order.
    for (uint16_t id = 0; id < 60; ++id) ranked[id] = static_cast<uint16_t>(1000 - id);
    const Case cases[] = {
        {"fifty ranked ids", ranked, "***Finish Precaching Sound (50)...\n", 30},
        {"nothing used", {}, "***Finish Precaching Sound (0)...\n", 0},
        {"three used", {{5, 3}, {7, 9}, {kMissing, 2}}, "***Finish Precaching Sound (3)...\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Audio a;
        a.folder.Write("sound.bhv", datagen::UsageHistoryBytes({{"town.scn", c.scores}}));
        // The entry is stored under town.scn and looked up with a folder in front; the expected
        // counts show that it still matches.
        a.history.Load(a.locator, "sound.bhv", "maps\\town.scn");
        a.audio.PrecacheSounds();
        EXPECT_TRUE(a.log.Has("***Precaching Sound...\n"));
        EXPECT_TRUE(a.log.Has(c.finish));
        EXPECT_EQ(a.Cached(), c.cached);
        EXPECT_EQ(a.Looping(), 0);
    }

    // Which thirty: with every name gone, only cached ids still play.
    Audio a;
    a.folder.Write("sound.bhv", datagen::UsageHistoryBytes({{"town.scn", ranked}}));
    a.history.Load(a.locator, "sound.bhv", "town.scn");
    a.audio.PrecacheSounds();
    std::string gone;
    // Every id now names a file that does not exist, so only an id still in the cache can play.
    for (int id = 0; id < 60; ++id) gone += std::to_string(id) + " gone.wav\r\n";
    a.folder.Write("SndList.txt", gone);
    ASSERT_EQ(a.audio.LoadSoundList("SndList.txt"), 0);
    for (uint32_t id = 20; id < 50; ++id) EXPECT_NE(a.audio.PlaySound(id, 0.0f, kHere, 0), nullptr) << id;
    // The first twenty ids loaded were evicted by the later thirty.
    for (uint32_t id = 0; id < 20; ++id) EXPECT_EQ(a.audio.PlaySound(id, 0.0f, kHere, 0), nullptr) << id;
}

TEST(AudioManager, StopAllSoundsCachesOneShotsFreesRequestsAndKeepsLoops) {
    Audio a;
    a.Frame(1.0f);
    CZPH_SoundInstance* loop = a.audio.PlaySound(kTone, 1.0f, kHere, CZPH_SoundInstance::kLoop);
    ASSERT_NE(loop, nullptr);
    for (uint32_t id = 0; id < 5; ++id) a.audio.PlaySound(id, 1.0f, kHere, 0);
    for (uint32_t id = 10; id < 30; ++id) a.audio.QueueSound(id, 1.0f, kHere, 0);
    a.audio.StopAllSounds();
    EXPECT_EQ(a.OneShots(), 0);
    EXPECT_EQ(a.Cached(), 5);
    EXPECT_EQ(a.Looping(), 1);
    EXPECT_TRUE(loop->Heard()->IsPlaying());
    // The twenty queued requests were cleared, so none start here.
    a.Frame(1.05f);
    EXPECT_EQ(a.OneShots(), 0);                       // the queued requests are gone
    for (uint32_t id = 30; id < 50; ++id) a.audio.QueueSound(id, 1.1f, kHere, 0);
    for (int frame = 0; frame < 10; ++frame) a.Frame(1.1f + 0.01f * static_cast<float>(frame));
    // All twenty new requests start within ten frames, which needs every queue place to be free
    // again.
    for (uint32_t id = 30; id < 50; ++id) EXPECT_EQ(a.history.Count(id), 1u) << id;

    // Shutting down twice leaves nothing behind, and the manager starts again.
    a.audio.Shutdown();
    a.audio.Shutdown();
    EXPECT_EQ(a.OneShots() + a.Looping() + a.Cached(), 0);
    // After Shutdown, Init starts the device again, and the list loaded earlier still serves id 1.
    ASSERT_EQ(a.audio.Init(nullptr, 0, 1, &a.locator), 0);
    EXPECT_NE(a.audio.PlaySound(1, 2.0f, kHere, 0), nullptr);
}

// The heard x is the object's x times 0.02, refreshed only at a tick: 100 gives 2, and 300 gives 6
// at the 2.125 tick. 2.0625 and 2.1875 are each 0.0625 s after a tick and change nothing. A time
// earlier than the last tick, 1.0, ticks at once.
TEST(AudioManager, ATickRunsEveryTenthOfASecondOrWhenTheClockGoesBack) {
    Audio a;
    Matrix4 object(true);
    object.m[3][0] = 100.0f;
    // The object's y of -50 is expected to be heard as 0.
    object.m[3][1] = -50.0f;
    a.Frame(2.0f);
    CZPH_SoundInstance* s = a.audio.PlaySoundOnObject(kTone, 2.0f, &object, CZPH_SoundInstance::kPositional);
    ASSERT_NE(s, nullptr);
    struct Step { float at; float objectX; float heardX; };
    const Step steps[] = {
        {2.0625f, 200.0f, 2.0f},                     // no tick yet
        {2.125f, 300.0f, 6.0f},
        {2.1875f, 400.0f, 6.0f},
        {1.0f, 500.0f, 10.0f},                       // the clock went back: a tick at once
        {1.0625f, 600.0f, 10.0f},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.at);
        object.m[3][0] = st.objectX;
        a.Frame(st.at);
        plat::sound::D3DVECTOR heard;
        ASSERT_EQ(s->m_buffer->Buffer3D()->GetPosition(&heard), 0);
        EXPECT_FLOAT_EQ(heard.x, st.heardX);
        EXPECT_FLOAT_EQ(heard.y, 0.0f);
    }
}

TEST(AudioManager, ACachedLoopIsSilentAndACachedOneShotPlaysOut) {
    // With 3D off, the 0.5 tone is heard at its full amplitude.
    Audio a(0);
    a.Frame(1.0f);
    CZPH_SoundInstance* loop = a.audio.PlaySound(kTone, 1.0f, kHere, CZPH_SoundInstance::kLoop);
    ASSERT_NE(loop, nullptr);
    EXPECT_NEAR(Peak(a.Render(200), 0, 0.0, 0.2), 0.5f, 0.01f);
    // Releasing a looping sound to the cache silences it within 20 ms.
    a.audio.ReleaseToCache(loop);
    EXPECT_EQ(Peak(a.Render(3000), 0, 0.02, 3.0), 0.0f);
    EXPECT_EQ(a.Cached(), 1);

    CZPH_SoundInstance* tone = a.audio.PlaySound(kTone, 2.0f, kHere, 0);
    EXPECT_EQ(tone, loop);                            // from the cache
    // Releasing a one-shot does not cut it: the 2 s tone plays out and is silent after 2.05 s.
    a.audio.ReleaseToCache(tone);
    const std::vector<float> mix = a.Render(2500);
    EXPECT_NEAR(Peak(mix, 0, 0.0, 1.9), 0.5f, 0.01f);
    EXPECT_EQ(Peak(mix, 0, 2.05, 2.5), 0.0f);
}

TEST(AudioManager, HeldSoundsLevelsFadesAndVolume) {
    Audio a(0);
    a.Frame(1.0f);
    // LoadSound puts the instance in the looping pool without playing it and records the id in the
    // history.
    CZPH_SoundInstance* held = a.audio.LoadSound(kTone);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(a.Looping(), 1);
    EXPECT_FALSE(held->Heard()->IsPlaying());
    EXPECT_EQ(a.history.Count(kTone), 1u);
    ASSERT_EQ(a.audio.PlayLoadedSound(held, 1.0f, kHere, CZPH_SoundInstance::kLoop), 0);
    // Playing a held sound keeps kHeld beside the loop and active flags.
    EXPECT_EQ(held->m_flags, CZPH_SoundInstance::kLoop | CZPH_SoundInstance::kActive | CZPH_SoundInstance::kHeld);
    EXPECT_NEAR(Peak(a.Render(100), 0, 0.0, 0.1), 0.5f, 0.01f);

    // Level turns hundredths of a decibel into an amplitude of the 0.5 tone. Factor 0.5 at -600 is
    // expected at -600 - 5000 + 300 = -5300, factor 1 at the volume alone, and factor 0 is silent.
    struct Case { const char* what; int32_t volume; float factor; float heard; };
    const Case cases[] = {
        {"full", 0, 1.0f, 0.5f},
        {"-6 dB", -600, 1.0f, Level(0.5f, -600)},
        {"half level at -6 dB", -600, 0.5f, Level(0.5f, -600 - 5000 + 300)},
        {"level 0", 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.audio.SetSoundVolume(c.volume);
        a.audio.SetSoundLevel(held, c.factor);
        EXPECT_NEAR(Peak(a.Render(100), 0, 0.02, 0.1), c.heard, 0.01f);
    }
    a.audio.SetSoundVolume(0);
    // Half a second into this fade-in the tone is expected at -5000.
    a.audio.FadeInSound(held, 1.0f);
    a.Frame(1.5f);
    EXPECT_NEAR(Peak(a.Render(50), 0, 0.0, 0.05), Level(0.5f, -5000), 0.01f);
    a.Frame(2.0f);
    a.audio.FadeOutSound(held, 2.0f, 0.5f);
    a.Frame(2.5f);
    EXPECT_EQ(Peak(a.Render(50), 0, 0.02, 0.05), 0.0f);

    // IsValidSound accepts the held instance and fails on null.
    EXPECT_EQ(a.audio.IsValidSound(held, -500), 0);
    EXPECT_EQ(a.audio.IsValidSound(nullptr, 0), plat::E_FAIL);
    EXPECT_EQ(a.audio.StopSound(held), 0);
    EXPECT_FALSE(held->Heard()->IsPlaying());
    EXPECT_EQ(a.audio.StopSound(nullptr), 0);
    EXPECT_EQ(a.Looping(), 1);                        // stopped, still held
    // ReleaseToCache moves the held instance from the looping pool to the cache.
    a.audio.ReleaseToCache(held);
    EXPECT_EQ(a.Looping(), 0);
    EXPECT_EQ(a.Cached(), 1);

    a.audio.SetEnvironment(0);
    // A preset of 0 is read back as 1, while 7 is kept.
    EXPECT_EQ(a.audio.EnvironmentPreset(), 1);
    a.audio.SetEnvironment(7);
    EXPECT_EQ(a.audio.EnvironmentPreset(), 7);
    EXPECT_EQ(a.audio.UpdateEnvironment(), 0);
}

TEST(AudioManager, PositionedSoundsAreHeardFromTheCamera) {
    Audio a;
    a.Frame(1.0f);
    struct Side { const char* what; float cameraX; Vector3 at; int louder; };
    // The view is translated by minus the camera x, so a sound right of the camera can have the
    // smaller x, as at -1500 with the camera at -2000.
    const Side sides[] = {
        {"right of the camera", 0.0f, At(500), 1},
        {"left of the camera", 0.0f, At(-500), 0},
        {"right of a camera that moved", -2000.0f, At(-1500), 1},
        {"left of a camera that moved", 2000.0f, At(1500), 0},
    };
    // Each hearing stops its sound and returns it to the cache, so repeated plays never fill the
    // pool.
    auto hear = [&](const Vector3& at, float* left, float* right) {
        CZPH_SoundInstance* s = a.audio.PlaySound(kTone, a.now, at, 0);
        ASSERT_NE(s, nullptr);
        const std::vector<float> mix = a.Render(100);
        *left = Peak(mix, 0, 0.02, 0.1);
        *right = Peak(mix, 1, 0.02, 0.1);
        a.audio.StopSound(s);
        a.audio.ReleaseToCache(s);
    };
    for (const Side& c : sides) {
        SCOPED_TRACE(c.what);
        a.view.MakeTranslationXYZ(-c.cameraX, 0.0f, 0.0f);
        // Frames 0.125 s apart always pass a tick, so the moved view is used.
        a.Frame(a.now + 0.125f);
        float level[2];
        hear(c.at, &level[0], &level[1]);
        EXPECT_GT(level[c.louder], 2.0f * level[1 - c.louder]);
    }

    // Straight ahead, the level falls with the distance in listener units (world x 0.02), clamped to 8..100.
    a.view.SetIdentity();
    a.Frame(a.now + 0.125f);
    float left8, right8;
    // 8 / 0.02 = 400 world units puts the sound 8 listener units ahead; equal channels confirm
    // that it is straight ahead.
    hear(At(0, 0, 8.0f / 0.02f), &left8, &right8);
    EXPECT_NEAR(left8, right8, 0.01f);
    struct Distance { float units; float clamped; };
    const Distance distances[] = {{2, 8}, {8, 8}, {16, 16}, {40, 40}, {100, 100}, {200, 100}};
    for (const Distance& d : distances) {
        SCOPED_TRACE(d.units);
        float left, right;
        hear(At(0, 0, d.units / 0.02f), &left, &right);
        // Relative to the level at 8 units: 16 gives 8 / 48 = 1/6, 200 clamps to 100 and gives 8 /
        // 468, and 2 clamps to 8 and matches the reference.
        const float expected = 8.0f / (8.0f + 5.0f * (d.clamped - 8.0f));
        EXPECT_NEAR(left / left8, expected, expected * 0.05f);
    }
}

TEST(AudioManager, ASoundFollowsItsObjectAtEachTick) {
    Audio a;
    a.Frame(1.0f);
    Matrix4 object(true);
    object.MakeTranslationXYZ(500.0f, -50.0f, 0.0f);
    CZPH_SoundInstance* s = a.audio.PlaySoundOnObject(kTone, 1.0f, &object, CZPH_SoundInstance::kPositional);
    ASSERT_NE(s, nullptr);
    struct Step { const char* what; float at; float objectX; int louder; };
    // The move left is heard only from the tick at 1.125, 0.125 s after 1.0; 1.0625 is too soon.
    const Step steps[] = {
        {"starts right", 1.0f, 500.0f, 1},
        {"moved left, no tick yet", 1.0625f, -500.0f, 1},
        {"the tick moves it", 1.125f, -500.0f, 0},
        {"back right at the next tick", 1.25f, 500.0f, 1},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        object.m[3][0] = st.objectX;
        a.Frame(st.at);
        const std::vector<float> mix = a.Render(60);
        EXPECT_GT(Peak(mix, st.louder, 0.02, 0.06), 2.0f * Peak(mix, 1 - st.louder, 0.02, 0.06));
    }
}

TEST(AudioManager, SoundsOnObjectsKeepTheirBufferDistances) {
    Audio a;
    a.Frame(1.0f);
    struct Case { const char* what; bool onObject; float minDistance; float maxDistance; float heardY; };
    // Play at a position sets the distances to 8 and 100. PlaySoundOnObject with no object keeps
    // the buffer's 1 and 1e9 and the origin. Neither keeps an object pointer.
    const Case cases[] = {
        {"placed at a position: 8 to 100", false, 8.0f, 100.0f, 0.0f},
        {"on no object: at the origin, with the buffer's own distances", true, 1.0f, 1000000000.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_SoundInstance* s = c.onObject ? a.audio.PlaySoundOnObject(1, 1.0f, nullptr, 0)
                                           : a.audio.PlaySound(2, 1.0f, kHere, 0);
        ASSERT_NE(s, nullptr);
        plat::sound::SoundBuffer3D* b3 = s->m_buffer->Buffer3D();
        float minDistance = 0.0f, maxDistance = 0.0f;
        plat::sound::D3DVECTOR heard;
        ASSERT_EQ(b3->GetMinDistance(&minDistance), 0);
        ASSERT_EQ(b3->GetMaxDistance(&maxDistance), 0);
        ASSERT_EQ(b3->GetPosition(&heard), 0);
        EXPECT_EQ(minDistance, c.minDistance);
        EXPECT_EQ(maxDistance, c.maxDistance);
        EXPECT_FLOAT_EQ(heard.y, c.heardY);
        EXPECT_EQ(s->m_object, nullptr);
    }
}
