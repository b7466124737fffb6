#pragma once
#include "platform/core/Result.h"

#include <cstddef>
#include <string>

class CZPH_Console;
class CZPH_Renderer;

// Screenshots go to the folder "Screenshots" of the working folder, numbered from scr000.jpg on: the
// first number without a file, with at least three digits.
inline constexpr const char* kScreenshotFolder = "Screenshots";

// Makes the folder when it is missing and returns the next free name (".\\Screenshots\\scr005.jpg").
std::string NextScreenshotName();

// Saves the last presented frame under the next free name; the name goes to out when it fits (out may be
// null). "->Screenshot taken!" on the console only once the file is written; E_FAIL, silently, otherwise.
plat::HRESULT TakeScreenshot(CZPH_Renderer& renderer, CZPH_Console& console, char* out, size_t size);
