// Any bytes as a profile file: reading never fails or reads past the file, and a written key reads back.
#include "platform/core/Files.h"
#include "platform/core/Profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const std::string& FuzzFile() {
    static const std::string path = [] {
        char name[] = "/tmp/mvl-fuzz-profile-XXXXXX";
        const char* dir = mkdtemp(name);
        return std::string(dir ? dir : "/tmp") + "\\Fuzz.ini";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& file = FuzzFile();
    FILE* f = plat::OpenFile(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    char out[16];
    for (const char* section : {"Fz", ""}) {
        const plat::DWORD n = plat::GetPrivateProfileStringA(section, "Key", "d", out, sizeof(out), file.c_str());
        if (n >= sizeof(out) || std::strlen(out) != n) std::abort();
    }
    plat::GetPrivateProfileIntA("fz", "key", 7, file.c_str());
    if (!plat::WritePrivateProfileStringA("Fz", "Key", "value", file.c_str())) std::abort();
    const plat::DWORD n = plat::GetPrivateProfileStringA("FZ", "KEY", "", out, sizeof(out), file.c_str());
    if (n != 5 || std::strcmp(out, "value") != 0) std::abort();
    return 0;
}
