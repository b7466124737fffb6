#pragma once
#include <cstdint>

// Events whose arguments are pointers or whose effect reaches beyond the engine: dumping or running a file
// (3, 5, a text), showing a character (100, 101, a vector), quitting (127) and the game's own commands
// (640 to 1535). Only the console sends them, without an object; the key events of animations and effects
// carry an object and words from their files, so such an event from them is dropped.
constexpr bool IsConsoleOnlyEvent(uint32_t type) {
    return type == 3 || type == 5 || type == 100 || type == 101 || type == 127 || (type >= 640 && type <= 1535);
}
