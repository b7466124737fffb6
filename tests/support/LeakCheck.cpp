// What the leak check at the end of a test program needs to know of the system's libraries.
//
// Test programs keep every shared library they load until they exit. The OpenGL driver keeps memory for
// reuse that only its own data points to; unloaded with its context, it leaves that memory unreferenced, and
// the leak check at exit reports it from a module it can no longer name. Kept loaded, that memory stays
// reachable, and a leak of ours still shows with its stack, so the leak check stays on for the OpenGL tests.
// The program's own definition takes the place of the C library's for every caller, SDL and the driver's
// loaders included.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept { return 0; }

// The sanitizer runtime of this compiler follows each thread's dynamic TLS (the blocks of libraries loaded
// later, such as the OpenGL driver's) through its __tls_get_addr interceptor, and takes a block that starts
// 16 bytes past a page boundary for an old C library's, reading the two words before it as the block's place
// and size. A heap block can start there by chance, which grows likelier as threads and allocations
// interleave on a busy machine; the leak check then scans the words of a heap header as an address range and
// its tracer dies of a segmentation fault after every test has passed. Without the interceptor the blocks
// are still found: the C library allocates them from the heap and keeps them in each thread's vector, which
// the check follows as it follows any heap block.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }

// What a system library allocates once and keeps nowhere the check can see, named by library: D-Bus, which
// SDL's X11 video opens for the screen saver and input methods, and WPE WebKit, whose own allocations in the
// web panels' process (a few hundred bytes a page) are kept past its views. A pattern matches any frame of a
// leak's stack, but it does not hide what our own callbacks allocate: GLib and the backend call them, built
// without frame pointers, so their stacks end at GLib's or the backend's frame before any of WebKit's (a leak
// planted in the load-changed callback was reported beside the library's suppressed ones).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libWPEWebKit-\n"; }
