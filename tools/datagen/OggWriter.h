#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes 16-bit PCM as an Ogg Vorbis stream (libvorbisenc, variable bit rate). Two results with
// different serial numbers put one after the other make a chained file.
namespace datagen {

std::vector<uint8_t> OggVorbisBytes(const std::vector<int16_t>& interleaved, uint16_t channels, uint32_t sampleRate,
                                    float quality = 0.5f, int serial = 1);

// The byte offsets of the whole pages of a stream from its start, up to the first bytes that are not one.
std::vector<size_t> OggPageOffsets(const std::vector<uint8_t>& file);
// Where the first page with a granule position other than 0, after the header pages, begins (the file's
// size when there is none).
size_t OggAudioStart(const std::vector<uint8_t>& file);
// Sets the checksum of every whole page to match its bytes, as after a change to them.
void SetOggPageChecksums(std::vector<uint8_t>& file);

} // namespace datagen
