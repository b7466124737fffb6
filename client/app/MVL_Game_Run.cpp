/*
 * Starts the client. It creates the main window and the engine, reads the version text, server
 * lists, settings and data files, applies the stored settings to the mouse, network priority and
 * audio, loads the text tables, and sets up the menu scene, UI, icons and target markers. It then
 * runs MainLoop and releases what it set up once the loop returns. Each start-up failure goes
 * through EndStartUp, which logs the reason, shows the cursor again if it was hidden, unregisters
 * the window class and returns −1. m_data.LoadSettings runs before every step that reads
 * m_data.m_settings.
 */
#include "client/app/MVL_Game.h"

#include "client/app/ProgramEntry.h"
#include "diag/GEN_EXCEPTION.h"
#include "diag/MVL_PerfMonitor.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Threads.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"

#include <cstdio>

namespace {

constexpr float kStartHour = 12.0f;
constexpr float kStartClockSpeed = 6.0f;
constexpr uint32_t kGuiRedrawTick = 50;
constexpr uint32_t kTitleMusic = 0;
constexpr uint32_t kLoopMusic = 1;
constexpr const char* kAlphaShader = "Alpha.USH";

// The receive thread's priority and the network priority value of a NetPriority setting; none for a
// setting outside 1..5, which changes neither.
struct NetPriorityRow {
    uint32_t setting;
    int32_t threadPriority;
    int32_t netPriority;
};
// Settings 1 and 2 lower the receive thread; the network value falls from 250 to 0 as the setting
// rises.
constexpr NetPriorityRow kNetPriorities[] = {
    {1, plat::THREAD_PRIORITY_BELOW_NORMAL, 250}, {2, plat::THREAD_PRIORITY_BELOW_NORMAL, 100},
    {3, plat::THREAD_PRIORITY_NORMAL, 100},       {4, plat::THREAD_PRIORITY_NORMAL, 50},
    {5, plat::THREAD_PRIORITY_NORMAL, 0},
};

} // namespace

int32_t CMVL_Game::InitEngine() { return m_engineObject.Init(MainWindow()); }

void CMVL_Game::ApplyNetPriority() {
    const uint32_t setting = m_data.m_settings.NetPriority;
    // Every row is scanned; a setting with no row leaves both priorities unchanged.
    for (const NetPriorityRow& row : kNetPriorities) {
        if (row.setting != setting) continue;
        m_comms.SetRecvPriority(row.threadPriority);
        m_comms.SetNetPriority(row.netPriority);
    }
    // Printed whether or not a row matched.
    m_engineObject.Console().Printf("Net Priority set to %d\n", static_cast<int32_t>(setting));
}

int32_t CMVL_Game::EndStartUp(const char* reason, bool cursorHidden) {
    if (reason) m_engineObject.EngineLog().WriteLine("%s", reason);
    // Only callers that had already hidden the cursor pass true, which balances the hide done
    // before the UI files are read.
    if (cursorHidden) plat::ShowCursor(plat::TRUE);
    plat::UnregisterClassA(kMainWindowClass);
    return -1;
}

