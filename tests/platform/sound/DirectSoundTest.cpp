// The device's calls and refusals, on the null output (no sound card).
#include "SoundTestUtil.h"

#include <gtest/gtest.h>

using namespace soundtest;

namespace {

// Brings a device up to Initialize plus DSSCL_PRIORITY, the state that most buffer calls below
// need.
struct Opened {
    DirectSound8 ds;
    Opened() {
        EXPECT_EQ(ds.Initialize(nullptr), DS_OK);
        EXPECT_EQ(ds.SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
};

// Fills only the flags, size and format fields the tests vary, leaving the rest at whatever
// DSBUFFERDESC starts with.
DSBUFFERDESC Desc(DWORD flags, DWORD bytes, const WAVEFORMATEX* format) {
    DSBUFFERDESC d;
    d.dwFlags = flags;
    d.dwBufferBytes = bytes;
    d.lpwfxFormat = format;
    return d;
}

} // namespace

// Before Initialize, calls are refused with DSERR_UNINITIALIZED and leave the out pointer null; a
// second Initialize is refused rather than resetting the device.
TEST(DirectSound, CallsBeforeInitializeAreRefused) {
    DirectSound8 ds;
    std::unique_ptr<SoundBuffer> buffer;
    const WAVEFORMATEX f = Pcm(1, 22050, 16);
    EXPECT_EQ(ds.SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_UNINITIALIZED);
    EXPECT_EQ(ds.CreateSoundBuffer(Desc(DSBCAPS_CTRLVOLUME, 4410, &f), buffer), DSERR_UNINITIALIZED);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(ds.Initialize(nullptr), DS_OK);
    EXPECT_EQ(ds.Initialize(nullptr), DSERR_ALREADYINITIALIZED);
}

// A primary buffer made without DSBCAPS_CTRL3D has no listener, and SetFormat needs the priority
// level; under DSSCL_NORMAL it gives DSERR_PRIOLEVELNEEDED.
TEST(DirectSound, PrimaryBufferKeepsFormatAndVolume) {
    DirectSound8 ds;
    ASSERT_EQ(ds.Initialize(nullptr), DS_OK);
    ASSERT_EQ(ds.SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    std::unique_ptr<PrimaryBuffer> primary;
    DSBUFFERDESC desc = Desc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
    ASSERT_EQ(ds.CreatePrimaryBuffer(desc, primary), DS_OK);
    EXPECT_EQ(primary->GetListener(), nullptr);
    const WAVEFORMATEX wanted = Pcm(2, 22050, 16);
    EXPECT_EQ(primary->SetFormat(wanted), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(ds.SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    // A 24-bit format is refused with DSERR_BADFORMAT even at priority level.
    EXPECT_EQ(primary->SetFormat(Pcm(2, 22050, 24)), DSERR_BADFORMAT);
    EXPECT_EQ(primary->SetFormat(wanted), DS_OK);

    // The format belongs to the device: a primary buffer made again with 3D control still has it.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    // Assigning to primary replaces the earlier buffer, yet the 22050 Hz stereo 16-bit format set
    // through it remains.
    ASSERT_EQ(ds.CreatePrimaryBuffer(desc, primary), DS_OK);
    WAVEFORMATEX got;
    ASSERT_EQ(primary->GetFormat(&got), DS_OK);
    EXPECT_EQ(got.nChannels, 2);
    EXPECT_EQ(got.nSamplesPerSec, 22050u);
    EXPECT_EQ(got.wBitsPerSample, 16);
    // The listener exists only now because the new description carries DSBCAPS_CTRL3D.
    EXPECT_NE(primary->GetListener(), nullptr);

    LONG volume = 1;
    EXPECT_EQ(primary->SetVolume(-1200), DS_OK);
    EXPECT_EQ(primary->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -1200);
    // Volume runs from 0 down to -10000 in hundredths of a decibel, so both 1 and -10001 fall
    // outside the range.
    EXPECT_EQ(primary->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary->SetVolume(-10001), DSERR_INVALIDPARAM);
}

TEST(DirectSound, RefusesBuffersItCannotPlay) {
    Opened o;
    const WAVEFORMATEX mono = Pcm(1, 22050, 16);
    const WAVEFORMATEX stereo = Pcm(2, 22050, 16);
    WAVEFORMATEX adpcm = Pcm(1, 22050, 16);
    adpcm.wFormatTag = 2;
    WAVEFORMATEX badAlign = Pcm(2, 22050, 16);
    // Two channels of 16 bits make a 4-byte frame, so a block alignment of 3 does not match the
    // format.
    badAlign.nBlockAlign = 3;
    struct Case { const char* what; DSBUFFERDESC desc; HRESULT result; };
    // 3D control needs mono data, buffers must hold at least 4 bytes, the primary flag is refused
    // here because primaries come from CreatePrimaryBuffer, and changing only the format tag is
    // enough for DSERR_BADFORMAT.
    const Case cases[] = {
        {"mono 16-bit", Desc(DSBCAPS_CTRLVOLUME, 4410, &mono), DS_OK},
        {"3D mono", Desc(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 4410, &mono), DS_OK},
        {"3D stereo", Desc(DSBCAPS_CTRL3D, 4410, &stereo), DSERR_INVALIDPARAM},
        {"no format", Desc(0, 4410, nullptr), DSERR_INVALIDPARAM},
        {"smaller than 4 bytes", Desc(0, 3, &mono), DSERR_INVALIDPARAM},
        {"primary flag", Desc(DSBCAPS_PRIMARYBUFFER, 4410, &mono), DSERR_INVALIDPARAM},
        {"compressed format", Desc(0, 4410, &adpcm), DSERR_BADFORMAT},
        {"block alignment wrong", Desc(0, 4410, &badAlign), DSERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SoundBuffer> buffer;
        EXPECT_EQ(o.ds.CreateSoundBuffer(c.desc, buffer), c.result);
        // A buffer is handed out exactly when the result is DS_OK, and it has a 3D interface
        // exactly when DSBCAPS_CTRL3D was asked for.
        EXPECT_EQ(buffer != nullptr, c.result == DS_OK);
        if (buffer) { EXPECT_EQ(buffer->Get3D() != nullptr, (c.desc.dwFlags & DSBCAPS_CTRL3D) != 0); }
    }
}

TEST(DirectSound, LockGivesOneOrTwoRegions) {
    Opened o;
    const WAVEFORMATEX f = Pcm(1, 22050, 16);
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(o.ds.CreateSoundBuffer(Desc(DSBCAPS_CTRLVOLUME, 1000, &f), buffer), DS_OK);
    struct Case { const char* what; DWORD offset, bytes, flags; HRESULT result; DWORD first, second; };
    // On the 1000-byte buffer, 300 bytes from offset 900 wrap into 100 at the end plus 200 at the
    // start; DSBLOCK_ENTIREBUFFER ignores the byte count and splits 1000 at offset 500 into 500
    // and 500; DSBLOCK_FROMWRITECURSOR ignores the offset and begins at the write cursor, which is
    // 0 on a stopped buffer.
    const Case cases[] = {
        {"inside", 100, 200, 0, DS_OK, 200, 0},
        {"up to the end", 800, 200, 0, DS_OK, 200, 0},
        {"wrapping", 900, 300, 0, DS_OK, 100, 200},
        {"whole buffer from the middle", 500, 0, DSBLOCK_ENTIREBUFFER, DS_OK, 500, 500},
        {"from the write cursor", 0, 1000, DSBLOCK_FROMWRITECURSOR, DS_OK, 1000, 0},
        {"offset past the end", 1000, 4, 0, DSERR_INVALIDPARAM, 0, 0},
        {"more than the buffer", 0, 1001, 0, DSERR_INVALIDPARAM, 0, 0},
        {"nothing", 0, 0, 0, DSERR_INVALIDPARAM, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        EXPECT_EQ(buffer->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, c.flags), c.result);
        if (c.result != DS_OK) continue;
        EXPECT_EQ(n1, c.first);
        EXPECT_EQ(n2, c.second);
        // The second pointer is set only when the lock actually wraps.
        EXPECT_EQ(p2 != nullptr, c.second != 0);
        EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    }
    void* p1 = nullptr;
    DWORD n1 = 0;
    // Null second out-pointers are accepted for a lock that does not wrap.
    ASSERT_EQ(buffer->Lock(0, 10, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    int outside = 0;
    // Unlock checks that the pointer lies inside the buffer and that the length fits, so a foreign
    // address and 1001 bytes are both refused.
    EXPECT_EQ(buffer->Unlock(&outside, 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(p1, 1001, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST(DirectSound, VolumeAndNotificationsNeedTheirControls) {
    Opened o;
    const WAVEFORMATEX f = Pcm(1, 22050, 16);
    std::unique_ptr<SoundBuffer> plain;
    ASSERT_EQ(o.ds.CreateSoundBuffer(Desc(0, 1000, &f), plain), DS_OK);
    Event event;
    const DSBPOSITIONNOTIFY at{10, &event};
    // Without DSBCAPS_CTRLVOLUME or DSBCAPS_CTRLPOSITIONNOTIFY, the matching calls give
    // DSERR_CONTROLUNAVAIL.
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetNotificationPositions(1, &at), DSERR_CONTROLUNAVAIL);

    std::unique_ptr<SoundBuffer> full;
    ASSERT_EQ(o.ds.CreateSoundBuffer(Desc(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY, 1000, &f), full), DS_OK);
    const DSBPOSITIONNOTIFY past{1000, &event};
    // Offset 1000 equals the buffer size, so it lies outside the valid range 0 to 999.
    EXPECT_EQ(full->SetNotificationPositions(1, &past), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetNotificationPositions(1, &at), DS_OK);
    EXPECT_EQ(full->SetVolume(-10000), DS_OK);
    EXPECT_EQ(full->SetVolume(10), DSERR_INVALIDPARAM);
    LONG volume = 0;
    EXPECT_EQ(full->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -10000);
    ASSERT_EQ(full->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Notification positions cannot be changed while the buffer plays; DSERR_INVALIDCALL is
    // returned.
    EXPECT_EQ(full->SetNotificationPositions(1, &at), DSERR_INVALIDCALL);
    DWORD status = 0;
    EXPECT_EQ(full->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(full->Stop(), DS_OK);
    EXPECT_EQ(full->GetStatus(&status), DS_OK);
    // Stop clears both the playing and the looping bits.
    EXPECT_EQ(status, 0u);
}

TEST(DirectSound, LostBuffersComeBackSilentAfterRestore) {
    Opened o;
    const WAVEFORMATEX f = Pcm(1, 22050, 16);
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(o.ds.CreateSoundBuffer(Desc(DSBCAPS_CTRLVOLUME, 1000, &f), buffer), DS_OK);
    ASSERT_EQ(Write(*buffer, std::vector<uint8_t>(1000, 0x55)), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    // With argument 2, the test expects the first two Restore calls to fail and the third to
    // succeed.
    o.ds.SimulateBufferLoss(2);
    DWORD status = 0;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    // A lost buffer reports only DSBSTATUS_BUFFERLOST, with the playing and looping bits gone, and
    // it refuses Play and Lock until it is restored.
    EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    void* p1 = nullptr;
    DWORD n1 = 0;
    EXPECT_EQ(buffer->Lock(0, 10, &p1, &n1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DS_OK);
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(buffer->Lock(0, 1000, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    // The 0x55 bytes written before the loss are gone; the restored buffer reads back as all
    // zeros.
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1), std::vector<uint8_t>(1000, 0));
}

TEST(DirectSound, ListenerTakesDeferredSettingsAtCommit) {
    Opened o;
    std::unique_ptr<PrimaryBuffer> primary;
    ASSERT_EQ(o.ds.CreatePrimaryBuffer(Desc(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, nullptr), primary), DS_OK);
    Listener3D* listener = primary->GetListener();
    ASSERT_NE(listener, nullptr);
    float value = 0.0f;
    struct Case { const char* what; HRESULT result; };
    // Calls expected to fail are mapped to DS_OK so one check covers every case; rolloff above 10
    // and a distance factor of 0 are refused, and so is an apply flag of 7, which is neither
    // immediate nor deferred.
    const Case cases[] = {
        {"rolloff 5", listener->SetRolloffFactor(5.0f, DS3D_IMMEDIATE)},
        {"rolloff above 10", listener->SetRolloffFactor(10.5f, DS3D_IMMEDIATE) == DSERR_INVALIDPARAM ? DS_OK : E_FAIL},
        {"doppler 2 deferred", listener->SetDopplerFactor(2.0f, DS3D_DEFERRED)},
        {"distance 0 refused", listener->SetDistanceFactor(0.0f, DS3D_IMMEDIATE) == DSERR_INVALIDPARAM ? DS_OK : E_FAIL},
        {"unknown apply flag", listener->SetPosition(1, 2, 3, 7) == DSERR_INVALIDPARAM ? DS_OK : E_FAIL},
        {"position", listener->SetPosition(1, 2, 3, DS3D_DEFERRED)},
        {"velocity", listener->SetVelocity(0, 0, 1, DS3D_IMMEDIATE)},
        {"orientation", listener->SetOrientation(1, 0, 0, 0, 1, 0, DS3D_IMMEDIATE)},
        {"commit", listener->CommitDeferredSettings()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, DS_OK);
    }
    EXPECT_EQ(listener->GetRolloffFactor(&value), DS_OK);
    // Rolloff keeps 5 because the refused 10.5 changed nothing, and the deferred doppler of 2 took
    // effect at the commit.
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(listener->GetDopplerFactor(&value), DS_OK);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(listener->GetDistanceFactor(&value), DS_OK);
    // The refused 0 left the distance factor at its default of 1.
    EXPECT_EQ(value, 1.0f);
    D3DVECTOR position, front, top;
    EXPECT_EQ(listener->GetPosition(&position), DS_OK);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(listener->GetOrientation(&front, &top), DS_OK);
    EXPECT_EQ(front.x, 1.0f);
    EXPECT_EQ(top.y, 1.0f);
}

TEST(DirectSound, ThreeDimensionalBufferParameters) {
    Opened o;
    const WAVEFORMATEX f = Pcm(1, 22050, 16);
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(o.ds.CreateSoundBuffer(Desc(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 1000, &f), buffer), DS_OK);
    SoundBuffer3D* b3d = buffer->Get3D();
    ASSERT_NE(b3d, nullptr);
    DS3DBUFFER all;
    ASSERT_EQ(b3d->GetAllParameters(&all), DS_OK);
    // A new 3D buffer starts at the default minimum and maximum distances in normal mode, and
    // writing those values back unchanged succeeds.
    EXPECT_EQ(all.flMinDistance, DS3D_DEFAULTMINDISTANCE);
    EXPECT_EQ(all.flMaxDistance, DS3D_DEFAULTMAXDISTANCE);
    EXPECT_EQ(all.dwMode, DS3DMODE_NORMAL);
    EXPECT_EQ(b3d->SetAllParameters(all, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(b3d->SetMinDistance(8.0f, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(b3d->SetMaxDistance(100.0f, DS3D_IMMEDIATE), DS_OK);
    // A minimum distance of 0 and a mode value of 3 are refused, and each leaves the earlier
    // setting in place.
    EXPECT_EQ(b3d->SetMinDistance(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(b3d->SetMode(DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(b3d->SetMode(3, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(b3d->SetPosition(1.0f, 2.0f, 3.0f, DS3D_DEFERRED), DS_OK);
    float distance = 0.0f;
    DWORD mode = 9;
    D3DVECTOR position;
    EXPECT_EQ(b3d->GetMinDistance(&distance), DS_OK);
    EXPECT_EQ(distance, 8.0f);
    EXPECT_EQ(b3d->GetMaxDistance(&distance), DS_OK);
    EXPECT_EQ(distance, 100.0f);
    EXPECT_EQ(b3d->GetMode(&mode), DS_OK);
    EXPECT_EQ(mode, DS3DMODE_HEADRELATIVE);
    EXPECT_EQ(b3d->GetPosition(&position), DS_OK);
    // GetPosition already reports the deferred position, even though nothing has committed it.
    EXPECT_EQ(position.y, 2.0f);
}

TEST(DirectSound, EaxListenerPropertiesAnsweredFromEfx) {
    Opened o;
    const WAVEFORMATEX f = Pcm(1, 22050, 16);
    std::unique_ptr<SoundBuffer> probe;
    // 4 bytes is the smallest size that is accepted; the buffer exists only to reach the property
    // set of its 3D interface.
    ASSERT_EQ(o.ds.CreateSoundBuffer(Desc(DSBCAPS_CTRL3D, 4, &f), probe), DS_OK);
    KsPropertySet* set = probe->Get3D()->GetPropertySet();
    ASSERT_NE(set, nullptr);
    DWORD support = 0;
    EXPECT_EQ(set->QuerySupport(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS, &support), DS_OK);
    EXPECT_EQ(support, KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
    // A property-set id with no handler gives E_NOTIMPL rather than an error from the support
    // query.
    EXPECT_EQ(set->QuerySupport(DS3DALG_NO_VIRTUALIZATION, 1, &support), E_NOTIMPL);
}
