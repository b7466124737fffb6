#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/model/KeyEventTable.h"
#include "platform/core/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One key of an element's track: its time, the inverse of the span since the previous key (1 for the
// first), and up to seven words of the kind's data (flags, counts and the bits of floats).
struct CZPH_VFXKeyFrame {
    float time = 0.0f;
    float inverseSpan = 1.0f;
    std::array<uint32_t, 7> data{};

    uint32_t U(size_t i) const { return data[i]; }
    float F(size_t i) const { float f; std::memcpy(&f, &data[i], 4); return f; }
};

// A sprite sheet as an element names it: texture, user shader ("" none), stage, frame count and size.
struct CZPH_VFXSheetName {
    std::string texture, shader;
    uint32_t stage = 0, frameCount = 0, frameSize = 0;
};

// One element record of an effect file, in the values every version reads to; kind 0 is an entry the file
// did not fill.
struct CZPH_VFXElementRecord {
    uint32_t kind = 0;
    std::string name, bone, path;
    uint32_t attachMode = 0;                                   // 0 the effect, 1 an element, 2 a bone
    int32_t parent = -1;
    Matrix4 local{true};
    float timeOffset = 0.0f;
    std::string model, animationSet;                           // kinds 1 and 2
    float animationOffset = 0.0f;                              // kind 2
    CZPH_VFXSheetName sheet;                                   // kinds 3, 4, 6; kind 5's texture, shader, stage
    float frameRate = 1.0f, size = 10.0f;                      // kinds 3 and 6 (size)
    uint32_t startFrame = 0;                                   // kind 3; kind 6 its fixed frame
    std::array<uint32_t, 24> emitter{};                        // kind 4's parameter block, completed
    uint32_t textureHalf = 0, segments = 0;                    // kind 5
    float halfWidth = 0.0f, interval = 0.03f;                  // kind 5
    float threshold = 0.05f;                                   // kind 6
    std::vector<CZPH_VFXKeyFrame> keys;
};

// The contents of a "ZPFX" effect file: header, element records in element order, key events. Reading is
// bounded: a file without the magic, a record head past the data or below 8 bytes, a body shorter than its
// kind's layout for the version, keys beyond their record, more element records than the header counts, a
// count the file cannot hold or more than 10,000 particles or ribbon segments is refused whole.
class CZPH_VFXFile {
public:
    static constexpr size_t kHeaderSize = 24;
    static constexpr size_t kRecordHeadSize = 8;
    static constexpr uint32_t kEventRecord = 255;
    static constexpr uint32_t kMaxPoolSize = 10000;            // particles of an emitter, points of a ribbon

    // Emitter parameter words the reader completes.
    enum EmitterWord : size_t {
        kParticleCount = 0, kBurstBase = 5, kSecondsPerFrame = 11, kFramesPerSecond = 12, kStartFrameRange = 14,
        kFrameTotal = 15, kEmitterFlags = 16, kAccelX = 17, kPerBurst = 20, kSquareSize = 21,
        kFramesPerVariation = 22, kVariations = 23,
    };

    plat::HRESULT Read(const uint8_t* data, size_t size);

    uint32_t version = 0;
    uint32_t flags = 0;                                        // 1 loops, 2 second render list, 4 full owner matrix
    float duration = 0.0f;
    float radius = 0.0f;
    std::vector<CZPH_VFXElementRecord> elements;               // as many entries as the header counts
    CZPH_KeyEventTable events;                                 // at least one track
};
