// Sequences of effect-manager operations as the engine, the scene, the game and the characters may call
// them, in any order: plays by id and name (world effects, effects on two characters, missing files),
// releases of live, cached and free instances, updates, the scene's entity calls, drawing, moving,
// precaching, clearing, the scene's handles and the characters' own removals. After every operation the
// manager's lists, the characters' lists and the scene must agree.
#include "Engine/character/CharBase.h"
#include "tests/Engine/world/VFXManagerDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/VFXFileWriter.h"

#include "FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kNames[] = {"once.zfx", "loop.zfx", "second.zfx", "wide.zfx", "missing.zfx", ""};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

void WriteEffect(TempFolder& folder, const char* name, uint32_t flags, float duration, float radius) {
    datagen::VfxFile f;
    f.flags = flags;
    f.duration = duration;
    f.radius = radius;
    f.count = 1;
    f.tracks = {{{7, 0, 0, 0, 0.25f}}};
    folder.Write(name, datagen::WriteVfxFile(f));
}

struct Data {
    Data() {
        WriteEffect(folder, "once.zfx", 0, 0.5f, 10.0f);
        WriteEffect(folder, "loop.zfx", CZPH_VFX::kLoops, 1.0f, 10.0f);
        WriteEffect(folder, "second.zfx", CZPH_VFX::kSecondList, 2.0f, 10.0f);
        WriteEffect(folder, "wide.zfx", CZPH_VFX::kLoops | CZPH_VFX::kFullOwnerMatrix, 1.0f, 1e9f);
        folder.Write("VFXList.txt",
                     datagen::IdNameListText({{0, "once.zfx"}, {1, "loop.zfx"}, {2, "second.zfx"}, {4, "missing.zfx"}}));
        locator.AddSearchDir(folder.Path().c_str());
    }
    TempFolder folder;
    vfxfix::CountingLocator locator;
};

Data& Files() {
    static Data data;
    return data;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// Every effect a character lists is live and owned by it; every entity in the scene is a live world
// effect; the three lists never hold more than the pool.
void CheckAgreement(const CZPH_VFXManager& manager, CZPH_CharBase* const* characters, size_t count,
                    const vfxfix::EffectScene& scene) {
    const vfxfix::Counts c = vfxfix::CountsOf(manager);
    Check(c.attached >= 0 && c.oneShot >= 0 && c.cached >= 0 && c.cached < CZPH_VFXManager::kCacheLimit);
    Check(c.attached + c.oneShot + c.cached <= CZPH_VFXManager::kInstances);
    for (size_t i = 0; i < count; ++i) {
        CZPH_NodeList<CZPH_CharEffect>& list = characters[i]->VFXList;
        for (list.MoveFirst(); CZPH_CharEffect* e = list.GetCursorItem(); list.MoveNext()) {
            const auto* fx = static_cast<const CZPH_VFXInstance*>(e);
            Check(fx->Live() && fx->Owner() == characters[i]);
        }
    }
    for (const CZPH_SceneEntity* entity : scene.filed) Check(entity->kind == 3);
    Check(scene.strayRemoves == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Data& files = Files();
    vfxfix::EffectScene scene;
    vfxfix::RecordingVFXEngine engine;
    engine.locator = &files.locator;
    engine.scene = &scene;
    CZPH_VFXManager manager(nullptr);
    manager.SetEngine(&engine);
    manager.LoadNames("VFXList.txt", files.locator);
    CZPH_CharBase first, second;
    CZPH_CharBase* characters[] = {&first, &second};
    for (CZPH_CharBase* c : characters) c->SetServices(nullptr, nullptr, &manager, &engine.sink);
    std::vector<CZPH_VFXInstance*> seen;                  // every instance ever handed out, live or not
    auto pick = [&](uint8_t b) { return seen.empty() ? nullptr : seen[b % seen.size()]; };
    float time = 0.0f;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t op = data[i] % 16, arg = data[i + 1];
        const char* name = kNames[arg % kNameCount];
        CZPH_CharBase* character = characters[arg & 1];
        Matrix4 at(true);
        at.MakeTranslationXYZ(static_cast<float>(arg), 0.0f, 0.0f);
        CZPH_VFXInstance* made = nullptr;
        switch (op) {
        case 0: made = manager.CreateByName(name, at, nullptr, time); break;
        case 1: made = manager.CreateByName(name, at, character, time); break;
        case 2: made = manager.PlayById(arg % 6, at, (arg & 0x80) ? character : nullptr, time); break;
        case 3: manager.Release(pick(arg)); break;
        case 4: manager.ReleaseAll(); break;
        case 5:
            time += (arg % 8) * 0.25f;
            engine.time = time;
            manager.Update(time);
            break;
        case 6:
            if (CZPH_VFXInstance* fx = pick(arg); fx && scene.Holds(fx->Entity())) {
                if (arg & 0x80) fx->Entity().Render(nullptr, 1.0f);
                else fx->Entity().Update(time);
            }
            break;
        case 7:
            if (CZPH_VFXInstance* fx = pick(arg); fx && fx->Live()) manager.QueueRender(fx, arg % 4);
            manager.RenderSecondList();
            manager.RenderQueued();
            break;
        case 8: manager.PlaceEffect(pick(arg), at); break;
        case 9: manager.Precache(); break;
        case 10: manager.ClearCache(); break;
        case 11: {
            plat::D3DMATRIX m;
            const int32_t handle = manager.CreateSceneEffect(name, m, time);
            manager.SetEffectFlags((arg & 0x80) ? handle : arg - 64, arg);
            break;
        }
        case 12: character->RemoveAllEffects(arg & 2); break;
        case 13:
            character->DefaultVFX = arg % 4;
            character->Reset();
            break;
        case 14:
            if (CZPH_VFXInstance* fx = pick(arg)) character->RemoveEffect(fx);
            break;
        default:
            for (int n = 0; n < arg % 160; ++n) manager.CreateByName(kNames[arg % 4], at, nullptr, time);
            break;
        }
        if (made) seen.push_back(made);
        CheckAgreement(manager, characters, 2, scene);
    }
    for (CZPH_CharBase* c : characters) c->Release();
    manager.ReleaseAll();
    CheckAgreement(manager, characters, 2, scene);
    Check(scene.filed.empty());
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {
        {0, 0, 0, 0, 1, 1, 5, 4, 3, 0, 3, 0},               // two twins, an attached one, expiry, a double release
        {1, 3, 2, 0x81, 13, 1, 12, 0, 14, 0, 4, 0},         // characters' effects and their ways out
        {15, 159, 4, 0, 15, 158, 5, 7, 10, 0, 0, 1},       // a full cache, then cleared
        {11, 0x81, 11, 3, 6, 0x80, 6, 0, 7, 0, 8, 0, 9, 0}, // scene handles, entity calls, drawing, moving
    };
}
