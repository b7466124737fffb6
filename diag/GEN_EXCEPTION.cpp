/*
 * A file-scope object built at static initialisation installs the platform crash handler and
 * clears any callback; its destruction restores the previous handler.
 */
#include "diag/GEN_EXCEPTION.h"

#include "platform/crash/CrashHandler.h"

namespace {

GEN_EXCEPTION g_exceptionHandler;

} // namespace

GEN_EXCEPTION::GEN_EXCEPTION() {
    plat::InstallCrashHandler();
    plat::SetCrashCallback(nullptr);
}

GEN_EXCEPTION::~GEN_EXCEPTION() { plat::RestoreCrashHandler(); }

void GEN_EXCEPTION::SetCallback(void (*callback)()) { plat::SetCrashCallback(callback); }

const char* GEN_EXCEPTION::ReportName() { return plat::CrashReportName(); }
