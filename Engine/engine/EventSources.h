#pragma once
#include <cstdint>

// Events whose arguments are pointers or whose effect reaches beyond the engine: dumping or running a file
// (3, 5, a text), showing a character (100, 101, a vector) and quitting (127). They run only when the
// console sends them; the key events of animations and effects carry words from their files. The game's
// range goes to the game with its sender, which decides for its own commands.
constexpr bool IsConsoleOnlyEvent(uint32_t type) {
    return type == 3 || type == 5 || type == 100 || type == 101 || type == 127;
}
