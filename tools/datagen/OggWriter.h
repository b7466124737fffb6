#pragma once
#include <cstdint>
#include <vector>

// Encodes 16-bit PCM as an Ogg Vorbis stream (libvorbisenc, variable bit rate). Two results with
// different serial numbers put one after the other make a chained file.
namespace datagen {

std::vector<uint8_t> OggVorbisBytes(const std::vector<int16_t>& interleaved, uint16_t channels, uint32_t sampleRate,
                                    float quality = 0.5f, int serial = 1);

} // namespace datagen
