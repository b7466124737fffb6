/*
 * Checks how effect events (256), sound events (128) and console-only events go through the
 * engine. It covers where effects and sounds are placed, when effects expire or end with their
 * scene, which sender may run which event, and how key events stored in effect and animation files
 * reach the engine. Each test starts an EngineTest engine, writes its data into the test folder
 * with the datagen writers and loads a scene from generated bytes before firing events. m_portal
 * records scene inserts and removals, m_owner the game's commands and their senders; effect counts
 * are read as attached, one-shot and cached.
 */
#include "Engine/character/CharHandle.h"
#include "platform/core/DebugOutput.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WinMessages.h"
#include "tests/Engine/engine/device/EngineFixture.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/CharacterDataSet.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/VFXFileWriter.h"
#include "tools/datagen/WaveWriter.h"

namespace {

// The effect list's one effect ("sprite.vfx"): a one-shot of a second with one unfilled entry, so it shows
// nothing; a looping one when told.
void WriteListedEffect(WorkFolder& folder, uint32_t flags) {
    datagen::VfxFile f;
    f.flags = flags;
    f.duration = 1.0f;
    f.count = 1;
    folder.Write("sprite.vfx", datagen::WriteVfxFile(f));
}

// The three counts in the order GetCounts fills them; the defaulted == lets a whole triple be
// compared in one expectation.
struct EffectCounts {
    int32_t attached = 0, oneShot = 0, cached = 0;
    bool operator==(const EffectCounts&) const = default;
};

EffectCounts CountsOf(CZPH_VFXManager& effects) {
    EffectCounts c;
    effects.GetCounts(c.attached, c.oneShot, c.cached);
    return c;
}

// arg1 carries the effect's id in its low bits, with 0x10000 as the object bit; arg3 is a pointer,
// here a matrix or a character.
CZPH_EngineEvent EffectEvent(uint32_t arg1, const void* arg3) {
    CZPH_EngineEvent event;
    event.type = 256;
    event.arg1 = CZPH_EventArg::FromU32(arg1);
    event.arg3 = CZPH_EventArg::FromPtr(arg3);
    return event;
}

} // namespace

TEST_F(EngineTest, EffectEventsPlaceAWorldEffectThatExpiresAfterAPresentedFrame) {
    Start();
    ASSERT_EQ(m_init, 0);
    WriteListedEffect(m_folder, 0);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    CZPH_VFXManager& effects = m_engine->Effects();
    // Take empties the calls recorded during loading, so only those caused by the events are
    // compared.
    Take();

    Matrix4 at(true);
    at.m[3][0] = 100.0f;
    // object is passed as ExecuteEvent's object argument, apart from arg3.
    struct Case { const char* what; uint32_t arg1; const void* arg3; uintptr_t object; bool played; };
    int other = 0;
    // Only the last case plays. Nothing is placed without a matrix, the object bit with an
    // unrelated object plays nothing, and id 1 lies outside a list of one effect, which logs an
    // error.
    const Case cases[] = {
        {"no matrix", 0, nullptr, 0, false},
        {"object bit with another object", 0x10000, &at, reinterpret_cast<uintptr_t>(&other), false},
        {"an id outside the list", 1, &at, 0, false},
        {"at the event's matrix", 0x20000, &at, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_EngineEvent event = EffectEvent(c.arg1, c.arg3);
        m_engine->ExecuteEvent(&event, kEventModeSet, reinterpret_cast<void*>(c.object));
        EXPECT_EQ(CountsOf(effects).oneShot, c.played ? 1 : 0);
    }
    EXPECT_TRUE(Logged("->ERROR: VFX ID out of range (1) "));
    // The one played effect was filed in the scene once, as kind 3.
    EXPECT_EQ(Take(), (std::vector<std::string>{"portal.Insert kind 3"}));

    // After 500 frames the one-second effect still plays; 600 more take it past its second, so it
    // moves to the cache and is removed from the scene exactly once.
    RunFrames(500);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{0, 1, 0})) << "half its second gone";
    RunFrames(600);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{0, 0, 1})) << "expired once the frame was presented";
    const std::vector<std::string> frame = Take();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "portal.Remove kind 3"), 1);

    // A null event is sent before the report; report 35 then counts the cached effect and no
    // effect duration left.
    m_engine->ExecuteEvent(nullptr, kEventModeSet, nullptr);
    CZPH_EngineEvent report;
    report.type = 35;
    m_engine->ExecuteEvent(&report, kEventModeSet, nullptr);
    EXPECT_TRUE(Printed("......VFX Cache = 1"));
    EXPECT_TRUE(Printed("......VFX Duration = 0"));
}

