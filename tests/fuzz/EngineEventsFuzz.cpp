// Engine event records with random types and words, to an engine without a device, from every sender with
// every kind of object argument: null, the flag values effects and animations pass, a character, a
// matrix. Either the pointer arguments point where their sender's contract says (a text, a vector, a
// matrix, the character itself), or every argument is a word as a file holds it, never an address. What
// only the console may send never acts when another sender sends it: the program is not quit; the game's
// range reaches the game with its sender.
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

// The source byte: bits 0 and 1 the sender, bits 2 to 4 the object argument, bit 5 words only, bit 7 the
// query mode.
constexpr uint8_t kWordsOnly = 0x20, kQuery = 0x80;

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

// The sender's contract for pointer arguments: texts and vectors as the console parses them, the third
// argument the character itself where the object says so, else a matrix, or none.
void PointAsTheSenderDoes(World& world, CZPH_EngineEvent& event, void* object, uint32_t third) {
    const bool none = (third & 1) != 0;
    if (event.type == 3 || event.type == 5) event.arg1 = CZPH_EventArg::FromPtr(none ? nullptr : world.text);
    if (event.type == 100 || event.type == 101) event.arg2 = CZPH_EventArg::FromPtr(none ? nullptr : world.vector);
    // No dumps in the test.
    if (event.type == 3 && event.sender == CZPH_EventSender::Console) event.arg1 = CZPH_EventArg::FromPtr(nullptr);
    const bool self = object == reinterpret_cast<void*>(uintptr_t{1});
    if (third % 3 == 0)
        event.arg3 = CZPH_EventArg::FromPtr(nullptr);
    else if (self && (event.type == 128 || event.type == 256))
        event.arg3 = CZPH_EventArg::FromPtr(world.character);
    else
        event.arg3 = CZPH_EventArg::FromPtr(&world.matrix);
}

} // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    constexpr uint8_t kConsole = 1, kEffect = 2, kAnimation = 3, kSelf = 1 << 2, kCharacter = 4 << 2;
    return {
        Record(kConsole, 2, 0, 0, 0),
        Record(kAnimation | kCharacter, 128, 0x10005, 0, 2),
        Record(kAnimation | kSelf, 128, 0x10005, 0, 1),
        Record(kEffect | 2 << 2, 700, 1, 2, 3),
        Record(kEffect, 127, 0, 0, 0),
        Record(kConsole, 89, 7, 0, 0),
        Record(kAnimation | kCharacter, 110, 3, 0, 0),
        Record(kConsole, 87, 0x47EA6000u, 0, 0),
        Record(kEffect | kWordsOnly | 2 << 2, 256, 0, 0, 0xDEAD0000u),
        Record(kAnimation | kWordsOnly | kSelf, 128, 0x10000, 1, 0xDEAD0000u),
        Record(kEffect | kWordsOnly, 3, 0xDEAD0000u, 0, 0),
        SeedAfter(Record(kConsole, 13, 0x40800000u, 0, 0), Record(kAnimation | kCharacter, 5, 0, 0, 1)),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    plat::ByteReader r(data, size);
    while (r.Remaining() >= kRecordSize) {
        const uint8_t source = r.U8();
        CZPH_EngineEvent event;
        event.type = r.U16() % 1600;
        event.sender = static_cast<CZPH_EventSender>(source & 3);
        event.arg1 = CZPH_EventArg::FromU32(r.U32());
        event.arg2 = CZPH_EventArg::FromU32(r.U32());
        const uint32_t third = r.U32();
        event.arg3 = CZPH_EventArg::FromU32(third);
        void* const objects[] = {nullptr,
                                 reinterpret_cast<void*>(uintptr_t{1}),
                                 reinterpret_cast<void*>(uintptr_t{2}),
                                 reinterpret_cast<void*>(uintptr_t{3}),
                                 world.character,
                                 &world.matrix};
        void* object = objects[(source >> 2 & 7) % 6];
        // Only a character passes itself with event 110.
        if (event.type == 110 && object == &world.matrix) object = world.character;
        if (!(source & kWordsOnly)) PointAsTheSenderDoes(world, event, object, third);
        if (event.type == 30) continue;                                                  // no screenshot folder

        if (world.owner.commands.size() > 1000) {
            world.owner.commands.clear();
            world.owner.senders.clear();
        }
        const size_t commands = world.owner.commands.size();
        world.engine.ExecuteEvent(&event, source & kQuery ? kEventModeQuery : kEventModeSet, object);
        const bool console = event.sender == CZPH_EventSender::Console;
        if (event.type >= 640 && event.type <= 1535)
            Check(world.owner.commands.size() == commands + 1 && world.owner.senders.back() == event.sender);
        CZPH_ConsoleView& view = world.engine.Console();
        if (!console && event.type == 127 && view.OutputCount() > 0)
            Check(std::strcmp(view.OutputLine(view.OutputCount() - 1), "->Exitting Program!") != 0);
        if (event.type == 89) Check(event.arg1.U32() <= 2 && world.engine.SceneDetail() <= 2);
    }
    return 0;
}
