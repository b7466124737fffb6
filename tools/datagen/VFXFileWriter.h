#pragma once
#include "tools/datagen/SceneFileWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes "ZPFX" effect files: the 24-byte header, one record per element in the layout of the file's
// version (100 to 108), then the key-event record. Heads carry the real record lengths.
namespace datagen {

// A key: its time and up to seven words of data in the kind's order (floats stored by their bits).
struct VfxKey {
    float time = 0.0f;
    std::array<uint32_t, 7> words{};
};

// Kinds 1 and 5: flags, alpha, red, green, blue.
VfxKey VfxColourKey(float time, uint32_t flags, float alpha, float red, float green, float blue);
// Kind 2: flags, alpha, animation index, red, green, blue, animation time offset.
VfxKey VfxAnimKey(float time, uint32_t flags, float alpha, uint32_t animation, float red, float green, float blue,
                  float offset);
// Kind 3: flags, size, alpha, red, green, blue.
VfxKey VfxSpriteKey(float time, uint32_t flags, float size, float alpha, float red, float green, float blue);
// Kind 4: emitting, acceleration x, y, z, particles per burst, burst interval, emission square size.
VfxKey VfxEmitterKey(float time, uint32_t emitting, float ax, float ay, float az, int32_t perBurst, float interval,
                     float square);

uint32_t VfxFloatWord(float value);

struct VfxElement {
    uint32_t kind = 3;                                         // 1 to 6; any other kind writes raw
    std::string name, bone;
    uint32_t attachMode = 0;
    int32_t parent = -1;
    SceneMatrix local = SceneIdentity();
    float timeOffset = 0.0f;
    std::string path;
    std::string model, animationSet;                           // kinds 1 and 2
    float animationOffset = 0.0f;                              // kind 2, version 106 and later
    std::string texture, shader;                               // the sheet of kinds 3, 4, 6; the ribbon's texture
    uint32_t stage = 0, frameCount = 0, frameSize = 0;
    float frameRate = 0.0f, size = 10.0f;                      // kinds 3 and 6 (size)
    uint32_t startFrame = 0;                                   // kind 3 from version 103; kind 6 its frame
    std::array<uint32_t, 24> emitter{};                        // kind 4; words after the version's block unused
    uint32_t textureHalf = 0, segments = 0;                    // kind 5
    float halfWidth = 0.0f, interval = 0.03f;                  // kind 5; the interval from version 108
    float threshold = 0.05f;                                   // kind 6
    std::vector<VfxKey> keys;                                  // not written for kind 5 before 102, nor kind 6
    std::vector<uint8_t> raw;                                  // the body of any other kind
};

struct VfxEvent {
    uint32_t type = 0, first = 0, second = 0, third = 0;
    float time = 0.0f;
};

struct VfxFile {
    uint32_t version = 108;
    uint32_t flags = 0;
    int32_t count = -1;                                        // the header's element count; -1 writes the real one
    float duration = 1.0f, radius = 100.0f;
    std::vector<VfxElement> elements;
    bool events = true;                                        // write the key-event record
    std::vector<std::vector<VfxEvent>> tracks{{}};
};

std::vector<uint8_t> WriteVfxFile(const VfxFile& file);

// Data sizes of an element record of the version without its keys, and of one key (time, span, data).
size_t VfxFixedSize(uint32_t kind, uint32_t version);
size_t VfxKeySize(uint32_t kind, uint32_t version);

} // namespace datagen
