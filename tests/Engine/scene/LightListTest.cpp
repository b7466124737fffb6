/*
 * Drives CZPH_LightList through whole frames: BeginFrame takes the camera matrix and clears the
 * previous frame's marks, AddLight scores each offered light for the time of day, and Select fills
 * up to n slots using the current time and the fade step. Lights carry their fade, offered mark
 * and blink state from frame to frame, so most tests run one list over many frames in a row and
 * check what each frame wrote back into the lights.
 */
#include "Engine/scene/LightList.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 64;                          // exact in float, so fades add up exactly

// Lights live in a deque so that pointers to them stay put as more are made.
struct Lights {
    std::deque<CZPH_SceneLight> records;

    // Makes a point light at (x, 0, z) whose strength shows once per channel: red in the base
    // diffuse, green in the base specular and blue in the base ambient. The live diffuse alpha of
    // 0.5 differs from the base alpha, so a test can see that selection rewrites the colour but
    // keeps the alpha.
    CZPH_SceneLight* Make(float x, float z, float range, float red = 1.0f) {
        CZPH_SceneLight& l = records.emplace_back();
        l.light.Type = plat::D3DLIGHT_POINT;
        l.light.Position = {x, 0.0f, z};
        l.light.Range = range;
        l.light.Diffuse = {red, 0.0f, 0.0f, 0.5f};
        l.baseDiffuse = {red, 0.0f, 0.0f, 1.0f};
        l.baseSpecular = {0.0f, red, 0.0f, 1.0f};
        l.baseAmbient = {0.0f, 0.0f, red, 0.0f};
        return &l;
    }
};

Matrix4 CameraAt(float x, float y, float z) {
    Matrix4 m;
    m.MakeTranslationXYZ(x, y, z);
    return m;
}

// One frame: every light offered at the time of day, then up to n selected.
std::vector<CZPH_SceneLight*> Frame(CZPH_LightList& list, const std::vector<CZPH_SceneLight*>& offer, int32_t n,
                                    float time = 0.0f, float step = kStep, float timeOfDay = 0.0f) {
    list.BeginFrame(CameraAt(0, 0, 0));
    for (CZPH_SceneLight* l : offer)
        list.AddLight(l, timeOfDay);
    // One slot more than n, with a negative n taken as 0, so data() has storage even when nothing
    // may be selected; the vector is then cut to the count Select returns.
    std::vector<CZPH_SceneLight*> out(static_cast<size_t>(n > 0 ? n : 0) + 1, nullptr);
    out.resize(static_cast<size_t>(list.Select(out.data(), n, time, step)));
    return out;
}

} // namespace

TEST(LightList, ScoresByColourAndDistanceAndSelectsTheBestFirst) {
    Lights lights;
    // Each score is (1 - squared distance / squared range) x red strength x 10, cut to a whole
    // number, while distanceTerm keeps squared distance minus squared range, negative inside the
    // range.
    CZPH_SceneLight* near = lights.Make(1000, 30, 100);        // 1 - 900 / 10000 -> 9.1 -> 9
    CZPH_SceneLight* far = lights.Make(1000, 60, 100);         // 1 - 0.36 -> 6.4 -> 6
    CZPH_SceneLight* dim = lights.Make(1000, 0, 100, 0.5f);    // 0.5 x 1 x 10 -> 5
    CZPH_SceneLight* beyond = lights.Make(1000, 200, 100);     // 1 - 4 -> -30
    CZPH_LightList list;
    list.BeginFrame(CameraAt(1000, 0, 0));                     // scored in view space
    for (CZPH_SceneLight* l : {beyond, dim, far, near})
        list.AddLight(l, 0.0f);
    EXPECT_EQ(near->score, 9.0f);
    EXPECT_EQ(far->score, 6.0f);
    EXPECT_EQ(dim->score, 5.0f);
    EXPECT_EQ(beyond->score, -30.0f);
    EXPECT_EQ(near->distanceTerm, 900.0f - 10000.0f);
    CZPH_SceneLight* out[4] = {};
    ASSERT_EQ(list.Select(out, 3, 0.0f, kStep), 3);
    EXPECT_EQ(out[0], near);
    EXPECT_EQ(out[1], far);
    EXPECT_EQ(out[2], dim);
}

