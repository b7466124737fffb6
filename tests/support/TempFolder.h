#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder under /tmp for one test, removed with everything in it when the test ends. Names are
// relative to the folder with '/' between components, unless said otherwise.
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/mvl-test-XXXXXX";
        m_path = mkdtemp(name) ? name : "";
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have taken the write permission away.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The folder joined with a name as the client spells it, '\\' between components.
    std::string Win(const std::string& name) const { return m_path + "\\" + name; }
    std::string Unix(const std::string& name) const { return m_path + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = Unix(name);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        Write(name, std::string(bytes.begin(), bytes.end()));
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(Unix(name)); }
    std::string Read(const std::string& name) const {
        std::ifstream in(Unix(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<uint8_t> Bytes(const std::string& name) const {
        const std::string text = Read(name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Unix(name)); }

private:
    std::string m_path;
};

// A temporary folder that is also the working folder while it lives; the previous one comes back at the end.
class WorkFolder : public TempFolder {
public:
    WorkFolder() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(Path()); }
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
    }

private:
    std::filesystem::path m_previous;
};
