/*
 * Drives the engine's console event table through ExecuteEvent on a started EngineTest fixture. It
 * checks the state each event sets and the lines its query prints, the sway factors over run
 * frames, the characters the console shows, the mouse and clock handlers, and the pixels of the
 * statistics panel and console in a drawn frame. Events carry the console as sender because the
 * engine drops console-only events from other senders. Start must return 0 before any event is
 * sent.
 */
#include "tests/Engine/engine/device/EngineFixture.h"
#include "tools/datagen/SceneFileWriter.h"

namespace {

// Unset arguments default to empty; the sender is always the console, which the console-only
// events need in order to run.
CZPH_EngineEvent ConsoleEvent(uint32_t type, CZPH_EventArg a1 = {}, CZPH_EventArg a2 = {}, CZPH_EventArg a3 = {}) {
    CZPH_EngineEvent event;
    event.type = type;
    event.arg1 = a1;
    event.arg2 = a2;
    event.arg3 = a3;
    event.sender = CZPH_EventSender::Console;
    return event;
}

// Builders for a float argument and an unsigned argument.
CZPH_EventArg F(float v) { return CZPH_EventArg::FromFloat(v); }
CZPH_EventArg U(uint32_t v) { return CZPH_EventArg::FromU32(v); }

} // namespace

// The event table as the console sends it: each event sets what it names, and its query prints it.
TEST_F(EngineTest, TheConsolesEventsSetAndPrintWhatTheyName) {
    Start();
    ASSERT_EQ(m_init, 0);
    // Sends in set mode unless told otherwise; a query with kEventModeQuery prints the named value
    // to the console instead of changing it.
    auto send = [&](CZPH_EngineEvent event, float mode = kEventModeSet) { m_engine->ExecuteEvent(&event, mode, nullptr); };

    // Event 10 sets two values at once: collision debug and the view value.
    send(ConsoleEvent(10, U(1)));
    EXPECT_EQ(m_engine->CollisionDebug(), 1);
    EXPECT_EQ(m_engine->ViewValue(), 1) << "the cull's camera for the light selection";
    // Event 11 sets the statistics level and the debug level to the same number.
    send(ConsoleEvent(11, U(2)));
    EXPECT_EQ(m_engine->StatisticsLevel(), 2);
    EXPECT_EQ(m_engine->DebugLevel(), 2);

    // Event 31 prints the texture report; only each line's fixed start is checked, because the
    // numbers after it depend on the device.
    send(ConsoleEvent(31));
    for (const char* line : {"->No of Texture Loaded = ", "->Estimated Texture Memory Used = ",
                             "->Estimated Texture Memory Available return by D3D = "}) {
        SCOPED_TRACE(line);
        CZPH_ConsoleView& console = m_engine->Console();
        bool found = false;
        for (size_t i = 0; i < console.OutputCount(); ++i)
            found = found || std::string(console.OutputLine(i)).rfind(line, 0) == 0;
        EXPECT_TRUE(found);
    }
    // Event 32 prints the debug-build notice; event 33 must add no output line at all.
    send(ConsoleEvent(32));
    EXPECT_TRUE(Printed("->Memory Information is only available in DEBUG version!"));
    const size_t before33 = m_engine->Console().OutputCount();
    send(ConsoleEvent(33));
    EXPECT_EQ(m_engine->Console().OutputCount(), before33) << "33 has no entry";
    send(ConsoleEvent(34));
    EXPECT_TRUE(Printed("Memory Information..."));
    // Event 35 prints the resource report; with no characters, effects or sounds loaded, each
    // count is 0.
    send(ConsoleEvent(35));
    for (const char* line : {"->Resource Information...", "...Low Level...", "...High Level...", "......PC = 0",
                             "......NPC Cache = 0", "......VFX = 0", "......Sound Cache = 0"})
        EXPECT_TRUE(Printed(line)) << line;

    // Event 50 takes the shake amplitude from its first argument; the second argument is not
    // checked here.
    send(ConsoleEvent(50, F(7.0f), F(2.0f)));
    EXPECT_EQ(m_engine->Camera().ShakeAmplitude(), 7);

    // Event 58 takes hours: 6 becomes 6 × 3600 = 21600 seconds. Setting the time this way leaves
    // the noon counter at 0.
    send(ConsoleEvent(58, F(6.0f)));
    EXPECT_NEAR(m_engine->TimeOfDay(), 6.0f * 3600.0f, 1.0f);
    EXPECT_EQ(m_engine->DayClock().NoonCounter(), 0u);

    // Event 66 takes degrees and stores radians: 90 × 0.0174533 ≈ 1.5708.
    send(ConsoleEvent(66, F(90.0f)));
    EXPECT_FLOAT_EQ(m_engine->EnvironmentRotation(), 90.0f * 0.0174533f);

    // Event 80 sets the character cut-off distance, and its query prints the distance with six
    // decimals; event 82 does the same for animation detail.
    send(ConsoleEvent(80, F(3000.0f)));
    EXPECT_FLOAT_EQ(m_engine->LodList().CutOffDistance, 3000.0f);
    send(ConsoleEvent(80), kEventModeQuery);
    EXPECT_TRUE(Printed("->Character render cut-off distance = 3000.000000"));
    send(ConsoleEvent(82, U(2)));
    EXPECT_EQ(m_engine->LodList().AnimDetail, 2);
    send(ConsoleEvent(82), kEventModeQuery);
    EXPECT_TRUE(Printed("->Character animation detail = 2"));
}