TEST(LightList, OffersOnlyLightsThatMayShineAndScoresEachOncePerFrame) {
    struct Case {
        const char* what;
        uint32_t flags; float start, end; float x, range; float timeOfDay;
        bool offered; bool selected;
    };
    const Case cases[] = {
        {"no window", 0, 0, 0, 10, 100, 43200, true, true},
        {"inside its window", kLightTimeWindow, 3600, 7200, 10, 100, 5000, true, true},
        {"after its window", kLightTimeWindow, 3600, 7200, 10, 100, 7201, false, false},
        {"window ignored without its flag", 0, 3600, 7200, 10, 100, 8000, true, true},
        {"window across midnight, at night", kLightTimeWindow, 72000, 18000, 10, 100, 80000, true, true},
        {"window across midnight, early morning", kLightTimeWindow, 72000, 18000, 10, 100, 3600, true, true},
        {"window across midnight, at noon", kLightTimeWindow, 72000, 18000, 10, 100, 43200, false, false},
        {"just near enough to compete", 0, 0, 0, 20000, 100, 0, true, true},
        {"too far to compete", 0, 0, 0, 20001, 100, 0, true, false},
        {"range 0 never competes", 0, 0, 0, 0, 0, 0, true, false},
        {"negative range never competes", 0, 0, 0, 0, -5, 0, true, false},
    };
    // The two far cases bound how distant a range-100 light may be and still compete: at x 20000
    // its score is far below zero yet it is selected, at 20001 it is not. A range of 0 or less is
    // offered but never selected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lights lights;
        CZPH_SceneLight* l = lights.Make(c.x, 0, c.range);
        l->flags = c.flags;
        l->windowStart = c.start;
        l->windowEnd = c.end;
        CZPH_LightList list;
        // The same light is offered three times, yet offered must end at 1, so it is scored once
        // per frame.
        const auto selected = Frame(list, {l, l, l}, 6, 0.0f, kStep, c.timeOfDay);
        EXPECT_EQ(l->offered, c.offered ? 1 : 0);
        EXPECT_EQ(selected.size(), c.selected ? 1u : 0u);
        EXPECT_EQ(l->score, l->score) << "never NaN";
        list.BeginFrame(CameraAt(0, 0, 0));
        EXPECT_EQ(l->offered, 0) << "a new frame clears the marks";
    }
}

TEST(LightList, HandsOverSlotsWithoutPopping) {
    Lights lights;
    std::vector<CZPH_SceneLight*> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(lights.Make(0, static_cast<float>(10 + i * 5), 100));
    CZPH_SceneLight* f = six.back();
    CZPH_SceneLight* g = lights.Make(0, 200, 100);
    CZPH_LightList list;
    std::vector<CZPH_SceneLight*> offer = six;
    offer.push_back(g);

    auto first = Frame(list, offer, 6);
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(f->fade, 0.15f) << "new lights enter at 0.15";
    EXPECT_FLOAT_EQ(f->light.Diffuse.r, 0.15f);
    // From 0.15, three steps of 1/64 a frame reach 1 after 19 frames, so 30 frames leave every
    // light at full fade.
    for (int i = 0; i < 30; ++i)
        Frame(list, offer, 6);
    EXPECT_EQ(f->fade, 1.0f) << "grows by 3 steps a frame, at most to 1";
    EXPECT_EQ(f->light.Diffuse.a, 0.5f) << "alphas stay";

    g->light.Position.z = 1;                                 // G overtakes F; the other five stay
    g->light.Diffuse.r = 2.0f;
    // Leaving from fade 1 at 1/64 a frame, F keeps its place while more than 20 steps (0.3125) remain.
    for (int frame = 1; frame <= 44; ++frame) {
        SCOPED_TRACE(frame);
        // The check comes before the dimming: on frame 44 F still has 21 steps left, so it is kept
        // and dims to 20; frame 45 finds only 20 and hands the slot over.
        auto out = Frame(list, offer, 6);
        ASSERT_EQ(out.size(), 6u);
        EXPECT_EQ(out.back(), f);
        EXPECT_EQ(f->fade, 1.0f - frame * kStep);
        EXPECT_EQ(f->light.Diffuse.r, f->fade);
        // Only selected lights get their colour rewritten, so G's diffuse still holds the raw 2.0
        // set above.
        EXPECT_EQ(g->light.Diffuse.r, 2.0f) << "G is not drawn yet";
    }
    auto out = Frame(list, offer, 6);
    ASSERT_EQ(out.size(), 6u);
    // G takes F's slot, the last one, instead of the others shifting up.
    EXPECT_EQ(out.back(), g);
    EXPECT_EQ(g->fade, 0.15f);
    EXPECT_EQ(f->fade, 0.3125f) << "a dropped light keeps its fade";
}

