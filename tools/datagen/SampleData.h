#pragma once
#include <cstdint>
#include <string>

// The sample data set the demo runs on, written under one folder that becomes the client's working folder.
// Each part the client reads adds its files here.
namespace datagen {

// Effects of "VFXList.txt": the puffs the potion leaves on its drinker, and a smoke that loops.
inline constexpr uint32_t kSamplePotionEffect = 1;
inline constexpr uint32_t kSampleSmokeEffect = 2;

// The stage shaders ("Shaders/shader.shd" and the files it names) and the console: its bitmap font (below)
// and "Shaders/text.ush" (alpha-blended, no depth).
// The sample portal scene "Scenes/rooms.zsc" with its lightmaps "Scenes/rooms.LMP", its textures and the
// lightmap shader "Shaders/lmap.ush". The effect list "VFXList.txt", its six sample effects with their sheets and
// model, "Shaders/TFactor.ush" and "Shaders/TFactorZ.ush". The UI projects (below). False when a file cannot
// be written, or when the font cannot be drawn, with its reason in *error.
bool WriteSampleData(const std::string& folder, std::string* error = nullptr);

// The bitmap font of the console, the floating combat texts and the menu scene: "iarial.fnt" and its page
// "iarial.tga", the code page's characters drawn in bold DejaVu Sans in a cell 14 pixels high. False when a
// file cannot be written, or, with the reason naming the face in *error, when that face is not installed.
bool WriteSampleFont(const std::string& folder, std::string* error = nullptr);

// The UI projects under the client data's default names: "uimenu800.prj", "uimenu1024.prj", "uigame800.prj"
// and "uigame1024.prj", their (empty) English texture lists "uimenutex_EN800.dat", "uimenutex_EN1024.dat",
// "uigametex_EN800.dat" and "uigametex_EN1024.dat", and "FontList.dat".
bool WriteSampleUIProjects(const std::string& folder);

} // namespace datagen
