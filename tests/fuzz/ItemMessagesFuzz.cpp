// Random item, trade, merchant, container and auction messages and world-state, camera, journal and
// game-master messages through the dispatcher, in any order: the first byte picks the receive log level, the
// second the id among these messages' ids, the rest is the payload, 0 to 1024 bytes. Whatever comes, nothing
// is read past the payload, every count stays within its table and no camera script runs past its bound.
#include "FuzzFixture.h"
#include "FuzzSeeds.h"
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"
#include "Engine/core/Console.h"
#include "Engine/core/LogWriter.h"
#include "tests/client/protocol/RecordingPorts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::vector<uint16_t> TheseIds()
{
    std::vector<uint16_t> ids;
    for (const MVL_MessageRowSet* set : {&kItemMessages, &kWorldMessages})
        for (const MVL_MessageRow& row : *set)
            for (uint32_t id = row.first; id <= row.last; ++id)
                ids.push_back(static_cast<uint16_t>(id));
    return ids;
}

struct Fixture {
    Fixture() {
        game->AttachPorts(&ports);
        game->AttachWorldPort(&ports);
        game->AttachLogs(&console, &log);
        game->SetEngineLinks(&game->m_engineObject, &game->m_engineObject.Registry());
        game->m_data.m_own.record.id = 0x10000021;
    }
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    CZPH_Console console;
    CZPH_LogWriter log;
    std::vector<uint16_t> ids = TheseIds();
};

bool ScriptEnds(MVL_CameraScript script)
{
    for (uint32_t frame = 0; frame < MVL_CameraScript::kMaxFrames && script.Active(); ++frame)
        script.Play();
    return !script.Active();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Fixture& f = FuzzFixture<Fixture>();
    f.game->SetRecvLogLevel(data[0] % 3);
    // The window answers change with the input, so every branch of the handlers is reached.
    f.ports.tradeWindowOpen = data[0] & 0x10;
    f.ports.sidePocketWindowOpen = data[0] & 0x20;
    f.ports.uiState = (data[0] & 0x40) ? 0x201A : 0x2002;
    const size_t length = size - 2 > kMaxMessagePayload ? kMaxMessagePayload : size - 2;
    const std::vector<uint8_t> payload(data + 2, data + 2 + length);
    const uint16_t id = f.ids[data[1] % f.ids.size()];
    f.game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
    if (f.game->ProcessGameMessage() != 1)
        std::abort();
    CMVL_Game& g = *f.game;
    if (!ScriptEnds(g.m_cameraScript))
        std::abort();
    for (const MVL_AuctionRow& row : g.m_data.m_auction.rows)
        if (row.setPartCount > 5 || row.textLength > kNameFieldChars)
            std::abort();
    for (const std::optional<MVL_ShopList>* list : {&g.m_merchantList, &g.m_clanUpgradeList})
        if (*list && (*list)->count > 50)
            std::abort();
    if (g.m_items.container.nameLength > kNameFieldChars || g.m_storyQuests.count > kStoryQuestEntries ||
        g.m_gmWarList.rowCount > kGMWarRows)
        std::abort();
    f.ports.Forget();
    f.console.Clear();
    return 0;
}

// Each id at its exact size with small values.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    const std::vector<uint16_t> ids = TheseIds();
    for (size_t i = 0; i < ids.size(); ++i) {
        for (size_t size : {0, 1, 2, 4, 5, 6, 8, 12, 16, 20, 36, 48, 108, 114, 156, 168, 188, 456, 464}) {
            std::vector<uint8_t> payload(size, 0);
            for (size_t b = 0; b < size; b += 4)
                payload[b] = static_cast<uint8_t>(b / 4 + 1);
            seeds.push_back(SeedAfter({0x01, static_cast<uint8_t>(i)}, payload));
        }
    }
    return seeds;
}
