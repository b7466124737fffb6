#pragma once
#include <string>

// Where a link chosen in the help or forum window may lead.

// A folder's path with every link resolved and a trailing separator, or empty when it does not exist.
std::string ResolvedFolder(const char* folder);

// A local file (a "file:" address on this host) that, every link resolved, lies in the resolved help folder.
bool IsHelpAddress(const char* address, const std::string& helpFolder);

// The forum base's scheme, host (in any case) and port, and a path under the base's path once its dot
// segments are removed.
bool IsForumAddress(const char* address, const std::string& forumBase);
