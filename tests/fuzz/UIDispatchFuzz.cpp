// Random GUI event streams (object id, event kind, data words) through the UI controller's one entry, in
// every UI state and with the boxes open or closed, on the datagen menu and game projects: no handler reads
// past an event's data or a box, and the login boxes never hold more than the login can send.
#include "client/app/MVL_Game.h"
#include "client/frontend/UIEvent.h"
#include "gui/GUIProject.h"
#include "gui/GUITextBox.h"
#include "platform/core/ByteIO.h"
#include "tests/client/frontend/RecordingUIHost.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Every state a screen or page sets, and 0 before the first screen.
constexpr uint32_t kStates[] = {0,      0x1000, 0x1001, 0x1002, 0x1003, 0x1005, 0x1006, 0x1008, 0x1009,
                                0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2015, 0x201A};
constexpr MVL_UIWindow kBoxes[] = {kWinMenuMessageBox, kWinQuestionBox, kWinMenuWaitBox};

// Both projects loaded once from a folder of their own; the folder goes once they are in memory.
struct Projects {
    Projects() {
        WorkFolder folder;
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("menu.prj", datagen::MenuUIProject(800));
        folder.Write("game.prj", datagen::GameUIProject(800));
        Check(menu.Load("menu.prj", nullptr, nullptr, 1) == 1 && game.Load("game.prj", nullptr, nullptr, 2) == 1);
    }
    CGUIProject menu, game;
};

} // namespace

// Input: one project byte, then records {op, id (16 bits), kind, two data words (16 bits each)}. An op with
// bit 7 set first moves the controller to the state its low bits pick and opens the boxes its bits 4-6 name
// (in the game also toggling the window bits 3-8 of the second word pick).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Projects& projects = *new Projects;   // kept to the process's end, as the fonts need
    static CMVL_Game& game = *new CMVL_Game;
    plat::ByteReader in(data, size);
    const bool menu = !(in.U8() & 1);
    CGUIProject& project = menu ? projects.menu : projects.game;
    RecordingUIHost host;
    CMVL_UIEvent ui;
    ui.SetOwner(&game);
    host.AttachTo(ui);
    ui.AttachProject(&project);
    while (in.Remaining() >= 8) {
        const uint8_t op = in.U8();
        const uint32_t id = in.U16();
        const int32_t kind = in.U8() % 21;
        int32_t words[2] = {static_cast<int16_t>(in.U16()), static_cast<int16_t>(in.U16())};
        if (op & 0x80) {
            ui.State().uiState = kStates[(op & 0x0F) % std::size(kStates)];
            for (size_t i = 0; i < std::size(kBoxes); ++i) ui.State().windows[kBoxes[i]] = (op >> (4 + i)) & 1;
            // In the game the second word's high bits also open or close a window, so its handler is asked.
            const size_t window = static_cast<size_t>(words[1] >> 3 & 0x3F) % kWinCount;
            if (!menu) ui.State().windows[window] = !ui.State().windows[window];
        }
        host.loginResult = words[1] & 1 ? -1 : 0;
        host.requestResult = words[1] & 2 ? -1 : 0;
        host.newCharacterRow = words[1] & 4;
        ui.OnEvent(id, kind, op & 0x40 ? nullptr : words, nullptr);
        for (uint32_t box : {15u, 17u}) {
            if (!menu) break;
            auto* entry = dynamic_cast<CGUITextBox*>(ui.FindObject(box));
            Check(!entry || entry->GetLength() <= CMVL_UIEvent::kMaxLoginText);
        }
        host.Take();
    }
    ui.AttachProject(nullptr);
    return 0;
}

// The menu road typed and clicked through, and clicks over the game project's ids in its states.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    auto event = [](std::vector<uint8_t>& out, uint8_t op, uint16_t id, uint8_t kind, uint16_t word,
                    uint16_t second = 0) {
        plat::ByteWriter w;
        w.U8(op);
        w.U16(id);
        w.U8(kind);
        w.U16(word);
        w.U16(second);
        out.insert(out.end(), w.Data().begin(), w.Data().end());
    };
    std::vector<std::vector<uint8_t>> seeds(3);
    seeds[0].push_back(0);
    event(seeds[0], 0x81, 5, CMVL_UIEvent::kEvClick, 0);
    for (char c : std::string("alice")) event(seeds[0], 0, 15, CMVL_UIEvent::kEvChar, static_cast<uint8_t>(c));
    event(seeds[0], 0, 15, CMVL_UIEvent::kEvKey, 9);
    for (char c : std::string("secret")) event(seeds[0], 0, 17, CMVL_UIEvent::kEvChar, static_cast<uint8_t>(c));
    event(seeds[0], 0, 17, CMVL_UIEvent::kEvKey, 13);
    for (uint16_t id = 0; id < 200; ++id) event(seeds[0], static_cast<uint8_t>(0x80 | id % 9), id, 1, 0);
    seeds[1].push_back(1);
    for (uint16_t id = 0; id < 1300; id += 7) event(seeds[1], static_cast<uint8_t>(0x89 + id % 8), id, id % 3, 0);
    // Each game window opened in the world view, then right clicks and clicks over its neighbourhood of ids.
    seeds[2].push_back(1);
    for (uint16_t w = 0; w < kWinCount; ++w) {
        event(seeds[2], 0x89, 0, 0, 0, static_cast<uint16_t>(w << 3));
        for (uint16_t id = 0; id < 1300; id += 13) event(seeds[2], 0, id, 1 + id % 2, 0);
    }
    return seeds;
}
