#pragma once
#include <string>

// The files the client reads at start-up, beside the engine's sample data: settings, the launcher's tokens,
// the server lists and version, the client data files, the localized tables, the icon table, the menu and
// game UI projects with their texture lists and fonts, the engine's definition lists and the textures the
// start-up names. The demo plays against the peer on kSampleServer.
namespace datagen {

inline constexpr const char* kSampleLauncherToken = "MVL-launcher-token-0123456789abcdefg";
inline constexpr const char* kSampleMultiClientToken = "MVL-multi-client-0123456789abcdef";
inline constexpr const char* kSampleServer = "127.0.0.2";
inline constexpr int kSampleScreenWidth = 1024;
inline constexpr int kSampleScreenHeight = 768;
// The interface's text size in pixels: every text box of the sample themes holds a line of it.
inline constexpr int kSampleFontSize = 15;
// The scene the sample world's OK_TO_PLAY names, and its file.
inline constexpr unsigned kSampleSceneId = 1;
inline constexpr const char* kSampleSceneFile = "Scenes\\rooms.zsc";

// False when a file cannot be written.
bool WriteSampleClientData(const std::string& folder);

// Every file of the sample set: the engine's sample data, the sample models and the client's files. False
// when a file cannot be written, or, with the reason in *error, when the sample font cannot be drawn.
bool WriteSampleSet(const std::string& folder, std::string* error);
// The same without the reason, for the tests that hand the writer on as a function.
bool WriteSampleSet(const std::string& folder);

} // namespace datagen
