#include "client/app/MVL_Game.h"

#include "platform/core/Clock.h"
#include "platform/core/SystemParameters.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int32_t kUnknownMouseSpeed = 10;   // when the system does not answer
constexpr size_t kSettingsPathChars = 255;

} // namespace

CMVL_Game::CMVL_Game() {
    m_received.data = m_receiveBuffer;
    m_textTable.SetStringTable(&m_tables);
    m_textTable.SetGameData(&m_names);
    std::srand(plat::GetTickCount());

    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string();
    char path[kSettingsPathChars + 1];
    std::snprintf(path, sizeof path, "%s\\setting.ini", folder.c_str());
    m_engineObject.SetSettingsPath(path);
    m_engineObject.ReadSettings();
    m_engineObject.SetOwner(this);
    AttachLogs(&m_engineObject.Console(), &m_engineObject.EngineLog());
    AttachEngineEvents(&m_engineObject);
    AttachAudio(&m_engineObject.Audio());
    AttachUIController();

    int32_t speed = 0;
    m_savedMouseSpeed = plat::SystemParametersInfoA(plat::SPI_GETMOUSESPEED, 0, &speed, 0) ? speed : kUnknownMouseSpeed;
}

// Runs after a failed start-up as after a normal end: the settings go back to their files either way.
CMVL_Game::~CMVL_Game() {
    SetSystemMouseSpeed(m_savedMouseSpeed);
    if (m_alphaShader) m_engineObject.RendererObject().UserShaders().Release(m_alphaShader);
    m_alphaShader = nullptr;
    m_engineObject.WriteSettings();
    m_data.SaveBugReportOptions();
    // Written back only once read: a start-up that ended before would put the defaults over the player's file.
    if (m_settingsLoaded) m_data.SaveSettings();
    m_data.SaveNameCache();
    m_chatFilter.SaveUserWords();
    // The front end's models and pictures hold the engine's resources, which go with the engine.
    m_creation.reset();
    m_menuBackground.Release();
    ReleaseCharacterPreview();
}

void CMVL_Game::ClearBufferedMessages() { m_bufferedMessages.Clear(); }

void CMVL_Game::ClearNameWaitQueue() { m_heldMessages.Clear(); }
