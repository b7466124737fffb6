#pragma once
#include "tools/datagen/SceneFileWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The sample grove over the sample hills, by file name: "grove.zsc" (the hills' terrain, "hills.trn" with
// "hills.tls" of SampleLandscapeFiles) places two trees of the LOD library "tree.zlm" (levels "tree0.zms",
// "tree1.zms" and "tree2.zms" used below 2500, 6000 and 9000, beyond them the imposter "treeimp.tga") and
// a house "house.zms" whose two frames are its collision boxes, each standing on the ground.
namespace datagen {

struct SampleGroveObject {
    const char* name;
    const char* model;
    float x, z;
};
inline constexpr SampleGroveObject kSampleGrove[] = {
    {"oak", "tree.zlm", 0.0f, 1000.0f},
    {"elm", "tree.zlm", 600.0f, 1400.0f},
    {"house", "house.zms", -800.0f, 1200.0f},
};
inline constexpr float kSampleTreeHalfHeight = 300.0f;
inline constexpr float kSampleHouseHalf[3] = {200.0f, 150.0f, 300.0f};

std::map<std::string, std::vector<uint8_t>> SampleGroveFiles();
// The grove's objects as a scene places them, standing on the hills.
std::vector<SceneModelRecord> SampleGroveRecords();

} // namespace datagen
