/*
 * Fills a capability record for device 0 from OpenAL's default device name and the ALC version,
 * under the shared sound lock.
 */
#include "platform/sound/WaveIn.h"

#include "platform/sound/DeviceState.h"

#include <cstring>

namespace plat::sound {

MMRESULT waveInGetDevCapsA(uintptr_t device, WAVEINCAPSA* caps, UINT size) {
    if (!caps || size < sizeof(WAVEINCAPSA)) return MMSYSERR_INVALPARAM;
    if (device != 0) return MMSYSERR_BADDEVICEID;
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    const char* name = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    if (!name || !*name) return MMSYSERR_NODRIVER;
    ALCint major = 0;
    ALCint minor = 0;
    alcGetIntegerv(nullptr, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(nullptr, ALC_MINOR_VERSION, 1, &minor);
    *caps = WAVEINCAPSA{};
    // Copies at most 31 bytes into the zeroed record, so the name always stays terminated.
    std::strncpy(caps->szPname, name, MAXPNAMELEN - 1);
    // For example, ALC 1.1 gives 0x0101.
    caps->vDriverVersion = static_cast<UINT>((major & 0xFF) << 8 | (minor & 0xFF));
    caps->dwFormats = WAVE_FORMATS_STANDARD;
    caps->wChannels = 2;
    return MMSYSERR_NOERROR;
}

} // namespace plat::sound
