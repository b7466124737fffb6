#pragma once
#include <string>
#include <utility>
#include <vector>

// The sample world the demo's characters walk in: "Scenes/meadow.zsc", the sample hills under their sky and
// fog with the lake, the grove's trees and house around the start point, a waving banner (the animated
// "banner.zpm" of the sample figures), grass tufts as a billboard group and a lone billboard ("tuft.tga",
// "tuft.ush"), birdsong (sound 2) by day and an effect spawner over the lake, and the files they name (the
// landscape's and the grove's, beside it in "Scenes"); the user shaders the ground draws its baked shadows
// with ("SH2Alpha.USH" and "SH3Alpha.USH" switch the stage shaders' shadow stage on, "SHAlpha.USH" multiplies
// the shadow pass into the frame) and the baker's ("NoTex2.ush": the lit ground, "NoTex.USH": the objects in
// the texture factor). The shadows themselves are the baker's to write, "Scenes/meadow.SHA".
namespace datagen {

inline constexpr unsigned kSampleWorldSceneId = 2;
inline constexpr const char* kSampleWorldSceneFile = "Scenes\\meadow.zsc";
inline constexpr const char* kSampleWorldSceneName = "meadow.zsc";
// Where a character starts: on the ground at the origin, turned from +z towards -x (radians about the vertical,
// the zone's facing) to look down the hills' slope. The chase camera stands level with the figure's middle
// behind it, so the own character fills the screen's middle from top to bottom; who else stands around is
// placed downhill at its right, below the horizon and clear of the windows (see SampleSession.h).
inline constexpr float kSampleWorldStart[3] = {0.0f, 0.0f, 0.0f};
inline constexpr float kSampleWorldFacing = 1.4f;

// False when a file cannot be written.
bool WriteSampleWorld(const std::string& folder);
// The user shaders of the sample world (file name, text), written into its "Shaders" folder.
std::vector<std::pair<std::string, std::string>> SampleWorldUserShaders();

} // namespace datagen
