#pragma once
#include "platform/core/ShowCommands.h"
#include "platform/core/WinTypes.h"

// Starting another program without waiting for it, as WinExec does.
namespace plat {

// The command line is the program, then its arguments separated by blanks; the program may be quoted.
// Its name is resolved like every file name (".\\UpdateClient.exe" finds ./updateclient.exe), and when no
// such file exists, the same name without its ".exe" is tried. The show command is accepted and has no
// effect. Returns a value above 31 once the program runs; ERROR_FILE_NOT_FOUND (2) or
// ERROR_PATH_NOT_FOUND (3) when it does not exist, ERROR_BAD_FORMAT (11) when it cannot be run, 0 when
// the system is out of resources. The program is never waited for; its exit is collected in the
// background, so no finished program lingers.
UINT WinExec(const char* commandLine, UINT showCommand);

} // namespace plat
