/*
 * Eases a vector towards its aim by a fraction of the gap on each update, with step = elapsed x
 * rate; for example, rate 2 and 0.1 s move it 20% of the way.
 */
#include "Engine/scene/SmoothedVector3.h"

#include <algorithm>

namespace {
constexpr float kLeastStep = 0.00001f;
} // namespace

void CZPH_SmoothedVector3::Reset(const Vector3& value) {
    current = value;
    target = value;
    lastTime = -1.0f;
}

void CZPH_SmoothedVector3::Update(float now) {
    if (lastTime < 0.0f) {
        current = target;
        lastTime = now;
        return;
    }
    const float elapsed = now - lastTime;
    if (elapsed < kLeastStep) {
        lastTime = now;
        return;
    }
    const Vector3 aim = hold ? secondTarget : target;
    // The aim is read before the hold clears, so the update that passes holdUntil still eases
    // towards secondTarget.
    if (hold && now > holdUntil) hold = false;
    const float step = std::min(elapsed * rate, 1.0f);
    current = Vector3(current.x + (aim.x - current.x) * step, current.y + (aim.y - current.y) * step,
                      current.z + (aim.z - current.z) * step);
    lastTime = now;
}
