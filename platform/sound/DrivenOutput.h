#pragma once
#include <cstdint>
#include <vector>

// While an instance lives, sound devices that are initialised render only when Render is called, into
// memory, so tests can play sound for seconds in an instant and hear exactly what a player would.
// Between slices of 5 ms the buffers move their cursors and signal their notifications, and Render waits
// until every worker woken by a notification has done its work. One instance at a time.
namespace plat::sound {

class DrivenOutput {
public:
    explicit DrivenOutput(uint32_t rate = 22050);
    ~DrivenOutput();
    DrivenOutput(const DrivenOutput&) = delete;
    DrivenOutput& operator=(const DrivenOutput&) = delete;

    // Plays ms milliseconds on every device opened while this output lives; returns the mix as
    // interleaved stereo samples (left, right) from -1 to 1.
    std::vector<float> Render(uint32_t ms);

private:
    uint32_t m_rate;
};

} // namespace plat::sound
