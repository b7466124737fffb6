/*
 * Drives the client through its real start-up on the generated sample data set, copied into a
 * temporary working folder. Each run builds a CMVL_Game and runs it until a frame observer posts a
 * quit after the first frame. Optional steps run on the game before Run and after it returns,
 * while the game still exists, then the game is destroyed. The fixture back-dates both settings
 * files so that a newer time shows a write at exit, and it keeps the console text and the frame
 * count for the test to check. The cases cover UI-file choice by screen width, failing start-ups,
 * screen size tracking, tooltips at shutdown, saved window positions, bug-report screenshots and
 * the loading screen.
 */
#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "diag/JpegWriter.h"
#include "JpegDecoder.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Profile.h"
#include "platform/core/SystemParameters.h"
#include "platform/gfx/D3D9.h"
#include "platform/window/Input.h"
#include "platform/window/MessageQueue.h"
#include "tests/support/PictureShare.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WrittenOnce.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleLoadingPictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ends the main loop after its first frame.
class QuitAfterFirstFrame final : public CMVL_FrameObserver {
public:
    // Counts every frame but posts the quit only when the count first reaches 1. A start-up that
    // fails before its main loop never calls this, so frames stays 0.
    void OnFrame() override {
        if (++frames == 1) plat::PostQuitMessage(0);
    }
    int frames = 0;
};

// Reads the system-wide mouse speed; speed stays 0 if the call fills nothing in.
int32_t SystemMouseSpeed() {
    int32_t speed = 0;
    plat::SystemParametersInfoA(plat::SPI_GETMOUSESPEED, 0, &speed, 0);
    return speed;
}

void SetSystemMouseSpeed(int32_t speed) {
    // For SPI_SETMOUSESPEED the speed travels as the pointer argument's value itself, not through
    // a pointer, hence the cast through intptr_t.
    plat::SystemParametersInfoA(plat::SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(speed)), 0);
}

// A Direct3D factory that yields no interface; handed to the engine, it makes the engine's
// start-up fail.
plat::IDirect3D9* NoDirect3D(plat::UINT) { return nullptr; }

// The cursor's display count, left as it was.
int CursorCount() {
    // ShowCursor returns the counter after its change, so showing and subtracting one gives the
    // count before it, and the second call undoes the change. For example, a counter of 0 returns
    // 1, count is 0, and ShowCursor(FALSE) brings the counter back to 0.
    const int count = plat::ShowCursor(plat::TRUE) - 1;
    plat::ShowCursor(plat::FALSE);
    return count;
}

// The client started on the sample data set in a temporary working folder, as the program runs it: built,
// run until its first frame is drawn, destroyed.
class GameStartUpTest : public ::testing::Test {
protected:
    using Step = std::function<void(CMVL_Game&)>;

    // A fatal failure here skips the test body, so no test runs without the sample set in place.
    void SetUp() override {
        ASSERT_TRUE(CopyWrittenOnce<datagen::WriteSampleSet>(m_folder.Path()));
        // Both settings files look old, so a write at exit shows in their times.
        for (const char* name : {"setting.ini", "MVConfig.ini"})
            std::filesystem::last_write_time(m_folder.Unix(name), kOld);
    }

    void SetScreenWidth(int32_t width) {
        // The [Init] width is what the start-up reads to pick the UI files. This write changes the
        // file's time, so it is back-dated again or WrittenAtExit would report a write the game
        // never made.
        plat::WritePrivateProfileStringA("Init", "width", std::to_string(width).c_str(), "setting.ini");
        std::filesystem::last_write_time(m_folder.Unix("setting.ini"), kOld);
    }

    // The before step runs after the observer is attached and before Run, so it can change data or
    // the engine that the start-up uses. The after step runs once Run has returned and the console
    // is gathered, but before the game is destroyed, so its state can still be read.
    int32_t RunGame(const Step& before = {}, const Step& after = {}) {
        auto game = std::make_unique<CMVL_Game>();
        // The global points at the game for its whole life, destructor included, and is cleared
        // only after the reset.
        g_application = game.get();
        QuitAfterFirstFrame quit;
        game->AttachFrameObserver(&quit);
        if (before) before(*game);
        const int32_t result = game->Run();
        // The observer is a local, so its count is kept in the fixture for the test to check after
        // RunGame returns.
        m_frames = quit.frames;
        CZPH_Console& console = game->m_engineObject.Console();
        m_console.clear();
        // A newline after each console line lets a search over the text find whole messages and
        // prints one entry per line on failure.
        for (size_t i = 0; i < console.OutputCount(); ++i) m_console += console.OutputLine(i) + std::string("\n");
        if (after) after(*game);
        // Tests check the settings files only after this point, so a write made in Run or in the
        // destructor both count as a write at exit.
        game.reset();
        g_application = nullptr;
        return result;
    }

