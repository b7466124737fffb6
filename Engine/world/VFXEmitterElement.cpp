/*
 * Simulates a particle emitter driven by the 24-word parameter block copied from its record. Setup
 * sizes a fixed pool and fetches the sprite batch. Spawn draws each particle's direction, timing,
 * size, frames and start spot in emitter space, and Place moves it into world space at birth. Each
 * Update either bursts unborn particles or counts down per-particle delays, then moves the living
 * ones and lists them. Render hands that list to the batch, thinned by level of detail.
 */
#include "Engine/world/VFXEmitterElement.h"

#include "Engine/core/RandomSource.h"
#include "Engine/world/VFXRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using F = CZPH_VFXFile;

// Bits of the kEmitterFlags word: frames loop, the particle dies at its last frame, spent
// particles are reused, emission comes in bursts.
constexpr uint32_t kLoops = 1, kDiesAtLastFrame = 2, kRecycle = 4, kBurst = 8;

} // namespace

CZPH_VFXEmitterElement::~CZPH_VFXEmitterElement() {
    if (m_renderer) m_renderer->ReleaseBatch(m_batch);
}

float CZPH_VFXEmitterElement::W(size_t i) const {
    float f;
    std::memcpy(&f, &m_words[i], 4);
    return f;
}

float CZPH_VFXEmitterElement::Random() {
    // Without a random source every draw is 0, so each spread below collapses to its lower bound.
    return static_cast<float>(m_random ? m_random->Next() : 0) / static_cast<float>(RandomSource::kMax);
}

bool CZPH_VFXEmitterElement::Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) {
    if (!CZPH_VFXElement::Setup(record, sources)) return false;
    m_random = sources.random;
    m_words = record.emitter;
    // The pool never exceeds kMaxPoolSize. The draw list has room for the whole pool, so Update
    // fills it without growing it.
    m_particles.assign(std::min(m_words[F::kParticleCount], F::kMaxPoolSize), Particle{});
    m_drawList.assign(m_particles.size(), nullptr);
    m_renderer = sources.renderer;
    if (!m_renderer) return false;
    m_batch = m_renderer->GetBatch(record.sheet);
    return m_batch != nullptr;
}

void CZPH_VFXEmitterElement::Reset() {
    CZPH_VFXElement::Reset();
    if (m_words[F::kStartFrameRange] == 0) m_words[F::kStartFrameRange] = 1;
    m_lastBurst = 0.0f;
    m_squareSize = W(F::kSquareSize);
    // For an emitter, m_startTime holds the previous update's tf, overriding what Start stored.
    // The first step after a reset is therefore measured from 0 and then clipped to 0.5 s by
    // Update.
    m_startTime = 0.0f;
    ResetParticles();
}

void CZPH_VFXEmitterElement::ResetParticles() {
    for (size_t i = m_particles.size(); i-- > 0;) {
        if (m_words[F::kEmitterFlags] & kBurst)
            m_particles[i].birth = -1.0f;
        else
            Spawn(m_particles[i]);
    }
}

void CZPH_VFXEmitterElement::CopyState(const CZPH_VFXElement& other) {
    CZPH_VFXElement::CopyState(other);
    const auto& o = static_cast<const CZPH_VFXEmitterElement&>(other);
    m_emitting = o.m_emitting;
    m_lastBurst = o.m_lastBurst;
    m_perBurst = o.m_perBurst;
    m_burstInterval = o.m_burstInterval;
    m_squareSize = o.m_squareSize;
    m_acceleration = o.m_acceleration;
    ResetParticles();
}

