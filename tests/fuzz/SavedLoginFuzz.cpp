// "login.dat" as the fuzzer makes it, read with a fixed key in the test's own configuration folder: any
// file either fills both texts, terminated within their fields, or leaves the record empty.
#include "FuzzFixture.h"
#include "client/frontend/SavePassword.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Fixture {
    Fixture() {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        mkdir((config.Path() + "/morvalen").c_str(), 0700);
        config.Write("morvalen/login.key", std::string(32, '\x5A'));
        chmod((config.Path() + "/morvalen/login.key").c_str(), 0600);
    }
    TempFolder config;
    WorkFolder work;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = FuzzFixture<Fixture>();
    f.work.Write(CMVL_SavePassword::kFileName, std::vector<uint8_t>(data, data + size));
    CMVL_SavePassword record;
    record.LoadData();
    if (record.IsValid()) {
        if (std::strlen(record.UserName()) == 0 || std::strlen(record.Password()) == 0) std::abort();
        if (std::strlen(record.UserName()) >= CMVL_SavePassword::kTextBytes) std::abort();
    } else if (record.UserName()[0] != 0 || record.Password()[0] != 0) {
        std::abort();
    }
    return 0;
}
