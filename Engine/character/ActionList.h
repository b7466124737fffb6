#pragma once
#include "Engine/core/MathLib.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One action of a mode: up to ten animations played in order, with a cross-fade between them when blend is
// set, and an effect started each time the action starts when vfx is not 0. An action with no animations
// (a line the reader could not use) keeps its number and does nothing.
struct CZPH_Action {
    static constexpr int32_t kMaxAnims = 10;

    int32_t anims[kMaxAnims] = {};
    int32_t count = 0;
    int32_t vfx = 0;
    int32_t blend = 0;
};

struct CZPH_ActionMode {
    std::vector<CZPH_Action> actions;
};

// What an action-list file holds: its modes in file order and the default effect, -1 when none was named.
struct CZPH_ActionListFile {
    std::vector<CZPH_ActionMode> modes;
    int32_t defaultVfx = -1;
};

// Reads an action-list text: "vfx <id>" sets the default effect; "mode ... ( action <line> ... )" adds a
// mode; other words are skipped. An action line is its animation count, the indices, then optionally the
// blend flag and the effect id. E_FAIL only when "vfx" is the last word; a "vfx" followed by a word that
// is not a number ends the text there. defaultVfx starts at the value given.
plat::HRESULT ParseActionList(const char* text, size_t size, CZPH_ActionListFile& out);

// Reads an animation-offset text, groups of four words: animation index, x, y, z (units per second).
// Each group with a numeric index below the offsets' count and numeric values sets that animation's
// vector; others are skipped. A group cut short by the end of the text ends it.
void ParseAnimOffsets(const char* text, size_t size, std::vector<Vector3>& offsets);
