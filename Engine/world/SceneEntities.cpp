/*
 * Runs the scene's light-weight entities each frame through CZPH_SceneEntityEngine. Spawners go to
 * the timed object pool, and sounds are gated by a time-of-day window and then looped or
 * chance-played. Billboards and billboard groups are written into their look's world quad batch,
 * and wind sway recomputes the x and z of vertices 0 and 3 from stored rest positions. SetServices
 * must come first, and each instance method does nothing while the service it needs is null.
 */
#include "Engine/world/SceneEntities.h"

#include "Engine/scene/Billboard.h"
#include "Engine/scene/SceneRecords.h"
#include "Engine/world/TimedObjectPool.h"
#include "Engine/world/WorldQuadBatch.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Sound flag bits tested in UpdateSound; the two play modes below are passed whole as
// PlaySoundOnObject's flags argument.
constexpr uint32_t kSoundLooping = 0x1;
constexpr uint32_t kSoundWindow = 0x2;
constexpr uint32_t kPlayLoopingOnObject = 3;
constexpr uint32_t kPlayOnObject = 2;
constexpr double kTableStepsPerRadian = 40.743664;        // 256 / (2 pi)

// 256 entries over a turn.
const std::array<float, 256> kSineTable = [] {
    // Entry i is sin(i x 2 pi / 256), so entry 64 is 1 and entry 192 is -1.
    std::array<float, 256> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(std::sin(static_cast<double>(i) * 6.283185307179586 / 256.0));
    return t;
}();

// Vertices 0, 3, 2, 1 of the quad with their normals turned: its back.
void Reversed(const CZPH_QuadVertex (&quad)[4], CZPH_QuadVertex (&out)[4]) {
    // Vertex 0 stays first and the other three run backwards, which reverses the winding; the
    // original vertex 3 lands at index 1.
    const int order[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
        out[i] = quad[order[i]];
        out[i].normal = {-out[i].normal.x, -out[i].normal.y, -out[i].normal.z};
    }
}

} // namespace

float CZPH_SceneEntities::SwaySine(float angle) {
    // World coordinates times the table's steps pass 2^31, so the step is never converted to an integer
    // type. Below 2^51 steps, adding 1.5 x 2^52 rounds it to the nearest integer (as nearbyint does) into
    // the low bits of the sum, whose low eight are the step modulo 256, negative ones too; a group sways
    // thousands of corners a frame. Beyond that the index is taken modulo 256 in floating point.
    const double steps = static_cast<double>(angle) * kTableStepsPerRadian;
    // For example, angle -pi/2 gives steps -64; the sum's low byte is then 192, and the table
    // returns -1.
    if (std::fabs(steps) < 2251799813685248.0)
        return kSineTable[std::bit_cast<uint64_t>(steps + 6755399441055744.0) & 255];
    // NaN also fails the comparison above, so it and both infinities return 0.
    if (!std::isfinite(angle)) return 0.0f;
    double index = std::fmod(std::nearbyint(steps), 256.0);
    if (index < 0.0) index += 256.0;
    return kSineTable[static_cast<size_t>(index) & 255];
}

// Adding rest to the phase puts corners at different places out of step; rest 10 with amount 2
// stays within 8 to 12.
float CZPH_SceneEntities::Sway(float rest, float amount, float phase) {
    return rest + amount * SwaySine(phase + rest);
}

void CZPH_SceneEntities::Spawn(CZPH_AmbientSpawner& spawner) {
    if (m_timed) m_timed->SpawnFrom(spawner);
}

void CZPH_SceneEntities::UpdateSound(CZPH_SceneSound& sound) {
    if (!m_engine) return;
    const float now = m_engine->EngineTime();
    if (sound.flags & kSoundWindow) {
        const float tod = m_engine->TimeOfDay();
        // When start is below end the window is one span; otherwise it wraps past the day's end,
        // so start 20 and end 6 admit 20 and up and 6 and down. Equal bounds admit every time.
        const bool inside = sound.windowStart < sound.windowEnd
                                ? sound.windowStart <= tod && tod <= sound.windowEnd
                                : tod <= sound.windowEnd || tod >= sound.windowStart;
        if (!inside) {
            StopSound(sound);
            return;
        }
    }
    Matrix4 matrix;
    std::memcpy(matrix.m, sound.matrix.m, sizeof matrix.m);
    const uint32_t id = static_cast<uint32_t>(sound.soundId);
    if (sound.flags & kSoundLooping) {
        // A loop starts once and its instance is kept in playing; a null result is retried on the
        // next update.
        if (!sound.playing) sound.playing = m_engine->PlaySoundOnObject(id, now, matrix, kPlayLoopingOnObject);
        return;
    }
    if (sound.nextPlay > now) return;
    // Next() % 100 is 0 to 99, so chance acts as a percentage: 25 plays a quarter of the time, 0
    // never and 100 always. nextPlay advances whether or not it played.
    if (m_random.Next() % 100 < sound.chance) m_engine->PlaySoundOnObject(id, now, matrix, kPlayOnObject);
    sound.nextPlay = now + sound.interval;
}

