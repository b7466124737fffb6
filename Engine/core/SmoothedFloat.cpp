/*
 * Update eases the value towards its aim by the time elapsed since the previous call.
 */
#include "Engine/core/SmoothedFloat.h"

void CZPH_SmoothedFloat::Update(float now) {
    const float elapsed = now - lastUpdate;
    if (elapsed >= 0.00001f) {
        // The aim is read before the hold is cleared, so the call that ends the hold still aims at
        // secondTarget.
        const float aim = hold ? secondTarget : target;
        if (hold && now > holdUntil)
            hold = false;
        float step = (aim > value ? rateUp : rateDown) * elapsed;
        if (step > 1.0f)
            step = 1.0f;
        value += (aim - value) * step;
    }
    lastUpdate = now;
}
