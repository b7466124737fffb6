#include "Engine/engine/ViewDistance.h"

float ClampViewDistance(float distance, const CZPH_ViewDistanceScene* scene) {
    // Written so that a NaN is refused too: it is no distance and becomes the least one.
    if (!(distance >= kMinViewDistance)) distance = kMinViewDistance;
    if (distance > kMaxViewDistance) distance = kMaxViewDistance;
    if (scene) {
        if (scene->kind == 2 && distance < kKind2MinViewDistance) distance = kKind2MinViewDistance;
        if (scene->kind == 1 && distance < scene->minimum) distance = scene->minimum;
    }
    return distance;
}
