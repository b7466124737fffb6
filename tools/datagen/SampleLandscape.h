#pragma once
#include "tools/datagen/SceneFileWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A sample landscape of 24 x 24 tiles (2 x 2 chunks) over rolling hills, by file name: "hills.trn"
// (single-texture layout: a tile set of four textures spread over the tiles in all orientations, detail
// texture "detail.dds" at scale 4) with its tile-set list "hills.tls", and the layered variant
// "hills_layered.trn" with four layers and its layer alpha file "hills_layered.TLA" (grass low, rock on the
// slopes, snow high), with their textures (64 x 64 DDS drawn from noise that wraps: grass with blades, earth
// with pebbles, rock with cracks, sand, snow, a grey detail and the lake's water; a tile of the single layout
// takes rock on steep or high ground, sand by the lake, else grass or earth), and the
// baked shadows of the hills "hills.SHA" for a scene file named "hills" (white lit, half grey shadowed, in
// cells of 8 x 8 texels; SampleHillShadowed tells a point's).
namespace datagen {

// The lake of the sample hills' scene: a square of 3000 units lying at this height over the valley's
// bottom around (-7480, 0), deeper than the ground there.
constexpr float kSampleLakeHeight = -700.0f, kSampleLakeX = -7480.0f, kSampleLakeZ = 0.0f;

float SampleHillHeight(float x, float z);
bool SampleHillShadowed(float x, float z);
std::map<std::string, std::vector<uint8_t>> SampleLandscapeFiles();
// "hills.zsc" (version 15, a landscape): the sample environment's sky (WriteSampleEnvironment's clouds, sun,
// moon sheet and stars over "skybox.zpm"), time-of-day tracks from a dark blue night over an orange dawn
// and dusk to a light blue noon, fog preset 1, the terrain "hills.trn" and the lake "lake.zpm" placed with
// the water flag; SampleLandscapeFiles holds "lake.zpm" and its texture "lake.dds". Props are placed after
// the lake, and extra chunks follow the others.
std::vector<uint8_t> SampleHillsSceneBytes(const std::vector<SceneModelRecord>& props = {},
                                           const std::vector<SceneChunk>& extra = {});

} // namespace datagen
