// Window messages to the input listener and server ids to the object registry, in any order: the button
// flags hold only the three buttons, moves arrive as unsigned halves, and the registry agrees with a plain
// list of what was created (the oldest of equal ids is found, every character is released once).
#include "Engine/engine/InputListener.h"
#include "Engine/engine/ObjectRegistry.h"
#include "Engine/world/GameObjectManager.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Result.h"
#include "platform/window/WinMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "FuzzSeeds.h"

namespace {

// Aborting instead of returning lets the fuzzer record any broken expectation as a crash at the
// failing check.
void Check(bool ok) {
    if (!ok) std::abort();
}

// The listener's outputs are checked as they arrive: a move must carry two coordinates that each
// fit in 16 unsigned bits, and a press or release must name exactly one of the single-bit buttons
// 1, 2 or 4.
class Handler : public CZPH_InputHandler {
public:
    void OnMouseMove(CZPH_InputListener*, int32_t x, int32_t y) override { Check(x >= 0 && x <= 0xFFFF && y >= 0 && y <= 0xFFFF); }
    void OnMouseDown(CZPH_InputListener*, uint32_t b) override { Check(b == 1 || b == 2 || b == 4); }
    void OnMouseUp(CZPH_InputListener*, uint32_t b) override { Check(b == 1 || b == 2 || b == 4); }
};

// Keeps the entry the registry binds to this handle, so SetHandleMatrix can inspect that entry's
// kind.
struct Handle : CHandleBase {
    CZPH_RegistryEntry* entry = nullptr;
};

// Characters fail to load for numbers whose low bits are 7; everything else the registry reads is not used.
class Engine : public CZPH_RegistryEngine, public CZPH_RegistryCharacters {
public:
    // Handles made by Load and not yet deleted; after each operation its size must equal the
    // test's own list of created entries, and it must be empty once the registry is destroyed.
    std::set<Handle*> live;
    CZPH_GameObjectManager objects;

    CHandleBase* LoadPC(uint32_t n, const Matrix4&, int32_t) override { return Load(n); }
    CHandleBase* LoadNPC(uint32_t n, const Matrix4&, int32_t) override { return Load(n); }
    void BindEntry(CHandleBase* h, CZPH_RegistryEntry* e, uint32_t) override { static_cast<Handle*>(h)->entry = e; }
    // erase returning 1 proves the handle came from Load and had not already been removed, so a
    // double release or a stray handle aborts.
    void RemoveHandle(CHandleBase* h) override {
        Check(live.erase(static_cast<Handle*>(h)) == 1);
        delete h;
    }
    // A matrix may only be set on a live handle whose bound entry has kind 2 or 3.
    void SetHandleMatrix(CHandleBase* h, const Matrix4&) override {
        const CZPH_RegistryEntry* e = static_cast<Handle*>(h)->entry;
        Check(live.count(static_cast<Handle*>(h)) == 1 && (e->kind == 2 || e->kind == 3));
    }