void CZPH_VFXEmitterElement::Spawn(Particle& p) {
    // a is the elevation and c the azimuth, each uniform within plus or minus half its spread.
    // With both 0 the velocity is (0, speed, 0), along local +y; c = pi/2 turns it to (speed, 0,
    // 0).
    const float a = Random() * W(1) - W(1) / 2, c = Random() * W(2) - W(2) / 2;
    const float speed = W(3);
    p.velocity = {speed * std::cos(a) * std::sin(c), speed * std::cos(a) * std::cos(c), speed * std::sin(a)};
    p.delay = W(5) + Random() * W(6) - W(6) / 2;
    p.lifetime = W(7) + Random() * W(8) - W(8) / 2;
    p.size = W(9) + Random() * W(10) - W(10) / 2;
    p.birth = -1.0f;
    // Frames in 64 bits: the words come from the file and their products need not fit 32.
    const int64_t range = I(14) != 0 ? I(14) : 1, total = I(F::kFrameTotal), perVariation = I(F::kFramesPerVariation);
    const auto next = [this] { return int64_t{m_random ? m_random->Next() : 0}; };
    int64_t first, last;
    // With several variations, a random variation v is chosen and the particle ends at v's last
    // frame. Otherwise it starts near word 13 and runs one variation's length. Example: word 13 =
    // 10, range 4, 8 frames per variation: first is 8 to 11, and a first of 8 gives a last of 15.
    if (I(F::kVariations) > 1) {
        const int64_t v = next() % I(F::kVariations);
        first = next() % range + v * perVariation - range / 2;
        if (first < 0 || first >= total) first = 0;
        last = (v + 1) * perVariation - 1;
    } else {
        first = next() % range + I(13) - range / 2;
        if (first < 0 || first >= total) first = 0;
        last = first + perVariation - 1;
    }
    // last stays within the sheet but never falls below first: with 12 frames in total and first
    // 11, last becomes 11.
    last = std::max(std::min(last, total - 1), first);
    p.first = p.frame = static_cast<int32_t>(first);
    p.last = static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX));
    const float square = m_squareSize;
    p.position = {Random() * square - square / 2, 0.0f, Random() * square - square / 2};
}

void CZPH_VFXEmitterElement::Place(Particle& p, float birth) const {
    // Position is transformed as a point and velocity as a direction. The particle keeps the
    // emitter's placement at birth and does not follow later moves.
    Vector3TransformPoint(p.position, m_world, p.position);
    Vector3TransformNormal(p.velocity, m_world, p.velocity);
    p.birth = birth;
}

// Inlined into both loops of the update: a call for each particle costs as much as the work itself.
[[gnu::always_inline]] inline void CZPH_VFXEmitterElement::MoveAndAnimate(Particle& p, float tl, float dt,
                                                                          FrameRate& rate) const {
    p.position = {p.position.x + p.velocity.x * dt, p.position.y + p.velocity.y * dt, p.position.z + p.velocity.z * dt};
    const Vector3& a = rate.acceleration;
    p.velocity = {p.velocity.x + a.x * dt, p.velocity.y + a.y * dt, p.velocity.z + a.z * dt};
    if (!rate.animated) return;
    int64_t frame = int64_t{p.first} + NearestInt(static_cast<double>(tl - p.birth) * rate.framesPerSecond);
    if (frame > p.last) {
        if (rate.flags & kLoops) {
            // A spawned particle has 0 <= first <= last <= INT32_MAX, and past lies above last - first: both
            // the span and past fit 32 unsigned bits.
            const auto span = static_cast<uint32_t>(int64_t{p.last} - p.first + 1);
            // Example: first 8, last 11 (span 4), frame 14 gives 8 + (6 mod 4) = 10.
            frame = p.first + int64_t{rate.remainder.Of(static_cast<uint32_t>(frame - p.first), span)};
        } else if (rate.flags & kDiesAtLastFrame) {
            p.lifetime = 0.0f;
            // Unborn again: a burst can respawn it, while in delay mode it stays unborn (see the
            // placing condition in Update).
            p.birth = -1.0f;
            frame = p.last;
        } else {
            frame = p.last;
        }
    }
    p.frame = static_cast<int32_t>(std::max<int64_t>(frame, p.first));
}

