#pragma once
#include <string>

namespace plat::web {

// The folder for the pages the program writes: made once per process under $XDG_RUNTIME_DIR (else the
// temporary folder) with a name no one can guess, entered only by its user (0700), and removed at exit
// when empty. Empty when it cannot be made.
const std::string& PageFolder();

} // namespace plat::web
