#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The client data readers find their files in the working folder: the fuzz targets work in a folder of
// their own, made once and removed at exit.
inline void EnterFuzzFolder() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            char name[] = "/tmp/mvl-fuzz-clientdata-XXXXXX";
            if (!mkdtemp(name)) std::abort();
            path = name;
            std::filesystem::current_path(path);
            std::filesystem::create_directory("userdata");
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::current_path("/tmp", ec);
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
}

inline void WriteWholeFile(const char* name, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The input as a file; when its first byte is odd the file starts with the given magic words, so the
// mutations reach past the readers' first check.
inline void WriteFuzzFile(const char* name, const uint8_t* data, size_t size, std::vector<uint32_t> magic) {
    std::vector<uint8_t> bytes;
    if (size > 0 && (data[0] & 1)) {
        for (uint32_t word : magic)
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        ++data;
        --size;
    }
    bytes.insert(bytes.end(), data, data + size);
    WriteWholeFile(name, bytes);
}

// The input WriteFuzzFile turns into `file`, which starts with its `magicWords` magic words: an odd first
// byte puts them back in front of the rest.
inline std::vector<uint8_t> FuzzFileSeed(const std::vector<uint8_t>& file, size_t magicWords) {
    std::vector<uint8_t> input{1};
    input.insert(input.end(), file.begin() + static_cast<std::ptrdiff_t>(magicWords * 4), file.end());
    return input;
}
