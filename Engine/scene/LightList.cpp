/*
 * Chooses each frame's dynamic lights and animates them. BeginFrame takes the view and clears last
 * frame's offer marks. AddLight scores each offered light by brightness and closeness inside its
 * range. Select keeps the top scorers, brightens those kept from last frame, lets dropped ones dim
 * out before new ones get room, and starts new ones dim. Each fade value lives on the light
 * record, and SetColours scales the base colours by it and runs blinking and flickering. m_offered
 * records which lights carry the offered mark, so BeginFrame and Clear can reset exactly those.
 */
#include "Engine/scene/LightList.h"

#include <algorithm>

namespace {

constexpr float kEnteringFade = 0.15f;
constexpr float kFadeInPerSecond = 3.0f;
constexpr float kDropBelowSteps = 20.0f;                  // a leaving light with less fade than this is dropped
// The dim phase of a blinking or flickering light shows 1% of its faded colour.
constexpr float kDimFactor = 0.01f;

// Linear search of the first count slots only.
bool Contains(const CZPH_PtrList<CZPH_SceneLight>& list, uint32_t count, const CZPH_SceneLight* light) {
    for (uint32_t i = 0; i < count; ++i)
        if (*list.SlotAt(i) == light)
            return true;
    return false;
}

void SetRgb(plat::D3DCOLORVALUE& out, const plat::D3DCOLORVALUE& base, float k) {
    out.r = base.r * k;
    out.g = base.g * k;
    out.b = base.b * k;
}

// A window whose start is after its end runs past midnight.
bool InsideWindow(const CZPH_SceneLight& light, float timeOfDay) {
    if (light.windowStart <= light.windowEnd)
        return timeOfDay >= light.windowStart && timeOfDay <= light.windowEnd;
    return timeOfDay >= light.windowStart || timeOfDay <= light.windowEnd;
}

} // namespace

// Matrix4(true) starts the view as identity until the first BeginFrame.
CZPH_LightList::CZPH_LightList() : m_view(true) {
    m_offered.Reserve(2000);
    m_candidates.Reserve(2000);
    m_previous.Reserve(8);
    m_fading.Reserve(20);
    m_entering.Reserve(20);
    m_selected.Reserve(20);
}

void CZPH_LightList::BeginFrame(const Matrix4& camera) {
    camera.Inverse(m_view);
    for (uint32_t i = 0; i < m_offered.Count(); ++i)
        (*m_offered.SlotAt(i))->offered = 0;
    m_offered.Clear();
    m_candidates.Clear();
}

void CZPH_LightList::AddLight(CZPH_SceneLight* light, float timeOfDay) {
    if (light->offered)
        return;
    // A light with a time window is not offered outside it, and is not marked offered either, so a
    // later offer in the same frame is tested again.
    if ((light->flags & kLightTimeWindow) && !InsideWindow(*light, timeOfDay))
        return;
    light->offered = 1;
    m_offered.Push(light);

    const Vector3 position(light->light.Position.x, light->light.Position.y, light->light.Position.z);
    Vector3 v;
    // In view space, d2 is the squared distance from the camera.
    Vector3TransformPoint(v, m_view, position);
    const float d2 = v.LengthSq();
    const float range = light->light.Range;
    if (!(range > 0.0f)) {
        // A light that reaches nowhere has no score to compete with (1 / 0 would poison the sort).
        light->distanceTerm = d2;
        light->score = 0.0f;
        return;
    }
    const float r2 = range * range;
    const plat::D3DCOLORVALUE& c = light->light.Diffuse;
    const float g = Vector3(c.r, c.g, c.b).Length();
    // Brightness times the share of range left, times 10, rounded: diffuse (1, 1, 1) gives g
    // 1.732; at d2 25 with range 10 the score is 1.732 × 0.75 × 10, which rounds to 13. A light
    // beyond its range scores below zero.
    light->score = static_cast<float>(RoundToInt(g * (1.0f - d2 / r2) * 10.0f));
    // Here distanceTerm is 25 − 100 = −75.
    light->distanceTerm = d2 - r2;
    if (light->distanceTerm < kMaxDistanceSq)
        m_candidates.Push(light);
}

