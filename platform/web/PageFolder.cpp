/*
 * Makes the pages folder once per process with mkdtemp, under the first non-empty of
 * XDG_RUNTIME_DIR, TMPDIR or /tmp. It caches the name and registers its removal at exit, which
 * rmdir performs only on an empty folder.
 */
#include "platform/web/PageFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace plat::web {

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

void RemoveFolder() { rmdir(Folder().c_str()); }

} // namespace

const std::string& PageFolder() {
    std::string& folder = Folder();
    if (!folder.empty()) return folder;
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (!base || !*base) base = std::getenv("TMPDIR");
    if (!base || !*base) base = "/tmp";
    std::string pattern = std::string(base) + "/mvl-pages-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // On failure the cached name stays empty, so a later call tries again.
    if (!mkdtemp(name.data())) return folder;   // mkdtemp makes it 0700
    folder = name.data();
    std::atexit(RemoveFolder);
    return folder;
}

} // namespace plat::web
