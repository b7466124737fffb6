#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writers of the skeletal animation files: animation files ("ZPHA", versions 102 and 103), animation lists
// ("ZPAL"), animation data ("ZPAD") and path files ("ZPHP"), byte by byte from plain descriptions, and a
// generator of skeletons with keyed animations.
namespace datagen {

using Vec3 = std::array<float, 3>;
using Quat = std::array<float, 4>;                        // x, y, z, w
using Mat4 = std::array<float, 16>;                       // row by row

Mat4 IdentityMatrix();
Quat AboutZ(float angle);

// One bone in one animation.
struct AnimTrackDesc {
    float weight = 1.0f;
    bool constantPosition = false;                        // version 103: positions holds the one position
    std::vector<Vec3> positions;
    std::vector<Quat> rotations;
    std::vector<Vec3> scales;                             // written only when the animation has scale keys
};

struct AnimDesc {
    std::string name;
    uint32_t frames = 0;
    uint32_t msPerFrame = 33;
    bool hasScale = false;
};

struct BoneDesc {
    std::string name;
    uint32_t index = 0;                                   // written as given, normally the bone's place
    int32_t parent = -1;
    Mat4 bind = IdentityMatrix();
    Vec3 pivot{0.0f, 0.0f, 0.0f};
    std::vector<AnimTrackDesc> tracks;                    // one per animation
};

struct KeyEventDesc {
    uint32_t type = 0, first = 0, second = 0, third = 0;
    float time = 0.0f;
};

struct AnimFileDesc {
    uint32_t version = 103;
    std::vector<AnimDesc> animations;
    std::vector<BoneDesc> bones;
    std::vector<std::vector<KeyEventDesc>> events;        // per animation; no event chunk when empty
};

std::vector<uint8_t> WriteAnimFile(const AnimFileDesc& file);
// "ZPAL" version 100 naming the files, each in a zero-padded 256-byte field.
std::vector<uint8_t> WriteAnimList(const std::vector<std::string>& names);

struct AnimDataDesc {
    uint32_t boneCount = 0, animationCount = 0;
    std::vector<Vec3> bonePositions;                      // each chunk written only when not empty
    std::vector<Mat4> bindMatrices;
    std::vector<std::array<Vec3, 2>> boxes;               // centre, half extents
    std::vector<Mat4> matrices;
};
std::vector<uint8_t> WriteAnimData(const AnimDataDesc& data);

struct PathEntryDesc {
    std::string name;
    uint32_t msPerFrame = 33;
    bool hasScale = false;                                // kept by version 101 only
    std::vector<Vec3> positions;                          // one per frame
    std::vector<Quat> rotations;
    std::vector<Vec3> scales;
};
std::vector<uint8_t> WritePathFile(uint32_t version, const std::vector<PathEntryDesc>& entries);

// bones bones, each the child of bone (i - 1) / 2 and one unit above it along y, at rest with bind = the
// inverse of its rest transform. Animation a (frames keys at 33 ms) turns every bone about z by
// (a + 1) x 0.1 x frame / (frames - 1) radians, keyed position = its pivot; the odd animations keep a
// constant position (version 103) and have scale keys growing from 1 to 1.5.
AnimFileDesc MakeSkeleton(uint32_t bones, uint32_t animations, uint32_t frames);
// A three-bone limb (root, upper, lower, each one unit above the last) with "rest" (2 frames, still) and
// "bend" (9 frames at 40 ms: upper and lower bend about z from 0 to pi / 2).
AnimFileDesc MakeBendingLimb();

} // namespace datagen
