// Animation files: raw bytes, then a shaped file spoiled as the bytes say, read fresh, pooled and appended.
// A file refused leaves the set as it was; one accepted is played every way.
#include "AnimFuzzShapes.h"
#include "FuzzSeeds.h"

using namespace animfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CZPH_AnimSet raw;
    if (raw.ParseAnimFile(data, size, 0, 1) != plat::S_OK)
        Check(raw.AnimationCount() == 0 && raw.BoneCount() == 0);

    plat::ByteReader in(data, size);
    const uint32_t bones = 1 + in.U8() % 4;
    std::vector<uint8_t> first = datagen::WriteAnimFile(ShapeAnimFile(in, bones));
    std::vector<uint8_t> second = datagen::WriteAnimFile(ShapeAnimFile(in, bones));
    Spoil(in, first);
    Spoil(in, second);
    CZPH_AnimSet set;
    const int32_t pool = in.U8() & 1;
    if (set.ParseAnimFile(first.data(), first.size(), 0, pool) != plat::S_OK)
        return 0;
    const int32_t animations = set.AnimationCount();
    const int32_t boneCount = set.BoneCount();
    if (set.ParseAnimFile(second.data(), second.size(), 1, 0) == plat::S_OK)
        Check(set.AnimationCount() > animations);
    else
        Check(set.AnimationCount() == animations);
    Check(set.BoneCount() == boneCount);
    set.Compact();
    Drive(set, in);
    return 0;
}

// Whole files of both versions, read raw; their bytes also shape the files built after them.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::AnimFileDesc older = datagen::MakeSkeleton(4, 2, 3);
    older.version = 102;
    older.events = {{{1, 2, 3, 4, 0.02f}}, {}};
    return {datagen::WriteAnimFile(datagen::MakeBendingLimb()), datagen::WriteAnimFile(datagen::MakeSkeleton(5, 3, 4)),
            datagen::WriteAnimFile(older)};
}
