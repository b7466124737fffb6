// The sound card's description, answered from the default playback device (the null output here).
#include "platform/sound/WaveIn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace plat::sound;

TEST(WaveIn, DeviceZeroIsTheDefaultPlaybackDevice) {
    WAVEINCAPSA caps;
    // Preset to a non-zero value so the check below shows the call overwrote it.
    caps.wMid = 7;
    ASSERT_EQ(waveInGetDevCapsA(0, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    // The name must be non-empty and terminated inside the array.
    const size_t length = strnlen(caps.szPname, sizeof(caps.szPname));
    EXPECT_GT(length, 0u);
    EXPECT_LT(length, sizeof(caps.szPname));
    EXPECT_EQ(caps.wMid, 0);
    EXPECT_EQ(caps.wPid, 0);
    EXPECT_EQ(caps.vDriverVersion, 0x0101u);
    EXPECT_EQ(caps.dwFormats, 0xFFFu);
    EXPECT_EQ(caps.wChannels, 2);
}

TEST(WaveIn, RefusesOtherDevicesAndShortRecords) {
    struct Case { const char* what; uintptr_t device; bool record; plat::UINT size; MMRESULT result; };
    // 47, one below the 48 used in the other cases, is refused as too small.
    const Case cases[] = {
        {"second device", 1, true, 48, MMSYSERR_BADDEVICEID},
        {"no record", 0, false, 48, MMSYSERR_INVALPARAM},
        {"record too small", 0, true, 47, MMSYSERR_INVALPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WAVEINCAPSA caps;
        // Filled with 'x' so the check after the call shows a refused call leaves the record
        // untouched.
        std::memset(caps.szPname, 'x', sizeof(caps.szPname));
        EXPECT_EQ(waveInGetDevCapsA(c.device, c.record ? &caps : nullptr, c.size), c.result);
        EXPECT_EQ(caps.szPname[0], 'x');
    }
}
