#pragma once
#include <cstdint>

// The program's entry behind main: the launcher's tokens from "launcher.ini" of the working folder, then the
// entry's steps around one application object (g_application names it while it lives). With report, each
// UI state the run enters is printed to standard output and pictured (MVL_RunReport).
int32_t WinMain(const char* commandLine, bool report);
