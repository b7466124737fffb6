// Effects on a real character of the datagen limb, through the effect manager: the character's lists and
// the manager's agree however an effect leaves (expiry by the character, removal, release by the manager,
// reset), the character's key events receive the effect's, and the manager never moves or expires them.
#include "tests/Engine/character/CharFixtures.h"
#include "tests/Engine/world/VFXManagerDoubles.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vfxfix;

namespace {

// Writes an effect with the given flags and duration and, when events are given, one key-event
// track. The effect's single counted element entry is left unfilled, so only timing, looping and
// events matter here.
void WriteEffect(TempFolder& folder, const char* name, uint32_t flags, float duration,
                 std::vector<datagen::VfxEvent> events = {}) {
    datagen::VfxFile f;
    f.flags = flags;
    f.duration = duration;
    f.count = 1;                                          // one unfilled entry: an effect that shows nothing
    f.tracks = {std::move(events)};
    folder.Write(name, datagen::WriteVfxFile(f));
}

} // namespace

class VFXCharEffects : public ::testing::Test {
protected:
    // The list gives ids 0 and 1 to one.zfx and loop.zfx, while events.zfx is reached only by
    // name. The manager gets its engine before LoadNames. The character is loaded and given this
    // manager last, so that Play can attach effects to it.
    void SetUp() override {
        WriteEffect(m_folder, "one.zfx", 0, 1.0f);
        WriteEffect(m_folder, "loop.zfx", CZPH_VFX::kLoops, 1.0f);
        WriteEffect(m_folder, "events.zfx", CZPH_VFX::kLoops, 2.0f, {{7, 1, 0, 0, 0.5f}});
        m_folder.Write("VFXList.txt", datagen::IdNameListText({{0, "one.zfx"}, {1, "loop.zfx"}}));
        m_locator.AddSearchDir(m_folder.Path().c_str());
        m_engine.locator = &m_locator;
        m_engine.scene = &m_scene;
        m_manager.SetEngine(&m_engine);
        ASSERT_EQ(m_manager.LoadNames("VFXList.txt", m_locator), plat::S_OK);
        m_world.Load(m_char);
        m_char.SetServices(&m_world.engine, &m_world.manager, &m_manager, &m_world.sink);
    }
    // Every test ends by checking that no attached effect was inserted in the scene and that no
    // log line starts with "ERROR" (rfind at position 0 is a prefix test).
    void TearDown() override {
        EXPECT_EQ(m_scene.inserts, 0) << "attached effects are never filed in the scene";
        for (const std::string& line : m_engine.log)
            if (line.rfind("ERROR", 0) == 0) ADD_FAILURE() << line;
    }

    CZPH_VFXInstance* Play(const char* name, float time) {
        return m_manager.CreateByName(name, m_char.Matrix, &m_char, time);
    }
    Counts Now() const { return CountsOf(m_manager); }

    TempFolder m_folder;
    CountingLocator m_locator;
    EffectScene m_scene;
    RecordingVFXEngine m_engine;
    charfix::CharacterWorld m_world;
    // Members are destroyed in reverse order: the character goes before the manager it was given,
    // and the manager before the engine, scene and locator it points at.
    CZPH_VFXManager m_manager{nullptr};
    CZPH_CharBase m_char;
};

// Played at 11 with a one-second duration, the effect survives the character's update at 11.5 and
// leaves at 12. At 12 it goes to the cache and empties both of the character's lists, while a
// manager update at 500 changes nothing. PlaceEffect on an owned effect hands back the owner.
TEST_F(VFXCharEffects, AnAttachedEffectStartsAtTheCharactersTimeAndOnlyTheCharacterExpiresIt) {
    m_char.Update(10.0f, 0);
    m_char.Update(10.5f, 0);
    CZPH_VFXInstance* fx = Play("one.zfx", 11.0f);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->Owner(), &m_char);
    EXPECT_FLOAT_EQ(fx->StartTime(), 1.0f) << "the character's animation time once its timer reached 11";
    EXPECT_EQ(m_char.VFXList.GetCount(), 1);
    EXPECT_EQ(m_char.VFXDurationList.GetCount(), 1);
    EXPECT_EQ(Now(), (Counts{1, 0, 0})) << "attached even though it does not loop";
    m_manager.Update(500.0f);
    EXPECT_EQ(Now(), (Counts{1, 0, 0})) << "the manager never expires an attached effect";
    EXPECT_EQ(m_manager.PlaceEffect(fx, Matrix4(true)), &m_char);
    m_char.Update(11.5f, 0);
    EXPECT_EQ(Now(), (Counts{1, 0, 0}));
    m_char.Update(12.0f, 0);
    EXPECT_EQ(Now(), (Counts{0, 0, 1})) << "a second of the character's time: gone to the cache";
    EXPECT_EQ(m_char.VFXList.GetCount(), 0);
    EXPECT_EQ(m_char.VFXDurationList.GetCount(), 0);
    EXPECT_EQ(fx->Owner(), nullptr);
}

