/*
 * Keeps the particles of one sheet and shader for a frame over 2000 preset vertices.
 */
#include "Engine/world/ParticleBatch.h"

// Each quad's four vertices get the corners (-1,-1), (-1,1), (1,1), (1,-1) in turn, white and size
// 1.
CZPH_ParticleBatch::CZPH_ParticleBatch() : m_vertices(4 * kMaxParticles) {
    static constexpr float kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        CZPH_BillboardVertex& v = m_vertices[i];
        v = CZPH_BillboardVertex{};
        v.colour = 0xFFFFFFFFu;
        v.cornerX = kCorners[i % 4][0];
        v.cornerY = kCorners[i % 4][1];
        v.size = 1.0f;
    }
}
