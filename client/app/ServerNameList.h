#pragma once
#include "Engine/core/NodeList.h"

#include <cstdint>

// One entry of the login and forum server lists: a host name of at most 23 characters, terminated.
struct MVL_ServerName {
    char text[24] = {};
};
using MVL_ServerNameList = CZPH_NodeList<MVL_ServerName>;

// Reads a server list one entry at a time through its cursor: flag 0 puts the cursor on the first entry,
// any other flag moves it to the next one; the entry's text, or "" at the end or for an empty entry.
const char* GetServerListName(MVL_ServerNameList& list, int32_t flag);
