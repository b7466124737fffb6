#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// A data set the generators write, written once in a test program and copied into each test's own folder:
// writing the sample set draws every picture, model and sound again, seconds under the sanitizers, while a
// copy takes a moment and leaves each test its own files to change. `Write` must write the same files
// whenever it runs.
//
//     ASSERT_TRUE(CopyWrittenOnce<datagen::WriteSampleSet>(folder.Path()));
template <bool (*Write)(const std::string& folder)>
bool CopyWrittenOnce(const std::string& folder) {
    struct Written {
        Written() {
            char name[] = "/tmp/mvl-test-XXXXXX";
            if (mkdtemp(name)) path = name;
            ok = !path.empty() && Write(path);
        }
        // Removed by the process that wrote it only: a death test's child that exits ends its statics too.
        ~Written() {
            std::error_code error;
            if (getpid() == writer && !path.empty()) std::filesystem::remove_all(path, error);
        }
        const pid_t writer = getpid();
        std::string path;
        bool ok = false;
    };
    static const Written written;
    if (!written.ok) return false;
    std::error_code error;
    std::filesystem::copy(written.path, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    return !error;
}
