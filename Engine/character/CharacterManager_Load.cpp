/*
 * Builds characters from their files and hands them to the active list. LoadPC and LoadNPC first
 * try a cached handle of the same number. Failing that they copy an active character of that
 * number, and only otherwise read the model, animation set and action lists. The setup (VAD) file
 * is always read, and any fatal failure deletes the half-built handle and answers null. Each
 * successful load ends with Activate, Restart and AddToScene in that order, inside a
 * DownsampleScope. ChangePCAppearance reloads parts in place and rebuilds the old number on
 * failure, and the precache functions fill the caches by loading and releasing at once.
 */
#include "Engine/character/CharacterManager.h"

#include "Engine/core/UsageHistory.h"
#include "Engine/model/AnimInstance.h"
#include "platform/core/Clock.h"

#include <cstring>

namespace {

// A name past a list's end is printed as nothing.
const char* Shown(const char* name) { return name ? name : ""; }

constexpr float kNoOffset[3] = {0.0f, 0.0f, 0.0f};

} // namespace

// Reads the downsample level once. A non-zero level is set for the loader's whole run and reset to
// 0 by the destructor on every return, including the null returns after Discard; a level of 0
// touches nothing.
class CZPH_CharacterManager::DownsampleScope {
public:
    explicit DownsampleScope(CZPH_CharManagerContext& engine) : m_engine(engine), m_level(engine.CharDownsample()) {
        if (m_level) m_engine.SetDownsampleLevel(m_level);
    }
    ~DownsampleScope() {
        if (m_level) m_engine.SetDownsampleLevel(0);
    }
    DownsampleScope(const DownsampleScope&) = delete;
    DownsampleScope& operator=(const DownsampleScope&) = delete;

private:
    CZPH_CharManagerContext& m_engine;
    int32_t m_level;
};

// Only handles not yet in any list or hash reach here, so deleting them directly leaves nothing
// pointing at them.
CHandle* CZPH_CharacterManager::Discard(CHandle* handle) {
    delete handle;
    return nullptr;
}

// The id is the key the cache hash files the handle under once it is released.
void CZPH_CharacterManager::NewCharacter(CHandle& handle, uint32_t id) const {
    handle.id = id;
    handle.character->SetServices(m_engine, m_engine->MeshManager(), m_engine->VFXManager(), m_engine->EventReceiver());
}

// With load timing on, the tick count is logged in seconds, so 12345 ms prints as 12.345; snprintf
// cuts the line at 127 characters.
void CZPH_CharacterManager::Done(const char* what, uint32_t number) {
    if (m_engine->LoadTiming()) {
        char line[128];
        std::snprintf(line, sizeof line, "Time = %.3f (%u), Loading %s...(%u)",
                      static_cast<double>(plat::GetTickCount()) * 0.001, m_engine->FrameCounter(), what, number);
        m_engine->Log(line);
    }
    Print("Done!\n");
}

// Head and hair are checked for null, while the body model is used unchecked.
void CZPH_CharacterManager::ApplySkins(CZPH_CharWithAttachments& pc, uint32_t appearance) {
    if (pc.Head) pc.Head->SelectSkin(static_cast<int32_t>(HeadSkin(appearance)));
    pc.Model->SelectSkin(static_cast<int32_t>(BodySkin(appearance)));
    if (pc.Hair) pc.Hair->SelectSkin(static_cast<int32_t>(HairSkin(appearance)));
}

// The lines a PC and the own character print while their parts load.
struct CZPH_CharacterManager::PartMessages {
    const char* model;
    const char* body;
    const char* hair;
    const char* head;
    const char* anim;
    const char* actions;
};

const CZPH_CharacterManager::PartMessages CZPH_CharacterManager::kPCMessages = {
    "\tLoading PC Model (%s)",
    "\nERROR:: Cannot Load PC Body Mesh File (ID=%u)!\n",
    "\nERROR:: Cannot Load PC PC Hair File (ID=%u)!\n",
    "\nERROR:: Cannot Load PC Head File (ID=%u)!\n",
    "\nERROR:: Cannot Load PC Animation File (ID=%u)!\n",
    "\nERROR:: Cannot Load PC Anim and Action File (ID=%u)!\n",
};

