// "viconlist.dat" and "iconlist.dat": any text gives groups of cells below 1800 drawn from at most 10,000
// numbers, or a refusal with its reason, and reads nothing past the data.
#include "gui/GUIIconList.h"
#include "gui/GUIIconTable.h"
#include "tools/datagen/IconListWriters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint16_t>> groups;
    std::string error;
    const bool ok = GUIIconListFiles::ParseGroups(data, size, groups, error);
    Check(ok == error.empty());
    size_t numbers = groups.empty() ? 0 : 1;
    CGUIIconTable table;
    for (const auto& g : groups) {
        numbers += 1 + g.size();
        for (uint16_t cell : g) {
            Check(cell < GUIIconListFiles::kMaxCell);
            const GUIIconCell c = table.MakeCell(cell);
            Check(c.cellX >= 1 && c.cellX + 31 < CGUIIconTable::kTextureEdge);
            Check(c.cellY >= 1 && c.cellY + 31 < CGUIIconTable::kTextureEdge);
        }
    }
    Check(numbers <= GUIIconListFiles::kMaxNumbers);
    for (const std::string& name : GUIIconListFiles::ParseNames(data, size)) Check(!name.empty() && name.size() <= size);
    return 0;
}

// Group lists as datagen writes them, and a texture list.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : {datagen::VIconListText({{0, 16}, {225, 1799, 3}, {}}),
                                    datagen::VIconListText({{5}}), datagen::IconListText({"icons0.dds", "i1.dds"})})
        seeds.emplace_back(text.begin(), text.end());
    return seeds;
}
