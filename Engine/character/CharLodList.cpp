/*
 * Collects each frame's visible characters and handles the nearest ones. UpdateAndDraw sets each
 * character's fade, detail level and throttle, and Ripple offers water ripples behind characters
 * that moved.
 */
#include "Engine/character/CharLodList.h"

#include "Engine/character/CharBase.h"

#include <algorithm>

// The vector is sized once. Add fills slots by count and Clear only resets the count.
CZPH_CharLodList::CZPH_CharLodList() : m_candidates(kCapacity) {}

void CZPH_CharLodList::Add(CZPH_CharBase* character, float distance) {
    // The own character is never cut off and sorts first; ties at zero fall back to the report
    // order.
    if (character->OwnCharacter) distance = 0.0f;
    // Written so that a NaN distance is refused as well: the sort needs a strict ordering.
    if (!(distance <= CutOffDistance) || m_count >= kCapacity) return;
    // order records the report index used to break ties.
    m_candidates[static_cast<size_t>(m_count)] = {character, distance, m_count};
    ++m_count;
}

void CZPH_CharLodList::Process(CZPH_EngineContext& engine, int32_t update) {
    if (m_count == 0) return;
    // By the distances themselves, equal ones in the order reported: a rounded difference is no strict
    // ordering and can lead the sort astray. The report order breaks ties, so no merge buffer is needed.
    std::sort(m_candidates.begin(), m_candidates.begin() + m_count, [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
    });
    const int32_t n = std::min(m_count, MaxDrawn);
    const float t = engine.EngineTime();
    for (int32_t i = 0; i < n; ++i) {
        const Candidate& c = m_candidates[static_cast<size_t>(i)];
        if (update) UpdateAndDraw(engine, *c.character, c.distance, t);
        else c.character->Render(0);
    }
}

void CZPH_CharLodList::UpdateAndDraw(CZPH_EngineContext& engine, CZPH_CharBase& character, float d, float t) const {
    const float fadeFrom = CutOffDistance - kFadeLength;
    // With the cut-off at 6000, fading starts at 5850: a distance of 5925 gives 1 - 75 × 0.006667
    // = 0.5, and 6000 gives 0.
    character.FadeInAlpha = d < fadeFrom ? 1.0f : 1.0f - (d - fadeFrom) * kFadePerUnit;
    if (character.FadeInAlpha <= CZPH_CharBase::kMinOpacity) return;
    int32_t level = character.SetLodByDistance(d);
    // Level 0 is raised to 1 when AnimDetail is above 1.
    if (level == 0 && AnimDetail > 1) level = 1;
    character.Update(t, level);
    // The throttle is rearmed only once it has reached 0. At distance 2000 with AnimDetail 0 it
    // becomes 2, and within 500 it stays 0.
    if (character.UpdateStatus == 0) {
        if (d > 4000.0f) character.UpdateStatus = AnimDetail + 4;
        else if (d > 3000.0f) character.UpdateStatus = AnimDetail + 3;
        else if (d > 1000.0f) character.UpdateStatus = AnimDetail + 2;
        else if (d > 500.0f) character.UpdateStatus = AnimDetail + 1;
    }
    character.Render(0);
    Ripple(engine, character, t);
}

void CZPH_CharLodList::Ripple(CZPH_EngineContext& engine, CZPH_CharBase& character, float t) const {
    const float since = t - character.TempValue;
    // Ripples come at most every 0.075 s, and only when AnimDetail is 1 or less.
    if (since <= 0.075f || AnimDetail > 1) return;
    const Vector3 at{character.Matrix.m[3][0], character.Matrix.m[3][1], character.Matrix.m[3][2]};
    const Vector3 moved{at.x - character.RipplePosition.x, at.y - character.RipplePosition.y,
                        at.z - character.RipplePosition.z};
    const float movedSq = moved.LengthSq();
    // Recent small moves are suppressed: after 0.15 s a move of 20 units (square 400) returns
    // here. After 1.5 s a ripple is made even when standing still.
    if ((since < 1.5f && movedSq < 1.0f) || (since < 0.2f && movedSq < 500.0f) || (since < 0.1f && movedSq < 1500.0f))
        return;
    engine.AddWaterRipple(at, kRippleSize, kRippleStrength);
    character.RipplePosition = at;
    // TempValue holds the time of the last ripple.
    character.TempValue = t;
}
