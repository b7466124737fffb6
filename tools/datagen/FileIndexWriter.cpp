/*
 * Builds the engine's file-location data: a record for each path giving where its bare name
 * starts, the binary index of those records, and the text of the search-folder ini.
 */
#include "tools/datagen/FileIndexWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

FileIndexRecord FileIndexRecordFor(const std::string& path) {
    const size_t separator = path.find_last_of("\\/:");
    // For Data\Tex/a.dds the last separator is at 8, so the offset is 9; a path with no separator
    // gets 0.
    return FileIndexRecord{separator == std::string::npos ? 0u : static_cast<uint32_t>(separator + 1), path};
}

std::vector<uint8_t> FileIndexBytes(const std::vector<FileIndexRecord>& records, uint32_t version) {
    plat::ByteWriter w;
    w.Bytes("ZDIR", 4);
    w.U32(version);
    w.U32(static_cast<uint32_t>(records.size()));
    for (const FileIndexRecord& r : records) {
        w.U32(r.nameOffset);
        w.FixedString(r.path, 256);
    }
    return w.Data();
}

std::string SearchDirIniText(const std::vector<std::string>& folders, const std::vector<std::string>& trees) {
    std::string out = "[PATH]\r\n";
    // Folders and trees are numbered separately, each list starting from 0.
    for (size_t i = 0; i < folders.size(); ++i) out += "searchdir" + std::to_string(i) + "=" + folders[i] + "\r\n";
    for (size_t i = 0; i < trees.size(); ++i) out += "searchpath" + std::to_string(i) + "=" + trees[i] + "\r\n";
    return out;
}

} // namespace datagen
