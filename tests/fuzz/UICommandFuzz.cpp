// Random UI_COMMAND bytes received in every in-world UI state and chat layout, through the message handler
// into the game's server UI commands on the datagen game project: no window, element, command or parameter
// reads outside a table, the hotbar stays on a page 0-3, and every request sent is one the peer can read.
#include "client/app/MVL_Game.h"
#include "gui/GUIProject.h"
#include "platform/core/ByteIO.h"
#include "tests/client/app/ScriptedMessages.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/RequestDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr uint32_t kStates[] = {0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2015, 0x201A};
constexpr uint16_t kUICommand = 0x601A;

// The game with its own controller on the game project, loaded once; the folder goes once it is in memory.
struct Game {
    Game() {
        WorkFolder folder;
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        Check(project.Load("game.prj", nullptr, nullptr, 2) == 1);
        game.AttachNetLink(&net);
        game.m_inWorld = true;
        game.m_uiEvent.SetOwner(&game);
        game.m_uiEvent.AttachProject(&project);
    }
    CMVL_Game game;
    ScriptedMessages net;
    CGUIProject project;
};

} // namespace

// Input: records {op, 8 message bytes}. The op's low three bits pick the UI state, bits 3-4 the chat layout;
// bit 7 cuts the message to the length in bits 5-6 (0, 3, 7 or 9 bytes).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game& g = *new Game;   // kept to the process's end, as the fonts need
    CMVL_UIEvent& ui = g.game.m_uiEvent;
    ui.ResetGameUI();
    plat::ByteReader in(data, size);
    while (in.Remaining() >= 9) {
        const uint8_t op = in.U8();
        std::vector<uint8_t> message(8);
        for (uint8_t& b : message) b = in.U8();
        if (op & 0x80) message.resize(std::vector<size_t>{0, 3, 7, 9}[op >> 5 & 3]);
        ui.State().uiState = kStates[op & 7];
        ui.SetChatLayout(op >> 3 & 3, 1);
        g.game.SetReceived(kUICommand, message.data(), static_cast<uint16_t>(message.size()));
        g.game.ProcessGameMessage();
        Check(ui.State().hotbarPage >= 0 && ui.State().hotbarPage <= 3);
        Check(ui.GetHighlightCount() >= 0 && ui.GetHighlightCount() <= CMVL_UIEvent::kHighlightSlots);
        for (const ScriptedMessages::Sent& s : g.net.sent)
            Check(peer::DecodeZoneRequest(s.id, s.payload).check == peer::RequestCheck::Ok);
        g.net.sent.clear();
    }
    return 0;
}

// Every window with every command and the elements the tables name, in the world view.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds(2);
    for (uint8_t window = 0; window <= 24; ++window)
        for (uint8_t command = 0; command <= 6; ++command)
            for (uint8_t element : {0, 1, 13, 17, 29, 30, 35, 39}) {
                plat::ByteWriter w;
                w.U8(static_cast<uint8_t>(window % 8));
                w.U8(command);
                w.U8(0);
                w.U8(window);
                w.U8(element);
                w.U32(command == 2 ? 1000 : element % 2);
                std::vector<uint8_t>& seed = seeds[window % 2];
                seed.insert(seed.end(), w.Data().begin(), w.Data().end());
            }
    return seeds;
}
