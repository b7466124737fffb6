#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/world/BillboardBatch.h"
#include "Engine/world/SpriteSheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The particles of every effect that draws one sprite sheet with one stage shader, gathered over a frame and
// drawn as one indexed list of camera-facing squares. Shared by reference count through the effect renderer.
class CZPH_ParticleBatch {
public:
    static constexpr int32_t kMaxParticles = 500;

    CZPH_ParticleBatch();
    CZPH_ParticleBatch(const CZPH_ParticleBatch&) = delete;
    CZPH_ParticleBatch& operator=(const CZPH_ParticleBatch&) = delete;

    // One square of half edge size around centre showing frame of the sheet; ignored when 500 are there.
    // The colour waits with the particle and reaches its four vertices at the flush, with the rest of the
    // quad, so that each frame passes over the vertices once.
    void AddParticle(const Vector3& centre, int32_t frame, float size, uint32_t colour) {
        if (m_count == kMaxParticles) return;
        m_particles[static_cast<size_t>(m_count)] = {centre, size, frame, colour};
        ++m_count;
    }

    // AddParticle(centre, frame, size, colour) for each of count particles, taking them from source(i), i
    // from 0: a callable that returns them as {centre, size, frame, colour}. The count stays in a register.
    template <class Source>
    void AddParticles(int64_t count, Source&& source) {
        const int32_t first = m_count;
        const auto n = static_cast<int32_t>(std::min<int64_t>(count, kMaxParticles - first));
        for (int32_t i = 0; i < n; ++i) m_particles[static_cast<size_t>(first + i)] = source(i);
        m_count = first + std::max(n, 0);
    }

    int32_t Count() const { return m_count; }
    int32_t RefCount() const { return m_refs; }
    const CZPH_SpriteSheet& Sheet() const { return m_sheet; }
    const CZPH_BillboardVertex* Vertices() const { return m_vertices.data(); }

    struct Particle {
        Vector3 centre;
        float size;
        int32_t frame;
        uint32_t colour;
    };

private:
    friend class CZPH_VFXRenderer;

    CZPH_SpriteSheet m_sheet;
    std::array<Particle, kMaxParticles> m_particles{};
    std::vector<CZPH_BillboardVertex> m_vertices;
    int32_t m_refs = 1;
    int32_t m_count = 0;
    uint32_t m_stage = 0;
    uint32_t m_textureHash = 0, m_shaderHash = 0, m_key = 0;
    int32_t m_frameSize = 0, m_frameCount = 0;                // as asked for
    std::string m_shaderName;
    DrawDesc m_desc;
};
