#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/RandomSource.h"
#include "Engine/scene/PtrList.h"
#include "Engine/scene/SceneLight.h"

#include <cstdint>

// Picks, every frame, the few placed lights that matter most near the camera, and fades lights in and out
// as the choice changes so that none pops. Also animates blinking and flickering lights. Holds pointers to
// the scene's light records and owns none of them.
class CZPH_LightList {
public:
    CZPH_LightList();
    CZPH_LightList(const CZPH_LightList&) = delete;
    CZPH_LightList& operator=(const CZPH_LightList&) = delete;

    // Takes this frame's camera (its world matrix), forgets last frame's offers.
    void BeginFrame(const Matrix4& camera);
    // Offers a light at a time of day (seconds); each light counts once per frame.
    void AddLight(CZPH_SceneLight* light, float timeOfDay);
    // Writes at most n lights to out, their colours set for this frame; returns how many.
    int32_t Select(CZPH_SceneLight** out, int32_t n, float time, float step);
    // Empties every list and clears the offer marks, so it runs while the light records still exist.
    void Clear();

    // Flickering lights draw from this source; seeding it replays their flicker.
    RandomSource& Random() { return m_random; }

private:
    // Lights whose squared view distance less their squared range reaches this never compete.
    static constexpr float kMaxDistanceSq = 20000.0f * 20000.0f;

    void SetColours(CZPH_SceneLight& light, float time);

    CZPH_PtrList<CZPH_SceneLight> m_offered;
    CZPH_PtrList<CZPH_SceneLight> m_candidates;
    CZPH_PtrList<CZPH_SceneLight> m_previous;
    CZPH_PtrList<CZPH_SceneLight> m_fading;
    CZPH_PtrList<CZPH_SceneLight> m_entering;
    CZPH_PtrList<CZPH_SceneLight> m_selected;
    Matrix4 m_view;                                       // inverse of the camera matrix
    RandomSource m_random;
};