TEST_F(EngineTest, SceneEffectsAndLoopingEffectsEndWithTheScene) {
    Start();
    ASSERT_EQ(m_init, 0);
    // With the looping flag, neither effect in this test expires on its own.
    WriteListedEffect(m_folder, CZPH_VFX::kLoops);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    CZPH_VFXManager& effects = m_engine->Effects();

    plat::D3DMATRIX placed{};
    for (int i = 0; i < 4; ++i) placed.m[i][i] = 1.0f;
    // The world's CreateByName takes a plain D3DMATRIX and returns a handle, or -1 when no file
    // has the name.
    const int32_t handle = m_engine->World().CreateByName("sprite.vfx", placed, 0.0f);
    EXPECT_GE(handle, 0) << "a scene file's effect is made by the effect manager";
    m_engine->World().SetEffectFlags(handle, 4);
    EXPECT_EQ(m_engine->World().CreateByName("missing.vfx", placed, 0.0f), -1);
    const Matrix4 at(true);
    CZPH_EngineEvent event = EffectEvent(0, &at);
    m_engine->ExecuteEvent(&event, kEventModeSet, nullptr);
    // The scene's effect and the event's effect both count as attached, not one-shot.
    EXPECT_EQ(CountsOf(effects), (EffectCounts{2, 0, 0}));

    RunFrames(2000);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{2, 0, 0})) << "looping effects never expire";
    Take();
    // Removing the scene moves both effects to the cache; their two portal removals must come
    // before the portal's unload.
    m_engine->RemoveScene();
    EXPECT_EQ(CountsOf(effects), (EffectCounts{0, 0, 2}));
    const std::vector<std::string> removal = Take();
    EXPECT_EQ(std::count(removal.begin(), removal.end(), "portal.Remove kind 3"), 2);
    EXPECT_LT(std::find(removal.begin(), removal.end(), "portal.Remove kind 3"),
              std::find(removal.begin(), removal.end(), "portal.Unload"))
        << "released before the scene is cleared";
}

TEST_F(EngineTest, TheNextLoadOfASceneCachesTheEffectsItsHistoryRemembers) {
    Start();
    ASSERT_EQ(m_init, 0);
    WriteListedEffect(m_folder, 0);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    // The first load precaches nothing, because no effect has played in this scene yet.
    EXPECT_TRUE(Logged("->***Finish Precaching VFX (0)..."));
    const Matrix4 at(true);
    CZPH_EngineEvent event = EffectEvent(0, &at);
    m_engine->ExecuteEvent(&event, kEventModeSet, nullptr);
    // The clock moves 121000 ahead before the scene is removed and the cache is emptied, so the
    // second load can find the effect only through the scene's history.
    m_clock.Advance(121000);
    m_engine->RemoveScene();
    m_engine->Effects().ClearCache();

    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    EXPECT_TRUE(Logged("->***Finish Precaching VFX (1)..."));
    EXPECT_EQ(CountsOf(m_engine->Effects()), (EffectCounts{0, 0, 1})) << "played and released: it waits in the cache";
}