void CZPH_SceneEntities::StopSound(CZPH_SceneSound& sound) {
    // Once playing is null, repeat calls do nothing, and UpdateSound may start the loop again.
    if (!sound.playing || !m_engine) return;
    m_engine->StopSound(sound.playing);
    m_engine->ReleaseToCache(sound.playing);
    sound.playing = nullptr;
}

void CZPH_SceneEntities::RenderBillboard(CZPH_Billboard& billboard, float d2, float f2) {
    if (!m_engine || !billboard.look.batch) return;
    const int32_t detail = m_engine->BillboardDetail();
    if (detail == 0) return;
    CZPH_BillboardQuad& quad = billboard.quad;
    // Only detail 2 sways. Taller quads, by heightFactor, move further, and y is left untouched.
    if ((billboard.flags & kBillboardSways) && detail == 2) {
        const float amount = m_engine->WindStrength() * quad.heightFactor * kSwayScale;
        const float phase = m_engine->WindPhase();
        quad.vertices[0].position.x = Sway(quad.top.x, amount, phase);
        quad.vertices[0].position.z = Sway(quad.top.z, amount, phase);
        quad.vertices[3].position.x = Sway(quad.bottom.x, amount, phase);
        quad.vertices[3].position.z = Sway(quad.bottom.z, amount, phase);
    }
    // 0.000004 is 1 / kFadeSpanSq: with f2 = 1,000,000 and d2 = 875,000 the alpha is 0.5, and it
    // reaches 0 at f2.
    const float alpha = d2 > f2 - kFadeSpanSq ? (f2 - d2) * 0.000004f : 1.0f;
    auto* batch = static_cast<CZPH_WorldQuadBatch*>(billboard.look.batch);
    batch->AddQuad(quad.vertices, alpha);
    if (billboard.flags & kBillboardTwoSided) {
        CZPH_QuadVertex back[4];
        Reversed(quad.vertices, back);
        batch->AddQuad(back, alpha);
    }
}

void CZPH_SceneEntities::RenderBillboardGroup(CZPH_BillboardGroup& group) {
    if (!m_engine || !group.look.batch) return;
    const int32_t detail = m_engine->BillboardDetail();
    if (detail == 0) return;
    m_engine->CountBillboardGroup();
    auto* batch = static_cast<CZPH_WorldQuadBatch*>(group.look.batch);
    const bool twoSided = group.flags & kBillboardTwoSided;
    // The first call fills the batch with every quad, last index first, and returns unswayed;
    // later calls only move corners in place.
    if (!group.filled) {
        group.filled = true;
        batch->Clear();
        for (auto it = group.quads.rbegin(); it != group.quads.rend(); ++it) {
            batch->AddQuad(it->vertices);
            if (twoSided) {
                CZPH_QuadVertex back[4];
                Reversed(it->vertices, back);
                batch->AddQuad(back);
            }
        }
        // appended counts back copies too: 3 two-sided quads give 6.
        group.appended = batch->Count();
        return;
    }
    if ((group.flags & kBillboardSways) && detail == 2) {
        const uint32_t perRecord = twoSided ? 2 : 1;
        const float wind = m_engine->WindStrength() * kSwayScale;
        const float phase = m_engine->WindPhase();
        for (uint32_t k = 0; k < group.appended; ++k) {
            // With 3 two-sided quads perRecord is 2, so k = 0, 1, 2 read quads[2], quads[2],
            // quads[1].
            const CZPH_BillboardQuad& source = group.quads[group.quads.size() - 1 - k / perRecord];
            const float amount = wind * source.heightFactor;
            CZPH_QuadVertex* quad = batch->QuadAt(k);
            const bool back = k % perRecord == 1;
            CZPH_QuadVertex& top0 = quad[0];
            // Reversed put the original vertex 3 at index 1 of a back quad.
            CZPH_QuadVertex& top3 = quad[back ? 1 : 3];
            top0.position.x = Sway(source.top.x, amount, phase);
            top0.position.z = Sway(source.top.z, amount, phase);
            top3.position.x = Sway(source.bottom.x, amount, phase);
            top3.position.z = Sway(source.bottom.z, amount, phase);
        }
    }
    // The count returns to the group's quads, back copies included, on every call whether it
    // swayed or not.
    batch->SetCount(group.appended);
}
