// A character's action list and animation-offset file as they may be found: whatever the bytes, both
// readers stay inside the text, every action holds at most ten animations, and an offset lands only on an
// animation the set has.
#include "Engine/character/ActionList.h"

#include "FuzzSeeds.h"
#include "tools/datagen/ActionListWriters.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::ActionListDesc list;
    list.defaultVfx = 3;
    datagen::ActionLineDesc walk;
    walk.anims = {0, 1, 2};
    datagen::ActionLineDesc swing = walk;
    swing.withTail = true;
    swing.blend = 1;
    swing.vfx = 9;
    list.modes = {{"peace", {walk, swing}}, {"battle", {swing}}};
    const std::string actions = datagen::ActionListText(list);
    const std::string offsets = datagen::AnimOffsetText({{0, 1.0f, 0.0f, 2.5f}, {2, 0.0f, 0.0f, -1.0f}});
    return {std::vector<uint8_t>(actions.begin(), actions.end()), std::vector<uint8_t>(offsets.begin(), offsets.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> text(data, data + size);        // exactly sized: nothing behind it to lean on
    CZPH_ActionListFile file;
    const plat::HRESULT result = ParseActionList(text.data(), text.size(), file);
    Check(result == plat::S_OK || result == plat::E_FAIL);
    for (const CZPH_ActionMode& mode : file.modes)
        for (const CZPH_Action& action : mode.actions) Check(action.count >= 0 && action.count <= CZPH_Action::kMaxAnims);

    std::vector<Vector3> offsets(size % 7, Vector3(0.0f, 0.0f, 0.0f));
    ParseAnimOffsets(text.data(), text.size(), offsets);
    Check(offsets.size() == size % 7);
    return 0;
}
