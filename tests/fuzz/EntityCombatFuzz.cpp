// Random entity presence, combat, stance and stat messages through the dispatcher, against records that
// have models: the first byte picks the receive log level and whether the payload's floats become NaN or
// extremes, the second the id among these messages' ids, the rest is the payload, 0 to 1024 bytes.
// Whatever comes, nothing is read past the payload, no record takes a non-finite position, relations stay
// in 0-2 and the queues stay bounded.
#include "FuzzFixture.h"
#include "FuzzSeeds.h"
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"
#include "Engine/core/Console.h"
#include "Engine/core/LogWriter.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/ObjectRegistry.h"
#include "Engine/world/GameObjectManager.h"
#include "tests/client/protocol/RecordingPorts.h"
#include "tools/peer/PeerEntities.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kOwn = 0x10000021;
constexpr uint32_t kIds[] = {0x10000055, 0x40000066, 0x30000077, 0x20000088};

// A character handle without a figure: the presentation finds nothing to show on.
struct Handle : CHandle {
    Handle() : CHandle(kPC) {}
};

// Characters that always load; the registry's other services are never reached by these messages.
class MadeUpEngine : public CZPH_RegistryEngine, public CZPH_RegistryCharacters {
public:
    CZPH_Renderer& Renderer() override { std::abort(); }
    CZPH_InputListener& InputListener() override { std::abort(); }
    CZPH_RegistryCharacters& Characters() override { return *this; }
    CZPH_GameObjectManager& GameObjects() override { return objects; }
    CZPH_SceneCollision* SceneContainer() override { return nullptr; }
    const plat::D3DVIEWPORT9* SubViewport() override { return nullptr; }
    int32_t StatisticsLevel() override { return 0; }
    void Log(const char*) override {}
    CZPH_PickedEntity DescribeEntity(CZPH_SceneEntity*) override { return {}; }
    CHandleBase* LoadPC(uint32_t, const Matrix4&, int32_t) override { return new Handle; }
    CHandleBase* LoadNPC(uint32_t type, const Matrix4&, int32_t) override { return type % 3 ? new Handle : nullptr; }
    void BindEntry(CHandleBase*, CZPH_RegistryEntry*, uint32_t) override {}
    void RemoveHandle(CHandleBase* handle) override { delete static_cast<Handle*>(handle); }
    void SetHandleMatrix(CHandleBase*, const Matrix4&) override {}
    CZPH_GameObjectManager objects;
};

std::vector<uint16_t> TheseIds()
{
    std::vector<uint16_t> ids;
    for (const MVL_MessageRowSet* set : {&kEntityMessages, &kCombatMessages})
        for (const MVL_MessageRow& row : *set)
            for (uint32_t id = row.first; id <= row.last; ++id)
                ids.push_back(static_cast<uint16_t>(id));
    return ids;
}

struct Fixture {
    Fixture() {
        // The point pools made first, so they outlive the queues this fixture's records hold at exit.
        PositionPointPool();
        StopPointPool();
        game->SetEngineLinks(nullptr, &registry);
        game->AttachPorts(&ports);
        game->AttachWorldPort(&ports);
        game->AttachLogs(&console, &log);
        game->m_data.m_own.record.id = kOwn;
        game->m_data.m_settings.ShowVFX = 1;
    }
    ~Fixture() { game.reset(); }
    // The entities the ids name, made again when a message took them away.
    void Populate() {
        for (uint32_t id : kIds) {
            if (CMVL_Game::IsCharacterId(id) && !game->m_data.FindCharacter(id))
                game->CreateEntityInRange(id, 10.0f, 0.0f, 10.0f, 0.0f, 200.0, 0);
            if (CMVL_Game::IsObjectId(id) && !game->m_data.FindGameObject(id))
                game->CreateEntityInRange(id, 10.0f, 0.0f, 10.0f, 0.0f, 200.0, 0);
        }
    }
    MadeUpEngine engine;
    CZPH_ObjectRegistry registry{engine};
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    CZPH_Console console;
    CZPH_LogWriter log;
    std::vector<uint16_t> ids = TheseIds();
};

// Every 4-byte-aligned word past the leading ids as NaN, infinity or the largest float.
void Poison(std::vector<uint8_t>& payload, uint8_t how)
{
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::max()};
    const float v = values[how % 3];
    for (size_t at = 8; at + 4 <= payload.size(); at += 4)
        std::memcpy(&payload[at], &v, 4);
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Fixture& f = FuzzFixture<Fixture>();
    f.Populate();
    f.game->SetRecvLogLevel(data[0] % 3);
    const size_t length = size - 2 > kMaxMessagePayload ? kMaxMessagePayload : size - 2;
    std::vector<uint8_t> payload(data + 2, data + 2 + length);
    if (data[0] & 0x80)
        Poison(payload, data[0] >> 3);
    const size_t idAt = data[0] & 0x20 ? 4 : 0;
    if ((data[0] & 0x40) && payload.size() >= idAt + 4) {
        // Name one of the entities that have records, so the paths past the lookups are taken.
        const uint32_t id = kIds[data[1] % 4];
        std::memcpy(&payload[idAt], &id, 4);
    }
    const uint16_t id = f.ids[data[1] % f.ids.size()];
    f.game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
    Check(f.game->ProcessGameMessage() == 1);
    CMVL_Data& d = f.game->m_data;
    d.FirstCharacter();
    while (const MVL_CharacterRecord* c = d.NextCharacter())
        Check(std::isfinite(c->x) && std::isfinite(c->y) && std::isfinite(c->z) && c->relation <= 2);
    Check(d.m_own.data.attributes.xp >= -1);
    Check(d.CountFloatingTexts(kIds[0]) <= 11);
    Check(std::isfinite(f.game->m_trackedEntity.rangeSquared) && f.game->m_trackedEntity.rangeSquared >= 0.0f);
    if (f.game->m_objectModelQueue.Count() > 1000)
        f.game->m_objectModelQueue.Clear();
    f.ports.Forget();
    f.console.Clear();
    return 0;
}

// Each message at its own size as the zone server's table gives it, plain, naming a known entity, and with
// its floats poisoned.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    const std::vector<uint16_t> ids = TheseIds();
    for (size_t pick = 0; pick < ids.size() && pick < 256; ++pick)
        for (const peer::MessageForm& form : peer::EntityMessageForms())
            if (form.id == ids[pick])
                for (uint8_t lead : {0x01, 0x41, 0xC1})
                    seeds.push_back(SeedAfter({lead, static_cast<uint8_t>(pick)}, std::vector<uint8_t>(form.size, 2)));
    return seeds;
}
