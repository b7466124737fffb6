// Any text as an address a web panel intercepted: the query decoder stays inside it, and neither the help
// nor the forum window ever opens anything outside its folder.
#include "gui/WebFormData.h"
#include "gui/WebWindowRules.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const char* kForumBase = "http://forum.example:8080/ingameforum/";

// help/eng/toc.htm inside, outside.htm beside the help folder, and help/eng/link.htm leading to it.
struct HelpFixture {
    std::string root;
    std::string help;
    HelpFixture() {
        char name[] = "/tmp/mvl-webfuzz-XXXXXX";
        root = mkdtemp(name) ? name : "/tmp";
        std::filesystem::create_directories(root + "/help/eng");
        std::ofstream(root + "/help/eng/toc.htm") << "toc";
        std::ofstream(root + "/outside.htm") << "outside";
        std::error_code error;
        std::filesystem::create_symlink(root + "/outside.htm", root + "/help/eng/link.htm", error);
        help = ResolvedFolder((root + "/help").c_str());
    }
    ~HelpFixture() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};

std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An accepted forum address names the forum's host and port, and its path, decoded and walked segment by
// segment, ends under the forum folder.
bool UnderForum(const std::string& address) {
    const std::string text = Lower(address);
    if (text.rfind("http://", 0) != 0) return false;
    const size_t end = text.find_first_of("/?#", 7);
    std::string authority = text.substr(7, end == std::string::npos ? std::string::npos : end - 7);
    // The user part, even an empty one, runs to the first "@" (it can hold none of its own).
    if (const size_t at = authority.find('@'); at != std::string::npos) authority.erase(0, at + 1);
    const size_t colon = authority.rfind(':');
    if (colon == std::string::npos || authority.substr(0, colon) != "forum.example") return false;
    if (std::strtoul(authority.c_str() + colon + 1, nullptr, 10) != 8080) return false;
    if (end == std::string::npos || text[end] != '/') return false;
    const size_t pathEnd = text.find_first_of("?#", end);
    const std::string path = PercentDecoded(address.substr(end, pathEnd == std::string::npos ? std::string::npos : pathEnd - end));
    std::vector<std::string> kept;
    size_t start = 1;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return !kept.empty() && kept[0] == "ingameforum";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HelpFixture fixture;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string address = text.c_str();   // as far as its first zero, as the panel keeps it

    size_t total = 0;
    for (const auto& [name, value] : DecodeFormData(address.c_str())) {
        Check(!name.empty() && name.find('=') == std::string::npos);
        total += name.size() + value.size();
    }
    Check(total <= address.size());

    if (IsForumAddress(address.c_str(), kForumBase)) Check(UnderForum(address));

    // Each input also as a path under the help folder, so that the fuzzer reaches files that exist.
    for (const std::string& help : {address, "file://" + fixture.root + "/help/" + address}) {
        if (!IsHelpAddress(help.c_str(), fixture.help)) continue;
        // The file is named before the query or the fragment, which may say anything.
        const std::string decoded = PercentDecoded(help.substr(0, help.find_first_of("?#")));
        Check(decoded.find("link.htm") == std::string::npos && decoded.find("outside") == std::string::npos);
    }
    return 0;
}

// Addresses at the edges of both windows' folders.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const char* seeds[] = {
        "http://forum.example:8080/ingameforum/topic.php?t=1&a=1+2&b=%41",
        "http://forum.example:8080/ingameforum/../x",
        "http://forum.example:8080/ingameforum/%2e%2e/x",
        "http://FORUM.example:8080/ingameforum/./a/../b",
        "http://forum.example:8080@other/ingameforum/",
        "http://@forum.example:8080/ingameforum/",
        "http://user:word@forum.example:8080/ingameforum/x",
        "eng/toc.htm",
        "eng/link.htm",
        "eng/../../outside.htm",
        "eng/%2e%2e/%2e%2e/outside.htm ",
        "eng/toc.htm?page=../../outside.htm#link.htm",
        "file:///etc/passwd",
    };
    std::vector<std::vector<uint8_t>> out;
    for (const char* s : seeds) out.emplace_back(s, s + std::string(s).size());
    return out;
}
