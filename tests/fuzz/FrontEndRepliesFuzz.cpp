// The lobby replies of the menu screens, fed random payloads near their sizes (and some of any size), with
// clicks of the world, character and creation screens between them: the game's own handlers and UI
// controller on the menu project, the network link scripted. Nothing is read past a payload.
#include "FuzzFixture.h"
#include "FuzzSeeds.h"
#include "client/app/MVL_Game.h"
#include "gui/GUIProject.h"
#include "platform/core/Clock.h"
#include "tests/client/app/ScriptedMessages.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace {

struct Reply {
    uint16_t id;
    uint16_t size;
};
constexpr Reply kReplies[] = {{0x2033, 660}, {0x2035, 20}, {0x203A, 296}, {0x203B, 2}, {0x203C, 2},
                              {0x800B, 0},   {0xA001, 0},  {0xA003, 32},  {0xA005, 0}, {0xA025, 0},
                              {0xA029, 0},   {0xA00A, 0}};
// Buttons and rows of the world list, character list, line-up, looks and creation screens.
constexpr uint32_t kClicks[] = {30, 38, 46, 47, 62, 64, 65, 66, 67, 78, 82, 83, 91, 95, 118, 124, 126, 127,
                                135, 139, 141, 142, 178, 182, 185, 189, 191, 192};

struct Fixture {
    Fixture() {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("menu.prj", datagen::MenuUIProject(800));
        game->m_logoutPause = [this](uint32_t ms) { clock.Advance(ms); };
        game->AttachNetLink(&net);
        game->m_uiEvent.SetOwner(game.get());
        project.Load("menu.prj", nullptr, nullptr, 1);
        game->m_uiEvent.AttachProject(&project);
    }
    ~Fixture() { game->m_uiEvent.AttachProject(nullptr); }
    plat::DrivenClock clock{1000};
    WorkFolder folder;
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    ScriptedMessages net;
    CGUIProject project;
};

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t U8() { return at < size ? data[at++] : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = FuzzFixture<Fixture>();
    CMVL_Game& game = *f.game;
    game.m_uiEvent.ResetMenuUI();
    game.m_uiEvent.OpenCharacterListScreen();
    Bytes in{data, size};
    while (in.More()) {
        const uint8_t op = in.U8();
        if (op % 3 == 0) {
            int32_t args[2] = {0, 0};
            game.m_uiEvent.OnEvent(kClicks[in.U8() % std::size(kClicks)], CMVL_UIEvent::kEvClick, args, nullptr);
            continue;
        }
        const Reply& reply = kReplies[in.U8() % std::size(kReplies)];
        // Mostly the reply's own size, else one off or anything up to 300 bytes more.
        const uint8_t shape = in.U8();
        size_t length = reply.size;
        if (shape % 4 == 1) length = reply.size > 0 ? reply.size - 1 : 1;
        else if (shape % 4 == 2) length = reply.size + 1;
        else if (shape % 4 == 3) length = reply.size + in.U8();
        std::vector<uint8_t> payload(length);
        for (uint8_t& b : payload) b = in.U8();
        f.net.state = in.U8() % 16;
        for (int i = 0; i < 3 && f.net.worlds.size() < 50; ++i) f.net.worlds.push_back(WorldEntry{});
        f.net.Add(reply.id, payload);
        game.Update(1);
        f.net.sent.clear();
        f.clock.Advance(in.U8());
    }
    return 0;
}

// Each reply at its own size (zeros; a character list of one of three), then clicks through the screens.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (uint8_t i = 0; i < std::size(kReplies); ++i) {
        std::vector<uint8_t> seed = {1, i, 0};
        seed.resize(seed.size() + kReplies[i].size, 0);
        if (kReplies[i].id == 0x203A) {
            seed[3] = 1;
            seed[4] = 3;
            seed[5] = 'A';
        }
        for (uint8_t b : {uint8_t{4}, uint8_t{10}}) seed.push_back(b);
        for (uint8_t click = 0; click < std::size(kClicks); ++click) {
            seed.push_back(0);
            seed.push_back(click);
        }
        seeds.push_back(seed);
    }
    return seeds;
}
