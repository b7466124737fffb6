#include "renderer/PassTable.h"
#include "renderer/StageShader.h"
#include "renderer/UserShader.h"
#include <cstdlib>

void FreeHandedArrays(DrawDesc& desc) {
    if (!desc.freesArrays) return;
    std::free(desc.vertices);
    std::free(desc.indices);
    desc.vertices = nullptr;
    desc.indices = nullptr;
}

void CZPH_PassTable::Build(uint32_t passCount, std::vector<CZPH_StageShader>& stageShaders) {
    m_blocks.assign(passCount, PassStateBlock{});
    m_opaque.assign(passCount, {});
    m_sorted.assign(passCount, {});
    for (uint32_t p = 0; p < passCount; ++p) {
        m_opaque[p].reserve(kListCapacity);
        m_sorted[p].reserve(kListCapacity);
    }
    m_owned.clear();
    for (CZPH_StageShader& shader : stageShaders) shader.CreatePassLists(passCount);
}

bool CZPH_PassTable::AddScreenItem(int32_t pass, ScreenItem* item) {
    const uint32_t p = static_cast<uint32_t>(pass);
    if (p >= PassCount()) return false;
    if (item->desc.freesArrays) m_owned.push_back(item);
    const CZPH_UserShader* described = item->desc.userShader;
    const bool sorted = (described && described->sort) || (item->userShader && item->userShader->sort);
    (sorted ? m_sorted : m_opaque)[p].push_back(item);
    return true;
}

void CZPH_PassTable::ReleaseOwnedArrays() {
    for (ScreenItem* item : m_owned) FreeHandedArrays(item->desc);
    m_owned.clear();
}
