#pragma once
#include "Engine/scene/LandscapeScene.h"

// The landscape with its collision slots answering nothing, and its chunk-reader slot in reach.
class TestLandscape : public CZPH_LandscapeScene {
public:
    using CZPH_LandscapeScene::ReadKindChunk;

    int32_t TestSegment(const Vector3&, const Vector3&, float) override { return 0; }
    int32_t FindObjectAt(const Matrix4&, uint32_t) override { return 0; }
};
