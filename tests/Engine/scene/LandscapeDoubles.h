#pragma once
#include "Engine/scene/LandscapeScene.h"

// The landscape with its chunk-reader slot in reach.
class TestLandscape : public CZPH_LandscapeScene {
public:
    using CZPH_LandscapeScene::ReadKindChunk;
};