const CZPH_CharacterManager::PartMessages CZPH_CharacterManager::kMPCMessages = {
    "\tLoading MPC Model (%s)",
    "\nERROR:: Cannot Load MPC PC Body Mesh File (ID=%u)!\n",
    "\nERROR:: Cannot Load MPC PC Hair File (ID=%u)!\n",
    "\nERROR:: Cannot Load MPC PC Head File (ID=%u)!\n",
    "\nERROR:: Cannot Load MPC PC Animation File (ID=%u)!\n",
    "\nERROR:: Cannot Load MPC PC Anim and Action File (ID=%u)!\n",
};

// For example, a list of 3 with index 5 prints the line and answers 0; an empty list also answers
// 0, and the file lookup then gives null.
uint32_t CZPH_CharacterManager::PartIndex(const char* what, size_t count, uint32_t index) {
    if (index < count) return index;
    Print("\nERROR:: %sCount (%d) < Index (%d) defaulting to 0\n", what, static_cast<int>(count),
          static_cast<int>(index));
    return 0;
}

// The own character's body and head indices were checked before; its hair is not put back to 0 and has no
// "NOHAIR" entry, and its actions are always read.
bool CZPH_CharacterManager::LoadParts(CZPH_CharWithAttachments& pc, uint32_t n, uint32_t& body, bool own) {
    const PartMessages& say = own ? kMPCMessages : kPCMessages;
    const uint32_t t = Type(n);
    const PCType& type = *Entry(t);
    // The name is printed before the index is checked, so an index past the list prints an empty
    // name and then the correction line.
    Print(say.model, Shown(GetBodyFile(t, body)));
    // Written back through the reference so that the caller reads the setup of the body actually
    // loaded.
    body = PartIndex("Body", type.body.size(), body);
    if (plat::FAILED(pc.LoadModel(GetBodyFile(t, body)))) {
        Print(say.body, n);
        return false;
    }
    uint32_t hair = HairIndex(n);
    Print("\tLoading Hair Model (%s)", Shown(GetHairFile(t, hair)));
    // The own character's hair index is not checked, so past the list the file is null.
    if (!own) hair = PartIndex("Hair", type.hair.size(), hair);
    const char* hairFile = GetHairFile(t, hair);
    // A failure of a hair entry named NOHAIR goes unprinted; other hair failures are printed, and
    // none of them ends the load.
    const bool noHair = !own && hairFile && std::strcmp(hairFile, "NOHAIR") == 0;
    if (plat::FAILED(pc.LoadHair(hairFile)) && !noHair) Print(say.hair, n);
    const uint32_t head = HeadIndex(n);
    Print("\tLoading Head Model (%s)", Shown(GetHeadFile(t, head)));
    // A head failure is printed but not fatal, and the printed name belongs to the unchecked
    // index.
    if (plat::FAILED(pc.LoadHead(GetHeadFile(t, PartIndex("Head", type.head.size(), head))))) Print(say.head, n);
    Print("\tLoading Anim (%s)", type.animation);
    // Failures of the body, the animation set and the action lists end the load; failures of hair
    // and head do not.
    if (plat::FAILED(pc.LoadAnimSet(type.animation))) {
        Print(say.anim, n);
        return false;
    }
    // An active PC of the same type lends its action table and animation offsets, so the lists are
    // read only for the first PC of a type; its set came from the same type's animation file.
    if (const CHandle* same = own ? nullptr : FindActivePCOfType(t)) {
        pc.CopyActionTable(*same->character);
        pc.CopyAnimOffsets(*same->character);
        return true;
    }
    Print("\tLoading Action And Anim (%s, %s)", type.actionList, type.animList);
    if (plat::FAILED(pc.LoadActionList(type.actionList, type.animList))) {
        Print(say.actions, n);
        return false;
    }
    return true;
}