    bool WrittenAtExit(const char* name) const {
        // Any write moves the time to now, which differs from the year-old kOld.
        return std::filesystem::last_write_time(m_folder.Unix(name)) != kOld;
    }
    bool Logged(const std::string& text) const { return m_folder.Read("ZPHEngineLog.txt").find(text) != std::string::npos; }

    // Set once when the program starts, a year back, so it can never equal the time of a write
    // made during a test.
    static inline const std::filesystem::file_time_type kOld =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    WorkFolder m_folder;
    // The game's console output of the last run, one line per entry.
    std::string m_console;
    int m_frames = 0;
};

TEST_F(GameStartUpTest, TheSampleSetReachesTheTitleScreenAndTheSettingsGoBack) {
    SetSystemMouseSpeed(7);
    plat::WritePrivateProfileStringA("System", "MouseSpeed", "17", "MVConfig.ini");
    plat::WritePrivateProfileStringA("System", "NetPriority", "9", "MVConfig.ini");
    uint32_t state = 0;
    int32_t speedWhileRunning = 0;
    int32_t journalTab = 0;
    plat::MessageBoxCapture boxes;
    // The journal tab is set before Run, so only the start-up can carry it to the UI controller.
    // The mouse speed is read in the after step because the original speed is back in place once
    // the game has ended.
    const int32_t result = RunGame([](CMVL_Game& game) { game.m_data.m_windowLayout.questPage = 2; },
                                   [&](CMVL_Game& game) {
                                       state = game.m_uiEvent.State().uiState;
                                       journalTab = game.m_uiEvent.State().questPage;
                                       speedWhileRunning = SystemMouseSpeed();
                                   });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_frames, 1);
    // 0x1000 is also the state the texture-list cases label as menus.
    EXPECT_EQ(state, 0x1000u);
    EXPECT_EQ(speedWhileRunning, 17);
    EXPECT_EQ(journalTab, 2);   // the window layout's journal tab reaches the UI controller
    EXPECT_EQ(SystemMouseSpeed(), 7);   // the speed from before the start, whatever the game set
    EXPECT_NE(m_console.find("Net Priority set to 9"), std::string::npos);
    EXPECT_NE(m_console.find("MorvaIen ( ) 1.0 sample :: Started up successfully!"), std::string::npos) << m_console;
    // A good start-up shows no message box.
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(WrittenAtExit("setting.ini"));
    EXPECT_TRUE(WrittenAtExit("MVConfig.ini"));
}

TEST_F(GameStartUpTest, TheScreenWidthPicksTheUIFiles) {
    struct Case { int32_t width; int32_t result; const char* project; bool box; };
    // Widths 1280 and 1024 both pick the 1024 project, 800 picks its own, and 640 has none, so Run
    // returns -1 and warns in a box.
    const Case cases[] = {
        {1280, 0, "uimenu1024.prj", false},
        {1024, 0, "uimenu1024.prj", false},
        {800, 0, "uimenu800.prj", false},
        {640, -1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SetScreenWidth(c.width);
        plat::MessageBoxCapture boxes;
        const int cursorBefore = CursorCount();
        std::string project;
        const int32_t result = RunGame({}, [&](CMVL_Game& game) {
            char name[256] = {};
            // The project is asked for only after a good start-up; otherwise name stays empty,
            // matching the "" expected for 640.
            if (c.result == 0) game.GetUIProjectFile(0x1000, name, sizeof name);
            project = name;
        });
        EXPECT_EQ(result, c.result);
        // The cursor's display count must come back to what it was, whether the start-up succeeded
        // or failed.
        EXPECT_EQ(CursorCount(), cursorBefore);
        EXPECT_EQ(project, c.project);
        const std::vector<plat::MessageBoxRecord> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(shown[0].caption, "Critical UI Error");
            EXPECT_EQ(shown[0].text, "Unable to find or load UI files for the current screen resolution");
            EXPECT_EQ(shown[0].type, plat::MB_ICONWARNING);
            EXPECT_TRUE(Logged("->Start-up ended: no UI files for the screen width."));
        }
        // A failed start-up draws no frame, so the observer never counts one.
        EXPECT_EQ(m_frames, c.result == 0 ? 1 : 0);
        EXPECT_TRUE(WrittenAtExit("setting.ini"));
        EXPECT_TRUE(WrittenAtExit("MVConfig.ini"));
        // SetScreenWidth back-dates only setting.ini, so MVConfig.ini is reset here or the next
        // case would see this case's write.
        std::filesystem::last_write_time(m_folder.Unix("MVConfig.ini"), kOld);
    }
}

