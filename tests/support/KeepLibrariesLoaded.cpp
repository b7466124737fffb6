// Test programs keep every shared library they load until they exit. The OpenGL driver keeps memory for
// reuse that only its own data points to; unloaded with its context, it leaves that memory unreferenced, and
// the leak check at exit reports it from a module it can no longer name. Kept loaded, that memory stays
// reachable, and a leak of ours still shows with its stack, so the leak check stays on for the OpenGL tests.
// The program's own definition takes the place of the C library's for every caller, SDL and the driver's
// loaders included.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept { return 0; }
