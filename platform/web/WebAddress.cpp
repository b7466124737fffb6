/*
 * Parses and builds web and file addresses with GLib's URI and filename helpers, copying each
 * allocated result into a std::string and freeing it. ParseWebAddress lower-cases scheme and host,
 * supplies default ports and normalises the decoded path; ResolveFileAddress maps local "file:"
 * addresses to real paths.
 */
#include "platform/web/WebAddress.h"

#include <glib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat::web {

namespace {

// The dot-segment removal of RFC 3986 (5.2.4), on a decoded path.
std::string RemoveDotSegments(const std::string& path) {
    std::vector<std::string> kept;
    // "/a/b/../c/./" keeps a, c and an empty last segment, giving "/a/c/"; ".." at the root is
    // dropped, so "/../x" gives "/x".
    size_t start = path.empty() || path[0] != '/' ? 0 : 1;
    bool trailing = false;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        // A path ending in "." or ".." still ends in "/": "/a/b/.." gives "/a/".
        trailing = segment == "." || segment == "..";
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& s : kept) out += "/" + s;
    if (trailing || out.empty()) out += "/";
    return out;
}

std::string Lower(const char* text) {
    if (!text) return {};
    char* lower = g_ascii_strdown(text, -1);
    std::string out = lower;
    g_free(lower);
    return out;
}

} // namespace

bool ParseWebAddress(const char* text, WebAddress& out) {
    if (!text) return false;
    // With G_URI_FLAGS_NONE the path comes back percent-decoded, and a relative reference fails to
    // parse.
    GUri* uri = g_uri_parse(text, G_URI_FLAGS_NONE, nullptr);
    if (!uri) return false;
    out.scheme = Lower(g_uri_get_scheme(uri));
    out.host = Lower(g_uri_get_host(uri));
    out.port = g_uri_get_port(uri);
    // GLib reports -1 for a missing port; only http and https get a default.
    if (out.port < 0) out.port = out.scheme == "http" ? 80 : out.scheme == "https" ? 443 : -1;
    const std::string path = g_uri_get_path(uri);
    // A decoded NUL or backslash would let the server read another path than the one checked here.
    out.path = path.find('\\') == std::string::npos ? RemoveDotSegments(path) : std::string();
    g_uri_unref(uri);
    // RemoveDotSegments never returns empty, so false here means the backslash case; scheme, host
    // and port are written anyway.
    return !out.path.empty();
}

bool ResolveFileAddress(const char* text, std::string& path) {
    if (!text) return false;
    // The query and the fragment name no part of the file: a "?" or "#" of its name comes escaped.
    const std::string file(text, std::strcspn(text, "?#"));
    gchar* host = nullptr;
    gchar* name = g_filename_from_uri(file.c_str(), &host, nullptr);
    // g_filename_from_uri gives null for any non-"file:" address; an empty host or "localhost" in
    // any case counts as this machine.
    const bool local = name && (!host || !*host || g_ascii_strcasecmp(host, "localhost") == 0);
    g_free(host);
    char resolved[PATH_MAX];
    const bool found = local && realpath(name, resolved);
    g_free(name);
    if (found) path = resolved;
    return found;
}

std::string FileAddress(const std::string& path) {
    // Empty when GLib rejects the path, such as a relative one.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string out = uri ? uri : "";
    g_free(uri);
    return out;
}

std::string EscapeQueryValue(const std::string& bytes) {
    gchar* escaped = g_uri_escape_bytes(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), nullptr);
    std::string out = escaped;
    g_free(escaped);
    return out;
}

std::u16string ToUtf16(const std::string& text) {
    // Invalid UTF-8 gives a null result and so an empty string.
    gunichar2* utf16 = g_utf8_to_utf16(text.data(), static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
    std::u16string out = utf16 ? reinterpret_cast<const char16_t*>(utf16) : u"";
    g_free(utf16);
    return out;
}

} // namespace plat::web