// The texture list of a UI family for the language and the screen width; a family or language without
// lists loads none.
TEST_F(GameStartUpTest, TheUITextureListsFollowTheFamilyAndTheLanguage) {
    struct Case { const char* what; uint32_t state; uint32_t language; int32_t loaded; };
    const Case cases[] = {
        {"game screens", 0x2000, 0, 1}, {"a game screen's state", 0x2015, 0, 1}, {"menus", 0x1000, 0, 1},
        {"no family", 0x3000, 0, 0},    {"no language", 0x1000, kUILanguages, 0},
    };
    // Lists are written only for these two families, so the 0x3000 state and the kUILanguages
    // language find none.
    for (const char* list : {"uigametex_EN1024.dat", "uimenutex_EN1024.dat"})
        m_folder.Write(list, datagen::TextureListText({"indicator.dds"}));
    // All cases share one started game, run inside the after step.
    ASSERT_EQ(RunGame({}, [&](CMVL_Game& game) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            game.m_data.m_settings.Language = c.language;
            // Emptying the textures first makes GetTexture report only what this case's
            // LoadUITextures loaded.
            game.m_guiProject.LoadTextureLists(nullptr, nullptr, nullptr);   // no textures until a list loads
            EXPECT_EQ(game.LoadUITextures(c.state), c.loaded);
            EXPECT_EQ(game.m_guiProject.GetTexture(0) != nullptr, c.loaded == 1);
        }
    }), 0);
}