int32_t CZPH_LightList::Select(CZPH_SceneLight** out, int32_t n, float time, float step) {
    // Only the order of the winners matters: the best `room` candidates are put first, highest score first.
    const uint32_t room = n > 0 ? static_cast<uint32_t>(n) : 0u;
    const uint32_t winners = std::min(room, m_candidates.Count());
    CZPH_SceneLight** first = m_candidates.SlotAt(0);
    // Lights with equal scores come out in no fixed order.
    std::partial_sort(first, first + winners, first + m_candidates.Count(),
                      [](const CZPH_SceneLight* a, const CZPH_SceneLight* b) { return a->score > b->score; });

    m_fading.Clear();
    m_entering.Clear();
    m_selected.Clear();

    for (uint32_t i = 0; i < m_previous.Count(); ++i) {
        CZPH_SceneLight* light = *m_previous.SlotAt(i);
        // A light chosen last frame but not among the winners keeps fading only while its fade
        // exceeds 20 steps: at step 0.016 a fade of 0.5 stays and 0.3 is dropped.
        if (!Contains(m_candidates, winners, light) && light->fade - kDropBelowSteps * step > 0.0f)
            m_fading.Push(light);
    }
    for (uint32_t i = 0; i < winners; ++i) {
        CZPH_SceneLight* light = *m_candidates.SlotAt(i);
        if (Contains(m_previous, m_previous.Count(), light)) {
            // Fades in at 3 per second: at step 0.016 a light goes from 0.15 to 1 in about 18
            // frames.
            light->fade = std::min(light->fade + kFadeInPerSecond * step, 1.0f);
            m_selected.Push(light);
        } else {
            m_entering.Push(light);
        }
    }
    // Leaving lights keep their places while they dim; new ones wait for free room.
    for (uint32_t i = 0; i < m_fading.Count() && m_selected.Count() < room; ++i) {
        CZPH_SceneLight* light = *m_fading.SlotAt(i);
        light->fade -= step;
        m_selected.Push(light);
    }
    for (uint32_t i = 0; i < m_entering.Count() && m_selected.Count() < room; ++i) {
        CZPH_SceneLight* light = *m_entering.SlotAt(i);
        light->fade = kEnteringFade;
        m_selected.Push(light);
    }

    // Winners that found no room are not kept as previous, so next frame they enter again at 0.15.
    m_previous.Clear();
    for (uint32_t i = 0; i < m_selected.Count(); ++i) {
        CZPH_SceneLight* light = *m_selected.SlotAt(i);
        m_previous.Push(light);
        out[i] = light;
        SetColours(*light, time);
    }
    return static_cast<int32_t>(m_selected.Count());
}

void CZPH_LightList::SetColours(CZPH_SceneLight& light, float time) {
    bool bright = true;
    if ((light.flags & kLightAnimated) && !(light.flags & kLightFlicker)) {
        const float elapsed = time - light.lastToggle;
        // Bright for the first blinkFraction of each period: with period 2 and fraction 0.25 it is
        // bright for 0.5 s and dim until 2 s, when the cycle restarts.
        bright = elapsed <= light.blinkFraction * light.blinkPeriod;
        if (elapsed >= light.blinkPeriod)
            light.lastToggle = time;
    } else if (light.flags & kLightAnimated) {
        // A flickering light stays dim for blinkPeriod, then turns on; while it is on, each call
        // turns it off when the random draw reaches blinkFraction, so blinkFraction is the chance
        // per call of staying on.
        if (!(light.flags & kLightFlickerOn)) {
            if (time - light.lastToggle >= light.blinkPeriod) {
                light.flags |= kLightFlickerOn;
                light.lastToggle = time;
            }
        } else if (static_cast<float>(m_random.Next()) / RandomSource::kMax >= light.blinkFraction) {
            light.flags &= ~kLightFlickerOn;
            light.lastToggle = time;
        }
        bright = (light.flags & kLightFlickerOn) != 0;
    }
    const float k = bright ? light.fade : light.fade * kDimFactor;
    SetRgb(light.light.Diffuse, light.baseDiffuse, k);
    SetRgb(light.light.Specular, light.baseSpecular, k);
    SetRgb(light.light.Ambient, light.baseAmbient, k);
}

void CZPH_LightList::Clear() {
    // The offer marks are cleared through the records themselves, so the records must still exist.
    for (uint32_t i = 0; i < m_offered.Count(); ++i)
        (*m_offered.SlotAt(i))->offered = 0;
    m_offered.Clear();
    m_candidates.Clear();
    m_previous.Clear();
    m_fading.Clear();
    m_entering.Clear();
    m_selected.Clear();
}
