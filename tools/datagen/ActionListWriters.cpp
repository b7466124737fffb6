/*
 * Builds the text of a character's action list and of its animation-offset file from plain
 * descriptions, with every line ending in CR LF. ActionListText writes an optional "vfx" line,
 * then each mode as a "mode" line followed by its action lines between "(" and ")". AnimOffsetText
 * writes one line per record, and Real gives each component in fixed six-decimal form.
 */
#include "tools/datagen/ActionListWriters.h"

#include <cstdio>

namespace datagen {

namespace {

// "%.6f" always writes six decimals, so 100.0f becomes "100.000000" and 0.5f becomes "0.500000".
std::string Real(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(v));
    return text;
}

} // namespace

std::string ActionListText(const ActionListDesc& list) {
    std::string text = "// actions\r\n";
    if (list.defaultVfx) text += "vfx " + std::to_string(*list.defaultVfx) + "\r\n";
    for (const ActionModeDesc& mode : list.modes) {
        text += "mode " + mode.name + "\r\n(\r\n";
        for (const ActionLineDesc& action : mode.actions) {
            text += "\taction ";
            // A raw line replaces the whole body after "action", so anims and withTail are ignored
            // for it.
            if (!action.raw.empty()) {
                text += action.raw + "\r\n";
                continue;
            }
            // The count comes first, then the indices, then the optional tail. Example: anims {4,
            // 7} with withTail, blend 1 and vfx 9 gives "action 2 4 7 1 9".
            text += std::to_string(action.anims.size());
            for (int32_t a : action.anims) text += " " + std::to_string(a);
            if (action.withTail) text += " " + std::to_string(action.blend) + " " + std::to_string(action.vfx);
            text += "\r\n";
        }
        text += ")\r\n";
    }
    return text;
}

std::string AnimOffsetText(const std::vector<AnimOffsetDesc>& offsets) {
    std::string text;
    for (const AnimOffsetDesc& o : offsets)
        text += std::to_string(o.anim) + " " + Real(o.x) + " " + Real(o.y) + " " + Real(o.z) + "\r\n";
    return text;
}

} // namespace datagen