// The cache is keyed by the whole appearance number, so a hit needs every field equal, skins
// included, and it skips every file read.
CHandle* CZPH_CharacterManager::LoadPC(uint32_t n, const Matrix4& world, int32_t addToScene) {
    if (!m_engine) return nullptr;
    DownsampleScope downsample(*m_engine);
    Print("Loading PC (%u)...", n);
    CHandle* handle = TakeCached(m_pcCache, m_pcHash, n);
    if (!handle) {
        auto* pc = new CHandlePC;
        NewCharacter(*pc, n);
        uint32_t body = BodyIndex(n);
        if (const CHandle* same = FindActivePC(n)) {
            if (plat::FAILED(pc->CloneFrom(*static_cast<const CZPH_CharWithAttachments*>(same->character))))
                return Discard(pc);
            // The copy's setup is that of the body the first load fell back to.
            if (body >= Entry(Type(n))->body.size()) body = 0;
        } else if (!LoadParts(*pc, n, body, false)) {
            return Discard(pc);
        }
        const char* setup = GetSetupFile(Type(n), body);
        Print("\tLoading VAD (%s)", Shown(setup));
        if (plat::FAILED(pc->LoadAnimData(setup))) {
            Print("\nERROR:: Cannot Load PC Setup File (ID=%u)!\n", n);
            return Discard(pc);
        }
        handle = pc;
    }
    Done("PC", n);
    // Skins are applied on every path, so a copied or freshly loaded body takes them from the
    // number.
    ApplySkins(*static_cast<CZPH_CharWithAttachments*>(handle->character), n);
    Activate(*handle, world);
    Restart(*handle->character, true);
    AddToScene(*handle, addToScene);
    return handle;
}

// Weapon 0 means none, and every failure below is only printed; the NPC still loads.
void CZPH_CharacterManager::AttachWeapon(CZPH_CharBase& npc, uint32_t npcType) {
    const NPCType* entry = m_npcTypes.Entry(npcType);
    const uint32_t w = entry ? entry->weapon : 0;
    if (w == 0) return;
    const CZPH_ItemTypeList& items = m_itemLists[kNpcItemList];
    const ItemType* item = items.Entry(w);
    if (!item) {
        Print("\nERROR:: Cannot Load NPC Weapon (ID=%u> %u) for %u!\n", w, items.Count(), npcType);
    } else if (item->mesh[0] == '\0') {
        Print("\nERROR:: Cannot Load NPC Weapon (ID=%u> %u) for %u as MeshName=NULL!\n", w, items.Count(), npcType);
    } else if (plat::FAILED(npc.AttachMesh(item->mesh, item->attach, static_cast<int32_t>(npcType), item->scale,
                                           kNoOffset, kNoOffset, nullptr))) {
        Print("\nERROR:: Failed to attach NPC Weapon (ID=%u> %u) for %u as MeshName=NULL!\n", w, items.Count(),
              npcType);
    }
}

CHandle* CZPH_CharacterManager::LoadNPC(uint32_t n, const Matrix4& world, int32_t addToScene) {
    if (!m_engine) return nullptr;
    DownsampleScope downsample(*m_engine);
    Print("Loading NPC (%u)...", n);
    // Only numbers below 2048 are counted, so higher NPCs are never counted for precaching.
    if (n < kHistoryIds) m_engine->NpcHistory().MarkUsed(n);
    // The type entry is checked only on a fresh load: a number without an entry fails its first
    // load and is never cached.
    CHandle* handle = TakeCached(m_npcCache, m_npcHash, n);
    if (!handle) {
        auto* npc = new CHandleNPC;
        NewCharacter(*npc, n);
        const NPCType* entry = m_npcTypes.Entry(n);
        if (!entry) {
            Print("\nERROR:: Invalide ID!\n");
            return Discard(npc);
        }
        if (const CHandle* same = FindActiveNPC(n)) {
            if (plat::FAILED(npc->CloneFrom(*same->character))) return Discard(npc);
        } else {
            Print("\tLoading Model (%s)", entry->model);
            if (plat::FAILED(npc->LoadModel(entry->model))) {
                Print("\nERROR:: Cannot Load NPC Mesh File (ID=%u)!\n", n);
                return Discard(npc);
            }
            Print("\tLoading Anim (%s)", entry->animation);
            if (plat::FAILED(npc->LoadAnimSet(entry->animation))) {
                Print("\nERROR:: Cannot Load NPC Animation File (ID=%u)!\n", n);
                return Discard(npc);
            }
            Print("\tLoading Action and Anim List (%s, %s)", entry->actionList, entry->animList);
            if (plat::FAILED(npc->LoadActionList(entry->actionList, entry->animList))) {
                Print("\nERROR:: Cannot Load NPC Anim and Action File (ID=%u)!\n", n);
                return Discard(npc);
            }
        }
        Print("\tLoading VAD (%s)", entry->vad);
        if (plat::FAILED(npc->LoadAnimData(entry->vad))) {
            Print("\nERROR:: Cannot Load NPC Setup File (ID=%u)!\n", n);
            return Discard(npc);
        }
        // The skin is set once when the NPC is built, and a cached handle keeps it.
        npc->Model->SelectSkin(static_cast<int32_t>(entry->materialId));
        handle = npc;
    }
    Done("NPC", n);
    Activate(*handle, world);
    // Attached on every load, cached handles included, because ReleaseHandle detaches everything.
    AttachWeapon(*handle->character, n);
    Restart(*handle->character, true);
    AddToScene(*handle, addToScene);
    return handle;
}

