/*
 * Reads the launcher tokens and gives MVL_ProgramEntry a run step that builds the one game object,
 * publishes it in g_application, attaches a standard-output reporter when asked, and returns Run's
 * result.
 */
#include "client/program/WinMain.h"

#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "client/program/RunReport.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kLauncherFile = ".\\launcher.ini";

} // namespace

int32_t WinMain(const char* commandLine, bool report) {
    return MVL_ProgramEntry(commandLine, ReadLaunchTokens(kLauncherFile), [&] {
        auto game = std::make_unique<CMVL_Game>();
        g_application = game.get();
        std::unique_ptr<MVL_RunReport> reporter;
        if (report) {
            reporter = std::make_unique<MVL_RunReport>(*game, stdout);
            game->AttachFrameObserver(reporter.get());
        }
        const int32_t result = game->Run();
        // Cleared before the game is destroyed, so g_application never names a destroyed game.
        g_application = nullptr;
        game.reset();
        return result;
    });
}