TEST_F(EngineTest, AnEffectEventOnACharacterIsTimedByTheCharacter) {
    Start();
    ASSERT_EQ(m_init, 0);
    WriteListedEffect(m_folder, 0);
    // The character is updated once at the current engine time before the effect is attached to
    // it.
    auto* npc = static_cast<CHandleNPC*>(m_engine->Characters().LoadNPC(0, Matrix4(true), 0));
    ASSERT_NE(npc, nullptr);
    CZPH_VFXManager& effects = m_engine->Effects();
    npc->Update(m_engine->EngineTime(), 0);

    // With the object bit, arg3 pointing at the character and object 1, the effect joins the
    // character's VFXList instead of the world's one-shots.
    CZPH_EngineEvent event = EffectEvent(0x10000, static_cast<CZPH_CharBase*>(npc));
    m_engine->ExecuteEvent(&event, kEventModeSet, reinterpret_cast<void*>(uintptr_t{1}));
    EXPECT_EQ(CountsOf(effects), (EffectCounts{1, 0, 0}));
    EXPECT_EQ(npc->VFXList.GetCount(), 1);

    // 1500 frames pass the effect's second on the engine clock, yet only the character's own
    // Update ends it.
    RunFrames(1500);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{1, 0, 0})) << "the manager leaves a character's effect alone";
    npc->Update(m_engine->EngineTime(), 0);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{0, 0, 1})) << "its second passed on the character's clock";
    EXPECT_EQ(npc->VFXList.GetCount(), 0);
}

// Whatever the object argument holds (null as the console passes, a character, a sender's flags), what only
// the console may send runs only when the event states the console sent it; the game's range goes to the
// game with its sender.
TEST_F(EngineTest, OnlyEventsTheConsoleSentRunWhatOnlyTheConsoleSends) {
    Start();
    ASSERT_EQ(m_init, 0);
    struct Case { uint32_t type; bool dropped; };
    // Types 3, 5, 100, 101 and 127 are dropped from any sender but the console; 640 and 1535 reach
    // the game's owner. 2, 89 and 1536 are neither dropped nor handed over.
    const Case cases[] = {{3, true}, {5, true}, {100, true}, {101, true}, {127, true}, {640, false},
                          {1535, false}, {2, false}, {89, false}, {1536, false}};
    int character = 0;
    const CZPH_EventSender senders[] = {CZPH_EventSender::Program, CZPH_EventSender::Effect,
                                        CZPH_EventSender::Animation};
    // Each sender is paired with a different object, so the outcome cannot depend on the object
    // argument.
    void* const objects[] = {nullptr, &character, reinterpret_cast<void*>(uintptr_t{2})};
    for (const Case& c : cases) {
        for (size_t s = 0; s < 3; ++s) {
            SCOPED_TRACE(std::to_string(c.type) + " sender " + std::to_string(s));
            CZPH_EngineEvent event;
            event.type = c.type;
            event.sender = senders[s];
            m_engine->ExecuteEvent(&event, kEventModeSet, objects[s]);
        }
        // The warning is checked once per type after all three senders; the owner gets each passed
        // type three times, once per sender, in the order sent.
        EXPECT_EQ(Logged("->WARNING:: Event " + std::to_string(c.type) + " not from the console dropped"), c.dropped);
    }
    EXPECT_EQ(m_owner.commands, (std::vector<uint32_t>{640, 640, 640, 1535, 1535, 1535}));
    EXPECT_EQ(m_owner.senders, (std::vector<CZPH_EventSender>{senders[0], senders[1], senders[2], senders[0],
                                                              senders[1], senders[2]}));
    // Quit (127) must not have run for any sender other than the console.
    EXPECT_FALSE(Printed("->Exitting Program!"));
    EXPECT_TRUE(Printed("->Zephine Engine Build 138"));

    CZPH_EngineEvent quit;
    quit.type = 127;
    quit.sender = CZPH_EventSender::Console;
    m_engine->ExecuteEvent(&quit, kEventModeSet, nullptr);
    EXPECT_TRUE(Printed("->Exitting Program!")) << "the console may quit";
    // The queue is drained, up to 100 messages, looking for the WM_QUIT the quit event posts.
    plat::MSG message{};
    bool quitPosted = false;
    for (int i = 0; i < 100 && plat::PeekMessage(&message, nullptr, 0, 0, plat::PM_REMOVE); ++i)
        quitPosted = quitPosted || message.message == plat::WM_QUIT;
    EXPECT_TRUE(quitPosted);
}

