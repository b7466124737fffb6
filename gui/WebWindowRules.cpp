/*
 * Decides whether a link may open in the help or forum window. A help link must resolve to a local
 * path that starts with the resolved help folder. A forum link must match the parsed forum base's
 * scheme, host and port, and its path must start with the base's path.
 */
#include "gui/WebWindowRules.h"

#include "platform/web/WebAddress.h"

#include <filesystem>

std::string ResolvedFolder(const char* folder) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(folder, error);
    // canonical fails for a missing path. The trailing "/" keeps a prefix test on ".../help/" from
    // accepting a sibling such as ".../helpfiles".
    return error ? std::string() : resolved.string() + "/";
}

bool IsHelpAddress(const char* address, const std::string& helpFolder) {
    std::string path;
    // An empty help folder, as ResolvedFolder returns on failure, accepts no address.
    return !helpFolder.empty() && plat::web::ResolveFileAddress(address, path) &&
           path.compare(0, helpFolder.size(), helpFolder) == 0;
}

bool IsForumAddress(const char* address, const std::string& forumBase) {
    plat::web::WebAddress base, target;
    if (!plat::web::ParseWebAddress(forumBase.c_str(), base) || !plat::web::ParseWebAddress(address, target))
        return false;
    return target.scheme == base.scheme && target.host == base.host && target.port == base.port &&
           target.path.compare(0, base.path.size(), base.path) == 0;
}