TEST(LightList, LeavingLightIsDroppedWhenTwentyStepsNoLongerFit) {
    struct Case { const char* what; float fade; float step; size_t shown; float fadeAfter; };
    // Twenty steps of 0.02 are 0.4: a fade of 0.3 is below that, so the light is dropped with its
    // fade untouched, while 0.5 is above it, so the light is shown once more and dims to 0.48.
    const Case cases[] = {
        {"0.3 at step 0.02 goes at once", 0.3f, 0.02f, 0, 0.3f},
        {"0.5 at step 0.02 dims one step", 0.5f, 0.02f, 1, 0.48f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lights lights;
        CZPH_SceneLight* l = lights.Make(0, 10, 100);
        CZPH_LightList list;
        // The first frame selects the light so the list counts it as shown; the next frame offers
        // nothing, so it can only leave.
        Frame(list, {l}, 6);
        l->fade = c.fade;
        EXPECT_EQ(Frame(list, {}, 6, 0.0f, c.step).size(), c.shown);
        EXPECT_FLOAT_EQ(l->fade, c.fadeAfter);
    }
}

TEST(LightList, EmptySelectionAndClear) {
    CZPH_LightList list;
    EXPECT_TRUE(Frame(list, {}, 6).empty());
    Lights lights;
    CZPH_SceneLight* l = lights.Make(0, 10, 100);
    Frame(list, {l}, 6);
    Frame(list, {l}, 6);
    EXPECT_GT(l->fade, 0.15f);
    // Clear forgets the previous selection, so the next frame treats l as new and gives it the
    // entry fade again.
    list.Clear();
    Frame(list, {l}, 6);
    EXPECT_EQ(l->fade, 0.15f) << "after a clear nothing was selected before";
    EXPECT_TRUE(Frame(list, {l}, 0).empty());
}

TEST(LightList, BlinkingLightIsBrightForItsFractionOfEachPeriod) {
    Lights lights;
    CZPH_SceneLight* l = lights.Make(0, 10, 100);
    l->flags = kLightAnimated;
    l->blinkPeriod = 2.0f;
    l->blinkFraction = 0.25f;
    CZPH_LightList list;
    Frame(list, {l}, 6);
    l->fade = 1.0f;
    l->lastToggle = 0.0f;
    struct Tick { float time; bool bright; float toggleAfter; };
    // blinkFraction x blinkPeriod gives 0.5 s of brightness after each toggle: 0.5 and 2.5 are
    // bright, 0.75 and 2.6 dark. Once a full period has passed, at 2.0, lastToggle moves to that
    // time while that frame stays dark. A step of 0 keeps the fade at 1, so each colour is its
    // base value times 1 or 0.01.
    const Tick ticks[] = {
        {0.0f, true, 0.0f}, {0.5f, true, 0.0f}, {0.75f, false, 0.0f}, {1.99f, false, 0.0f},
        {2.0f, false, 2.0f}, {2.25f, true, 2.0f}, {2.5f, true, 2.0f}, {2.6f, false, 2.0f},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.time);
        ASSERT_EQ(Frame(list, {l}, 6, t.time, 0.0f).size(), 1u);
        const float k = t.bright ? 1.0f : 0.01f;
        EXPECT_FLOAT_EQ(l->light.Diffuse.r, k);
        EXPECT_FLOAT_EQ(l->light.Specular.g, k);
        EXPECT_FLOAT_EQ(l->light.Ambient.b, k);
        EXPECT_EQ(l->lastToggle, t.toggleAfter);
    }
}

TEST(LightList, FlickerStaysOffAPeriodAndTurnsOffWithTheComplementaryChance) {
    // Runs 4000 frames an eighth of a second apart and reads from the kLightFlickerOn flag whether
    // the light was on in each; the diffuse must agree with that state.
    const auto run = [](uint32_t seed) {
        Lights lights;
        CZPH_SceneLight* l = lights.Make(0, 10, 100);
        l->flags = kLightAnimated | kLightFlicker;
        l->blinkPeriod = 0.5f;
        l->blinkFraction = 0.75f;
        CZPH_LightList list;
        list.Random().Seed(seed);
        Frame(list, {l}, 6);
        l->fade = 1.0f;
        l->lastToggle = 0.0f;
        std::vector<bool> on;
        for (int i = 1; i <= 4000; ++i) {
            Frame(list, {l}, 6, static_cast<float>(i) * 0.125f, 0.0f);
            const bool isOn = (l->flags & kLightFlickerOn) != 0;
            EXPECT_FLOAT_EQ(l->light.Diffuse.r, isOn ? 1.0f : 0.01f);
            on.push_back(isOn);
        }
        return on;
    };
    const std::vector<bool> on = run(7);
    EXPECT_EQ(on, run(7)) << "a seed replays the flicker";
    EXPECT_NE(on, run(8));

    int onFrames = 0, turnsOff = 0, turnsOn = 0;
    size_t offAt = 0;
    for (size_t i = 1; i < on.size(); ++i) {
        if (on[i - 1]) {
            ++onFrames;
            if (!on[i]) {
                ++turnsOff;
                offAt = i;
            }
        } else if (on[i] && offAt != 0) {
            ++turnsOn;
            EXPECT_GE(i - offAt, 4u) << "at 1/8 s a frame a period of 0.5 s is four frames off";
        }
    }
    EXPECT_GT(turnsOn, 100);
    const double chance = static_cast<double>(turnsOff) / onFrames;
    // With blinkFraction 0.75, a light that is on turns off with a chance of about 0.25 per frame;
    // over more than 100 cycles the measured rate must lie within 0.05 of that.
    EXPECT_NEAR(chance, 0.25, 0.05);
}
