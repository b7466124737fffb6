// Animation data files against a set of three bones and two animations: raw bytes, then shaped files with
// counts that may differ from the set's, spoiled as the bytes say. What is accepted matches the set's counts
// and drives its bones.
#include "AnimFuzzShapes.h"
#include "Engine/model/AnimData.h"
#include "FuzzSeeds.h"

using namespace animfuzz;

namespace {

void Accept(CZPH_AnimData& d, const CZPH_AnimSet& set, const std::vector<uint8_t>& bytes, int32_t matrices) {
    if (d.Parse(&set, bytes.data(), bytes.size(), matrices) != plat::S_OK)
        return;
    const auto bones = static_cast<size_t>(set.BoneCount()), animations = static_cast<size_t>(set.AnimationCount());
    Check(d.BonePositions().empty() || d.BonePositions().size() == bones);
    Check(d.BindMatrices().empty() || d.BindMatrices().size() == bones);
    Check(d.AnimBoxes().empty() || d.AnimBoxes().size() == animations);
    Check(d.Matrices().empty() || (matrices && d.Matrices().size() == animations));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CZPH_AnimSet set;
    const std::vector<uint8_t> skeleton = datagen::WriteAnimFile(datagen::MakeBendingLimb());
    Check(set.ParseAnimFile(skeleton.data(), skeleton.size(), 0, 1) == plat::S_OK);
    CZPH_AnimData d;
    Accept(d, set, std::vector<uint8_t>(data, data + size), 1);

    plat::ByteReader in(data, size);
    datagen::AnimDataDesc desc;
    desc.boneCount = 3 + (in.U8() % 8 == 0 ? 1u : 0u);
    desc.animationCount = 2 - (in.U8() % 8 == 0 ? 1u : 0u);
    const uint8_t chunks = in.U8();
    const uint32_t bones = 3 - (in.U8() % 8 == 0 ? 1u : 0u);
    for (uint32_t b = 0; b < bones; ++b) {
        if (chunks & 1) desc.bonePositions.push_back(Vec(in));
        if (chunks & 2) desc.bindMatrices.push_back(datagen::IdentityMatrix());
    }
    for (uint32_t a = 0; a < 2; ++a) {
        if (chunks & 4) desc.boxes.push_back({Vec(in), Vec(in)});
        if (chunks & 8) desc.matrices.push_back(datagen::IdentityMatrix());
    }
    std::vector<uint8_t> bytes = datagen::WriteAnimData(desc);
    Spoil(in, bytes);
    Accept(d, set, bytes, in.U8() & 1);
    CZPH_AnimPlayState state;
    d.ApplyTo(state);
    set.CrossFade(0, 1, 0.0f, 0.5f, 0.0f, 0.0f, 1, state);
    set.Evaluate(Value(in), Matrix4(true), state);
    return 0;
}

// A data file that fits the set, read raw; and choices that shape one with every chunk and leave it whole.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::AnimDataDesc fits;
    fits.boneCount = 3;
    fits.animationCount = 2;
    for (uint32_t b = 0; b < 3; ++b) {
        fits.bonePositions.push_back({0.0f, static_cast<float>(b), 0.0f});
        fits.bindMatrices.push_back(datagen::IdentityMatrix());
    }
    for (uint32_t a = 0; a < 2; ++a) {
        fits.boxes.push_back({datagen::Vec3{0.0f, 1.5f, 0.0f}, datagen::Vec3{0.5f, 1.5f, 0.5f}});
        fits.matrices.push_back(datagen::IdentityMatrix());
    }
    // Counts kept, all four chunks, every bone; then values of 0.25, and a spoiling that leaves the bytes.
    return {datagen::WriteAnimData(fits), SeedAfter({1, 1, 0x0F, 1}, std::vector<uint8_t>(40, 0x84))};
}
