/*
 * Keeps a process-wide render rate and a list of registered devices under the shared sound lock,
 * and mixes those devices into memory on demand. Constructing a DrivenOutput publishes its rate
 * through DrivenRate, and destroying it resets the rate to 0. Render works slice by slice: it
 * renders each registered device, sums it into one buffer, pumps the device, sets the events
 * collected, and waits outside the lock until each event has been served.
 */
#include "platform/sound/DrivenOutput.h"

#include "platform/sound/DeviceState.h"

#include <algorithm>

namespace plat::sound {
namespace {

uint32_t g_rate = 0;
std::vector<DeviceState*> g_devices;

} // namespace

uint32_t DrivenRate() {
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    return g_rate;
}

void RegisterDrivenDevice(DeviceState* device) {
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    g_devices.push_back(device);
}

void UnregisterDrivenDevice(DeviceState* device) {
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), device), g_devices.end());
}

DrivenOutput::DrivenOutput(uint32_t rate) : m_rate(rate) {
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    g_rate = rate;
}

DrivenOutput::~DrivenOutput() {
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    g_rate = 0;
}

std::vector<float> DrivenOutput::Render(uint32_t ms) {
    // Frames for the duration, truncated: at 22050 Hz, 100 ms gives 2205 frames.
    const size_t total = static_cast<size_t>(m_rate) * ms / 1000;
    // Each slice is 5 ms (22050 / 200 = 110 frames), and at least one frame, so the loop always
    // advances even at rates below 200.
    const size_t slice = std::max<size_t>(m_rate / 200, 1);
    std::vector<float> mix(total * 2, 0.0f);
    std::vector<float> part(slice * 2);
    std::vector<Event*> signalled;
    for (size_t done = 0; done < total;) {
        const size_t frames = std::min(slice, total - done);
        signalled.clear();
        {
            std::lock_guard<std::recursive_mutex> lock(SoundLock());
            for (DeviceState* d : g_devices) {
                DeviceGuard guard(*d);
                alcRenderSamplesSOFT(d->device, part.data(), static_cast<ALCsizei>(frames));
                // Every device adds into the same stereo range, so the mix is their sum.
                for (size_t i = 0; i < frames * 2; ++i) mix[done * 2 + i] += part[i];
                PumpDevice(*d, signalled);
            }
            for (Event* e : signalled) e->Set();
        }
        // Outside the lock: the woken workers call back into the buffers.
        for (Event* e : signalled) e->WaitUntilServed();
        done += frames;
    }
    return mix;
}

} // namespace plat::sound