void CZPH_VFXEmitterElement::Update(const CZPH_VFXState& fx, float tl, float tf) {
    if (m_particles.empty()) return;
    UpdateWorldMatrix(fx, tl);
    CZPH_KeyBlend k;
    const bool keys = m_track.Evaluate(tl, k);
    m_drawn = 0;
    // The draw list has room for the whole pool; its end is kept in a local while the particles move.
    const Particle** out = m_drawList.data();
    const uint32_t flags = m_words[F::kEmitterFlags];
    // With recycling, ages are measured on tf, which does not fall back to 0 when a loop starts
    // again.
    if (flags & kRecycle) tl = tf;
    float dt = tf - m_startTime;
    m_startTime = tf;
    if (dt > 0.5f) dt = 0.5f;

    if (keys) {
        m_emitting = k.U(0) != 0;
        m_acceleration = {k.F(1), k.F(2), k.F(3)};
        if (flags & kBurst) {
            const double a = static_cast<int32_t>(k.k0->U(4)), b = static_cast<int32_t>(k.k1->U(4));
            // Per-burst counts are signed integers in the keys and blend linearly: 2 and 6 at
            // fraction 0.25 give 3.
            m_perBurst = NearestInt(a + (b - a) * k.fraction);
            m_burstInterval = k.F(5);
            m_squareSize = k.F(6);
        }
    } else {
        m_perBurst = I(F::kPerBurst);
        m_burstInterval = W(F::kBurstBase);
        m_squareSize = W(F::kSquareSize);
        m_emitting = true;
        m_acceleration = {W(F::kAccelX), W(F::kAccelX + 1), W(F::kAccelX + 2)};
    }
    if (m_restart) m_emitting = false;
    FrameRate rate{W(F::kSecondsPerFrame) > 0.0f, W(F::kFramesPerSecond), flags, m_acceleration, {}};

    if (flags & kBurst) {
        if (tf < m_lastBurst) m_lastBurst = 0.0f;
        int32_t n = 0;
        // Example: interval 0.5 and last burst at 1.0: tf 1.4 brings nothing, while tf 1.5
        // releases m_perBurst particles.
        if (tf - m_lastBurst >= m_burstInterval && m_emitting) {
            n = m_perBurst;
            m_lastBurst = tf;
        }
        for (Particle& p : m_particles) {
            // A burst fills unborn slots in pool order. Whatever is left of n when no unborn slot
            // remains is dropped, not carried over.
            if (p.birth < 0.0f && n > 0) {
                Spawn(p);
                Place(p, tf);
                --n;
            }
            if (p.birth < 0.0f) continue;
            if (tl - p.birth <= p.lifetime) {
                MoveAndAnimate(p, tl, dt, rate);
                *out++ = &p;
            } else if (flags & kRecycle) {
                p.birth = -1.0f;
            }
        }
        m_drawn = static_cast<size_t>(out - m_drawList.data());
        return;
    }
    for (Particle& p : m_particles) {
        if (p.delay > 0.0f) {
            p.delay -= dt;
            continue;
        }
        // A particle is placed only while its frame is below its last or is 0. One that died at
        // its last frame keeps frame == last, so it stays unborn unless last is 0.
        if (p.birth < 0.0f && (p.frame < p.last || p.frame == 0) && m_emitting) Place(p, tl);
        // Only particles that were born move and show: a silenced emitter lets the living ones finish.
        if (p.birth < 0.0f) continue;
        if (tl - p.birth <= p.lifetime) {
            MoveAndAnimate(p, tl, dt, rate);
            *out++ = &p;
        } else if ((flags & kRecycle) && m_emitting) {
            // Respawning gives the particle a new delay and leaves it unborn, to be placed again
            // once that delay runs out.
            Spawn(p);
        }
    }
    m_drawn = static_cast<size_t>(out - m_drawList.data());
}

void CZPH_VFXEmitterElement::Render(CZPH_VFXRenderer&, int32_t lod) {
    const auto n = static_cast<int64_t>(m_drawn);
    // Example: 10 particles listed and lod 1 skip 3, sending the first 7 of the list. A lod below
    // 0 counts as 0.
    const int64_t skip = std::min<int64_t>(std::max(lod, 0), 3) * n / 3;
    const int32_t total = I(F::kFrameTotal);
    const Particle* const* list = m_drawList.data();
    m_batch->AddParticles(n - skip, [list, total](int32_t i) {
        const Particle& p = *list[i];
        return CZPH_ParticleBatch::Particle{p.position, p.size, p.frame >= 0 && p.frame < total ? p.frame : 0, 0xFFFFFFFFu};
    });
}
