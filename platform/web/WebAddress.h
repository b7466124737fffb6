#pragma once
#include <cstdint>
#include <string>

// Web addresses as the page panels check and build them.
namespace plat::web {

struct WebAddress {
    std::string scheme;   // lower case
    std::string host;     // lower case
    int32_t port = -1;    // the scheme's default port when the address names none
    std::string path;     // decoded, dot segments removed
};

// False when the text is no absolute address.
bool ParseWebAddress(const char* text, WebAddress& out);

// The local file a "file:" address names (its query and fragment left aside), resolved through every
// symbolic link; false for any other address, a file on another host, or a file that does not exist.
bool ResolveFileAddress(const char* text, std::string& path);

// The "file:" address of an absolute path.
std::string FileAddress(const std::string& path);

// A query value with every byte but the unreserved ones percent-encoded.
std::string EscapeQueryValue(const std::string& bytes);

std::u16string ToUtf16(const std::string& text);

} // namespace plat::web