// The own character never comes from a cache: each call builds a new handle, and ReleaseHandle
// destroys it.
CHandle* CZPH_CharacterManager::LoadMPC(uint32_t n, const Matrix4& world, int32_t addToScene) {
    if (!m_engine) return nullptr;
    DownsampleScope downsample(*m_engine);
    auto* mpc = new CHandleMPC;
    NewCharacter(*mpc, n);
    Print("Loading MPC (%u)...", n);
    const PCType& type = *Entry(Type(n));
    // Body, setup and head indices are checked strictly with no fallback to 0, and a bad index
    // answers null without a message; the hair index is not checked.
    if (BodyIndex(n) >= type.body.size() || BodyIndex(n) >= type.setup.size() || HeadIndex(n) >= type.head.size())
        return Discard(mpc);
    // A cached PC of the same number is copied but stays in its cache for LoadPC.
    if (const CHandle* cached = m_pcHash.FindById(n)) {
        if (plat::FAILED(mpc->CloneFrom(*static_cast<const CZPH_CharWithAttachments*>(cached->character))))
            return Discard(mpc);
    } else if (uint32_t body = BodyIndex(n); !LoadParts(*mpc, n, body, true)) {
        return Discard(mpc);
    }
    const char* setup = GetSetupFile(Type(n), BodyIndex(n));
    Print("\tLoading VAD (%s)", setup);
    if (plat::FAILED(mpc->LoadAnimData(setup))) {
        Print("\nERROR:: Cannot Load MPC PC Setup File (ID=%u)!\n", n);
        return Discard(mpc);
    }
    Print("Done!\n");
    ApplySkins(*mpc, n);
    Activate(*mpc, world);
    // Set after Activate, which resets the entity.
    mpc->entity.flags |= kEntityNotPickable;
    // Reset only: the own character starts no idle mode or action.
    Restart(*mpc, false);
    AddToScene(*mpc, addToScene);
    return mpc;
}

plat::HRESULT CZPH_CharacterManager::ChangePCAppearance(CHandle* handle, uint32_t n) {
    // NPCs have no head or hair to change, and the same number answers S_OK without reloading
    // anything.
    if (!handle || handle->kind == CHandle::kNPC) return plat::E_FAIL;
    const uint32_t old = handle->id;
    if (n == old) return plat::S_OK;
    auto& pc = *static_cast<CZPH_CharWithAttachments*>(handle->character);
    // The body loads first: if it fails nothing else has changed, so only the body is rebuilt.
    if (plat::FAILED(pc.LoadModel(GetBodyFile(Type(n), BodyIndex(n))))) {
        Print("\nERROR:: Cannot Load PC Body Mesh File (ID=%u)!\n", n);
        return RestoreAppearance(*handle, old, false);
    }
    if (plat::FAILED(pc.LoadHead(GetHeadFile(Type(n), HeadIndex(n))))) {
        Print("\nERROR:: Cannot Load PC Head File (ID=%u)!\n", n);
        return RestoreAppearance(*handle, old, true);
    }
    if (plat::FAILED(pc.LoadHair(GetHairFile(Type(n), HairIndex(n)))))
        Print("\nERROR:: Cannot Load PC Hair File (ID=%u)!\n", n);
    // A setup failure rolls back head and hair together with the body.
    if (plat::FAILED(pc.LoadAnimData(GetSetupFile(Type(n), BodyIndex(n))))) {
        Print("\nERROR:: Cannot Load PC Setup File (ID=%u)!\n", n);
        return RestoreAppearance(*handle, old, true);
    }
    ApplySkins(pc, n);
    // The body load replaced the model instance, so the entity points at the new one. The id
    // changes only after every load has succeeded, so a failed change keeps the old number.
    handle->entity.model = pc.Model;
    handle->id = n;
    return plat::S_OK;
}

