/*
 * Finds the first unused screenshot name by probing the folder, has the renderer save the frame
 * under it, then copies the name to the caller and reports it on the console.
 */
#include "Engine/engine/Screenshot.h"

#include "Engine/core/Console.h"
#include "platform/core/Files.h"
#include "renderer/Renderer.h"

#include <cstdio>
#include <cstring>

std::string NextScreenshotName() {
    plat::CreateDirectoryA(kScreenshotFolder, nullptr);        // an existing folder is fine
    char name[64];
    // The counter climbs until a probe finds no file; %03lu pads only to three digits, so
    // scr999.jpg is followed by scr1000.jpg.
    for (unsigned long n = 0;; ++n) {
        std::snprintf(name, sizeof(name), ".\\%s\\scr%03lu.jpg", kScreenshotFolder, n);
        plat::WIN32_FIND_DATAA found;
        const plat::HANDLE search = plat::FindFirstFileA(name, &found);
        if (search == plat::INVALID_HANDLE_VALUE) return name;
        plat::FindClose(search);
    }
}

plat::HRESULT TakeScreenshot(CZPH_Renderer& renderer, CZPH_Console& console, char* out, size_t size) {
    const std::string name = NextScreenshotName();
    if (renderer.SaveScreenshot(name.c_str()) < 0) return plat::E_FAIL;
    // The name and its terminator are copied only when they fit whole; a buffer too small gets
    // nothing rather than a cut name.
    if (out && name.size() < size) std::memcpy(out, name.c_str(), name.size() + 1);
    console.Print("->Screenshot taken!");
    return 0;
}
