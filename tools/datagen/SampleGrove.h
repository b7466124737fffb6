#pragma once
#include "tools/datagen/SceneFileWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The sample grove over the sample hills, by file name: "grove.zsc" (the hills' terrain, "hills.trn" with
// "hills.tls" of SampleLandscapeFiles) places two trees of the LOD library "tree.zlm" (levels "tree0.zms",
// "tree1.zms" and "tree2.zms" used below 2500, 6000 and 9000, each a bark-textured trunk under a leafy crown,
// finer nearer; beyond them the imposter "treeimp.tga", the tree's picture) and a house "house.zms" whose
// two frames are its collision boxes (the walls' and the roof's), each standing on the ground. The house has
// stone footings reaching into the slope, timbered plaster walls with windows and, in the -z front, a door,
// a tiled roof whose ridge runs along z and a chimney; its textures ("housewall.dds", "housedoor.dds",
// "houseroof.dds", "stone.dds") and the trees' ("bark.dds", "leaves.dds") are drawn from tiling noise as the
// ground's are, and both take the world's lights.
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
// A tree from its foot to the top of its crown, which reaches this far out and this far up and down from its
// middle.
inline constexpr float kSampleTreeHalfHeight = 300.0f;
inline constexpr float kSampleTreeCrownRadius = 190.0f, kSampleTreeCrownHalf = 200.0f;
// The house's walls from the ground to the eaves; the footings below them from this far down, its walls from
// this height up; the ridge this far above the eaves, the roof reaching this far past the walls.
inline constexpr float kSampleHouseHalf[3] = {200.0f, 150.0f, 300.0f};
inline constexpr float kSampleHouseDepth = 170.0f, kSampleHouseFooting = 20.0f;
inline constexpr float kSampleHouseRoofRise = 120.0f, kSampleHouseOverhang = 30.0f;

std::map<std::string, std::vector<uint8_t>> SampleGroveFiles();
// The grove's objects as a scene places them, standing on the hills.
std::vector<SceneModelRecord> SampleGroveRecords();

} // namespace datagen
