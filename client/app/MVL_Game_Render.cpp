#include "client/app/MVL_Game.h"

#include "Engine/engine/Engine.h"

void CMVL_Game::Render(int32_t layer)
{
    CZPH_Engine* engine = Engine();
    if (!engine)
        return;
    // The renderer holds the layer to its last pass.
    engine->RendererObject().SetDrawLayer(layer);
}