namespace {

// Key events as an effect or animation file holds them: what only the console may send, with words where
// the console passes a text's or a vector's address; a sound and an effect whose third word no sender
// overwrote would be read as an address; and a number of the game's range.
constexpr uint32_t kFileWord = 0xDEAD0000u;
// The types only the console may send, as the dropped cases above list them.
const uint32_t kConsoleOnlyTypes[] = {3, 5, 100, 101, 127};

// Builds one key event list for both file formats: each console-only type with kFileWord in all
// three words, a sound (128) and an effect (256) with attach as their second word and kFileWord as
// their third, and game command 700 with words 1 and 2. Every event is at the given time; Event is
// any aggregate of a type, three words and a time.
template <typename Event> std::vector<Event> FileKeyEvents(float time, uint32_t attach) {
    std::vector<Event> events;
    for (uint32_t type : kConsoleOnlyTypes) events.push_back({type, kFileWord, kFileWord, kFileWord, time});
    events.push_back({128, 0, attach, kFileWord, time});
    events.push_back({256, 0, attach, kFileWord, time});
    events.push_back({700, 1, 2, kFileWord, time});
    return events;
}

// Compares only the translation, the first three entries of row 3.
void ExpectSamePlace(const Matrix4& placed, const Matrix4& at) {
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(placed.m[3][k], at.m[3][k]) << "axis " << k;
}

// Sound 0 of the list, played once at a fixed position and not bound to any object.
void ExpectHeardAt(const CZPH_SoundInstance& sound, const Vector3& at) {
    EXPECT_EQ(sound.m_id, 0u);
    EXPECT_EQ(sound.m_object, nullptr) << "placed once, not following";
    EXPECT_FLOAT_EQ(sound.m_position.x, at.x);
    EXPECT_FLOAT_EQ(sound.m_position.y, at.y);
    EXPECT_FLOAT_EQ(sound.m_position.z, at.z);
}

} // namespace

class KeyEventsTest : public EngineTest {
protected:
    // Precaching is turned off, the effect list gets its one-shot, and the sound file is a
    // generated sine wave at 22050 samples per second.
    void SetUp() override {
        datagen::EngineSettingIni settings = Small();
        settings.disablePrecache = 1;
        Start(settings);
        ASSERT_EQ(m_init, 0);
        WriteListedEffect(m_folder, 0);
        datagen::WaveFormat wave;
        wave.sampleRate = 22050;
        m_folder.Write("click.wav", datagen::WaveBytes(wave, datagen::LittleEndianBytes(
                                                                 datagen::SineWave(22050, 1, 441.0, 0.5, 22050))));
        const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
        ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
        // Clears the calls recorded during setup, so each test starts from an empty record.
        Take();
    }
    void ExpectNoConsoleEventRan() {
        // Every console-only type must have logged its drop, none of the quit or console-dump
        // lines may be printed, and no character may have been shown.
        for (uint32_t type : kConsoleOnlyTypes)
            EXPECT_TRUE(Logged("->WARNING:: Event " + std::to_string(type) + " not from the console dropped"));
        EXPECT_FALSE(Printed("->Exitting Program!"));
        EXPECT_FALSE(Printed("Console dump completed successfully!"));
        EXPECT_FALSE(Printed("Failed to dump console outputs!"));
        int32_t pcs = -1, pcCache = -1, npcs = -1, npcCache = -1;
        m_engine->Characters().CountCharacters(pcs, pcCache, npcs, npcCache);
        // Active non-player characters are left out of the sum because the tests load their own;
        // player characters and both caches must stay at 0.
        EXPECT_EQ(pcs + pcCache + npcCache, 0) << "no character shown";
    }
    // The sound a frame starts from the queue (sound 0 of the list), or null when it starts none.
    const CZPH_SoundInstance* SoundStartedByAFrame() {
        // The newest one-shot is compared before and after 50 frames; a different pointer means
        // those frames started a sound.
        const CZPH_SoundInstance* before = m_engine->Audio().NewestOneShot();
        RunFrames(50);
        const CZPH_SoundInstance* started = m_engine->Audio().NewestOneShot();
        return started != before ? started : nullptr;
    }
};