TEST_F(GameStartUpTest, AStartUpThatCannotGoOnEndsWithMinusOneAndItsReason) {
    struct Case {
        const char* what;
        Step prepare;
        const char* line;
        bool configRead;
    };
    // Each prepare step runs before Run and breaks one thing the start-up needs. configRead is
    // false where the start-up ends before MVConfig.ini is read.
    const Case cases[] = {
        {"no login server list", [&](CMVL_Game&) { std::filesystem::remove(m_folder.Unix("forumdatas.txt")); },
         "->Start-up ended: the login server list \"forumdatas.txt\" could not be read.", false},
        {"the engine refuses to start", [](CMVL_Game& game) { game.m_engineObject.SetDirect3DFactory(NoDirect3D); },
         "->Start-up ended: the engine could not start.", false},
        {"no icon groups", [&](CMVL_Game&) { std::filesystem::remove(m_folder.Unix("viconlist.dat")); },
         "->Start-up ended: the icon table could not be loaded.", true},
        {"no health bar texture", [&](CMVL_Game&) { std::filesystem::remove(m_folder.Unix("indicator.dds")); },
         "->Could not load texture \"indicator.dds\" for health indicator!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case copies the sample set in again, since earlier cases removed files from it, and
        // back-dates the settings files afresh.
        ASSERT_TRUE(CopyWrittenOnce<datagen::WriteSampleSet>(m_folder.Path()));
        for (const char* name : {"setting.ini", "MVConfig.ini"})
            std::filesystem::last_write_time(m_folder.Unix(name), kOld);
        plat::MessageBoxCapture boxes;
        // Kept to prove that an unread config is left byte for byte as it was.
        const std::string config = m_folder.Read("MVConfig.ini");
        const int cursorBefore = CursorCount();
        EXPECT_EQ(RunGame(c.prepare), -1);
        EXPECT_EQ(CursorCount(), cursorBefore);   // shown again when the start-up had hidden it
        EXPECT_EQ(m_frames, 0);
        EXPECT_TRUE(Logged(c.line));
        EXPECT_TRUE(WrittenAtExit("setting.ini"));
        // Never read, so never written: the player's settings and key bindings stay as they were.
        EXPECT_EQ(WrittenAtExit("MVConfig.ini"), c.configRead);
        if (!c.configRead) {
            EXPECT_EQ(m_folder.Read("MVConfig.ini"), config);
        }
        // Only the screen-width failure shows the UI error box; none of these failures should.
        for (const plat::MessageBoxRecord& box : boxes.Shown()) EXPECT_NE(box.caption, "Critical UI Error");
    }
}

// The screen the input and the UI controller use is the engine's back buffer: from the start-up on, after a
// window size change (a windowed device follows its window) and after a device reset.
TEST_F(GameStartUpTest, TheScreenSizeIsTheBackBuffersAndFollowsIt) {
    std::vector<std::string> sizes;
    const auto size = [&](CMVL_Game& game) {
        int32_t w = 0, h = 0;
        game.GetScreenSize(w, h);
        sizes.push_back(std::to_string(w) + "x" + std::to_string(h));
    };
    ASSERT_EQ(RunGame({}, [&](CMVL_Game& game) {
        size(game);
        // The two size messages are sent while m_running is set, and it is cleared again before
        // the device reset.
        game.m_running = true;
        plat::SendMessageA(game.MainWindow(), plat::WM_SIZE, plat::SIZE_RESTORED, plat::MAKELPARAM(900, 700));
        size(game);
        // A minimize must leave the size at 900x700, not make it zero.
        plat::SendMessageA(game.MainWindow(), plat::WM_SIZE, plat::SIZE_MINIMIZED, 0);
        size(game);
        game.m_running = false;
        CMVL_Game::ScreenView stale = game.GetScreenView();
        stale.screenWidth = stale.screenHeight = 1;
        // The stored size is spoiled to 1x1, so the last reading can be 900x700 only if the device
        // reset takes the size from the back buffer again.
        game.SetScreenView(stale);
        plat::IDirect3DDevice9* device = game.m_engineObject.RendererObject().Device();
        plat::gfx::LoseDevice(device);
        // Losing and then restoring the device makes the next RenderFrame find it lost and reset
        // it.
        plat::gfx::RestoreDevice(device);
        game.m_engineObject.RenderFrame(game.MainWindow(), nullptr);   // finds the device lost and resets it
        size(game);
    }), 0);
    EXPECT_EQ(sizes, (std::vector<std::string>{"1024x768", "900x700", "900x700", "900x700"}));
}

// The icon table reports on the console, not in the engine log.
TEST_F(GameStartUpTest, TheIconTableLogsOnTheConsole) {
    // Without the icon table the start-up ends with -1, as in the failure cases above, and its
    // message must reach the console.
    std::filesystem::remove(m_folder.Unix("viconlist.dat"));
    EXPECT_EQ(RunGame(), -1);
    EXPECT_NE(m_console.find("viconlist.dat cannot be read"), std::string::npos) << m_console;
    EXPECT_FALSE(Logged("viconlist.dat cannot be read"));
}

// The application ends with a tooltip shown: the GUI tree goes first, while the UI controller whose tooltip
// owner its objects clear still lives (members end in the reverse order of their declaration).
TEST_F(GameStartUpTest, TheApplicationEndsWithATooltipShown) {
    bool shown = false;
    ASSERT_EQ(RunGame({}, [&](CMVL_Game& game) {
        CGUIObject* button = game.m_uiEvent.FindObject(5);
        ASSERT_NE(button, nullptr);
        button->SetTooltipText(u"Log in", 6);
        button->SetTooltipDelay(0);
        const GUIRect r = button->GetRect();
        // The pointer is placed two pixels inside the button, and the delay is 0, so a single
        // Render is enough to show the tooltip.
        game.m_uiEvent.OnPointerMove(r.x + 2, r.y + 2);
        game.m_uiEvent.Render(0);
        shown = game.m_uiEvent.GetTooltipOwner() == button;
        // Members with the same access are laid out in declaration order, so the lower address
        // shows m_uiEvent is declared first and is destroyed after m_guiProject.
        EXPECT_LT(reinterpret_cast<const char*>(&game.m_uiEvent), reinterpret_cast<const char*>(&game.m_guiProject));
    }), 0);
    EXPECT_TRUE(shown);
}

// A window position saved for the screen's width is applied when the window opens.
TEST_F(GameStartUpTest, ASavedWindowPositionIsApplied) {
    GUIRect at{};
    ASSERT_EQ(RunGame({}, [&](CMVL_Game& game) {
        char project[256] = {};
        ASSERT_EQ(game.GetUIProjectFile(0x2000, project, sizeof project), 1);
        game.LoadUIProject(project, 0x2000);
        // The slot is 1-based, with 0 meaning window 189 has no slot, hence the slot - 1 index
        // below.
        const uint32_t slot = CMVL_Data::GetWindowLayoutSlot(189);
        ASSERT_NE(slot, 0u);
        // Written after the project loads and before the window opens, so only ShowOptionsWindow
        // can apply it.
        game.m_data.m_windowLayout.positions[1][slot - 1] = MVL_WindowPosition{300, 200};
        game.m_uiEvent.ShowOptionsWindow(1, 0, 0);
        CGUIObject* window = game.m_uiEvent.FindObject(189);
        ASSERT_NE(window, nullptr);
        at = window->GetRect();
    }), 0);
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 200);
}

