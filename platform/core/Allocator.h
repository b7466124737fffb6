#pragma once

// How the process's memory allocator behaves, set once at start-up.
namespace plat {

// Keeps freed memory in the process instead of handing it back to the system at each free. The graphics
// driver frees and takes again large blocks every frame; each block given back and taken again costs a page
// fault per page, which made frame times swing tenfold. Blocks up to 32 MB come from the heap and are reused,
// and the heap's top is given back only beyond 128 MB. Call it before other threads start; false when the
// allocator refused a setting.
bool KeepFreedMemory();

} // namespace plat
