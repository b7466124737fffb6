// A ".bhv" file as it may be found: whatever the bytes, Load reads only whole records inside them, and
// the Save that follows leaves a file of the header and whole records that holds the scene once.
#include "Engine/core/FileLocator.h"
#include "Engine/core/UsageHistory.h"

#include "FuzzSeeds.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "tools/datagen/UsageHistoryWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string g_folder;

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Saving makes the file durable; in memory-backed storage that costs nothing.
    static const std::string path = [] {
        char folder[] = "/dev/shm/mvl-fuzz-XXXXXX";
        char fallback[] = "/tmp/mvl-fuzz-XXXXXX";
        const char* made = mkdtemp(folder);
        g_folder = made ? made : mkdtemp(fallback);
        std::atexit(RemoveFolder);
        return g_folder + "/sound.bhv";
    }();
    const char* const kFile = path.c_str();
    static CZPH_FileLocator locator;
    // Half the inputs get a valid header, so the records themselves are reached.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size > 0 && (data[0] & 1)) bytes = std::string("BHVD\x64\0\0\0", 8) + bytes;
    std::FILE* file = plat::OpenFile(kFile, "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) std::abort();

    plat::DrivenClock clock(size > 1 ? data[1] * 0x01010101u : 0);
    CZPH_UsageHistory history;
    const plat::HRESULT loaded = history.Load(locator, kFile, "maps\\town.scn");
    if (loaded != 0 && loaded != plat::E_FAIL) std::abort();
    const std::vector<uint16_t> top = history.TopIds(50);
    for (size_t i = 1; i < top.size(); ++i)
        if (history.Score(top[i]).score > history.Score(top[i - 1]).score) std::abort();
    for (size_t i = 0; i < size && i < 64; ++i) history.MarkUsed(data[i] * 16u);
    clock.Advance(CZPH_UsageHistory::kMinVisitMs);
    if (history.Save(locator) != 0) std::abort();

    std::vector<uint8_t> saved;
    if (!plat::ReadWholeFile(kFile, saved) || saved.size() < CZPH_UsageHistory::kHeaderSize ||
        (saved.size() - CZPH_UsageHistory::kHeaderSize) % CZPH_UsageHistory::kRecordSize != 0)
        std::abort();
    CZPH_UsageHistory again;
    if (again.Load(locator, kFile, "TOWN.SCN") != 0) std::abort();
    return 0;
}

// A file of the scene alone ("B" is even: taken as it comes), its record alone ("m" is odd: the header is
// put before it), and a file of another version with no record. One record is 8 KiB: a few keep runs short.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::vector<uint8_t> file = datagen::UsageHistoryBytes({{"maps\\town.scn", {{1, 40}, {16, 7}, {2047, 65535}}}});
    return {file, std::vector<uint8_t>(file.begin() + CZPH_UsageHistory::kHeaderSize, file.end()),
            datagen::UsageHistoryBytes({}, 101)};
}
