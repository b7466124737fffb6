/*
 * Saves the loaded OpenGL table, then points every MVL_GL_FUNCTIONS entry at a stub returning R();
 * the destructor restores the table but keeps the calls counted meanwhile.
 */
#include "platform/gfx/bench/NoOpGl.h"
#include "platform/gfx/GlFunctions.h"

namespace plat::gfx {

namespace {

template <typename F> struct NoOp;
template <typename R, typename... A> struct NoOp<R (*)(A...)> {
    static R Call(A...) { return R(); }
};

} // namespace

struct NoOpGl::Saved { GlFunctions table; };

NoOpGl::NoOpGl() : m_saved(std::make_unique<Saved>(Saved{gl})) {
#define MVL_GL_NOOP(type, name) gl.name = &NoOp<type>::Call;
    MVL_GL_FUNCTIONS(MVL_GL_NOOP)
#undef MVL_GL_NOOP
}

NoOpGl::~NoOpGl() {
    const uint64_t calls = gl.callCount;
    gl = m_saved->table;
    gl.callCount = calls;
}

} // namespace plat::gfx
