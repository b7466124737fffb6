#pragma once
#include "platform/core/WinTypes.h"

#include <cstdint>

// The multimedia system's question about the sound card. There is no recording side here: device 0 is
// answered from the default playback device, the card the game is heard on, and OpenAL Soft plays every
// PCM format, so all standard formats and two channels are reported.
namespace plat::sound {

using MMRESULT = UINT;
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

inline constexpr DWORD WAVE_FORMATS_STANDARD = 0xFFF;   // 11, 22 and 44 kHz; 8 and 16 bits; mono and stereo
inline constexpr uint32_t MAXPNAMELEN = 32;

struct WAVEINCAPSA {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;            // major version in the high byte, minor in the low byte
    char szPname[MAXPNAMELEN] = {};
    DWORD dwFormats = 0;
    WORD wChannels = 0;
    WORD wReserved1 = 0;
};
static_assert(sizeof(WAVEINCAPSA) == 48, "the record the callers size");

// MMSYSERR_NODRIVER when no playback device is named; MMSYSERR_BADDEVICEID for a device other than 0;
// MMSYSERR_INVALPARAM for no record or a size below the record's.
MMRESULT waveInGetDevCapsA(uintptr_t device, WAVEINCAPSA* caps, UINT size);

} // namespace plat::sound
