/*
 * Advances a character's scaled animation clock from engine time, holding it still while paused or
 * for tiny steps.
 */
#include "Engine/character/AnimTimer.h"

void CZPH_AnimTimer::Update(float t) {
    if (paused) {
        lastTime = t;
        elapsed = 0.0f;
        return;
    }
    // A negative lastTime, as Reset sets, or time going backwards restarts the clock from t with
    // no step.
    if (lastTime < 0.0f || lastTime > t) lastTime = t;
    elapsed = (t - lastTime) * rate;
    if (elapsed <= kMinStep) return;
    if (elapsed > maxStep) elapsed = maxStep;
    lastTime = t;
    time += elapsed;
}
