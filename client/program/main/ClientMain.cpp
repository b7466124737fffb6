// The client program. Its words go to WinMain as the command line; two words are the program's own:
//   --offscreen   SDL's offscreen video driver and OpenAL's null device (no display, no sound card)
//   --report      each UI state printed with its windows, the next frame saved as a picture
// A crash hands the process over to a fresh image given "--crash-prompt" and the crash report's name: it
// runs the crash prompt only.
#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "client/program/WinMain.h"
#include "diag/MVL_BugReportMail.h"
#include "platform/crash/CrashHandler.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Created empty before WinMain and left open to the end, as the input method's log always was; nothing
// writes to it.
struct InputMethodLog {
    InputMethodLog() : file(std::fopen("IMELog.txt", "w")) {}
    ~InputMethodLog() {
        if (file) std::fclose(file);
    }
    std::FILE* file;
};
InputMethodLog g_inputMethodLog;

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], CMVL_Game::CrashPromptOption()) == 0) {
        plat::EnterCrashImage();
        plat::UseMessageBoxDialogs();
        CMVL_BugReportMail mail;
        return CMVL_Game::RunCrashPrompt(argv[2], mail);
    }
    CMVL_Game::EnableCrashPrompt();
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0) report = true;
        if (std::strcmp(argv[i], "--offscreen") == 0) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
    }
    const std::string commandLine = JoinCommandLine(argc, argv);
    return WinMain(commandLine.c_str(), report);
}