// A change that fails puts back every part of the old number, so the character cached under it is that
// character and no mix of two. The old head's failure is printed only when the new head failed.
plat::HRESULT CZPH_CharacterManager::RestoreAppearance(CHandle& handle, uint32_t old, bool headChanged) {
    auto& pc = *static_cast<CZPH_CharWithAttachments*>(handle.character);
    if (plat::FAILED(pc.LoadModel(GetBodyFile(Type(old), BodyIndex(old)))))
        Print("\nERROR:: Cannot Load PC Body Mesh File (ID=%u)!\n", old);
    // Every body load replaces the instance, the old body's reload included.
    handle.entity.model = pc.Model;
    if (headChanged) {
        if (plat::FAILED(pc.LoadHead(GetHeadFile(Type(old), HeadIndex(old)))))
            Print("\nERROR:: Cannot Load PC Head File (ID=%u)!\n", old);
        // The results for hair and setup are ignored, since the answer is E_FAIL either way.
        pc.LoadHair(GetHairFile(Type(old), HairIndex(old)));
    }
    pc.LoadAnimData(GetSetupFile(Type(old), BodyIndex(old)));
    ApplySkins(pc, old);
    return plat::E_FAIL;
}

// Covers only types 0 and 1, each head with each body, with hair index and every skin at 0: type
// 1, head 2, body 3 gives 1 | 2<<4 | 3<<14 = 49185. Each handle is released at once with no scene
// removal, since none was added. Two types of 4 heads and 5 bodies make 40 loads, so the first 10
// released fall out of the cache.
void CZPH_CharacterManager::PrecachePC() {
    Print("***Precaching PC...\n");
    Matrix4 identity(true);
    for (uint32_t t = 0; t < 2; ++t) {
        const PCType& type = *Entry(t);
        // Counts down from the last index to 0 inclusive, and an empty list runs no pass.
        for (uint32_t head = static_cast<uint32_t>(type.head.size()); head-- > 0;)
            for (uint32_t body = static_cast<uint32_t>(type.body.size()); body-- > 0;)
                if (CHandle* handle = LoadPC(t | head << 4 | body << 14, identity, 0)) ReleaseHandle(handle, 0);
    }
    Print("***Finish Precaching PC...\n");
}

void CZPH_CharacterManager::PrecacheNPC() {
    if (!m_engine) return;
    Print("***Precaching NPC...\n");
    Matrix4 identity(true);
    // At most 30 of the most used numbers are loaded; the printed count is of numbers tried, not
    // of loads that succeeded.
    const std::vector<uint16_t> ids = m_engine->NpcHistory().TopIds(kPrecacheNpcs);
    for (uint16_t id : ids)
        if (CHandle* handle = LoadNPC(id, identity, 0)) ReleaseHandle(handle, 0);
    Print("***Finish Precaching NPC (%d)...\n", static_cast<int>(ids.size()));
}

plat::HRESULT CZPH_CharacterManager::LoadItemLists(const char* npcItemList, CZPH_FileLocator& locator) {
    // A list that fails is only warned about, and the function answers S_OK regardless.
    for (uint32_t t = 0; t < kSlotCount; ++t) {
        const char* name = Entry(t)->itemList;
        if (plat::FAILED(m_itemLists[t].Load(name, locator))) Print("WARNING:: Failed to load PC Itemlist (%s)!\n", name);
    }
    if (plat::FAILED(m_itemLists[kNpcItemList].Load(npcItemList, locator)))
        Print("WARNING:: Failed to load NPC Itemlist (%s)!\n", Shown(npcItemList));
    return plat::S_OK;
}
