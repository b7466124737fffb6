// The font list and the texture lists: any text gives a bounded list and reads nothing past the data.
#include "gui/GUIListFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "tools/datagen/ProjectWriter.h"

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const GUIFontEntry& e : ParseFontList(data, size))
        Check(e.faceLength >= 0 && e.face.size() <= kMaxFaceName && e.face.size() <= static_cast<size_t>(e.faceLength));
    const auto names = ParseTextureList(data, size, 8, nullptr);
    Check(names.size() <= 8);
    for (const auto& n : names) Check(!n.empty() && n.size() <= kMaxTextureListName);
    return 0;
}

// A font list and a texture list as datagen writes them.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::string fonts = datagen::FontListText({{0, "Arial"}, {134, "SimSun"}, {136, "PMingLiU"}, {0, ""}});
    const std::string textures = datagen::TextureListText({"ui\\frame.dds", "ui\\buttons.dds", "icons.tga"});
    return {std::vector<uint8_t>(fonts.begin(), fonts.end()), std::vector<uint8_t>(textures.begin(), textures.end())};
}
