#pragma once
#include "Engine/world/VFXElement.h"

#include <array>

class CZPH_ParticleBatch;

// Kind 4: a fixed pool of particles shot along the emitter's local +y axis, in bursts or each after its own
// delay, moved by their velocity and acceleration and drawn as camera-facing squares of a sprite sheet.
class CZPH_VFXEmitterElement : public CZPH_VFXElement {
public:
    struct Particle {
        Vector3 position{0, 0, 0}, velocity{0, 0, 0};
        float size = 0.0f, delay = 0.0f, lifetime = 0.0f;
        float birth = -1.0f;                                   // -1: not born
        int32_t frame = 0, first = 0, last = 0;
    };

    CZPH_VFXEmitterElement() : CZPH_VFXElement(4) {}
    ~CZPH_VFXEmitterElement() override;

    // Also the parameter block, the particle pool and the sheet's batch; false when the batch cannot be had.
    bool Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) override;
    // The pool starts again: unborn in burst mode, each with new random values in delay mode.
    void Reset() override;
    // The emission state as it stands; the particles start again.
    void CopyState(const CZPH_VFXElement& other) override;
    void Update(const CZPH_VFXState& fx, float tl, float tf) override;
    // Level of detail 0 draws all of this frame's particles, 1 two thirds, 2 one third, 3 and above none.
    void Render(CZPH_VFXRenderer& renderer, int32_t lod) override;

    const std::vector<const Particle*>& DrawList() const { return m_drawList; }
    const std::vector<Particle>& Pool() const { return m_particles; }

private:
    float W(size_t i) const;
    int32_t I(size_t i) const { return static_cast<int32_t>(m_words[i]); }
    float Random();
    // Unborn in burst mode, each with new random values in delay mode.
    void ResetParticles();
    void Spawn(Particle& p);
    void Place(Particle& p, float birth) const;
    // Read once an update rather than per particle.
    struct FrameRate {
        bool animated;
        float framesPerSecond;
        uint32_t flags;
    };
    void MoveAndAnimate(Particle& p, float tl, float dt, const FrameRate& rate) const;

    std::array<uint32_t, 24> m_words{};
    std::vector<Particle> m_particles;
    std::vector<const Particle*> m_drawList;
    bool m_emitting = true;
    float m_lastBurst = 0.0f;
    int32_t m_perBurst = 0;
    float m_burstInterval = 0.0f;
    float m_squareSize = 0.0f;
    Vector3 m_acceleration{0, 0, 0};
    RandomSource* m_random = nullptr;
    CZPH_ParticleBatch* m_batch = nullptr;
    CZPH_VFXRenderer* m_renderer = nullptr;
};
