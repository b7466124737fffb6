/*
 * Copies quads of four vertices into the batch's storage, optionally replacing each vertex's
 * alpha, and queues the batch only when it holds a quad.
 */
#include "Engine/world/WorldQuadBatch.h"

void CZPH_WorldQuadBatch::AddQuad(const CZPH_QuadVertex (&quad)[4], float alpha) {
    if (Full()) return;
    // The alpha byte goes into the top eight bits; the mask below keeps each vertex's red, green
    // and blue.
    const uint32_t a = AlphaByte(alpha) << 24;
    CZPH_QuadVertex* out = NextQuad();
    for (int i = 0; i < 4; ++i) {
        out[i] = quad[i];
        out[i].colour = (quad[i].colour & 0x00FFFFFFu) | a;
    }
    ++m_count;
}

void CZPH_WorldQuadBatch::AddQuad(const CZPH_QuadVertex (&quad)[4]) {
    if (Full()) return;
    std::memcpy(NextQuad(), quad, sizeof quad);
    ++m_count;
}

void CZPH_WorldQuadBatch::Draw() {
    if (m_count == 0) return;
    Queue();
}

// New quad vertices start opaque white.
void CZPH_WorldQuadBatch::InitQuad(CZPH_QuadVertex* quad) {
    for (int i = 0; i < 4; ++i) quad[i].colour = 0xFFFFFFFFu;
}

void CZPH_WorldQuadBatch::InitDesc(DrawDesc& desc) { desc.fvf = kFormat; }