// The screenshot step of a bug report on the first frame the client drew: the front buffer as a JPEG of
// the quality the option picks, decoding to the frame within the loss of its compression.
TEST_F(GameStartUpTest, ABugReportScreenshotIsTheFrameAsAJpegOfTheOptionsQuality) {
    struct Case { int32_t option; int32_t quality; };
    // Options 0 to 3 map to qualities 35 to 80 in steps of 15, and the out-of-range 7 and -1 fall
    // back to 50.
    const Case cases[] = {{0, 35}, {1, 50}, {2, 65}, {3, 80}, {7, 50}, {-1, 50}};
    plat::MessageBoxCapture boxes;
    std::vector<uint8_t> frame;
    uint32_t width = 0, height = 0;
    std::vector<std::string> shots, references;
    RunGame({}, [&](CMVL_Game& game) {
        frame = game.Engine()->Renderer()->CaptureScreen(&width, &height);
        std::vector<uint8_t> rgb;
        // The capture holds four bytes per pixel in B, G, R order plus one more, and the JPEG
        // writer takes R, G, B, so each pixel is reversed and its fourth byte dropped.
        for (size_t i = 0; i + 3 < frame.size(); i += 4) rgb.insert(rgb.end(), {frame[i + 2], frame[i + 1], frame[i]});
        CMVL_BugReportMail& mail = game.m_bugReportMail;
        for (const Case& c : cases) {
            game.m_data.m_bugReport.imageQuality = c.option;
            mail.SetServer("127.0.0.1");
            mail.SetPort(9);
            game.m_data.m_bugReport.email = "player@example.org";
            EXPECT_EQ(game.RunBugReport(1), 1);
            EXPECT_EQ(mail.IsBusy(), 1);
            mail.Stop();
            // Stopped and reset so the next case starts with an idle mailer that RunBugReport can
            // make busy again.
            mail.Reset();
            shots.push_back(m_folder.Read("bugscr.jpg"));
            // The reference is written from the same pixels at the expected quality, so byte
            // equality with the shot proves the option picked that quality.
            EXPECT_EQ(JpegWriteRGB("reference.jpg", rgb.data(), width, height, 1, c.quality), 1);
            references.push_back(m_folder.Read("reference.jpg"));
        }
    });
    ASSERT_FALSE(frame.empty());
    ASSERT_EQ(shots.size(), std::size(cases));
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(cases[i].option);
        ASSERT_FALSE(shots[i].empty());
        EXPECT_EQ(shots[i], references[i]);
    }
    uint32_t shotWidth = 0, shotHeight = 0;
    // Case 3 is quality 80, the least lossy of the set.
    const std::vector<uint8_t> decoded = DecodeJpeg(shots[3], shotWidth, shotHeight);
    ASSERT_EQ(shotWidth, width);
    ASSERT_EQ(shotHeight, height);
    uint64_t difference = 0;
    for (size_t p = 0, q = 0; q < decoded.size(); p += 4, q += 3)
        for (int k = 0; k < 3; ++k) difference += static_cast<uint64_t>(std::abs(decoded[q + k] - frame[p + 2 - k]));
    // The mean absolute error over all channels must stay under 6 levels.
    EXPECT_LT(static_cast<double>(difference) / static_cast<double>(decoded.size()), 6.0) << "mean error per channel";
}

} // namespace

