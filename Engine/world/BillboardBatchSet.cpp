/*
 * Keeps one owner's billboard batches in an owning list and shares them by texture file name and
 * shader. GetBatch reuses a shared match with one reference more, or creates and adds a new batch;
 * ReleaseBatch drops a reference and removes the batch at zero; ClearAll and DrawAll walk the list
 * in order.
 */
#include "Engine/world/BillboardBatchSet.h"

#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"

namespace {

bool Named(const char* shader) { return shader && *shader; }

} // namespace

CZPH_BillboardBatch* CZPH_BillboardBatchSet::GetBatch(CZPH_Renderer* renderer, const char* path, const char* shader,
                                                      uint32_t stage, bool unique, uint32_t capacity) {
    char name[256];
    // Only the file name is compared, so two paths to files of the same name share a batch; a null
    // path is read as "".
    GetFileName(path ? path : "", name, sizeof name);
    if (!unique) {
        if (CZPH_BillboardBatch* found = FindBatch(name, shader)) {
            ++found->refCount;
            return found;
        }
    }
    auto* batch = new CZPH_BillboardBatch;
    batch->SetRenderer(renderer);
    batch->unshared = unique;
    if (batch->Create(name, shader, stage, capacity) != plat::S_OK) {
        delete batch;                                          // releases what it held
        return nullptr;
    }
    AddBatch(batch);
    return batch;
}

CZPH_BillboardBatch* CZPH_BillboardBatchSet::FindBatch(const char* name, const char* shader) {
    for (m_batches.MoveFirst(); CZPH_BillboardBatch* batch = m_batches.GetCursorItem(); m_batches.MoveNext()) {
        if (batch->unshared || CompareNoCase(batch->TextureName(), name) != 0) continue;
        const bool hasShader = batch->Shader() != nullptr;
        // A batch with no shader matches only a null or empty shader, and one with a shader only a
        // shader of the same name.
        if (hasShader != Named(shader)) continue;
        if (!hasShader || CompareNoCase(batch->ShaderName(), shader) == 0) return batch;
    }
    return nullptr;
}

void CZPH_BillboardBatchSet::AddBatch(CZPH_BillboardBatch* batch) { m_batches.PushBack(batch); }

void CZPH_BillboardBatchSet::ReleaseBatch(CZPH_BillboardBatch* batch) {
    // Null is ignored; a batch with references left stays in the list.
    if (!batch || --batch->refCount >= 1) return;
    m_batches.RemoveItem(batch);
}

void CZPH_BillboardBatchSet::ClearAll() {
    for (m_batches.MoveFirst(); CZPH_BillboardBatch* batch = m_batches.GetCursorItem(); m_batches.MoveNext())
        batch->Clear();
}

void CZPH_BillboardBatchSet::DrawAll() {
    for (m_batches.MoveFirst(); CZPH_BillboardBatch* batch = m_batches.GetCursorItem(); m_batches.MoveNext())
        batch->Draw();
}
