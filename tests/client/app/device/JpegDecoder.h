#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A JPEG file's pixels as 3-byte red, green, blue, rows from the top (libjpeg); for well-formed files only.
std::vector<uint8_t> DecodeJpeg(const std::string& bytes, uint32_t& width, uint32_t& height);