// The sample set's loading screen drawn by the render hook with no scene loaded: the mask over the whole
// screen, the picture over the middle, the bar over its shadow below it; switched off, none of it is queued.
TEST_F(GameStartUpTest, TheLoadingScreenCoversTheScreenWhileNoSceneIsLoaded) {
    std::vector<uint8_t> frame;
    uint32_t width = 0, height = 0;
    int32_t shown = -1;
    int32_t active = 0;
    RunGame({}, [&](CMVL_Game& game) {
        // One frame is drawn and captured while the loading screen is on, with no scene loaded.
        game.ShowLoadingScreen(1);
        active = game.m_loadingScreen.active;
        shown = game.m_data.m_progressBar.shownImage;
        game.m_engineObject.RenderFrame(game.MainWindow(), nullptr);
        frame = game.Engine()->Renderer()->CaptureScreen(&width, &height);
        game.ShowLoadingScreen(0);
    });
    ASSERT_EQ(active, 1);
    // shownImage must name one of the two sample pictures; -1 is its untouched start.
    ASSERT_TRUE(shown == 0 || shown == 1) << shown;
    ASSERT_EQ(frame.size(), size_t{width} * height * 4);
    const auto pixel = [&](double fx, double fy) {
        // Fractions of the screen become pixel positions by truncation; at 1024x768, (0.5, 0.915)
        // gives x 512, y 702.
        const size_t x = static_cast<size_t>(fx * width), y = static_cast<size_t>(fy * height);
        const uint8_t* p = &frame[(y * width + x) * 4];
        // Packs the pixel as 0xRRGGBB from its B, G, R bytes.
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    };
    const auto near = [](uint32_t got, uint32_t want) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
            // Each channel may be off by up to 12 levels.
            if (a - b > 12 || b - a > 12) return false;
        }
        return true;
    };
    EXPECT_TRUE(near(pixel(0.02, 0.02), 0x202020u)) << std::hex << pixel(0.02, 0.02) << ": the mask";
    EXPECT_TRUE(near(pixel(0.95, 0.5), 0x202020u)) << std::hex << pixel(0.95, 0.5);
    EXPECT_TRUE(near(pixel(0.5, 0.915), 0x30A0F0u)) << std::hex << pixel(0.5, 0.915) << ": the bar";
    // The picture shown, stretched over its place (less a pixel at each edge, where its texels wrap), and not
    // the other one.
    const datagen::PercentRect& place = datagen::kSampleLoadingPicturePlace;
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    // The percent place becomes pixels by integer division; a left of 25 percent on a 1024-wide
    // screen gives 256.
    const int32_t left = w * place.left / 100, top = h * place.top / 100;
    const int32_t right = w * place.right / 100, bottom = h * place.bottom / 100;
    const auto inside = [&](int32_t x, int32_t y) {
        const uint8_t* p = &frame[(static_cast<size_t>(top + y) * width + static_cast<size_t>(left + x)) * 4];
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    };
    for (uint32_t i = 0; i < datagen::kSampleLoadingPictureCount; ++i) {
        // The sampled area is the place less two pixels in each dimension, read through inside
        // from its top-left corner.
        const double share = PictureShare(datagen::SampleLoadingPicture(i), right - left - 2, bottom - top - 2,
                                          [&](int32_t x, int32_t y) { return inside(x, y); }, 24);
        // The picture named by shownImage must cover over 90 percent of the place, and every other
        // picture under 25 percent.
        if (static_cast<int32_t>(i) == shown)
            EXPECT_GT(share, 0.9) << "picture " << i << " shown";
        else
            EXPECT_LT(share, 0.25) << "picture " << i << " not shown";
    }
}