    // Reaching the renderer or the input listener through the registry aborts the run, so registry
    // operations must not touch these services.
    CZPH_Renderer& Renderer() override { std::abort(); }
    CZPH_InputListener& InputListener() override { std::abort(); }
    CZPH_RegistryCharacters& Characters() override { return *this; }
    CZPH_GameObjectManager& GameObjects() override { return objects; }
    CZPH_SceneCollision* SceneContainer() override { return nullptr; }
    const plat::D3DVIEWPORT9* SubViewport() override { return nullptr; }
    int32_t StatisticsLevel() override { return 0; }
    void Log(const char*) override {}
    CZPH_PickedEntity DescribeEntity(CZPH_SceneEntity*) override { return {}; }

private:
    // Simulates a failed load for numbers whose low three bits are all set: n = 15 gives null,
    // while n = 5 gives a new handle recorded in live.
    CHandleBase* Load(uint32_t n) {
        if ((n & 7) == 7) return nullptr;
        auto* h = new Handle;
        live.insert(h);
        return h;
    }
};

const plat::UINT kMessages[] = {plat::WM_KEYDOWN, plat::WM_KEYUP, plat::WM_CHAR, plat::WM_MOUSEMOVE,
                                plat::WM_LBUTTONDOWN, plat::WM_LBUTTONUP, plat::WM_RBUTTONDOWN, plat::WM_RBUTTONUP,
                                plat::WM_MBUTTONDOWN, plat::WM_MBUTTONUP, plat::WM_MOUSEWHEEL, plat::WM_LBUTTONDBLCLK};

// Each record is a pick byte, a 4-byte wParam and a 4-byte lParam; a pick of 0xF0 or more reads
// the message as a raw 16-bit value instead of from the table.
void FuzzListener(plat::ByteReader& in) {
    CZPH_InputListener listener;
    Handler handler;
    listener.SetTarget(&handler);
    while (in.Remaining() >= 9) {
        const uint8_t pick = in.U8();
        const plat::UINT message = pick < 0xF0 ? kMessages[pick % std::size(kMessages)] : in.U16();
        const plat::WPARAM wParam = in.U32();
        // Sign-extending through int32_t makes a high bit in the word a negative LPARAM, so
        // 0xFFFF0000 arrives as a negative value, as it would from a real window.
        const plat::LPARAM lParam = static_cast<plat::LPARAM>(static_cast<int32_t>(in.U32()));
        listener.DispatchMessage(nullptr, message, wParam, lParam);
        // Whatever message came, the button flags may hold only bits 0 to 2.
        Check((listener.ButtonFlags() & ~7u) == 0);
    }
}

// The registry lives in an inner block so that its destructor runs, releasing every remaining
// character, before the final check that no handle is left.
void FuzzRegistry(plat::ByteReader& in) {
    Engine engine;
    {
        CZPH_ObjectRegistry registry(engine);
        std::vector<CZPH_RegistryEntry*> created;   // in creation order, released ones removed
        const Matrix4 world(true);
        while (in.Remaining() >= 3) {
            const uint8_t op = in.U8();
            // The top three op bits become id bits 16 to 18, so with op 0x20 and a word of 5 the
            // id is 0x10005, and ids stay few enough to collide.
            const uint32_t id = in.U16() | (op & 0xE0u) << 11;   // small ids that share buckets
            switch (op % 6) {
            case 0:
            case 1: {
                // op doubles as the load number, so an op whose low three bits are 7 (for example
                // 7, which picks an NPC) must fail to create.
                CZPH_RegistryEntry* e = op % 6 ? registry.CreateNPC(id, op, world) : registry.CreatePC(id, op, world);
                Check((e != nullptr) == ((op & 7) != 7));
                if (e) created.push_back(e);
                break;
            }
            case 2: {
                // The first match in creation order is the oldest live entry with that id, which
                // Find must return, or null when there is none.
                CZPH_RegistryEntry* oldest = nullptr;
                for (CZPH_RegistryEntry* e : created)
                    if (e->id == id) { oldest = e; break; }
                Check(registry.Find(id) == oldest);
                const int32_t result = registry.ReleaseById(id);
                Check(result == (oldest ? 0 : plat::E_FAIL));
                if (oldest) std::erase(created, oldest);
                break;
            }
            case 3:
                if (!created.empty()) {
                    // Any live entry can be picked by taking id modulo the count; setting its
                    // matrix first checks the handle is still live before Release drops it.
                    CZPH_RegistryEntry* e = created[id % created.size()];
                    registry.SetMatrix(e, world);
                    registry.Release(e);
                    std::erase(created, e);
                }
                break;
            case 4:
                // Clearing only when id % 16 == 0 lets most runs build up state; afterwards every
                // slot must be free.
                if (id % 16 == 0) {
                    registry.Clear();
                    created.clear();
                    Check(registry.FreeCount() == registry.TotalCount());
                }
                break;
            default: Check(registry.Find(id) == nullptr || registry.Find(id)->id == id); break;
            }
            Check(engine.live.size() == created.size());
            Check(registry.TotalCount() - registry.FreeCount() == created.size());
            // Slots are only ever added in whole blocks, so the total is a multiple of the block
            // size.
            Check(registry.TotalCount() % CZPH_ObjectRegistry::kBlockEntries == 0);
        }
    }
    Check(engine.live.empty());
}

} // namespace

// Bit 0 of the first byte picks the target, odd for the listener and even for the registry, and
// the remaining bytes drive it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    plat::ByteReader in(data + 1, size - 1);
    if (data[0] & 1) FuzzListener(in);
    else FuzzRegistry(in);
    return 0;
}

// Listener: button presses and releases in every order, moves with high halves, other messages. Registry:
// creations in one bucket, a failing load, releases by id and by entry, a clear.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {
        {1, 4, 0, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0,
         5, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 5, 0, 0xFF, 0xFF, 0, 0, 0, 'A', 0, 0, 0, 1, 0, 0, 0},
        {0, 0, 5, 0, 0x20, 5, 0, 1, 9, 0, 7, 1, 0, 2, 5, 0, 2, 5, 0, 3, 0, 0, 0x40, 0, 0, 5, 5, 0, 6, 0, 0},
    };
}