// A world effect's key events, fired as the scene fires them, reach the engine as the effect's: nothing only
// the console may send runs, the nested effect plays at the effect's matrix, and the game hears 700 with
// the effect as its sender.
TEST_F(KeyEventsTest, AnEffectFilesEventsRunAsTheEffects) {
    datagen::VfxFile keys;
    keys.duration = 1.0f;
    keys.count = 1;
    // attach 0 keeps the nested effect and the sound at the effect's matrix.
    keys.tracks = {FileKeyEvents<datagen::VfxEvent>(0.0f, 0)};
    m_folder.Write("keys.vfx", datagen::WriteVfxFile(keys));
    Matrix4 at(true);
    at.MakeTranslationXYZ(120.0f, 5.0f, -40.0f);
    // Creating the effect files it in the scene once; its events at time 0 fire on the first
    // Update past that time.
    ASSERT_NE(m_engine->Effects().CreateByName("keys.vfx", at, nullptr, m_engine->EngineTime()), nullptr);
    ASSERT_EQ(m_portal.inserted.size(), 1u);

    m_portal.inserted[0]->Update(m_engine->EngineTime() + 0.1f);
    ExpectNoConsoleEventRan();
    ASSERT_EQ(m_portal.inserted.size(), 2u) << "the nested effect is filed in the scene";
    ExpectSamePlace(m_portal.inserted[1]->world, at);
    const CZPH_SoundInstance* sound = SoundStartedByAFrame();
    ASSERT_NE(sound, nullptr);
    ExpectHeardAt(*sound, {at.m[3][0], at.m[3][1], at.m[3][2]});
    EXPECT_EQ(m_owner.commands, (std::vector<uint32_t>{700}));
    EXPECT_EQ(m_owner.senders, (std::vector<CZPH_EventSender>{CZPH_EventSender::Effect}));
}

// The same events in an animation of a character: sounds and effects go with the character or stay at its
// matrix as bit 0 of their second word says, and the game hears 700 with the animation as its sender.
TEST_F(KeyEventsTest, AnAnimationFilesEventsRunAsTheCharacters) {
    // Only animation 0 gets events, at 0.1 seconds, plus an effect with the object bit and second
    // word 1, which goes with the character.
    datagen::AnimFileDesc anim = datagen::MakeSkeleton(3, datagen::CharacterDataSet::kAnimations, 31);
    anim.events.assign(datagen::CharacterDataSet::kAnimations, {});
    anim.events[0] = FileKeyEvents<datagen::KeyEventDesc>(0.1f, 0);
    anim.events[0].push_back({256, 0x10000, 1, kFileWord, 0.1f});
    m_folder.Write("char.zpa", datagen::WriteAnimFile(anim));
    Matrix4 at(true);
    at.MakeTranslationXYZ(300.0f, 0.0f, 20.0f);
    auto* npc = static_cast<CHandleNPC*>(m_engine->Characters().LoadNPC(0, at, 0));
    ASSERT_NE(npc, nullptr);
    // Six rounds of 50 frames and an Update let the animation pass 0.1 at least once; each pass
    // fires all its events.
    for (int frame = 0; frame < 6; ++frame) {
        RunFrames(50);
        npc->Update(m_engine->EngineTime(), 0);
    }
    ExpectNoConsoleEventRan();
    // Each pass of the animation over the events' time fires them.
    const size_t firings = m_owner.commands.size();
    ASSERT_GE(firings, 1u);
    EXPECT_EQ(m_owner.commands, std::vector<uint32_t>(firings, 700));
    EXPECT_EQ(m_owner.senders, std::vector<CZPH_EventSender>(firings, CZPH_EventSender::Animation));
    // Each firing adds one effect to the character's list and one to the scene, both at the
    // character's matrix.
    EXPECT_EQ(npc->VFXList.GetCount(), static_cast<int32_t>(firings)) << "the effect with bit 0 goes with the character";
    ASSERT_EQ(m_portal.inserted.size(), firings) << "the effect without stays where it was made";
    for (CZPH_SceneEntity* effect : m_portal.inserted) ExpectSamePlace(effect->world, at);
}

