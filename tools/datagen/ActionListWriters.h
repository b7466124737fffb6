#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writers of a character's action list and animation-offset file, one keyword or record per CR LF line.
namespace datagen {

// One "action" line: the count, the indices, then the blend flag and the effect id when withTail is set.
// A line given as raw is written after "action" as it is, to build lines the reader must refuse.
struct ActionLineDesc {
    std::vector<int32_t> anims;
    bool withTail = false;
    int32_t blend = 0;
    int32_t vfx = 0;
    std::string raw;
};

struct ActionModeDesc {
    std::string name;                                     // the words before "(", may be empty
    std::vector<ActionLineDesc> actions;
};

struct ActionListDesc {
    std::optional<int32_t> defaultVfx;                    // "vfx <id>" ahead of the modes
    std::vector<ActionModeDesc> modes;
};
std::string ActionListText(const ActionListDesc& list);

// One group of the offset file: animation index and its movement per second.
struct AnimOffsetDesc {
    int32_t anim = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
std::string AnimOffsetText(const std::vector<AnimOffsetDesc>& offsets);

} // namespace datagen
