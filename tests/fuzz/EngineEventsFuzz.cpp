// Engine event records from the console and from characters' key events, with random types and words, to
// an engine without a device. Pointer arguments point where their sender's contract says (a text, a vector,
// a matrix, the character itself); everything else is as the input has it. What only the console may send
// never acts when a character sends it: the game hears none of it and the program is not quit.
#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"
#include "platform/core/ByteIO.h"
#include "tests/Engine/engine/EngineDoubles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr size_t kRecordSize = 15;   // source, type (16 bits), three words

struct World {
    std::vector<std::string> calls;
    RecordingScene landscape{"landscape", calls};
    RecordingScene portal{"portal", calls};
    RecordingOwner owner{calls};
    CZPH_Engine engine{landscape, portal};
    CHandleNPC handle;
    CZPH_CharBase* character = &handle;                    // what characters pass as themselves
    Matrix4 matrix{true};
    float vector[3] = {1.0f, 2.0f, 3.0f};
    char text[16] = "nosuchfile.txt";

    World() { engine.SetOwner(&owner); }
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

std::vector<uint8_t> Record(uint8_t source, uint16_t type, uint32_t a1, uint32_t a2, uint32_t a3) {
    plat::ByteWriter w;
    w.U8(source);
    w.U16(type);
    w.U32(a1);
    w.U32(a2);
    w.U32(a3);
    return w.Data();
}

} // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {
        Record(0, 2, 0, 0, 0),
        Record(1, 128, 0x10005, 0, 2),
        Record(2, 128, 0x10005, 0, 1),
        Record(1, 700, 1, 2, 3),
        Record(1, 127, 0, 0, 0),
        Record(0, 89, 7, 0, 0),
        Record(1, 110, 3, 0, 0),
        Record(0, 87, 0x47EA6000u, 0, 0),
        SeedAfter(Record(0, 13, 0x40800000u, 0, 0), Record(1, 5, 0, 0, 1)),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    plat::ByteReader r(data, size);
    while (r.Remaining() >= kRecordSize) {
        const uint8_t source = r.U8();
        CZPH_EngineEvent event;
        event.type = r.U16() % 1600;
        event.arg1 = CZPH_EventArg::FromU32(r.U32());
        event.arg2 = CZPH_EventArg::FromU32(r.U32());
        const uint32_t third = r.U32();
        // Source 0 is the console (no object); 1 a character sending a matrix; 2 a character marking the
        // third argument as itself.
        void* object = nullptr;
        if (source % 3 == 1) object = world.character;
        if (source % 3 == 2) object = reinterpret_cast<void*>(uintptr_t{1});
        const bool pointers = event.type == 3 || event.type == 5 || event.type == 100 || event.type == 101;
        if (pointers) {
            const bool none = (third & 1) != 0;
            event.arg1 = event.type == 3 || event.type == 5 ? CZPH_EventArg::FromPtr(none ? nullptr : world.text)
                                                            : event.arg1;
            if (event.type >= 100) event.arg2 = CZPH_EventArg::FromPtr(none ? nullptr : world.vector);
        }
        if (event.type == 3 && !object) event.arg1 = CZPH_EventArg::FromPtr(nullptr);   // no dumps in the test
        if (event.type == 30) continue;                                                  // no screenshot folder
        const bool self = object == reinterpret_cast<void*>(uintptr_t{1});
        if (third % 3 == 0)
            event.arg3 = CZPH_EventArg::FromPtr(nullptr);
        else if (self && (event.type == 128 || event.type == 256))
            event.arg3 = CZPH_EventArg::FromPtr(world.character);
        else
            event.arg3 = CZPH_EventArg::FromPtr(&world.matrix);
        if (event.type == 110 && self) object = world.character;

        const size_t commands = world.owner.commands.size();
        const float mode = source & 0x80 ? kEventModeQuery : kEventModeSet;
        world.engine.ExecuteEvent(&event, mode, object);
        if (object && event.type >= 640 && event.type <= 1535) Check(world.owner.commands.size() == commands);
        CZPH_ConsoleView& console = world.engine.Console();
        if (object && event.type == 127 && console.OutputCount() > 0)
            Check(std::strcmp(console.OutputLine(console.OutputCount() - 1), "->Exitting Program!") != 0);
        if (event.type == 89) Check(event.arg1.U32() <= 2 && world.engine.SceneDetail() <= 2);
    }
    return 0;
}
