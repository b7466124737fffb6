#pragma once
#include "RecordingPorts.h"

#include "client/app/MVL_Game.h"
#include "Engine/core/Console.h"

#include <memory>
#include <string>
#include <vector>

// A game object without a connection: recording ports and a real console.
struct OfflineGame {
    OfflineGame() {
        game->AttachPorts(&ports);
        game->AttachWorldPort(&ports);
        game->AttachLogs(&console, nullptr);
        game->m_data.m_own.record.id = 0x10000021;
    }
    // The console lines since the last call; the console shows line feeds as blanks.
    std::vector<std::string> Console() {
        std::vector<std::string> lines;
        for (size_t i = 0; i < console.OutputCount(); ++i)
            lines.push_back(console.OutputLine(i));
        console.Clear();
        return lines;
    }
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    CZPH_Console console;
};
