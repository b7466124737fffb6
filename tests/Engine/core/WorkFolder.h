#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A fresh folder under /tmp that is the working folder while the test runs; the previous working folder
// comes back and the folder is removed with everything in it when the test ends.
class WorkFolder {
public:
    WorkFolder() : m_previous(std::filesystem::current_path()) {
        char name[] = "/tmp/mvl-engine-XXXXXX";
        m_path = mkdtemp(name) ? name : "";
        std::filesystem::current_path(m_path);
    }
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::string& Path() const { return m_path; }

    // name is relative to the folder, '/' between components.
    void Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = m_path + "/" + name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        Write(name, std::string(bytes.begin(), bytes.end()));
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(m_path + "/" + name); }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_path + "/" + name); }

private:
    std::filesystem::path m_previous;
    std::string m_path;
};
