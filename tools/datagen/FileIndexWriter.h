#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writers of what tells the engine where its data files lie: the file index "FileLoc.dir" and the
// search-folder file "searchdir.ini".
namespace datagen {

// One record of "FileLoc.dir": the path to open and where its bare file name begins in it.
struct FileIndexRecord {
    uint32_t nameOffset = 0;
    std::string path;
};

// The record of a path, its name offset just past the last '\\', '/' or ':'.
FileIndexRecord FileIndexRecordFor(const std::string& path);

// "ZDIR", version, record count, then each record as its offset and the path in 256 zero-padded bytes
// (a longer path is cut to 255 bytes).
std::vector<uint8_t> FileIndexBytes(const std::vector<FileIndexRecord>& records, uint32_t version = 100);

// Section "PATH" with "searchdir%d" and "searchpath%d" keys numbered from 0.
std::string SearchDirIniText(const std::vector<std::string>& folders, const std::vector<std::string>& trees);

} // namespace datagen