// Where event 128 places its sound, by what its sender hands over: the character itself (object bit and the
// marker that the third word is the object), an object's matrix (object bit and any other object: placed by
// the camera's world matrix) or a matrix (no object bit); a third word that is no address plays nothing.
TEST_F(KeyEventsTest, ASoundIsPlacedByTheObjectItBelongsTo) {
    // The camera sits 1000 along x, so placing by the camera's world matrix adds 1000 to x: 120
    // becomes 1120 and 300 becomes 1300.
    Matrix4 effectAt(true), npcAt(true), camera(true);
    effectAt.MakeTranslationXYZ(120.0f, 5.0f, -40.0f);
    npcAt.MakeTranslationXYZ(300.0f, 0.0f, 20.0f);
    camera.MakeTranslationXYZ(1000.0f, 0.0f, 0.0f);
    auto* npc = static_cast<CHandleNPC*>(m_engine->Characters().LoadNPC(0, npcAt, 0));
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(npc->Model, nullptr);

    enum class From { EffectFile, Animation };
    struct Case { const char* what; From from; uint32_t first, second; Vector3 heard; };
    const Case cases[] = {
        {"an effect's, no object bit: at the effect", From::EffectFile, 0, 0, {120.0f, 5.0f, -40.0f}},
        {"an effect's, object bit: the effect's matrix placed by the camera's", From::EffectFile, 0x10000, 0,
         {1120.0f, 5.0f, -40.0f}},
        {"an animation's, object bit, going with the character: at the character", From::Animation, 0x10000, 1,
         {300.0f, 0.0f, 20.0f}},
        {"an animation's, object bit, staying: the character's matrix placed by the camera's", From::Animation,
         0x10000, 0, {1300.0f, 0.0f, 20.0f}},
        {"an animation's, no object bit, staying: at the character's matrix", From::Animation, 0, 0,
         {300.0f, 0.0f, 20.0f}},
        {"an animation's, no object bit, going with the character: at the character", From::Animation, 0, 1,
         {300.0f, 0.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_engine->Camera().SetWorldMatrix(camera);
        // The effect case fires 128 from a file on Update; the animation case hands the event
        // straight to the character's model.
        if (c.from == From::EffectFile) {
            datagen::VfxFile file;
            file.duration = 1.0f;
            file.count = 1;
            file.tracks = {std::vector<datagen::VfxEvent>{{128, c.first, c.second, kFileWord, 0.0f}}};
            // A file of its own: the manager keeps the effects it loaded by name.
            const std::string name = "sound" + std::to_string(c.first) + ".vfx";
            m_folder.Write(name, datagen::WriteVfxFile(file));
            const size_t filed = m_portal.inserted.size();
            ASSERT_NE(m_engine->Effects().CreateByName(name.c_str(), effectAt, nullptr, m_engine->EngineTime()), nullptr);
            ASSERT_EQ(m_portal.inserted.size(), filed + 1);
            // Updating 0.1 after creation crosses the event's time 0 and fires it.
            m_portal.inserted.back()->Update(m_engine->EngineTime() + 0.1f);
        } else {
            // As the animation hands the key event of its file to the character it plays for.
            CZPH_EngineEvent event;
            event.type = 128;
            event.arg1 = CZPH_EventArg::FromU32(c.first);
            event.arg2 = CZPH_EventArg::FromU32(c.second);
            event.arg3 = CZPH_EventArg::FromU32(kFileWord);
            npc->Model->OnEvent(&event, 0.0f, nullptr);
        }
        const CZPH_SoundInstance* sound = SoundStartedByAFrame();
        ASSERT_NE(sound, nullptr);
        ExpectHeardAt(*sound, c.heard);
    }

    // With the object bit and kFileWord as the third word, no sender with any of the objects null,
    // 1 or 2 may start a sound.
    for (CZPH_EventSender sender : {CZPH_EventSender::Program, CZPH_EventSender::Effect, CZPH_EventSender::Animation}) {
        for (uintptr_t object : {uintptr_t{0}, uintptr_t{1}, uintptr_t{2}}) {
            SCOPED_TRACE("a third word that is no address, object " + std::to_string(object));
            CZPH_EngineEvent event;
            event.type = 128;
            event.arg1 = CZPH_EventArg::FromU32(0x10000);
            event.arg3 = CZPH_EventArg::FromU32(kFileWord);
            event.sender = sender;
            m_engine->ExecuteEvent(&event, kEventModeSet, reinterpret_cast<void*>(object));
            EXPECT_EQ(SoundStartedByAFrame(), nullptr);
        }
    }
}
