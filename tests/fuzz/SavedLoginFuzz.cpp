// "login.dat" as the fuzzer makes it, read with a fixed key in the test's own configuration folder: any
// file either fills both texts, terminated within their fields, or leaves the record empty.
#include "FuzzFixture.h"
#include "FuzzSeeds.h"
#include "client/frontend/SavePassword.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/LoginFileWriter.h"

#include <fstream>
#include <iterator>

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

// Files of each method, a version 2 and a file sealed under the fixed key.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    Fixture& f = FuzzFixture<Fixture>();
    CMVL_SavePassword saved;
    saved.Set("hero", "Secret!9");
    saved.SaveData();
    std::vector<std::vector<uint8_t>> seeds;
    std::ifstream in(f.work.Path() + "/" + CMVL_SavePassword::kFileName, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto plain = [](const char* t) { return std::vector<uint8_t>(t, t + std::strlen(t)); };
    seeds.push_back(datagen::LoginFileBytes({1, 0, plain("hero"), plain("pw")}));
    seeds.push_back(datagen::LoginFileBytes({1, 1, datagen::InvertedBytes("hero"), datagen::InvertedBytes("pw")}));
    seeds.push_back(datagen::LoginFileBytes({2, 1, datagen::InvertedBytes("a"), datagen::InvertedBytes("b")}));
    return seeds;
}
