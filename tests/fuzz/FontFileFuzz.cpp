// A ".fnt" file as it may arrive: the read stays inside the bytes, and whatever the file holds, the font
// ends with nothing held. No device exists, so a file of the right size fails at its page.
#include "FuzzSeeds.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "renderer/BitmapFont.h"
#include "renderer/Renderer.h"
#include "tools/datagen/FontWriter.h"
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CZPH_Renderer renderer;
    static MemoryFileLocator locator;   // the locator keeps two large pool buffers: make them once
    // Half the inputs are cut or padded to the one size the reader takes, so the rectangles are reached.
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 0 && data[0] % 2) bytes.resize(kFontFileSize, size > 1 ? data[1] : 0);
    locator.Use(bytes.data(), bytes.size());
    renderer.SetFileLocator(&locator);
    CZPH_Font font;
    font.SetRenderer(&renderer);
    if (font.Load("iarial.fnt", "iarial.tga", "text.ush") != plat::E_FAIL || font.Texture() || font.UserShader() ||
        renderer.TextureManager().HashedCount() != 0)
        std::abort();
    renderer.SetFileLocator(nullptr);
    return 0;
}

// Font files as written, with an even line height (taken as it comes) and an odd one (fitted to the
// reader's size, which it has already); and half a file whose odd line height has it padded back.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<uint8_t> cut = datagen::FntBytes(datagen::GridFont(13, 12));
    cut.resize(cut.size() / 2);
    return {datagen::FntBytes(datagen::GridFont(12, 10)), datagen::FntBytes(datagen::GridFont(15, 8)), cut};
}
