#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Movie files written with FFmpeg's encoders for the player's tests: lossless pictures (FFV1, so every
// pixel comes back exactly) in Matroska, or a WAVE file, with a sine tone as 16-bit mono PCM.
struct MovieContent {
    std::vector<uint32_t> colours;   // one frame each, 0xRRGGBB; none: sound only
    int width = 32;
    int height = 24;
    int framesPerSecond = 10;
    uint32_t toneMs = 0;             // 0: no sound
    uint32_t toneHz = 440;
    uint32_t rate = 22050;
};

// false when an encoder or the container refused.
bool WriteMovie(const std::string& path, const MovieContent& content);
