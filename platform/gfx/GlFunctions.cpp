#include "platform/gfx/GlFunctions.h"
#include <SDL.h>

namespace plat::gfx {

GlFunctions gl;

bool LoadGlFunctions() {
    // SDL unloads the OpenGL library when its last window goes, so every new context loads the table again.
    bool ok = true;
#define MVL_GL_LOAD(type, name)                                                                 \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                         \
    ok = ok && gl.name != nullptr;
    MVL_GL_FUNCTIONS(MVL_GL_LOAD)
#undef MVL_GL_LOAD
    gl.loaded = ok;
    return ok;
}

} // namespace plat::gfx
