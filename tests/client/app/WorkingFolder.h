/*
 * Points the process at a new folder made by mkdtemp and reads and writes files by name relative
 * to it. The previous working folder is captured before the switch and restored before the
 * removal. Copying is deleted, so only one object restores and deletes each folder.
 */
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder under /tmp made the working folder for one test; the previous working folder comes back
// and the folder is removed with everything in it when the test ends.
class WorkingFolder {
public:
    // mkdtemp fills in the X's of the buffer in place, so on success the name holds the created
    // path.
    WorkingFolder() : m_previous(std::filesystem::current_path()) {
        char name[] = "/tmp/mvl-clientapp-XXXXXX";
        m_path = mkdtemp(name) ? name : "";
        std::filesystem::current_path(m_path);
    }
    // The error-code overloads keep the destructor from throwing. Restoring first means the
    // process no longer sits inside the folder being removed.
    ~WorkingFolder() {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::string& Path() const { return m_path; }

    void Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = m_path + "/" + name;
        // Makes any subfolders that a name like "a/b.bin" needs before the file is opened.
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // A missing file leaves the stream failed, so the result is an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(m_path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<uint8_t> Bytes(const std::string& name) const {
        const std::string text = Read(name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_path + "/" + name); }

private:
    std::filesystem::path m_previous;
    std::string m_path;
};
