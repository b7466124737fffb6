#pragma once
#include "Engine/scene/LandscapeScene.h"

// The landscape with the slots of collision and drawing left empty, for what looks at loading,
// and its chunk-reader slot in reach.
class TestLandscape : public CZPH_LandscapeScene {
public:
    using CZPH_LandscapeScene::ReadKindChunk;

    int32_t TestSegment(const Vector3&, const Vector3&, float) override { return 0; }
    int32_t FindObjectAt(const Matrix4&, uint32_t) override { return 0; }
    int32_t GetPassCount() override { return 0; }
    void Update() override {}
    void GetPasses(uint32_t&, uint32_t&) override {}
    void Cull(CZPH_Camera*, CZPH_Frustum*, int32_t, const Vector3*) override {}
    void Render() override {}
};
