/*
 * Steps a server-name list's cursor and returns the text of the entry it reaches.
 */
#include "client/app/ServerNameList.h"

const char* GetServerListName(MVL_ServerNameList& list, int32_t flag) {
    if (flag == 0) list.MoveFirst();
    else list.MoveNext();
    const MVL_ServerName* entry = list.GetCursorItem();
    return entry ? entry->text : "";
}
