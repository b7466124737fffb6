#pragma once
#include "platform/core/WinTypes.h"

// System settings the client reads and changes. The mouse speed (1 to 20, 10 by default) is a setting of
// this process only: the desktop's own pointer speed is never touched, so nothing has to be put back when
// the client ends, however it ends.
namespace plat {

inline constexpr UINT SPI_GETMOUSESPEED = 0x0070;
inline constexpr UINT SPI_SETMOUSESPEED = 0x0071;

// SPI_GETMOUSESPEED: param points at an int that receives the speed.
// SPI_SETMOUSESPEED: param is the speed itself, cast to a pointer; outside 1..20 fails.
// Any other action fails with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* param, UINT winIni);

} // namespace plat
