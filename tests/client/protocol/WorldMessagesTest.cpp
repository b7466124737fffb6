// The world-state, camera, journal and game-master messages offline: dispatched as the receive loop does,
// payloads from the peer's own encoder, the controller and in-world calls recorded; the engine's camera and
// registry are the game's own.
#include "OfflineGame.h"
#include "TextFixture.h"

#include "Engine/character/CharHandle.h"
#include "Engine/core/LogWriter.h"
#include "Engine/engine/RegistryEntry.h"
#include "tools/peer/PeerItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
// The id the constant-effect cases send for the player's own character; with it the effect reaches
// the own record, whose registry entry the test sets, not a created character record.
constexpr uint32_t kOwnId = 0x10000021;

// Keeps every line the log writer hands it, in order, so a test can compare the exact "invalid or
// corrupt" line a bad message writes.
class RecordingSink : public CZPH_LogSink {
public:
    void Write(const char* text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// The effect manager's side of the constant effects: which effect played on which character.
class RecordingEffects : public CZPH_CharEffectService {
public:
    // Records which effect was asked for on which character and returns no effect object, so the
    // tests check only the id and owner pairs.
    CZPH_CharEffect* PlayById(uint32_t id, const Matrix4&, CZPH_CharBase* owner, float) override {
        played.push_back({id, owner});
        return nullptr;
    }
    void QueueRender(CZPH_CharEffect*, int32_t) override {}
    void Release(CZPH_CharEffect*) override {}
    std::vector<std::pair<uint32_t, CZPH_CharBase*>> played;
};

// The game offline, with a recording log and effect service attached and the texts 690 to 696
// loaded for the spawn messages.
struct World : OfflineGame {
    World() {
        log.SetSink(&sink);
        game->AttachLogs(&console, &log);
        game->SetEngineLinks(&game->m_engineObject, &game->m_engineObject.Registry());
        game->AttachEffects(&effects);
        // Each text wraps its value in its own word, so an info line shows which of the seven
        // texts formatted it.
        LoadTexts(*game, folder, {{690, u"(Spawn %s) VAL"}, {691, u"(Attr %s) VAL"}, {692, u"(A %s) VAL"}, {693, u"(B %s) VAL"},
                                  {694, u"(On %s) VAL"}, {695, u"(Max %s) VAL"}, {696, u"(C %s) VAL"}});
        // Discards the calls made during setup, so each Send returns only the calls its own
        // message caused.
        ports.Take();
    }
    // Encodes the values with the peer's encoder, hands the payload to the game under the form's
    // message id and runs one dispatch, which must report 1; the size is cast to 16 bits, so a
    // payload must stay under 65536 bytes to arrive whole.
    Calls Send(const char* form, const peer::MessageValues& v) {
        const peer::Bytes payload = peer::EncodeItemMessage(form, v);
        game->SetReceived(peer::FindItemMessageForm(form)->id, payload.data(), static_cast<uint16_t>(payload.size()));
        EXPECT_EQ(game->ProcessGameMessage(), 1);
        return ports.Take();
    }
    // PARAM1 carries the float's raw bits, so NaN and negative parameters reach the handler
    // unchanged.
    Calls Camera(uint8_t command, float param) {
        peer::MessageValues v;
        v.values = {{"CMD", command}, {"PARAM1", peer::FloatBits(param)}};
        return Send("CAMERA_COMMAND", v);
    }
    CZPH_Camera& EngineCamera() { return game->m_engineObject.Camera(); }
    WorkFolder folder;
    RecordingSink sink;
    CZPH_LogWriter log;
    RecordingEffects effects;
};

// Builds message values from a name-to-value map, for the one-line sends below.
peer::MessageValues Values(std::map<std::string, uint32_t> values)
{
    peer::MessageValues v;
    v.values = std::move(values);
    return v;
}

// Plays the script to its end: the frames it took and the smallest and largest distance it set.
struct Played {
    uint32_t frames = 0;
    // Sums every frame's turn, the ending frame's included.
    float turned = 0.0f;
    // Starts beyond any distance, so the first zoom frame sets both nearest and farthest; with no
    // zoom frame they keep these values.
    float nearest = 1e9f;
    float farthest = -1e9f;
    float last = 0.0f;
};
Played PlayToEnd(MVL_CameraScript& script)
{
    Played out;
    // The cap stops a script that never ends after kMaxFrames + 1 frames, failing the count check
    // instead of hanging the test.
    while (script.Active() && out.frames <= MVL_CameraScript::kMaxFrames) {
        const MVL_CameraScript::Frame frame = script.Play();
        ++out.frames;
        out.turned += frame.turn;
        if (frame.zoom) {
            out.nearest = std::min(out.nearest, frame.distance);
            out.farthest = std::max(out.farthest, frame.distance);
            out.last = frame.distance;
        }
    }
    return out;
}

} // namespace

TEST(WorldMessages, CameraScriptsStartOnlyWhenTheyEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint8_t command;
        float param;
        float distance;
        bool started;
        uint32_t frames;       // to the end, the ending frame included
        float nearest, farthest, last;
    };
    // Zero, negative, NaN and tiny turns are refused, as are zero, tiny and NaN zooms, while a
    // negative zoom runs; refused rows keep their frame and distance columns at zero. The zoom
    // counts are sums of phases: a zoom of 10 from 200 sees distances from 1 to 400 and ends at
    // 200 after 21 + 40 + 20 frames.
    const Case cases[] = {
        {"turn of 3 degrees", 1, 3.0f, 200, true, 120, 0, 0, 0},
        {"turn of 0", 1, 0.0f, 200, false, 0, 0, 0, 0},
        {"turn of -3", 1, -3.0f, 200, false, 0, 0, 0, 0},
        {"turn of 0.005 degrees", 1, 0.005f, 200, false, 0, 0, 0, 0},
        {"turn of NaN", 1, nan, 200, false, 0, 0, 0, 0},
        {"zoom of 10 from 200", 2, 10.0f, 200, true, 21 + 40 + 20, 1, 400, 200},
        {"zoom of -10 from 200", 2, -10.0f, 200, true, 20 + 20, 1, 200, 200},
        {"zoom of 10 from 500", 2, 10.0f, 500, true, 1 + 40 + 40, 1, 400, 400},
        // Above the far limit even a zoom in is held there at once, its step turning, then turning back.
        {"zoom of -10 from 500", 2, -10.0f, 500, true, 1 + 1 + 40 + 40, 1, 400, 400},
        {"zoom of 0", 2, 0.0f, 200, false, 0, 0, 0, 0},
        {"zoom of 0.01", 2, 0.01f, 200, false, 0, 0, 0, 0},
        {"zoom of NaN", 2, nan, 200, false, 0, 0, 0, 0},
        {"unknown command", 3, 10.0f, 200, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh game for each case, so no case sees a script left by an earlier one.
        World g;
        g.game->SetRecvLogLevel(1);
        g.Console();
        // The follow distance is where a zoom starts: 200 lies inside the 1 to 400 the zoom rows
        // reach, 500 beyond it.
        g.EngineCamera().SetFollowDistance(c.distance);
        g.Camera(c.command, c.param);
        MVL_CameraScript& script = g.game->m_cameraScript;
        EXPECT_EQ(script.Active(), c.started);
        // cameraCommand mirrors whether the script started: 1 while it runs, 0 after a refusal or
        // an unknown command.
        EXPECT_EQ(g.game->m_control.cameraCommand, c.started ? 1 : 0);
        const std::vector<std::string> console = g.Console();
        // At receive log level 1 a refusal leaves exactly two console lines, the second saying the
        // script would never end.
        const bool refused = console.size() == 2 && console[1].find("would never end") != std::string::npos;
        // Every command that does not start is refused this way except the unknown command 3,
        // which starts nothing and writes no such line.
        EXPECT_EQ(refused, !c.started && c.command != 3);
        if (!c.started)
            continue;
        // Read before playing, for the turn total checked below.
        const float step = script.Step();
        const Played played = PlayToEnd(script);
        if (c.command == 1) {
            // The float sum meets a full turn on frame 120 or, a rounding short, 121; that frame does not turn.
            EXPECT_NEAR(played.frames, c.frames, 1);
            EXPECT_NEAR(played.turned, (played.frames - 1) * step, 1e-3);
        } else {
            // Unlike a turn, a zoom's frame count and each distance must match exactly.
            EXPECT_EQ(played.frames, c.frames);
            EXPECT_EQ(played.nearest, c.nearest);
            EXPECT_EQ(played.farthest, c.farthest);
            EXPECT_EQ(played.last, c.last);
        }
    }
}

TEST(WorldMessages, CameraCommandZeroEndsAScriptAndTheFollowCamera)
{
    World g;
    // Both the follow flag and the engine's orbit mode are set beforehand, so the zero command can
    // be seen clearing each.
    g.game->m_control.followCamera = 1;
    g.game->m_engineObject.SetCameraOrbitMode(1);
    g.Camera(1, 3.0f);
    // One frame played, so the script is mid-run when the zero command arrives.
    g.game->m_cameraScript.Play();
    // A zero command ends the script at once, whatever its parameter.
    g.Camera(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(g.game->m_cameraScript.Active());
    EXPECT_EQ(g.game->m_control.cameraCommand, 0);
    EXPECT_EQ(g.game->m_control.followCamera, 0);
    EXPECT_EQ(g.EngineCamera().Flags() & CZPH_Camera::kOrbit, 0u);
    // The record a zoom starts with.
    g.EngineCamera().SetFollowDistance(250.0f);
    // A zoom of 4 from 250: step 4, progress and distance both starting at 250, direction not
    // reversed.
    g.Camera(2, 4.0f);
    const MVL_CameraScript& script = g.game->m_cameraScript;
    EXPECT_EQ(script.Mode(), MVL_CameraScript::kZoom);
    EXPECT_EQ(script.Step(), 4.0f);
    EXPECT_EQ(script.Progress(), 250.0f);
    EXPECT_EQ(script.Distance(), 250.0f);
    EXPECT_FALSE(script.Reversed());
    // A refused command leaves the running script as it was.
    g.Camera(1, 0.0f);
    EXPECT_EQ(script.Mode(), MVL_CameraScript::kZoom);
    // cameraCommand keeps the 1 the running zoom set.
    EXPECT_EQ(g.game->m_control.cameraCommand, 1);
}

TEST(WorldMessages, ConstantEffectsPlayOnLivingCharacters)
{
    World g;
    CHandleNPC npc;
    CZPH_RegistryEntry entry;
    entry.kind = CZPH_RegistryEntry::kNonPlayerCharacter;
    // The character record's handle is a registry entry of NPC kind pointing at this local
    // character handle, the owner the effect must be played on.
    entry.object = &npc;
    MVL_CharacterRecord* record = g.game->m_data.CreateCharacter(0x40000009);
    ASSERT_NE(record, nullptr);
    record->engineHandle = &entry;
    // FLAG 0x41 plays one effect, 340; 0x1FFFF plays six ending at 345; FLAG 4 at the end plays
    // 342. These fit effect 340 + n for each set bit n under 6.
    g.Send("CONST_FX", Values({{"ID", 0x40000009}, {"FLAG", 0x41}}));
    ASSERT_EQ(g.effects.played.size(), 1u);
    EXPECT_EQ(g.effects.played[0].first, 340u);
    EXPECT_EQ(g.effects.played[0].second, static_cast<CZPH_CharBase*>(&npc));
    g.effects.played.clear();
    g.Send("CONST_FX", Values({{"ID", 0x40000009}, {"FLAG", 0x1FFFF}}));
    EXPECT_EQ(g.effects.played.size(), 6u);
    EXPECT_EQ(g.effects.played.back().first, 345u);

    // Each case must play nothing; state 1 marks a dead record, set on the character and the own
    // record alike, and removing one being taken out.
    struct Case { const char* what; uint32_t id; uint8_t state; uint32_t removing; uint32_t kind; };
    const Case none[] = {
        {"dead", 0x40000009, 1, 0, CZPH_RegistryEntry::kNonPlayerCharacter},
        {"being removed", 0x40000009, 0, 1, CZPH_RegistryEntry::kNonPlayerCharacter},
        {"a game object's entry", 0x40000009, 0, 0, CZPH_RegistryEntry::kGameObject},
        {"no record", 0x40000010, 0, 0, CZPH_RegistryEntry::kNonPlayerCharacter},
        {"the player, dead", kOwnId, 1, 0, CZPH_RegistryEntry::kPlayerCharacter},
    };
    // The own record gets the same entry, so the player's cases reach a registry entry and only
    // its state or kind stops them.
    g.game->m_data.m_own.record.engineHandle = &entry;
    for (const Case& c : none) {
        SCOPED_TRACE(c.what);
        g.effects.played.clear();
        record->state = c.state;
        record->removing = c.removing;
        g.game->m_data.m_own.record.state = c.state;
        // The kind changes per case too: a game object's entry stops the effect even for a living
        // record.
        entry.kind = c.kind;
        g.Send("CONST_FX", Values({{"ID", c.id}, {"FLAG", 1}}));
        EXPECT_TRUE(g.effects.played.empty());
    }
    // Restored to a living player with a player-kind entry, the own id's effect plays.
    entry.kind = CZPH_RegistryEntry::kPlayerCharacter;
    g.game->m_data.m_own.record.state = 0;
    g.Send("CONST_FX", Values({{"ID", kOwnId}, {"FLAG", 4}}));
    ASSERT_EQ(g.effects.played.size(), 1u);
    EXPECT_EQ(g.effects.played[0].first, 342u);
}

TEST(WorldMessages, JournalPages)
{
    World g;
    // A page from index 20 of a total of 25 sent with 22 rows keeps only the 5 rows left to the
    // total, so entries[4] is quest 104 and entries[5] stays 0.
    peer::MessageValues story = Values({{"IDX", 20}, {"COUNT", 25}});
    for (uint32_t k = 0; k < 22; ++k) {
        story.values["QUEST[" + std::to_string(k) + "]"] = 100 + k;
        story.values["TEXT[" + std::to_string(k) + "]"] = 200 + k;
        story.values["STATE[" + std::to_string(k) + "]"] = 1;
    }
    // In UI state 0x201A a story page redraws the journal window; in 0x2000 below it calls
    // nothing.
    g.ports.uiState = 0x201A;
    EXPECT_EQ(g.Send("QUEST_STORY", story), Calls{"RefreshJournalWindow"});
    const MVL_StoryQuests& quests = g.game->m_storyQuests;
    EXPECT_EQ(quests.count, 5u);
    EXPECT_EQ(quests.first, 20u);
    EXPECT_EQ(quests.total, 25u);
    EXPECT_EQ(quests.entries[4].questId, 104u);
    EXPECT_EQ(quests.entries[5].questId, 0u);
    // An empty title ends the page.
    story.values = {{"IDX", 0}, {"COUNT", 25}, {"QUEST[0]", 1}, {"TEXT[0]", 2}, {"QUEST[1]", 3}, {"QUEST[2]", 4},
                    {"TEXT[2]", 5}};
    g.ports.uiState = 0x2000;
    EXPECT_EQ(g.Send("QUEST_STORY", story), Calls{});
    // QUEST[1] has no TEXT[1], so the count stops at 1 though row 2 is complete.
    EXPECT_EQ(quests.count, 1u);

    // TEXT[2] is absent and TEXT[3] after it is not kept; VALUE[5] lands in the second row's first
    // value, while values[0][2] and values[3][0] stay 0 though VALUE[2] and VALUE[15] were sent.
    EXPECT_EQ(g.Send("QUEST_DYNAMIC", Values({{"TEXT[0]", 30}, {"TEXT[1]", 31}, {"TEXT[3]", 33}, {"VALUE[0]", 1},
                                              {"VALUE[2]", 3}, {"VALUE[5]", 6}, {"VALUE[15]", 9}})),
              Calls{});
    const MVL_DynamicQuests& dynamic = g.game->m_dynamicQuests;
    EXPECT_EQ(dynamic.textIds[1], 31u);
    EXPECT_EQ(dynamic.textIds[3], 0u);
    EXPECT_EQ(dynamic.values[0][0], 1u);
    EXPECT_EQ(dynamic.values[0][2], 0u);
    EXPECT_EQ(dynamic.values[1][0], 6u);
    EXPECT_EQ(dynamic.values[3][0], 0u);
}

TEST(WorldMessages, GameMasterWarList)
{
    World g;
    // In state 0x201A the list first closes the open screen, then opens the quest screen on page
    // 2; in 0x2000 it opens without closing.
    g.ports.uiState = 0x201A;
    EXPECT_EQ(g.Send("GM_WARLIST", Values({{"COUNT", 3}, {"FIRST[0]", 7}, {"SECOND[0]", 8}, {"A[0]", 9}, {"B[0]", 10},
                                           {"KIND[0]", 4}, {"STATE[0]", 2}, {"FIRST[2]", 5}})),
              (Calls{"CloseScreen", "SetQuestPage 2", "OpenQuestScreen"}));
    const MVL_GMWarList& wars = g.game->m_gmWarList;
    // COUNT 3 keeps one row: row 1 has no FIRST value, and FIRST[2] after it is not stored.
    EXPECT_EQ(wars.rowCount, 1u);
    EXPECT_EQ(wars.valuesB[0], 10u);
    EXPECT_EQ(wars.kinds[0], 4);
    EXPECT_EQ(wars.firstClans[2], 0u);
    g.ports.uiState = 0x2000;
    // With row 0 empty the row count becomes 0, whatever COUNT says.
    EXPECT_EQ(g.Send("GM_WARLIST", Values({{"COUNT", 20}, {"FIRST[9]", 1}})),
              (Calls{"SetQuestPage 2", "OpenQuestScreen"}));
    EXPECT_EQ(wars.rowCount, 0u);
}

TEST(WorldMessages, SpawnDetailsAndServerSpawn)
{
    World g;
    // With coloursInLines the recorded info lines carry their colour after a bar, so text and
    // colour are compared together.
    g.ports.coloursInLines = true;
    g.Send("SPAWN_DETAIL", Values({{"SPAWN", 3}, {"ATTRIB", 4}, {"V692", 5}, {"V693", 6}, {"V694", 7}, {"V695", 8},
                                   {"V696", 9}}));
    // SPAWN is shown green and every other value white; the V-named fields go through texts 692 to
    // 696 in order.
    EXPECT_EQ(g.ports.infoLines, (std::vector<std::string>{"Spawn 3|FF00FF00", "Attr 4|FFFFFFFF", "A 5|FFFFFFFF",
                                                           "B 6|FFFFFFFF", "On 7|FFFFFFFF", "Max 8|FFFFFFFF",
                                                           "C 9|FFFFFFFF"}));
    g.ports.infoLines.clear();
    // SERVER SPAWN puts its three values through texts 694, 695 and 696, all green, before showing
    // the info window.
    EXPECT_EQ(g.Send("SERVER SPAWN", Values({{"ON", 1}, {"MAX", 2}, {"THIRD", 3}})),
              (Calls{"AddInfoLine 4,0,1,1", "AddInfoLine 5,0,0,1", "AddInfoLine 3,0,0,1", "ShowInfoWindow 1,1,0"}));
    EXPECT_EQ(g.ports.infoLines, (std::vector<std::string>{"On 1|FF00FF00", "Max 2|FF00FF00", "C 3|FF00FF00"}));

    // Text 690 formats to nothing: 691 clears the box.
    World empty;
    LoadTexts(*empty.game, empty.folder, {{690, u""}, {691, u"(Attr %s) VAL"}});
    // With text 690 empty the two values give a single info line before the window is shown.
    EXPECT_EQ(empty.Send("SPAWN_DETAIL", Values({{"SPAWN", 3}, {"ATTRIB", 4}})),
              (Calls{"AddInfoLine 6,0,1,1", "ShowInfoWindow 1,1,0"}));
}

TEST(WorldMessages, SpawnPointsAndBadValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    World g;
    g.game->SetRecvLogLevel(1);
    // Sends a spawn point for the given id with that x and with y and z fixed at 2 and 3.
    auto spawn = [&](uint32_t id, float x) {
        g.Send("SPAWN_POS", Values({{"ID", id}, {"X", peer::FloatBits(x)}, {"Y", peer::FloatBits(2.0f)},
                                   {"Z", peer::FloatBits(3.0f)}}));
    };
    // No object type 126 here: the record stays without a handle.
    spawn(0x50000001, 1.0f);
    MVL_EntityRecord* record = g.game->m_data.FindGameObject(0x50000001);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->engineHandle, nullptr);
    EXPECT_EQ(record->x, 1.0f);
    EXPECT_EQ(record->z, 3.0f);
    EXPECT_NE(record->kind, 5);
    // An existing record is left as it is.
    spawn(0x50000001, 9.0f);
    EXPECT_EQ(record->x, 1.0f);
    // Not a number: corrupt, no record.
    g.sink.lines.clear();
    spawn(0x50000002, nan);
    EXPECT_EQ(g.game->m_data.FindGameObject(0x50000002), nullptr);
    EXPECT_EQ(g.sink.lines, std::vector<std::string>{"CLIENT:: Msg for SPAWN_POS invalid or corrupt!\n"});
    g.sink.lines.clear();
    // A NaN game time is refused with the same corrupt-message line as the spawn point.
    g.Send("GAME_TIME", Values({{"TIME", peer::FloatBits(nan)}, {"SPEED", peer::FloatBits(1.0f)}}));
    EXPECT_EQ(g.sink.lines, std::vector<std::string>{"CLIENT:: Msg for GAME_TIME invalid or corrupt!\n"});
    g.sink.lines.clear();
    // An infinite speed is refused too, with exactly one logged line.
    g.Send("GAME_TIME", Values({{"TIME", peer::FloatBits(6.0f)}, {"SPEED", peer::FloatBits(INFINITY)}}));
    EXPECT_EQ(g.sink.lines.size(), 1u);
}

TEST(WorldMessages, WeatherWindowCommandsAndTags)
{
    World g;
    // The weather id passes through as its value: 0x12 is 18.
    EXPECT_EQ(g.Send("WEATHER", Values({{"ID", 0x12}})), Calls{"SetWeather 18"});
    // The handler receives window, sub, command and parameter, in that order rather than the
    // message's.
    EXPECT_EQ(g.Send("UI_COMMAND", Values({{"CMD", 2}, {"WINDOW", 7}, {"SUB", 1}, {"PARAM", 99}})),
              Calls{"OnUICommand 7,1,2,99"});
    MVL_CharacterRecord* record = g.game->m_data.CreateCharacter(0x10000050);
    ASSERT_NE(record, nullptr);
    // The effect slots are the game's own: a character with no figure yet shows nothing and is asked for.
    EXPECT_EQ(g.Send("TAG_FLAG", Values({{"ID", 0x10000050}, {"FLAG", 1}})), Calls{});
    EXPECT_EQ(g.Send("TAG_FLAG", Values({{"ID", 0x10000050}, {"FLAG", 0}})), Calls{});
    // Slot 6 holds a marker pointer, the record's own address, so any write to the slot would
    // show.
    record->effectSlots[6] = reinterpret_cast<CZPH_CharEffect*>(record);
    EXPECT_EQ(g.Send("TAG_FLAG", Values({{"ID", 0x10000050}, {"FLAG", 1}})), Calls{});
    EXPECT_EQ(g.Send("TAG_FLAG", Values({{"ID", 0x10000050}, {"FLAG", 0}})), Calls{});
    EXPECT_EQ(record->effectSlots[6], reinterpret_cast<CZPH_CharEffect*>(record));   // untouched without a figure
    record->effectSlots[6] = nullptr;
    // An id with no record calls nothing.
    EXPECT_EQ(g.Send("TAG_FLAG", Values({{"ID", 0x10000051}, {"FLAG", 1}})), Calls{});
}
