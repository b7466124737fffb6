#pragma once

class CZPH_Renderer;
class CZPH_UserShader;
struct CZPH_Texture;

// One texture and one user shader loaded through the renderer and given back together.
struct CZPH_TextureShaderRef {
    CZPH_Renderer* renderer = nullptr;
    CZPH_Texture* texture = nullptr;
    CZPH_UserShader* shader = nullptr;

    // Gives both back to the renderer's caches and forgets them, so a second call gives back nothing.
    void Release();
};
