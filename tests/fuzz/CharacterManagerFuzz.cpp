// The character manager given numbers as the server may send them: random appearance words and NPC numbers
// through the loaders, appearance changes and releases, over the generated character data set. Whatever the
// numbers, a loader answers a whole character or null, the caches keep at most 30 each, the counts agree
// with the handles kept here, and the sanitizer build catches a handle used after its destruction.
#include "Engine/character/CharLodList.h"
#include "Engine/character/CharacterManager.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/UsageHistory.h"
#include "Engine/model/AnimInstance.h"
#include "Engine/model/ModelManager.h"
#include "FuzzSeeds.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/CharacterDataSet.h"

#include <cstdlib>
#include <vector>

namespace {

// Aborting turns any broken invariant into a crash that the fuzzer records together with its
// input.
void Check(bool ok) {
    if (!ok) std::abort();
}

// Only the file locator, model manager, NPC usage history and LOD list are real; every other
// service answers null, zero or nothing. Engine time is fixed at 1.0 and the frame counter at 0,
// so runs do not depend on a clock.
class QuietEngine : public CZPH_CharManagerContext {
public:
    void Print(const char*) override {}
    CZPH_FileLocator* FileLocator() override { return locator; }
    CZPH_Renderer* Renderer() override { return nullptr; }
    uint32_t FrameCounter() const override { return 0; }
    float EngineTime() const override { return 1.0f; }
    void AddWaterRipple(const Vector3&, float, float) override {}
    CZPH_ModelManager* MeshManager() override { return models; }
    CZPH_CharEffectService* VFXManager() override { return nullptr; }
    CZPH_EventHandler* EventReceiver() override { return nullptr; }
    CZPH_Scene* CurrentScene() override { return nullptr; }
    CZPH_UsageHistory& NpcHistory() override { return history; }
    int32_t CharDownsample() const override { return 0; }
    void SetDownsampleLevel(int32_t) override {}
    int32_t LoadTiming() const override { return 0; }
    void Log(const char*) override {}
    CZPH_CharLodList& LodList() override { return lodList; }
    void AddShadowCaster(CZPH_CharBase*, float) override {}

    CZPH_FileLocator* locator = nullptr;
    CZPH_ModelManager* models = nullptr;
    CZPH_UsageHistory history;
    CZPH_CharLodList lodList;
};

// The generated data set is written into the temporary folder, which then becomes a search
// directory. The engine is wired up and set on the manager before the PC list, NPC types and item
// lists load, because those loads go through it. Members are destroyed in reverse order, so the
// manager goes before the models, locator and folder it uses.
struct World {
    World() : models(&locator, nullptr) {
        Check(datagen::WriteCharacterDataSet(folder.Path()));
        locator.AddSearchDir(folder.Path().c_str());
        engine.locator = &locator;
        engine.models = &models;
        manager.SetEngine(&engine);
        Check(manager.Load("PCList.txt", locator) == plat::S_OK);
        Check(manager.NPCTypes().Load("NPCList.txt", locator) == plat::S_OK);
        manager.LoadItemLists("NPCItemL.txt", locator);
    }
    TempFolder folder;
    CZPH_FileLocator locator;
    CZPH_ModelManager models;
    QuietEngine engine;
    CZPH_CharacterManager manager;
};

// Built on the first call and shared by every run, so the data set is generated and loaded only
// once.
World& TheWorld() {
    static World world;
    return world;
}

// Mostly small numbers, which name the data set's types, parts and NPCs; the rest as given.
uint32_t Number(const uint8_t* at) {
    // Bytes 1 to 4 form a little-endian word. A set high bit in byte 0 keeps all of it; otherwise
    // only the mask's bits remain. For example, 0x4010 survives the mask unchanged, because bit 4
    // falls in 0x3F and bit 14 falls in 0xC000.
    const uint32_t word = at[1] | at[2] << 8 | at[3] << 16 | static_cast<uint32_t>(at[4]) << 24;
    return at[0] & 0x80 ? word : word & 0x0808C03F;
}

// Produces a five-byte record in the form Number reads. The op byte is also byte 0 there, so 0x80
// keeps the whole word while op & 7 still selects the action.
std::vector<uint8_t> Op(uint8_t op, uint32_t n) {
    return {op, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
}

} // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    // The first seed loads a PC, NPC 34 and an MPC, changes an appearance, then releases a handle.
    // The last seed uses 0x80 and 0x81 to reach the loaders with unmasked numbers.
    const uint32_t pc = 1u << 4 | 1u << 14;                 // type 0, head 1, body 1
    std::vector<uint8_t> all = SeedAfter(Op(0, pc), Op(1, 34));
    all = SeedAfter(all, Op(2, pc));
    all = SeedAfter(all, Op(3, 1));
    all = SeedAfter(all, Op(4, 0));
    return {all, SeedAfter(Op(1, 7), Op(4, 0)), SeedAfter(Op(0x80, 0xFFFFFFFF), Op(0x81, 40))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    CZPH_CharacterManager& manager = world.manager;
    const Matrix4 identity(true);
    std::vector<CHandle*> held;
    constexpr size_t kOps = 12;
    // At most 12 whole records are read; any trailing bytes shorter than a record are ignored.
    for (size_t at = 0; at + 5 <= size && at / 5 < kOps; at += 5) {
        const uint32_t n = Number(data + at);
        CHandle* made = nullptr;
        // Values 0 to 2 load, 3 changes appearance, and 4 to 7 release.
        switch (data[at] & 7) {
        case 0: made = manager.LoadPC(n, identity, 1); break;
        case 1: made = manager.LoadNPC(n, identity, 1); break;
        case 2: made = manager.LoadMPC(n, identity, 1); break;
        case 3:
            if (!held.empty()) {
                // The handle may be of any kind. Either result is allowed, but the character must
                // keep a model afterwards.
                CHandle* h = held[n % held.size()];
                const plat::HRESULT hr = manager.ChangePCAppearance(h, n);
                Check(hr == plat::S_OK || hr == plat::E_FAIL);
                Check(h->character->Model != nullptr);
            }
            break;
        default:
            if (!held.empty()) {
                const size_t i = n % held.size();
                manager.ReleaseHandle(held[i], 1);
                // The handle is dropped right after its release so no later step touches it.
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
            }
            break;
        }
        if (made) {
            Check(made->character->Model != nullptr && made->entity.owner == made);
            held.push_back(made);
        }
        int32_t pcs, pcCache, npcs, npcCache;
        manager.CountCharacters(pcs, pcCache, npcs, npcCache);
        Check(pcCache <= CZPH_CharacterManager::kCacheSize && npcCache <= CZPH_CharacterManager::kCacheSize);
        size_t own = 0;
        // Handles of kind kMPC are not in the manager's PC and NPC counts, so they are added
        // separately before comparing with the number of held handles.
        for (const CHandle* h : held) own += h->kind == CHandle::kMPC;
        Check(static_cast<size_t>(pcs + npcs) + own == held.size());
    }
    // Destroys every character, so no handle from this run outlives it into the next.
    manager.DestroyAll(0);
    return 0;
}
