// UI project files, read and built into objects: the raw bytes, then the bytes as the records after a well-formed header of the version
// the first byte picks, so most inputs reach the record reader.
#include "gui/GUIProjectFile.h"
#include "gui/GUIProjectTree.h"
#include "tools/datagen/ProjectWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void ReadAndCheck(const uint8_t* data, size_t size) {
    GUIProjectFile file;
    const GUIProjectReadResult result = file.Read(data, size, nullptr);
    Check(file.textures.size() <= GUIProjectFile::kMaxTextures);
    Check(file.secondary.size() <= GUIProjectFile::kMaxSecondary);
    if (result != GUIProjectReadResult::Read) {
        Check(file.records.empty());
        return;
    }
    GUIProjectTree tree = BuildGUIProjectTree(file, nullptr, GUITextureTables{}, nullptr, nullptr);
    Check(tree.root != nullptr);
    tree.root->HitTest(5, 5);
    tree.root->MoveTo(1, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAndCheck(data, size);
    if (size == 0) return 0;
    datagen::PrjHeader header;
    header.version = 1 + data[0] % 5;
    header.textures = {"a.dds"};
    datagen::PrjWriter writer(header);
    std::vector<uint8_t> file = writer.Bytes();
    file.insert(file.end(), data + 1, data + size);
    ReadAndCheck(file.data(), file.size());
    return 0;
}
