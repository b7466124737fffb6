// terrainbake: bakes the terrain shadow file of a landscape scene, every chunk seen from above with the
// scene's objects in black, and writes it beside the scene file with the extension "SHA".
#include "tools/terrainbake/FolderBake.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const bool proxies = argc == 4 && std::strcmp(argv[1], "--proxies") == 0;
    if (argc != 3 && !proxies) {
        std::fprintf(stderr, "usage: terrainbake [--proxies] FOLDER SCENE\n"
                             "  --proxies  draw every object as the model x.zpm\n");
        return 2;
    }
    // The device runs without a display unless one is asked for.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string written, error;
    if (BakeSceneShadows(argv[argc - 2], argv[argc - 1], proxies, written, error) != 0) {
        std::fprintf(stderr, "terrainbake: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", written.c_str());
    return 0;
}
