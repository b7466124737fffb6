#pragma once
#include "RecordingFramePorts.h"
#include "RecordingShellPorts.h"
#include "ScriptedMessages.h"

#include "client/app/MVL_Game.h"
#include "platform/core/Clock.h"
#include "Engine/core/Console.h"
#include "tests/client/protocol/RecordingPorts.h"
#include "tests/client/protocol/TextFixture.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A game object whose per-frame update runs against recording ports and a scripted network link, with the
// texts the update shows, in a working folder of its own. The driven clock is the caller's.
struct FrameRig {
    explicit FrameRig(bool inWorld = true) {
        LoadTexts(*game, folder,
                  {{57, u"Timed out"}, {58, u"Connection lost"}, {611, u"(Leaving in %u seconds) VAL"},
                   {797, u"(At %u, %u) VAL,VAL"}});
        game->AttachLogs(&console, nullptr);
        game->AttachNetLink(&net);
        game->AttachPorts(&ports);
        game->AttachShellPorts(&shell);
        game->AttachFramePorts(&frame, &frame);
        game->AttachWorldPort(&frame);
        game->m_data.m_own.record.id = kOwnId;
        game->m_inWorld = inWorld;
        frame.uiState = inWorld ? 0x2000 : 0x1001;
    }

    // A logout's waits (leaving a world logs out) move the clock on.
    void LogoutOnTheClock(plat::DrivenClock& clock) {
        game->m_logoutPause = [&clock](uint32_t ms) { clock.Advance(ms); };
    }

    // Everything the ports and the link saw since the last call, in a fixed order: the frame ports' calls,
    // the shell ports' calls, the message box lines, the console lines and the messages sent.
    std::vector<std::string> Take() {
        std::vector<std::string> all = frame.calls;
        for (const std::string& c : shell.calls) all.push_back("shell: " + c);
        for (const std::string& c : ports.messageLines) all.push_back("line: " + c);
        for (size_t i = 0; i < console.OutputCount(); ++i) all.push_back(std::string("console: ") + console.OutputLine(i));
        for (const ScriptedMessages::Sent& s : net.sent) {
            char line[64];
            std::snprintf(line, sizeof line, "sent: %.4X class %u, %zu bytes", s.id, s.deliveryClass, s.payload.size());
            all.push_back(line);
        }
        frame.calls.clear();
        shell.calls.clear();
        ports.calls.clear();
        ports.messageLines.clear();
        ports.messageColours.clear();
        console.Clear();
        net.sent.clear();
        return all;
    }

    static constexpr uint32_t kOwnId = 0x10000021;
    WorkFolder folder;
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    ScriptedMessages net;
    RecordingFramePorts frame;
    RecordingShellPorts shell;
    RecordingPorts ports;
    CZPH_Console console;
};
