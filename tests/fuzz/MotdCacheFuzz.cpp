// Any bytes as the message-of-the-day cache: the reader stays inside the file and the record, and what it
// accepted saves and reads back the same.
#include "client/app/MVL_Data.h"
#include "ClientDataFuzzFolder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include "FuzzSeeds.h"
#include "tools/datagen/MotdFileWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    static auto client = std::make_unique<CMVL_Data>();
    WriteFuzzFile("motd.dat", data, size, {0x44544F4Du});
    static MVL_MOTDRecord record, again;
    if (!client->LoadMOTDCache(record)) return 0;
    if (record.lineCount > kMOTDLines) std::abort();
    client->SaveMOTDCache(record);
    if (!client->LoadMOTDCache(again) || again.lineCount != record.lineCount || again.version != record.version ||
        std::memcmp(again.lengths, record.lengths, sizeof record.lengths) != 0)
        std::abort();
    return 0;
}

// Caches of no line, one line and a full set of lines.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (size_t lines : {size_t{0}, size_t{1}, size_t{kMOTDLines}}) {
        datagen::MotdFile file;
        file.messageVersion = 12;
        file.language = 1;
        for (size_t i = 0; i < lines; ++i) file.lines.push_back(u"Welcome to the server, line " + std::u16string(1, u'0' + i % 10));
        seeds.push_back(FuzzFileSeed(datagen::MotdFileBytes(file), 1));
    }
    return seeds;
}
