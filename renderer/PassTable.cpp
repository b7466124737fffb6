/*
 * Gathers a frame's draw items into per-pass lists and draws them. Screen items are placed in a
 * pass's opaque or sorted list as they are added. Mesh items wait until Flush runs their shader's
 * effects update and then join those lists. DrawPasses hands the items to the stage shaders'
 * per-pass lists and draws pass by pass, after which Flush frees the arrays the items handed over
 * and empties every list. Build must run first, because it sizes all the lists, and items for a
 * pass outside that count are refused.
 */
#include "renderer/PassTable.h"
#include "renderer/Renderer.h"
#include "renderer/StageShader.h"
#include "renderer/UserShader.h"
#include <cstdlib>

// Descriptions without the flag do not own their arrays. The pointers are cleared so that a second
// call only frees nulls, which std::free ignores.
void FreeHandedArrays(DrawDesc& desc) {
    if (!desc.freesArrays) return;
    std::free(desc.vertices);
    std::free(desc.indices);
    desc.vertices = nullptr;
    desc.indices = nullptr;
}

void CZPH_PassTable::Build(uint32_t passCount, std::vector<CZPH_StageShader>& stageShaders) {
    // assign discards every earlier block and list. Each list then reserves kListCapacity entries,
    // so it does not reallocate until more items than that arrive.
    m_blocks.assign(passCount, PassStateBlock{});
    m_meshes.assign(passCount, {});
    m_opaque.assign(passCount, {});
    m_sorted.assign(passCount, {});
    for (uint32_t p = 0; p < passCount; ++p) {
        m_meshes[p].reserve(kListCapacity);
        m_opaque[p].reserve(kListCapacity);
        m_sorted[p].reserve(kListCapacity);
    }
    m_owned.clear();
    for (CZPH_StageShader& shader : stageShaders) shader.CreatePassLists(passCount);
}

bool CZPH_PassTable::AddScreenItem(int32_t pass, ScreenItem* item) {
    // A negative pass turns into a huge unsigned value and fails the same range test: -1 becomes
    // 4294967295.
    const uint32_t p = static_cast<uint32_t>(pass);
    if (p >= PassCount()) return false;
    if (item->desc.freesArrays) m_owned.push_back(item);
    const CZPH_UserShader* described = item->desc.userShader;
    // The item is sorted when either the description's user shader or the item's own user shader
    // asks for sorting.
    const bool sorted = (described && described->sort) || (item->userShader && item->userShader->sort);
    (sorted ? m_sorted : m_opaque)[p].push_back(item);
    return true;
}

bool CZPH_PassTable::AddMeshItem(int32_t pass, MeshItem* item) {
    const uint32_t p = static_cast<uint32_t>(pass);
    if (p >= PassCount()) return false;
    m_meshes[p].push_back(item);
    return true;
}

void CZPH_PassTable::MoveMeshItems(CZPH_Renderer& renderer, float time) {
    for (uint32_t p = 0; p < PassCount(); ++p) {
        for (MeshItem* mesh : m_meshes[p]) {
            const CZPH_UserShader* described = mesh->item.desc.userShader;
            const CZPH_UserShader* current = mesh->item.userShader;
            bool sorted = false;
            // Only the description's shader runs the update when both exist, yet either one can
            // make the item sorted. An item with neither shader goes to the opaque list without an
            // update.
            if (described) {
                described->UpdateEffects(renderer, m_blocks[p], *mesh, time);
                sorted = described->sort || (current && current->sort);
            } else if (current) {
                current->UpdateEffects(renderer, m_blocks[p], *mesh, time);
                sorted = current->sort;
            }
            (sorted ? m_sorted : m_opaque)[p].push_back(&mesh->item);
        }
        m_meshes[p].clear();
    }
}

void CZPH_PassTable::ReleaseOwnedArrays() {
    for (ScreenItem* item : m_owned) FreeHandedArrays(item->desc);
    m_owned.clear();
}

namespace {

// Hands each item to its stage shader's list of the pass, animated slots showing their frame for the time.
void Distribute(const std::vector<ScreenItem*>& items, uint32_t pass, std::vector<CZPH_StageShader>& shaders, float time) {
    for (ScreenItem* item : items) {
        shaders[item->desc.stageShader].PassList(pass).push_back(item);
        MaterialTextures& textures = item->desc.textures;
        if (!textures.animatedFlag) continue;
        // The loop stops at whichever comes first, the texture count or kSlots. Slots with no
        // animation keep their texture.
        for (uint16_t slot = 0; slot < textures.count && slot < MaterialTextures::kSlots; ++slot)
            if (textures.animated[slot]) textures.textures[slot] = textures.animated[slot]->GetFrame(time);
    }
}

// Every stage shader's batch of the pass, in array order; each that drew leaves its states on the device.
void DrawStageShaders(CZPH_PassTable& table, uint32_t pass, std::vector<CZPH_StageShader>& shaders) {
    for (CZPH_StageShader& shader : shaders) {
        // LastDrawn ends as the last shader in array order whose Draw succeeded. Only those
        // shaders have their pass list cleared.
        if (!shader.Draw(pass)) continue;
        table.SetLastDrawn(&shader);
        shader.PassList(pass).clear();
    }
}

} // namespace

void CZPH_PassTable::Flush(CZPH_Renderer& renderer, float time) {
    // Mesh items must join the lists before drawing, and the handed-over arrays are freed only
    // after the draw has used them.
    MoveMeshItems(renderer, time);
    DrawPasses(renderer, time);
    ReleaseOwnedArrays();
    for (uint32_t p = 0; p < PassCount(); ++p) {
        m_opaque[p].clear();
        m_sorted[p].clear();
    }
}

void CZPH_PassTable::DrawPasses(CZPH_Renderer& renderer, float time) {
    m_lastDrawn = nullptr;
    m_currentTextures = nullptr;
    std::vector<CZPH_StageShader>& shaders = renderer.StageShaders();
    // Every stage shader's lists are emptied first, each over that shader's own pass count.
    for (CZPH_StageShader& shader : shaders)
        for (uint32_t p = 0; p < shader.PassCount(); ++p) shader.PassList(p).clear();
    // The view is read once and used to sort the blended items of every pass.
    const Matrix4 view = renderer.ViewMatrix();
    // Opaque items of all passes are handed out before the scene begins; sorted items are handed
    // out pass by pass below.
    for (uint32_t p = 0; p < PassCount(); ++p) Distribute(m_opaque[p], p, shaders, time);
    plat::IDirect3DDevice9* device = renderer.Device();
    // With no device, or when BeginScene fails, nothing is drawn; Flush still frees the arrays and
    // clears the lists.
    if (!device || plat::FAILED(device->BeginScene())) return;
    if (!(renderer.RenderFlags() & kRenderNoVertexShader)) renderer.SetViewConstants();
    for (uint32_t p = 0; p < PassCount(); ++p) {
        m_blocks[p].Apply(renderer);
        DrawStageShaders(*this, p, shaders);
        if (m_sorted[p].empty()) continue;
        // Stage shaders that drew leave their own states on the device, so the pass block is sent
        // again before the blended items.
        m_blocks[p].Apply(renderer);
        SortBlendedItems(m_sorted[p], view);
        Distribute(m_sorted[p], p, shaders, time);
        DrawStageShaders(*this, p, shaders);
    }
    device->EndScene();
}
