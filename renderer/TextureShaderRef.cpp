/*
 * Gives a texture and a user shader back to the renderer's caches; without a renderer nothing
 * changes, pointers included.
 */
#include "renderer/TextureShaderRef.h"
#include "renderer/Renderer.h"

void CZPH_TextureShaderRef::Release() {
    if (!renderer) return;
    if (texture) renderer->TextureManager().Release(texture);
    if (shader) renderer->UserShaders().Release(shader);
    texture = nullptr;
    shader = nullptr;
}
