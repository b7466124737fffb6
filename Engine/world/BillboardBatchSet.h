#pragma once
#include "Engine/core/NodeList.h"
#include "Engine/world/BillboardBatch.h"

#include <cstdint>

// The billboard batches of one owner (the weather, the model library), shared by texture file name and
// shader: a request for a pair already held gets that batch with one reference more. The set owns its
// batches and empties only as a whole.
class CZPH_BillboardBatchSet {
public:
    ~CZPH_BillboardBatchSet() { ReleaseAll(); }

    // The shared batch of the path's file name and the shader (null or "" none), or a new one; a unique
    // request always makes a new batch that is never shared. Null when the texture or shader cannot be had.
    CZPH_BillboardBatch* GetBatch(CZPH_Renderer* renderer, const char* path, const char* shader, uint32_t stage,
                                  bool unique, uint32_t capacity);
    // The first shared batch of the texture file name (without case) and the same shader, or null.
    CZPH_BillboardBatch* FindBatch(const char* name, const char* shader);
    // Takes the batch into the set.
    void AddBatch(CZPH_BillboardBatch* batch);
    // One reference less; the batch is released and deleted when none is left.
    void ReleaseBatch(CZPH_BillboardBatch* batch);
    // Every batch's quads of the frame forgotten, or queued.
    void ClearAll();
    void DrawAll();
    // Releases and deletes every batch, whatever its references.
    void ReleaseAll() { m_batches.Clear(); }
    int32_t Count() const { return m_batches.GetCount(); }

private:
    CZPH_NodeList<CZPH_BillboardBatch> m_batches{true};
};