int32_t CMVL_Game::Run() {
    GEN_EXCEPTION::SetCallback(&CMVL_Game::ShowCrashPrompt);
    CreateMainWindow(MainWndProc);
    // The cursor is still visible at this point, so false is passed.
    if (InitEngine() < 0) return EndStartUp("Start-up ended: the engine could not start.\n", false);
    TakeScreenSize();
    plat::SetThreadPriority(plat::GetCurrentThread(), plat::THREAD_PRIORITY_NORMAL);

    CZPH_FileLocator& locator = m_engineObject.Locator();
    ReadVersionText(locator);
    char caption[512];
    // snprintf cuts a long title and version to fit the 512-byte caption.
    std::snprintf(caption, sizeof caption, "%s %s", kProductTitle, m_versionText);
    plat::SetWindowTextA(MainWindow(), caption);
    SetGameTime(kStartHour, kStartClockSpeed);
    // Only the login server list is required; a failure to read the forum server list does not
    // stop start-up.
    if (!LoadLoginServerList(locator))
        return EndStartUp("Start-up ended: the login server list \"forumdatas.txt\" could not be read.\n", false);
    LoadForumServerList(locator);
    m_comms.Init(MainWindow());

    m_data.LoadSettings();
    m_settingsLoaded = true;
    m_data.LoadUIDefinition();
    m_data.LoadSceneMap();
    m_data.LoadMapData();
    m_data.LoadCharWindowViews();
    m_data.LoadProgressBar();
    m_data.LoadClanLogos();
    m_data.LoadPCGenView();
    m_data.LoadBugReportSettings();
    m_data.ClearWhisperPartners();
    const MVL_SystemSettings& settings = m_data.m_settings;
    m_sendLogLevel = static_cast<uint32_t>(settings.DebugSendMessages);
    m_recvLogLevel = static_cast<uint32_t>(settings.DebugRecvMessages);
    m_chatFilter.LoadFiles();
    SetUpMapViews(m_engineObject.Renderer());

    SetSystemMouseSpeed(settings.MouseSpeed);
    ApplyNetPriority();
    // The stored volumes are already attenuations, so they go to the audio unchanged.
    m_engineObject.Audio().SetSoundVolume(settings.SoundVolume);
    m_engineObject.Audio().SetMusicVolume(settings.MusicVolume);

    m_tables.SetFileLocator(&locator);
    m_tables.LoadMap(settings.ItemTable.c_str(), settings.Language);
    m_tables.LoadTable(settings.StringTable.c_str(), settings.Language);
    m_tables.LoadTOTD(settings.TOTDTable.c_str(), settings.Language);
    m_tables.LoadSetItem("setitem.bin");

    const MVL_BugReportSettings& bugReport = m_data.m_bugReport;
    // A non-empty alternative SMTP server wins, then the first listed server. With neither, no
    // mail server is set.
    if (!bugReport.altSmtp.empty()) m_bugReportMail.SetServer(bugReport.altSmtp.c_str());
    else if (!bugReport.servers.empty()) m_bugReportMail.SetServer(bugReport.servers.front().c_str());

    CZPH_Renderer* renderer = m_engineObject.Renderer();
    m_menuScene.SetOwner(&m_menuSceneLink);
    m_menuScene.SetRenderer(renderer);
    m_menuScene.LoadFont();
    m_menuScene.SetGUI(&m_uiEvent);
    m_menuScene.SetGame(this);

    // Failures from here on pass true so the cursor is shown again.
    plat::ShowCursor(plat::FALSE);
    char project[256] = {};
    if (!GetUIProjectFile(CMVL_UIEvent::kMenuFamily, project, sizeof project))
        return EndStartUp("Start-up ended: no UI files for the screen width.\n", true);
    // Without a renderer there is no alpha shader.
    m_alphaShader = renderer ? renderer->UserShaders().Get(kAlphaShader) : nullptr;

    m_iconTable.SetFileLocator(&locator);
    m_iconTable.SetLogger(&m_consoleLog);
    if (!m_iconTable.Load(renderer)) return EndStartUp("Start-up ended: the icon table could not be loaded.\n", true);

    m_uiEvent.SetIconTable(&m_iconTable);
    m_uiEvent.SetOwner(this);
    m_uiEvent.SetInputMethod(&m_inputMethod);
    m_uiEvent.CreateLabelShaders(renderer);
    LoadUIProject(project, CMVL_UIEvent::kStateTitle);
    ResetPlayFlags();

    m_uiEvent.SetTooltipDelay(static_cast<uint32_t>(settings.ToolTipSpeed));
    m_uiEvent.SetTooltipsEnabled(settings.EnableToolTip);
    m_uiEvent.SetTickInterval(kGuiRedrawTick);
    m_uiEvent.State().questPage = m_data.m_windowLayout.questPage;
    // The failure message names the health-indicator texture from the interface data.
    if (!InitTargetMarkers(renderer)) {
        char reason[512];
        std::snprintf(reason, sizeof reason, "Could not load texture \"%s\" for health indicator!\n",
                      m_data.m_interface.HealthBarIndicatorTexture.c_str());
        return EndStartUp(reason, true);
    }

    m_uiEvent.ResetMenuUI();
    m_events.Post(kEventMusic, kTitleMusic, kLoopMusic, 0);
    m_engineObject.Console().Printf("\n%s (%s) %s :: Started up successfully!\n\n", kProductTitle, " ",
                                    m_versionText);
    g_PerfMonitor.Start();

    // Set before MainLoop is entered.
    m_running = true;
    MainLoop();

    // Runs only after MainLoop returns. Teardown matches EndStartUp, but the result is 0.
    m_uiEvent.ReleaseLabelShaders(renderer);
    if (renderer) m_floatingTextFont.Release();
    g_PerfMonitor.WriteReport();
    plat::ShowCursor(plat::TRUE);
    plat::UnregisterClassA(kMainWindowClass);
    return 0;
}
