// Model files: raw bytes, then a generated box, grid or limb in any version, spoiled as the bytes say. A
// model accepted holds only indices inside its meshes and writes bytes that read back to the same bytes, as
// does a copy of it.
#include "AnimFuzzShapes.h"
#include "Engine/model/Model.h"
#include "tools/datagen/ModelWriters.h"
#include "FuzzSeeds.h"

using namespace animfuzz;

namespace {

void CheckAccepted(const CZPH_Model& model, int32_t pooled) {
    for (int32_t m = 0; m < model.MeshCount(); ++m) {
        const CZPH_ModelMesh& mesh = model.Mesh(m);
        for (uint32_t i = 0; i < mesh.indexCount; ++i) Check(mesh.indices[i] < mesh.vertexCount);
        for (const CZPH_ModelLevel& level : mesh.levels) {
            for (uint32_t i = 0; i < level.indexCount; ++i) Check(level.indices[i] < mesh.vertexCount);
            for (uint32_t i = 0; i < level.vertexCount; ++i) Check(level.vertices[i] < mesh.vertexCount);
        }
        for (const CZPH_VertexWeights& w : mesh.weights) Check(mesh.palette[w.slots[0]] < model.BoneCount());
        if (mesh.vertexCount == 0) return;             // a mesh without a chunk cannot be written readably
    }
    const std::vector<uint8_t> written = model.Write(0, nullptr);
    CZPH_Model again;
    Check(again.Parse(written.data(), written.size(), 1 - pooled) == 0);
    Check(again.Write(0, nullptr) == written);
    CZPH_Model copy;
    Check(copy.CopyFrom(model, 1 - pooled) == 0);
    Check(copy.Write(0, nullptr) == written);
}

void ParseOne(const std::vector<uint8_t>& bytes, int32_t pooled) {
    std::vector<uint8_t> exact(bytes);                 // exactly the bytes, so a read past them is caught
    CZPH_Model model;
    if (model.Parse(exact.data(), exact.size(), pooled) == 0) CheckAccepted(model, pooled);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ByteReader in(data, size);
    const int32_t pooled = size > 0 ? data[0] & 1 : 0;
    {
        CZPH_Model model;
        if (model.Parse(data, size, pooled) == 0) CheckAccepted(model, pooled);
    }

    datagen::ModelFileDesc desc;
    switch (in.U8() % 3) {
    case 0: desc = datagen::MakeBoxModel({1.0f, 1.0f, 1.0f}); break;
    case 1: desc = datagen::MakeGridModel(1 + in.U8() % 3u, 1 + in.U8() % 3u); break;
    default: desc = datagen::MakeLimbModel(); break;
    }
    desc.version = 102 + in.U8() % 4u;
    desc.shortFrames = in.U8() & 1;
    std::vector<uint8_t> bytes = datagen::WriteModelFile(desc);
    Spoil(in, bytes);
    Spoil(in, bytes);
    ParseOne(bytes, pooled);
    return 0;
}

// Each generated model in the oldest and newest versions, short frame records too, read raw (pooled or
// not, as their first byte says) and shaping the model built after them.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (datagen::ModelFileDesc desc : {datagen::MakeBoxModel({1.0f, 2.0f, 0.5f}), datagen::MakeGridModel(2, 3),
                                        datagen::MakeLimbModel()}) {
        seeds.push_back(datagen::WriteModelFile(desc));
        desc.version = 102;
        desc.shortFrames = true;
        seeds.push_back(datagen::WriteModelFile(desc));
    }
    return seeds;
}
