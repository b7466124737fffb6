// Key-event table data and array edits from arbitrary bytes. The first two bytes choose the table's size and
// the first slot to read into; the rest is the stored table. A read that succeeds must give back exactly the
// bytes it read when written again; one that fails must leave the table as it was. The same bytes then
// drive a run of array edits.
#include "Engine/model/AnimArray.h"
#include "Engine/model/KeyEventTable.h"

#include <cstdlib>
#include <cstring>
#include "FuzzSeeds.h"

namespace {

std::vector<uint8_t> Contents(const CZPH_KeyEventTable& table) {
    plat::ByteWriter w;
    table.WriteToFile(w);
    return w.Data();
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

struct Counter : CZPH_EventHandler {
    void OnEvent(CZPH_EngineEvent*, float, void*) override { ++count; }
    int count = 0;
};

// Random bytes rarely hold believable counts, so the bytes also shape a well-formed table (small counts),
// which is then read whole and cut at a chosen length.
void ReadStructured(const uint8_t* data, size_t size) {
    plat::ByteReader in(data, size);
    plat::ByteWriter stored;
    const uint32_t tracks = in.U8() % 6;
    stored.U32(tracks);
    for (uint32_t t = 0; t < tracks; ++t) {
        const uint32_t events = in.U8() % 5;
        stored.U32(events);
        for (uint32_t e = 0; e < events; ++e) {
            for (int k = 0; k < 4; ++k)
                stored.U32(in.U8());
            stored.F32(static_cast<float>(in.U8()) / 64.0f);
        }
    }
    CZPH_KeyEventTable table;
    table.Grow(1);
    Check(table.ReadFromBuffer(stored.Data().data(), stored.Size(), 0) == plat::S_OK);
    Check(Contents(table) == stored.Data());
    if (table.Count() > 0) {
        const size_t cut = in.U8() % stored.Size();
        Check(table.ReadFromBuffer(stored.Data().data(), cut, 0) == plat::E_FAIL);
        Check(Contents(table) == stored.Data());
        Counter counter;
        FireKeyEvents(table.Track(0), &counter, 0.5f, 2.0f);
    }
}

void EditArrays(const uint8_t* data, size_t size) {
    CZPH_Array<CZPH_Vec3Track> tracks;
    CZPH_Array<float> weights;
    for (size_t i = 0; i + 1 < size && i < 256; i += 2) {
        const int32_t arg = static_cast<int8_t>(data[i + 1]);
        switch (data[i] % 5) {
        case 0: tracks.Grow(arg & 7); weights.Grow(arg & 7); break;
        case 1: tracks.RemoveAt(arg); weights.RemoveAt(arg); break;
        case 2: tracks.Swap(arg & 15, arg >> 4); break;
        case 3: {
            CZPH_Vec3Track t;
            t.keys.resize(static_cast<size_t>(arg & 7));
            tracks.Set(arg >> 3, t);
            break;
        }
        default: tracks.Free(); break;
        }
        Check(tracks.Count() >= 0 && weights.Count() >= 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    CZPH_KeyEventTable table;
    table.Grow(data[0] % 8);
    const int32_t first = static_cast<int8_t>(data[1]) % 8;
    const std::vector<uint8_t> before = Contents(table);
    const uint8_t* stored = data + 2;
    const size_t storedSize = size - 2;
    if (table.ReadFromBuffer(stored, storedSize, first) == plat::S_OK) {
        if (table.Count() > 0 && first == 0) {
            const std::vector<uint8_t> written = Contents(table);
            Check(written.size() <= storedSize && std::memcmp(written.data(), stored, written.size()) == 0);
        }
    } else {
        Check(Contents(table) == before);
    }
    if (table.Count() > 0) {
        Counter counter;
        FireKeyEvents(table.Track(0), &counter, 0.0f, 1.0f);
    }
    ReadStructured(data, size);
    EditArrays(data, size);
    return 0;
}

// Tables of a few tracks and events, read into the first slot of a two-slot table.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (uint32_t tracks : {1u, 3u}) {
        plat::ByteWriter w;
        w.U32(tracks);
        for (uint32_t t = 0; t < tracks; ++t) {
            w.U32(t + 1);
            for (uint32_t e = 0; e <= t; ++e) {
                for (uint32_t k = 0; k < 4; ++k) w.U32(e * 4 + k);
                w.F32(0.25f * static_cast<float>(e + 1));
            }
        }
        seeds.push_back(SeedAfter({2, 0}, w.Data()));
    }
    return seeds;
}
