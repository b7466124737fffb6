#pragma once
#include "Engine/character/CharServices.h"

#include <cstdint>
#include <vector>

class CZPH_CharBase;

// Decides once per frame which characters are drawn and how much work each gets: the scene's culling
// reports the visible ones with their camera distance, and Process updates and draws the nearest, fading
// those near the cut-off, lowering the skinning detail with distance and spreading the full updates of
// distant ones over several frames.
class CZPH_CharLodList {
public:
    static constexpr int32_t kCapacity = 300;
    static constexpr float kFadeLength = 150.0f;           // the last units before the cut-off fade out
    static constexpr float kFadePerUnit = 0.006666667f;
    static constexpr float kRippleSize = 100.0f;
    static constexpr float kRippleStrength = 5.0f;

    CZPH_CharLodList();

    void Clear() { m_count = 0; }
    // The own character counts as distance 0; beyond the cut-off or with the list full it is not held.
    void Add(CZPH_CharBase* character, float distance);
    // Sorts the candidates nearest first and handles the nearest MaxDrawn: with update set, each is updated
    // at engine time, armed for light frames by distance, drawn and may leave a ripple; without, only drawn.
    void Process(CZPH_EngineContext& engine, int32_t update);

    int32_t Count() const { return m_count; }

    float CutOffDistance = 6000.0f;
    int32_t MaxDrawn = 60;
    int32_t AnimDetail = 0;                                // 0 is the finest; larger values save work

private:
    struct Candidate {
        CZPH_CharBase* character;
        float distance;
        int32_t order;                                     // place among this frame's reports
    };
    void UpdateAndDraw(CZPH_EngineContext& engine, CZPH_CharBase& character, float distance, float t) const;
    void Ripple(CZPH_EngineContext& engine, CZPH_CharBase& character, float t) const;

    std::vector<Candidate> m_candidates;
    int32_t m_count = 0;
};
