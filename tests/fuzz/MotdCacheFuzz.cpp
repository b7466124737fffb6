// Any bytes as the message-of-the-day cache: the reader stays inside the file and the record, and what it
// accepted saves and reads back the same.
#include "client/app/MVL_Data.h"
#include "ClientDataFuzzFolder.h"

#include <cstdlib>
#include <cstring>
#include <memory>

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
