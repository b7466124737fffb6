#pragma once
#include <cstdint>

// JPEG files written over libjpeg from 3-byte red, green, blue pixels, rows from the top.

// Writes a baseline JPEG of the given quality (0 to 100); with colour 0 the image is stored as grey
// (0.299 red + 0.587 green + 0.114 blue, truncated). 1 written, 0 failed (no data, a zero size, a file that
// cannot be opened, or an error inside the library, which is also shown in a "JPEG Fatal Error" box).
int32_t JpegWriteRGB(const char* path, const uint8_t* rgb, uint32_t width, uint32_t height, int32_t colour,
                     int32_t quality);

struct jpeg_common_struct;
// The library's error exit: shows its message and jumps back to the failing call; does not return.
[[noreturn]] void JpegErrorExit(jpeg_common_struct* info);
