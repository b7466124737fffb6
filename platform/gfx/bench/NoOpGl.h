#pragma once
#include <memory>

// Every OpenGL entry point of the layer's table replaced by one that does nothing and returns zero, so a
// measurement sees the layer's own cost per call. The calls are still counted.
namespace plat::gfx {

class NoOpGl {
public:
    NoOpGl();    // swaps the no-op entry points in
    ~NoOpGl();   // puts the loaded ones back
    NoOpGl(const NoOpGl&) = delete;
    NoOpGl& operator=(const NoOpGl&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;   // the loaded table
};

} // namespace plat::gfx