// The sway events steer the factors: 61 and 63 for good, 62 and 64 for a while, 65 both for a while; the
// queries print the values as they stand.
TEST_F(EngineTest, TheSwayEventsSteerTheFactorsForGoodOrForAWhile) {
    Start();
    ASSERT_EQ(m_init, 0);
    auto send = [&](CZPH_EngineEvent event, float mode = kEventModeSet) { m_engine->ExecuteEvent(&event, mode, nullptr); };
    CZPH_WindSway& sway = m_engine->Sway();

    // Event 61 sets the sway factor's target to 3 and event 63 the speed factor's target to 0.2;
    // 2000 frames let both move well towards them, past 1.5 and below 0.8.
    send(ConsoleEvent(61, F(3.0f)));
    send(ConsoleEvent(63, F(0.2f)));
    RunFrames(2000);
    EXPECT_GT(sway.Factor(), 1.5f);
    EXPECT_LT(sway.SpeedFactor(), 0.8f);
    // The query prints the value as std::to_string formats a float, so the expected line is built
    // the same way from the current value.
    send(ConsoleEvent(61), kEventModeQuery);
    EXPECT_TRUE(Printed("->Sway Factor = " + std::to_string(sway.Factor())));
    send(ConsoleEvent(63), kEventModeQuery);
    EXPECT_TRUE(Printed("->Sway Speed Factor = " + std::to_string(sway.SpeedFactor())));

    // Each held event pulls its factor away from its target for a while, the factor towards 0 and
    // the speed towards 3; 65 takes three arguments and holds both.
    struct Case { const char* what; CZPH_EngineEvent event; bool factorHeld, speedHeld; };
    const Case cases[] = {
        {"62 holds the factor", ConsoleEvent(62, F(0.0f), F(1.0f)), true, false},
        {"64 holds the speed", ConsoleEvent(64, F(3.0f), F(1.0f)), false, true},
        {"65 holds both", ConsoleEvent(65, F(0.0f), F(3.0f), F(1.0f)), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 4000 frames first let both factors settle near their targets, so the change after the
        // event is measured from a steady value.
        RunFrames(4000);
        const float factor = sway.Factor(), speed = sway.SpeedFactor();
        send(c.event);
        RunFrames(500);
        // A drop or rise of more than 0.01 over 500 frames counts as held; a factor that is not
        // held must stay within that margin.
        EXPECT_EQ(sway.Factor() < factor - 0.01f, c.factorHeld) << "towards 0 while held";
        EXPECT_EQ(sway.SpeedFactor() > speed + 0.01f, c.speedHeld) << "towards 3 while held";
        // 4000 more frames after the hold ends must bring both back past the same bounds as
        // before.
        RunFrames(4000);
        EXPECT_GT(sway.Factor(), 1.5f) << "back towards its target 3";
        EXPECT_LT(sway.SpeedFactor(), 0.8f) << "back towards its target 0.2";
    }
}

// The console shows characters at the vector it parsed; 110 changes only the character passed as object.
TEST_F(EngineTest, TheConsoleShowsCharactersAndFlagsOnlyACharacter) {
    Start();
    ASSERT_EQ(m_init, 0);
    // The console hands the position over as the address of three floats; x 10 and z 20 must end
    // up in the character's translation row.
    float at[3] = {10.0f, 0.0f, 20.0f};
    // Event 100 shows a player character and event 101 a non-player one, both with id 0, at the
    // vector.
    CZPH_EngineEvent pc = ConsoleEvent(100, U(0), CZPH_EventArg::FromPtr(at));
    m_engine->ExecuteEvent(&pc, kEventModeSet, nullptr);
    CZPH_EngineEvent npc = ConsoleEvent(101, U(0), CZPH_EventArg::FromPtr(at));
    m_engine->ExecuteEvent(&npc, kEventModeSet, nullptr);
    int32_t pcs = 0, pcCache = 0, npcs = 0, npcCache = 0;
    m_engine->Characters().CountCharacters(pcs, pcCache, npcs, npcCache);
    EXPECT_EQ(pcs, 1);
    EXPECT_EQ(npcs, 1);
    CHandle* shown = m_engine->Characters().FindActiveNPC(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->character->Matrix.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(shown->character->Matrix.m[3][2], 20.0f);

    CZPH_CharBase& character = *shown->character;
    // Null, the small integers 1 and 3, and the character's own address are tried in turn. Only
    // the last is the character, so the earlier passes must leave both flags at their starting
    // values.
    for (void* object : {static_cast<void*>(nullptr), reinterpret_cast<void*>(uintptr_t{1}),
                         reinterpret_cast<void*>(uintptr_t{3}), static_cast<void*>(&character)}) {
        // Event 110 with 3 sets the don't-render flag and turns motion blur on; the animation as
        // sender does not stop it from running.
        CZPH_EngineEvent flags = ConsoleEvent(110, U(3));
        flags.sender = CZPH_EventSender::Animation;
        m_engine->ExecuteEvent(&flags, kEventModeSet, object);
        const bool changed = object == &character;
        EXPECT_EQ(character.DontRenderChar, changed ? 1 : 0);
        EXPECT_EQ(character.MotionBlurOn != 0, changed);
    }
}

TEST_F(EngineTest, MouseMovesTurnTheCameraAndTheClockRefusesASpeedOfZero) {
    Start();
    ASSERT_EQ(m_init, 0);
    CZPH_InputListener* sender = &m_engine->InputListener();
    // The first move sets the reference point; moving 10 down then raises the pitch by 0.1, which
    // is 0.01 per pixel.
    m_engine->OnMouseMove(sender, 0, 0);
    const float pitch = m_engine->Camera().Pitch();
    m_engine->OnMouseMove(sender, 0, 10);
    EXPECT_NEAR(m_engine->Camera().Pitch() - pitch, 0.1f, 1e-5f);
    m_engine->OnMouseDown(sender, CZPH_InputListener::kLeftButton);   // no scene: nothing to pick

    // Event 59 sets the clock's speed; 0 is refused and the speed stays at 2000, so advancing the
    // test clock by 1000 moves the time of day to 2000.
    CZPH_EngineEvent speed;
    speed.type = 59;
    speed.arg1 = CZPH_EventArg::FromFloat(0.0f);
    m_engine->ExecuteEvent(&speed, kEventModeSet, nullptr);
    EXPECT_DOUBLE_EQ(m_engine->DayClock().TimeSpeed(), 2000.0);
    m_clock.Advance(1000);
    m_engine->UpdateDayClock();
    EXPECT_NEAR(m_engine->TimeOfDay(), 2000.0f, 1.0f);
}

TEST_F(EngineTest, StatisticsAndConsoleAreDrawnWhereTheyBelong) {
    // A 256 × 192 back buffer keeps the pixel positions checked below fixed.
    datagen::EngineSettingIni settings;
    settings.width = 256;
    settings.height = 192;
    Start(settings);
    ASSERT_EQ(m_init, 0);
    // With a scene shown: the frame without one writes its rate line with alpha 0, which the text shader's
    // blending leaves unseen.
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);

    // The console key opens the console with input; "cls" empties its output so its lines do not cover the
    // statistics, "fps" stays in the input line, and the second key leaves the console shown without input.
    CZPH_InputListener* keys = &m_engine->InputListener();
    for (char c : std::string("`cls\rfps~")) m_engine->OnChar(keys, static_cast<uint8_t>(c));
    ASSERT_EQ(m_engine->ConsoleMode(), 1);
    ASSERT_EQ(m_engine->Console().OutputCount(), 0u);
    CZPH_EngineEvent statistics;
    statistics.type = 11;
    statistics.arg1 = CZPH_EventArg::FromU32(1);
    // Statistics level 1 shows the frame rate line and the time of day; the 20-step advance and
    // Update produce the frame that is read back.
    m_engine->ExecuteEvent(&statistics, kEventModeSet, nullptr);
    m_clock.Advance(20);
    m_engine->Update();

    // The panel is the top half less what its whole lines leave: 6 rows of 16 pixels and 3 more.
    const int panelBottom = 99;
    const Rgb clear = {0x20, 0x40, 0x60};
    const Rgb border = {0x00, 0xC5, 0xFF};
    // The mode-1 background (0x6E blue at alpha 0x30) over the scene's clear colour.
    const auto underPanel = [](Rgb below) {
        // Alpha 0x30 is 48 of 255, so the scene keeps 207/255 of each channel and blue gains 0x6E
        // × 48 / 255. For example, clear blue 0x60 becomes (96·207 + 110·48)/255 = 98, and red
        // 0x20 becomes 25.
        return Rgb{below.r * 207 / 255, below.g * 207 / 255, (below.b * 207 + 0x6E * 48) / 255};
    };
    const FramePixels shown(m_engine->RendererObject());
    ASSERT_TRUE(shown.Ok());
    // Row 60 lies inside the panel; five rows below its bottom, the clear colour must show
    // unblended.
    EXPECT_TRUE(Near(shown.At(200, 60), underPanel(clear)));
    EXPECT_TRUE(Near(shown.At(200, panelBottom + 5), clear));

    // Each case searches a rectangle for pixels near a colour and checks the left and top of the
    // box they form.
    struct Case { const char* what; int left, top, right, bottom; Rgb colour; int wantLeft, wantTop; };
    // Text is matched through the panel's tint, while the borders and the white input line are
    // matched at their own colours.
    const Case cases[] = {
        {"frame rate line", 0, 0, 255, 24, underPanel({0xFF, 0x00, 0xFF}), 10, 10},
        {"time of day", 0, 25, 255, 45, underPanel({0x0F, 0x00, 0xFF}), 20, 25},
        {"panel's top border", 1, 0, 254, 5, border, 1, 0},
        {"panel's left border", 0, 30, 5, 60, border, 0, 30},
        {"panel's right border", 250, 30, 255, 60, border, 255, 30},
        {"input separator", 1, 70, 254, 95, border, 1, 84},
        {"panel's bottom border", 1, 96, 254, 191, border, 1, panelBottom},
        // The separator covers the input line's top row.
        {"input line", 1, 70, 254, 98, {0xFF, 0xFF, 0xFF}, 5, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelBox box = shown.Find(c.left, c.top, c.right, c.bottom, [&](Rgb p) { return Near(p, c.colour); });
        ASSERT_TRUE(box.Found());
        EXPECT_EQ(box.left, c.wantLeft);
        EXPECT_EQ(box.top, c.wantTop);
    }
    // Level 1 leaves out the render statistics below the time.
    EXPECT_FALSE(shown.Find(0, 60, 255, 191, [&](Rgb p) { return p.g > 150 && p.r < 60 && p.b < 150; }).Found());

    // Both switched off, the same area shows the scene's clear colour alone.
    statistics.arg1 = CZPH_EventArg::FromU32(0);
    m_engine->ExecuteEvent(&statistics, kEventModeSet, nullptr);
    // A second backquote takes the console from mode 1 back to 0, hiding it.
    m_engine->OnChar(keys, '`');
    ASSERT_EQ(m_engine->ConsoleMode(), 0);
    m_clock.Advance(20);
    m_engine->Update();
    const FramePixels hidden(m_engine->RendererObject());
    ASSERT_TRUE(hidden.Ok());
    EXPECT_FALSE(hidden.Find(0, 0, 255, 191, [&](Rgb p) { return !Near(p, clear); }).Found());
}
