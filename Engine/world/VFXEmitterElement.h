#pragma once
#include "Engine/world/VFXElement.h"

#include <array>
#include <span>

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

    std::span<const Particle* const> DrawList() const { return {m_drawList.data(), m_drawn}; }
    const std::vector<Particle>& Pool() const { return m_particles; }

private:
    float W(size_t i) const;
    int32_t I(size_t i) const { return static_cast<int32_t>(m_words[i]); }
    float Random();
    // Unborn in burst mode, each with new random values in delay mode.
    void ResetParticles();
    void Spawn(Particle& p);
    void Place(Particle& p, float birth) const;
    // x mod d by two multiplications instead of a division, exact for every 32-bit x and d above 0 (Lemire,
    // Kaser and Kurz, "Faster remainder by direct computation"); the constant is worked out again only when
    // d changes, and the particles of an emitter mostly share their span.
    class Remainder {
    public:
        uint32_t Of(uint32_t x, uint32_t d) {
            if (d != m_divisor) {
                m_divisor = d;
                m_constant = ~uint64_t{0} / d + 1;
            }
            return static_cast<uint32_t>((static_cast<unsigned __int128>(m_constant * x) * d) >> 64);
        }

    private:
        uint32_t m_divisor = 0;
        uint64_t m_constant = 0;
    };
    // Read once an update rather than per particle, and held apart from the particles it moves.
    struct FrameRate {
        bool animated;
        float framesPerSecond;
        uint32_t flags;
        Vector3 acceleration;
        Remainder remainder;
    };
    void MoveAndAnimate(Particle& p, float tl, float dt, FrameRate& rate) const;

    std::array<uint32_t, 24> m_words{};
    std::vector<Particle> m_particles;
    std::vector<const Particle*> m_drawList;                 // this update's living particles: the first m_drawn
    size_t m_drawn = 0;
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
