// LOD model files as they may be found, read by the model library over a data folder with two models: an
// accepted entry holds one to five loaded models in order of its distances, or an imposter, and releasing
// it gives every model back.
#include "Engine/core/FileLocator.h"
#include "Engine/model/ModelManager.h"
#include "Engine/world/ModelLibrary.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/LodModelWriter.h"
#include "tools/datagen/ModelWriters.h"

#include "FuzzFixture.h"
#include "FuzzSeeds.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Folder {
    Folder() {
        const std::vector<uint8_t> box = datagen::WriteModelFile(datagen::MakeBoxModel({5.0f, 5.0f, 5.0f}));
        data.Write("a.zpm", std::string(box.begin(), box.end()));
        data.Write("b.zpm", std::string(box.begin(), box.end()));
        locator.AddSearchDir(data.Path().c_str());
    }
    TempFolder data;
    CZPH_FileLocator locator;
    CZPH_ModelManager models{&locator, nullptr};
    CZPH_ModelLibrary library{models, &locator, nullptr};
};

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Folder& folder = FuzzFixture<Folder>();
    const std::vector<uint8_t> exact(data, data + size);       // exactly the bytes, so a read past them is caught
    CZPH_ModelLibraryEntry* entry = folder.library.Parse("fuzz.zlm", exact.data(), exact.size(), false);
    if (entry) {
        Check(entry->refCount == 1 && entry->modelCount >= 0 && entry->modelCount <= 5);
        Check(entry->modelCount > 0 || entry->imposter != nullptr);
        for (int32_t i = 0; i < entry->modelCount; ++i) Check(entry->models[i] != nullptr);
        folder.library.Release(entry);
    }
    int32_t inUse = 0, idle = 0, instances = 0, sets = 0, paths = 0;
    folder.models.GetCounts(inUse, idle, instances, sets, paths);
    Check(inUse == 0 && folder.library.Count() == 0);
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::LodModelDesc chain;
    chain.levels = {{"a.zpm", 100.0f}, {"b.zpm", 200.0f}};
    chain.imposter = datagen::LodModelImposter{"t.tga", 0, 0, 1, 1};
    datagen::LodModelDesc one;
    one.levels = {{"a.zpm", 50.0f}};
    one.rawLines = {"count 1", "m b.zpm 70", "t x.tga 0 1 0 1"};
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : {datagen::WriteLodModelFile(chain), datagen::WriteLodModelFile(one)})
        seeds.emplace_back(text.begin(), text.end());
    const std::vector<uint8_t> box = datagen::WriteModelFile(datagen::MakeBoxModel({1.0f, 2.0f, 3.0f}));
    seeds.push_back(box);
    return seeds;
}