TEST_F(VFXCharEffects, EveryWayOutLeavesBothSidesAgreeing) {
    struct Case { const char* what; std::function<void(CZPH_VFXInstance*)> leave; };
    const Case cases[] = {
        {"removed by the character", [&](CZPH_VFXInstance* fx) { m_char.RemoveEffect(fx); }},
        {"all removed by the character", [&](CZPH_VFXInstance*) { m_char.RemoveAllEffects(0); }},
        {"looping ones removed", [&](CZPH_VFXInstance*) { m_char.RemoveAllEffects(1); }},
        {"released by the manager", [&](CZPH_VFXInstance* fx) { m_manager.Release(fx); }},
        {"all released by the manager", [&](CZPH_VFXInstance*) { m_manager.ReleaseAll(); }},
        {"the manager's cache cleared", [&](CZPH_VFXInstance*) { m_manager.ClearCache(); }},
        {"the character released", [&](CZPH_VFXInstance*) { m_char.Release(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty cache and a freshly loaded character with its services
        // set again, so counts and list entries from the previous case do not carry over.
        m_manager.ClearCache();
        m_world.Load(m_char);
        m_char.SetServices(&m_world.engine, &m_world.manager, &m_manager, &m_world.sink);
        CZPH_VFXInstance* fx = Play("loop.zfx", 1.0f);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(m_char.VFXDurationList.GetCount(), 0) << "a looping effect has no lifetime";
        c.leave(fx);
        EXPECT_EQ(m_char.VFXList.GetCount(), 0);
        EXPECT_EQ(fx->Owner(), nullptr);
        EXPECT_FALSE(fx->Live());
        EXPECT_EQ(Now().attached, 0);
        // After the effect has left, the character still runs an update and a full removal, which
        // would reach any list entry left behind.
        m_char.Update(2.0f, 0);
        m_char.RemoveAllEffects(0);
    }
}

TEST_F(VFXCharEffects, TheDefaultEffectComesWithReset) {
    // DefaultVFX is an id of the list, and 1 names loop.zfx, which Reset attaches.
    m_char.DefaultVFX = 1;
    m_char.Reset();
    ASSERT_EQ(m_char.VFXList.GetCount(), 1);
    EXPECT_STREQ(static_cast<CZPH_VFXInstance*>(m_char.VFXList.GetAt(0))->Name(), "loop.zfx");
    m_char.Reset();
    EXPECT_EQ(m_char.VFXList.GetCount(), 1) << "the old one went, a new one came";
    EXPECT_EQ(Now(), (Counts{1, 0, 0}));
    m_char.Release();
    EXPECT_EQ(Now(), (Counts{0, 0, 1}));
}

TEST_F(VFXCharEffects, KeyEventsReachTheCharacterNotTheEngine) {
    // events.zfx has one event of type 7 at 0.5 seconds. Updates at 0.4 and 0.6 bracket it, so
    // exactly one event arrives, and only on the second update.
    ASSERT_NE(Play("events.zfx", 0.0f), nullptr);
    m_char.UpdateAnimation(0.4f);
    EXPECT_TRUE(m_world.sink.events.empty());
    m_char.UpdateAnimation(0.6f);
    ASSERT_EQ(m_world.sink.events.size(), 1u);
    EXPECT_EQ(m_world.sink.events[0].type, 7u);
    EXPECT_EQ(m_world.sink.events[0].object, &m_char) << "passed on by the character with itself as the object";
    // The engine's own receiver hears nothing of an effect that has an owner.
    EXPECT_TRUE(m_engine.sink.heard.empty());
}
